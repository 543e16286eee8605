# The flight and game options frames: python3 options.py writes them here.
# OK and cancel under their hot spots, a title band, and a box in each
# element's left margin (2640 units), where the label does not reach; the
# frame draws the tick in it while the option is on.
import os
from plates import png, inside, edge, flame, PLATE, PLATE_EDGE, PLATE_ART, LABEL_BAND, tick, cross, button
LIGHT, INK, FIELD = (168, 168, 168), (0, 0, 0), (84, 84, 126)
P = os.path.dirname(os.path.abspath(__file__)) + '/'
OK, CANCEL = (16480, 560, 1360, 1480), (18200, 720, 1440, 1280)

def frame(height, elements):
    def pix(x, y):
        b = button(x, y, OK, tick) or button(x, y, CANCEL, cross)
        if b: return b
        for e in elements:
            if edge(x, y, (e[0] + 800, e[1] + 320, 960, 960)): return INK
        if inside(x, y, (0, 0, 20160, 1600)): return LIGHT
        return INK if edge(x, y, (0, 0, 20160, height)) else FIELD
    return pix

# Two columns of rows at an even pitch (the frames' own tables).
def row(r): return 2400 + 2400 * r
FLIGHT = [(10400, row(0)), (10400, row(2)), (2080, row(0)), (2080, row(2)), (2080, row(1)), (2080, row(3)),
          (10400, row(1)), (10400, row(3))]
# The game options' two three-step choices (the right column's last two
# rows) are no check boxes: only the eight toggles have one.
GAME = [(2000, row(0)), (2000, row(1)), (10640, row(2)), (10640, row(1)), (2000, row(2)),
        (10640, row(0)), (2000, row(3)), (2000, row(4))]
png(P + 'flightop.png', 504, 320, frame(12800, FLIGHT))
png(P + 'gameopt.png', 504, 400, frame(16000, GAME))
