# The result-reset sheet 6521: python3 reset.py writes reset.png here. A
# full-screen field with a darker band across it, a plain framed board
# over most of the screen and a plate, framed in ink, under the sheet's one
# hot spot (18120, 1240, 2600 x 2720 virtual units).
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
INK, FIELD, BAND, BOARD, PLATE = (0, 0, 0), (84, 84, 126), (42, 42, 63), (168, 168, 126), (126, 104, 62)
P = os.path.dirname(os.path.abspath(__file__)) + '/'

SPOT = (18120, 1240, 2600, 2720)
BOARD_AREA = (1600, 5200, 22400, 12400)
def reset(x, y):
    if edge(x, y, SPOT): return INK
    if inside(x, y, SPOT): return PLATE
    if edge(x, y, BOARD_AREA): return INK
    if inside(x, y, BOARD_AREA): return BOARD
    if inside(x, y, (0, 400, 25600, 4000)): return BAND
    return FIELD

png(P + 'reset.png', 640, 480, reset)
