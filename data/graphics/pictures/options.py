# The flight and game options frames: python3 options.py writes them here.
# OK and cancel under their hot spots, a title band, and a box in each
# element's left margin (2640 units), where the label does not reach; the
# frame draws the tick in it while the option is on.
import os, struct, zlib
def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
def inside(x, y, r):  # r in virtual units x,y,w,h; 40 units a pixel
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40
def edge(x, y, r):
    return inside(x, y, r) and not inside(x, y, (r[0] + 40, r[1] + 40, r[2] - 80, r[3] - 80))
LIGHT, INK, FIELD = (168, 168, 168), (0, 0, 0), (84, 84, 126)
P = os.path.dirname(os.path.abspath(__file__)) + '/'
OK, CANCEL = (16480, 560, 1360, 1480), (18200, 720, 1440, 1280)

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

def frame(height, elements):
    def pix(x, y):
        b = button(x, y, OK, tick) or button(x, y, CANCEL, cross)
        if b: return b
        for e in elements:
            if edge(x, y, (e[0] + 800, e[1] + 320, 960, 960)): return INK
        if inside(x, y, (0, 0, 20160, 1600)): return LIGHT
        return INK if edge(x, y, (0, 0, 20160, height)) else FIELD
    return pix

FLIGHT = [(10520, 2400), (10400, 7200), (2080, 2400), (2080, 7200), (2080, 4680), (2080, 9960), (10520, 5120),
          (10360, 9440)]
# The game options' two three-step choices (10640, 9600 and 12000) are no
# check boxes: only the eight toggles have one.
GAME = [(2000, 2600), (2000, 4960), (10640, 7480), (10640, 4960), (2000, 6800),
        (10640, 2400), (2000, 9600), (2000, 12160)]
png(P + 'flightop.png', 504, 320, frame(12800, FLIGHT))
png(P + 'gameopt.png', 504, 400, frame(16000, GAME))
