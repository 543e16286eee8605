# The install program's pictures (640 x 480): python3 sound.py writes them here.
import zlib, struct
def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
def inside(x, y, r):  # r in virtual units x,y,w,h; 40 units a pixel
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40
OK = (23840, 14920, 1360, 1480); CANCEL = (23760, 17360, 1440, 1280)
PANEL = (3200, 7800, 19200, 11000)
# OK and cancel are brass plates in the flame ramp that the highlights
# recolour: a tick and a cross above a band where the label is printed.
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(13)
LABEL_BAND = 11
def tick(x, y, w, h):
    vx, vy = w // 3, 3 * h // 4
    if w // 6 <= x <= vx: return abs(y - (vy - (vx - x))) <= 1
    return vx < x <= 5 * w // 6 and abs(y - (vy - (x - vx) * (vy - h // 6) // max(1, 5 * w // 6 - vx))) <= 1
def cross(x, y, w, h):
    return w // 4 <= x < 3 * w // 4 and abs(abs(x - w // 2) - abs(y - h // 2)) <= 1 and abs(y - h // 2) <= w // 4
def button(x, y, r, art):
    if not inside(x, y, r): return None
    if x in (r[0] // 40, (r[0] + r[2]) // 40 - 1) or y in (r[1] // 40, (r[1] + r[3]) // 40 - 1): return PLATE_EDGE
    lx, ly, w, h = x - r[0] // 40, y - r[1] // 40, r[2] // 40, r[3] // 40 - LABEL_BAND
    return PLATE_ART if ly < h and art(lx, ly, w, h) else PLATE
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
