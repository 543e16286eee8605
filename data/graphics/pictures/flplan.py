# The flight plan's pictures: python3 flplan.py writes them here.
#   flplan.png   the flight plan sheet (640 x 480): a dark board, a parchment
#                strip under the title, the diagram area plain, brass plates
#                under the five hot spots (OK, cancel, the arrangement arrows
#                and the flights button), each with a band along its bottom
#                free of art where the button's label is printed
#                and a parchment plate under the legend's red "lower"
#   choice.png   the flight and pilot choice frames (412 x 344), the title
#                on a dark band
# Rectangles are in virtual units, 40 a pixel.
import os, struct, zlib
from plates import button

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
# Plates in the flame ramp (224-239), the range the highlights recolour.
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)

OK = (24040, 7560, 1440, 1480); CANCEL = (22040, 7640, 1440, 1280)
NEXT = (24040, 1040, 960, 1880); PREVIOUS = (22480, 1040, 960, 1880); FLIGHTS = (23000, 3280, 1480, 2000)
TITLE = (360, 1000, 21040, 720)
LOWER = (22200, 16680, 2960, 1200)   # a parchment plate under the legend's red "lower"
DIAGRAM = (400, 1800, 21080, 14800)

def art_tick(x, y, w, h):
    if abs(y - (h * 2 // 3 - abs(x - w // 3))) <= 1 and 4 <= x < w - 4 and x <= w // 3 + (h * 2 // 3 - 4):
        return PLATE_ART
    return None

def art_cross(x, y, w, h):
    if 6 <= x < w - 6 and 6 <= y < h - 6 and (abs(x - y) <= 1 or abs(x - (h - 1 - y)) <= 1): return PLATE_ART
    return None

def art_arrow(left):
    def art(x, y, w, h):
        t = x if not left else w - 1 - x
        if abs(y - h // 2) <= t // 2 and 3 <= t < w - 3: return PLATE_ART
        return None
    return art

def art_flights(x, y, w, h):  # three flights of three, seen from above
    for k in range(3):
        cy = 5 + k * (h - 10) // 3
        for dx in (-8, 0, 8):
            if abs(x - (w // 2 + dx)) <= 1 and abs(y - cy - abs(dx) // 2) <= 3: return PLATE_ART
            if abs(y - cy - abs(dx) // 2) == 0 and abs(x - (w // 2 + dx)) <= 3: return PLATE_ART
    return None

def plan(x, y):
    for r, art in [(OK, art_tick), (CANCEL, art_cross), (NEXT, art_arrow(True)), (PREVIOUS, art_arrow(False)),
                   (FLIGHTS, art_flights)]:
        b = button(x, y, r, art)
        if b: return b
    if inside(x, y, TITLE): return PARCH[0] if (x * 5 + y) % 47 else PARCH[1]
    if inside(x, y, LOWER): return PARCH[4] if edge(x, y, LOWER) else PARCH[0]
    if inside(x, y, DIAGRAM): return PLAIN
    if x < 2 or y < 2 or x > 637 or y > 477: return DARK
    return BOARD_GRAIN if (x * 7 + y * 3) % 53 == 0 else BOARD

def choice(x, y):
    if x < 84 or y < 70 or x > 380: return PLAIN  # over the diagram area
    if x < 87 or y < 73 or x > 377 or y > 340: return PARCH[4]
    if y < 96: return DARK   # the title's band: its colour 40 reads on the dark
    return PARCH[0] if (x * 7 + y * 3) % 53 else PARCH[1]

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'flplan.png', 640, 480, plan)
png(here + 'choice.png', 412, 344, choice)
