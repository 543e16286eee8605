# The flight and game options frames: python3 options.py writes them here.
# OK (green) and cancel (red) under their hot spots, a title band, and a
# ticked box in each element's left margin (2640 units), where the label
# does not reach.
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
GREEN, RED, LIGHT, INK, FIELD = (0, 168, 0), (168, 0, 0), (168, 168, 168), (0, 0, 0), (84, 84, 126)
P = os.path.dirname(os.path.abspath(__file__)) + '/'
OK, CANCEL = (16480, 560, 1360, 1480), (18200, 720, 1440, 1280)

def frame(height, elements):
    def pix(x, y):
        if inside(x, y, OK): return GREEN
        if inside(x, y, CANCEL): return RED
        for e in elements:
            if edge(x, y, (e[0] + 800, e[1] + 320, 960, 960)): return INK
        if inside(x, y, (0, 0, 20160, 1600)): return LIGHT
        return INK if edge(x, y, (0, 0, 20160, height)) else FIELD
    return pix

FLIGHT = [(10520, 2400), (10400, 7200), (2080, 2400), (2080, 7200), (2080, 4680), (2080, 9960), (10520, 5120),
          (10360, 9440)]
GAME = [(2000, 2600), (2000, 4960), (10640, 9600), (10640, 12000), (10640, 7480), (10640, 4960), (2000, 6800),
        (10640, 2400), (2000, 9600), (2000, 12160)]
png(P + 'flightop.png', 504, 320, frame(12800, FLIGHT))
png(P + 'gameopt.png', 504, 400, frame(16000, GAME))
