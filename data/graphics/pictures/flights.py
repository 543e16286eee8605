# The flights sheet's picture: python3 flights.py writes flights.png here.
#   flights.png  the flights sheet (640 x 480): a dark board, parchment
#                frames under the four pilot groups' slot columns, plain
#                diagram areas, and brass plates under the buttons (back,
#                the column arrows, the flight toggles, the position
#                numbers (dark plates) and the formation arrows), arrows
#                drawn on them, and a parchment plate under the legend's
#                red "lower".
# Rectangles are in virtual units, 40 a pixel.
import os, struct, zlib

def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def inside(x, y, r):
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40

def edge(x, y, r):
    return x == r[0] // 40 or y == r[1] // 40 or x == (r[0] + r[2]) // 40 - 1 or y == (r[1] + r[3]) // 40 - 1

def local(x, y, r):
    return x - r[0] // 40, y - r[1] // 40, r[2] // 40, r[3] // 40

PARCH = [(236, 220, 180), (220, 202, 160), (190, 168, 124), (150, 124, 84), (110, 84, 50)]
DARK = (56, 36, 20)
BOARD = (40, 52, 44)
BOARD_GRAIN = (48, 62, 52)
PLAIN = (28, 40, 34)
COLUMN = (34, 30, 24)
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)
NUMBER_PLATE = flame(13)   # dark: the position numbers print white, lit yellow
LOWER = (22200, 16680, 2960, 1200)   # a parchment plate under the legend's red "lower"

BASES = [(240, 2800), (13800, 2800), (240, 12440), (13800, 12440)]
HEADERS = [(6360, 240), (19920, 240), (6360, 9880), (19920, 9880)]

def art_arrow(left):
    def art(x, y, w, h):
        t = x if not left else w - 1 - x
        if abs(y - h // 2) <= t // 2 and 2 <= t < w - 2: return PLATE_ART
        return None
    return art

def art_none(x, y, w, h): return None
def art_number(x, y, w, h): return NUMBER_PLATE

def art_back(x, y, w, h):  # a hooked arrow back
    if abs(y - h // 3) <= 1 and 6 <= x < w - 6: return PLATE_ART
    if abs(x - (w - 7)) <= 1 and h // 3 <= y < h - 8: return PLATE_ART
    if abs(y - h // 3) <= (x - 5) // 2 and x < 11 and x >= 5: return PLATE_ART
    return None

PLATES = [((23880, 7520, 1360, 1480), art_back)]
for g, (hx, hy) in enumerate(HEADERS):
    PLATES.append(((hx, hy, 720, 1400), art_arrow(False)))
    PLATES.append(((hx + 960, hy, 720, 1400), art_arrow(True)))
    if g < 3:
        # The toggle's plate ends where the group's first position plate begins.
        PLATES.append(((hx - 6040, hy + 80, 960, BASES[g][1] - hy - 80), art_none))
        for k in range(6):
            PLATES.append(((BASES[g][0], BASES[g][1] + 1120 * k, 1040, 1160), art_number))
for (nx, px, y) in [(12560, 12080, 200), (13400, 12920, 5000), (12560, 12080, 9840)]:
    PLATES.append(((px, y, 320, 640), art_arrow(False)))
    PLATES.append(((nx, y, 320, 640), art_arrow(True)))
COLUMNS = [(bx + 1120, by, 6760, 1120 * 5 + 1600) for bx, by in BASES]
DIAGRAMS = [(8200 - 200, 960 - 200, 3800 + 1120, 2920 + 880), (9000 - 200, 5760 - 200, 3800 + 1120, 2920 + 880),
            (8200 - 200, 10560 - 200, 3800 + 1120, 2920 + 880)]

def sheet(x, y):
    for r, art in PLATES:
        if inside(x, y, r):
            if edge(x, y, r): return PLATE_EDGE
            a = art(*local(x, y, r))
            return a if a else PLATE
    if inside(x, y, LOWER): return PARCH[4] if edge(x, y, LOWER) else PARCH[0]
    for r in COLUMNS:
        if inside(x, y, r): return PARCH[4] if edge(x, y, r) else COLUMN
    for r in DIAGRAMS:
        if inside(x, y, r): return PARCH[3] if edge(x, y, r) else PLAIN
    if x < 2 or y < 2 or x > 637 or y > 477: return DARK
    return BOARD_GRAIN if (x * 7 + y * 3) % 53 == 0 else BOARD

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'flights.png', 640, 480, sheet)
