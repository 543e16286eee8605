# The combat report's and the report frames' pictures: python3 reports.py
# writes them here.
#   report.png     the combat report (640 x 480): a desk with the report
#                  form on the right, lines for the targets destroyed, the
#                  name and the two kill counts under the event log frame's
#                  column
#   rpanel.png     the report panel (412 x 344): the event log's paper and
#                  the mission outcome panel's
#   evframe.png    the event log frame (123 x 269), the continue button's
#                  plate at its rectangle
#   outframe.png   the mission outcome frame (123 x 269), the continue and
#                  end buttons' plates
# Each plate keeps a band along its bottom free of art, where the button's
# label is printed. The paper has no ruled lines and no margin: the event
# log and the mission outcome print on it in several fonts, line heights
# and columns, and a line would strike them.
#   news.png       the career news and message panels (412 x 344)
#   nameplt.png    the mission outcome's and the career set-up's desk
#                  (640 x 480): the report form with the pilot's name alone,
#                  its field centred on the line the name prints on (those
#                  sheets print it centred in 17920, 16720, 7880, 2320)
# Rectangles are in virtual units, 40 a pixel.
import os, struct, zlib
from plates import tick, cross, button

def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def inside(x, y, r):
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40

def edge(x, y, r):
    return x == r[0] // 40 or y == r[1] // 40 or x == (r[0] + r[2]) // 40 - 1 or y == (r[1] + r[3]) // 40 - 1

PARCH = [(236, 220, 180), (220, 202, 160), (190, 168, 124), (150, 124, 84), (110, 84, 50)]
WOOD = (64, 40, 24)
DARK = (56, 36, 20)
OLIVE = (88, 110, 80)
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)

# The name's field ends inside the form (the name's box runs 200 units past
# the screen's edge).
NAME = (17920, 16760, 7360, 880); FLIGHT = (18400, 17680, 6400, 560); TOTAL = (18400, 18240, 6400, 560)
TARGETS = (18400, 16160, 6400, 560)   # the targets destroyed on the ground, above the name
COMPANION = (560, 5440, 16480, 11360)

def report(x, y):
    if inside(x, y, COMPANION): return DARK
    for r in (TARGETS, NAME, FLIGHT, TOTAL):
        if inside(x, y, r): return PARCH[0] if not edge(x, y, r) else PARCH[3]
    if 440 <= x < 636 and 398 <= y < 476: return PARCH[1]   # the report form under the fields
    if (x + y * 3) % 97 == 0: return DARK
    return WOOD

NAME_ALONE = (17920, 17440, 7360, 880)
def name_plate(x, y):
    if inside(x, y, COMPANION): return DARK
    if inside(x, y, NAME_ALONE): return PARCH[0] if not edge(x, y, NAME_ALONE) else PARCH[3]
    if 440 <= x < 636 and 426 <= y < 468: return PARCH[1]   # the form under the name
    if (x + y * 3) % 97 == 0: return DARK
    return WOOD

def paper(x, y):
    if x < 3 or y < 3 or x > 408 or y > 340: return PARCH[4]
    return PARCH[0] if (x * 5 + y * 3) % 71 else PARCH[1]

def news(x, y):
    if x < 3 or y < 3 or x > 408 or y > 340: return DARK
    return PARCH[1] if (x * 3 + y * 7) % 67 else PARCH[2]

def frame(buttons):
    def pix(x, y):
        for r, art in buttons:
            b = button(x, y, r, art)
            if b: return b
        return OLIVE if x > 2 else DARK
    return pix

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'report.png', 640, 480, report)
png(here + 'rpanel.png', 412, 344, paper)
png(here + 'news.png', 412, 344, news)
png(here + 'nameplt.png', 640, 480, name_plate)
png(here + 'evframe.png', 123, 269, frame([((3160, 8920, 1400, 1480), tick)]))
png(here + 'outframe.png', 123, 269, frame([((2160, 8920, 2400, 1480), tick), ((560, 400, 3720, 3640), cross)]))
