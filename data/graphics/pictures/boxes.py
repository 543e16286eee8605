# The question boxes' answer buttons: python3 boxes.py redraws them here in
# ask.png (6575-6578), askdark.png (6572-6574) and the install program's
# askinst.png (656F), 302 x 138 pixels, as
# brass plates in the flame ramp that the highlights recolour: yes with a
# tick, no with a cross, each above a band where its label is printed. The
# rest of each box stays as drawn.
import os, struct, zlib

def read(path):
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        n, kind = struct.unpack('>I', data[pos:pos + 4])[0], data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR': w, h = struct.unpack('>II', body[:8])
        elif kind == b'IDAT': idat += body
    raw, rows, prev, p = zlib.decompress(idat), [], bytearray(w * 3), 0
    for _ in range(h):   # RGB, 8 bits: undo the row filters
        f, line = raw[p], bytearray(raw[p + 1:p + 1 + w * 3])
        p += 1 + w * 3
        for i in range(len(line)):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, lambda x, y: tuple(rows[y][3 * x:3 * x + 3])

def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def inside(x, y, r):
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40

def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(13)
LABEL_BAND = 11
YES, NO = (10200, 1960, 1360, 1480), (10200, 3760, 1440, 1280)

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

here = os.path.dirname(os.path.abspath(__file__)) + '/'
for name in ['ask.png', 'askdark.png', 'askinst.png']:
    w, h, old = read(here + name)
    png(here + name, w, h, lambda x, y: button(x, y, YES, tick) or button(x, y, NO, cross) or old(x, y))
