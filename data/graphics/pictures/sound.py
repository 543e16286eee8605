# The install program's pictures (640 x 480): python3 sound.py writes them here.
from plates import png, inside, flame, PLATE, PLATE_EDGE, PLATE_ART, LABEL_BAND, tick, cross, button
OK = (23840, 14920, 1360, 1480); CANCEL = (23760, 17360, 1440, 1280)
PANEL = (3200, 7800, 19200, 11000)
def sheet(base, panel, ok, cancel):
    def pix(x, y):
        b = (ok and button(x, y, OK, tick)) or (cancel and button(x, y, CANCEL, cross))
        if b: return b
        if inside(x, y, PANEL): return panel
        if y < 40: return (168, 168, 168)
        return base
    return pix
import os
P = os.path.dirname(os.path.abspath(__file__)) + '/'
# The panels are light: the texts print on them in the install palette's
# dark blue ink (colour 224), in black and in dark red.
LIGHT_BLUE, LIGHT_GREY, LIGHT_CYAN = (176, 200, 232), (196, 196, 196), (176, 216, 216)
png(P + 'sound.png', 640, 480, sheet((0, 0, 84), LIGHT_BLUE, True, True))
png(P + 'soundmsg.png', 640, 480, sheet((84, 84, 84), LIGHT_GREY, True, True))
png(P + 'drivers.png', 640, 480, sheet((0, 0, 84), LIGHT_CYAN, True, True))
png(P + 'final.png', 640, 480, sheet((0, 0, 84), LIGHT_BLUE, True, False))
png(P + 'confirm.png', 640, 480, sheet((84, 84, 84), LIGHT_GREY, True, False))
png(P + 'copy.png', 640, 480, sheet((0, 84, 0), LIGHT_BLUE, False, True))
png(P + 'dest.png', 640, 480, sheet((0, 0, 84), LIGHT_CYAN, True, True))
# The driver settings sheet has cancel alone; the message sheet and the
# test play, which any press closes, have no button.
png(P + 'soundset.png', 640, 480, sheet((84, 84, 84), LIGHT_GREY, False, True))
png(P + 'soundbox.png', 640, 480, sheet((84, 84, 84), LIGHT_GREY, False, False))
