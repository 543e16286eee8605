# The multiplayer set-up sheet, the connection frames and the map
# information boxes: python3 mplayer.py writes them here. Brass plates
# under the lobby's six buttons (bare, the label band along their bottom),
# a lighter band under its rows and settings; plain
# framed boxes for the frames, OK and cancel plates (a tick and a cross) under
# the name frame's hot spots; the information boxes in six tints.
import os
from plates import png, inside, edge, button, tick, cross
LIGHT, INK, FIELD, DARK = (168, 168, 168), (0, 0, 0), (84, 84, 126), (42, 42, 63)
P = os.path.dirname(os.path.abspath(__file__)) + '/'

LOBBY_BUTTONS = [(23560, 9040, 1640, 1560), (21080, 400, 4040, 3880), (23680, 4880, 1280, 1600),
                 (21080, 4760, 1400, 1840), (21000, 6760, 1760, 1800), (23640, 7000, 1440, 1440)]
def bare(x, y, w, h): return False
def lobby(x, y):
    for r in LOBBY_BUTTONS:
        b = button(x, y, r, bare)
        if b: return b
    if inside(x, y, (800, 400, 18880, 960)): return LIGHT
    if inside(x, y, (400, 10960, 24800, 6160)): return DARK
    if inside(x, y, (800, 1360, 19040, 8000)): return DARK
    return FIELD

def framed(width, height, plates=()):   # the connection frames: light texts on the dark
    def pix(x, y):
        for r, art in plates:
            b = button(x, y, r, art)
            if b: return b
        return INK if edge(x, y, (0, 0, width, height)) else DARK
    return pix

def info(tint):
    return lambda x, y: INK if edge(x, y, (0, 0, 10000, 8000)) else tint

png(P + 'lobby.png', 640, 480, lobby)
png(P + 'connkind.png', 200, 100, framed(8000, 4000))
png(P + 'connlist.png', 240, 240, framed(9600, 9600))
png(P + 'conncho.png', 95, 76, framed(3800, 3040))
png(P + 'connname.png', 302, 138, framed(12080, 5520, [((10200, 1960, 1680, 1480), tick),
                                                          ((10200, 3760, 1680, 1280), cross)]))
for i, tint in enumerate([(168, 126, 84), (126, 168, 84), (168, 168, 126), (126, 126, 168), (168, 126, 126),
                          (168, 168, 168)]):
    png(P + 'info%d.png' % i, 250, 200, info(tint))
