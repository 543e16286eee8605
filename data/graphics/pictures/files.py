# The file selectors' and the career set-up's pictures: python3 files.py
# writes them here.
#   filefrm.png    the save and load frames (123 x 269): the save (or load),
#                  back and delete buttons' plates at their rectangles
#   filepan0.png   the first campaign's file panel (339 x 311)
#   filepan.png    the file panel of campaigns 2-4 (412 x 284)
#   titleld.png    the title's load frame (340 x 311), its load and back
#                  buttons top right
#   quick.png      the quick missions' background (640 x 480)
#   setup.png      the career set-up's side frame (123 x 269), five buttons
# (The career set-up's background is the combat report's picture.)
# Every plate keeps a band along its bottom free of art: the button's label
# is printed there.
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

PARCH = [(236, 220, 180), (220, 202, 160), (190, 168, 124), (150, 124, 84), (110, 84, 50)]
WOOD = (64, 40, 24)
DARK = (56, 36, 20)
OLIVE = (88, 110, 80)
SKY = (150, 180, 230)
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)

def art_disk(x, y, w, h):    # a logbook page with lines
    return PLATE_ART if 6 <= x < w - 6 and 6 <= y < h - 6 and (y - 6) % 6 == 0 else None

def art_arrow(x, y, w, h):   # back: an arrow to the left, its point at the left
    return PLATE_ART if abs(y - h // 2) <= x // 2 and 3 <= x < w - 3 else None

def art_basket(x, y, w, h):  # delete: a waste-paper basket
    if y < 3 or y >= h - 2: return None
    if y == 3 and 3 <= x < w - 3: return PLATE_ART
    left, right = 5 + (y - 3) // 4, w - 6 - (y - 3) // 4
    return PLATE_ART if x in (left, right) or (y == h - 3 and left <= x <= right) or (left < x < right and (x - left) % 4 == 0) else None

def art_start(x, y, w, h):   # start: an aircraft seen from above, its nose up
    cx = w // 2
    if abs(x - cx) <= 2 and 6 <= y < h - 6: return PLATE_ART           # fuselage
    if abs(y - h // 3) <= 3 and 6 <= x < w - 6: return PLATE_ART       # wings
    if abs(y - (h - 10)) <= 2 and cx - 10 <= x <= cx + 10: return PLATE_ART   # tail plane
    if abs(y - 8) <= 1 and cx - 6 <= x <= cx + 6: return PLATE_ART      # propeller
    return None

def art_page(x, y, w, h):    # a page of text
    return PLATE_ART if 4 <= x < w - 4 and 4 <= y < h - 4 and y % 4 == 0 else None

def art_name(x, y, w, h):    # a pen
    return PLATE_ART if abs(x - y) <= 1 and 3 <= x < w - 3 else None

LABEL_BAND = 11   # pixels above a plate's bottom edge

def plates(buttons, ground):
    def pix(x, y):
        for r, art in buttons:
            if inside(x, y, r):
                if edge(x, y, r): return PLATE_EDGE
                h, ly = r[3] // 40 - LABEL_BAND, y - r[1] // 40
                a = art(x - r[0] // 40, ly, r[2] // 40, h) if art and ly < h else None
                return a if a else PLATE
        return ground(x, y)
    return pix

def frame_ground(x, y):
    return OLIVE if x > 2 else DARK

def paper(w, h):
    def pix(x, y):
        if x < 3 or y < 3 or x > w - 4 or y > h - 4: return DARK
        return PARCH[0] if (x * 7 + y * 3) % 53 else PARCH[1]
    return pix

SAVE = (3120, 7480, 1480, 1560); BACK = (3120, 9120, 1520, 1480); DELETE = (1280, 8840, 1360, 1720)
TITLE_LOAD = (11880, 600, 1480, 1560); TITLE_BACK = (11800, 2400, 1520, 1480)
SETUP = [((400, 400, 4000, 3760), art_start), ((3000, 9120, 1440, 1280), art_arrow),
         ((560, 4480, 1760, 1760), art_page), ((920, 7920, 1360, 1560), art_page),
         ((2920, 6440, 1520, 1440), art_name)]

def quick(x, y):
    if y < 190: return SKY if (x * 3 + y) % 41 else PARCH[0]
    return PARCH[0] if (x + y * 3) % 97 else PARCH[1]

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'filefrm.png', 123, 269, plates([(SAVE, art_disk), (BACK, art_arrow), (DELETE, art_basket)], frame_ground))
png(here + 'filepan0.png', 339, 311, paper(339, 311))
png(here + 'filepan.png', 412, 284, paper(412, 284))
png(here + 'titleld.png', 340, 311, plates([(TITLE_LOAD, art_disk), (TITLE_BACK, art_arrow)], paper(340, 311)))
png(here + 'quick.png', 640, 480, quick)
png(here + 'setup.png', 123, 269, plates(SETUP, frame_ground))
