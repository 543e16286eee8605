# The pieces the picture scripts share: a PNG writer, rectangles in virtual
# units (40 a pixel), and the brass plates of the answer buttons.
import struct, zlib

def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
def inside(x, y, r):  # r in virtual units x,y,w,h; 40 units a pixel
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40
def edge(x, y, r):
    return inside(x, y, r) and not inside(x, y, (r[0] + 40, r[1] + 40, r[2] - 80, r[3] - 80))
def shift(r, d): return (r[0] + d[0], r[1] + d[1], r[2], r[3])

# Buttons are brass plates in the flame ramp that the highlights recolour:
# a tick or a cross above a band where the label is printed.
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
