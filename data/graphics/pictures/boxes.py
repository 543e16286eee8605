# The question boxes' answer buttons: python3 boxes.py redraws them here in
# ask.png (6575-6578), askdark.png (6572-6574) and the install program's
# askinst.png (656F), 302 x 138 pixels, as
# brass plates in the flame ramp that the highlights recolour: yes with a
# tick, no with a cross, each above a band where its label is printed. The
# rest of each box stays as drawn.
import os, struct, zlib
from plates import png, inside, flame, PLATE, PLATE_EDGE, PLATE_ART, LABEL_BAND, tick, cross, button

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



YES, NO = (10200, 1960, 1360, 1480), (10200, 3760, 1440, 1280)




here = os.path.dirname(os.path.abspath(__file__)) + '/'
for name in ['ask.png', 'askdark.png', 'askinst.png']:
    w, h, old = read(here + name)
    png(here + name, w, h, lambda x, y: button(x, y, YES, tick) or button(x, y, NO, cross) or old(x, y))
