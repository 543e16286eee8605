# The pictures of the shell's frames and companion panels, the campaign
# summary and the front end's unopened sheets: python3 frames.py writes
# them here. Each hot spot of a frame stands on a brass plate in the flame
# ramp (the range the highlights recolour), greyed ones too, with a band
# along its bottom where the button's label is printed.
#   pages.png      the mission pages frame 654D (123 x 269)
#   pagepan.png    the mission page panel and the mission title panel 6560 (412 x 344)
#   panel0.png     the first campaign's companion panels 65E4 (339 x 311, career A's word 660)
#   rosterfr.png   the roster frame 65E0 (123 x 269)
#   hotspot.png    the hot-spot menu frame 65E1 (123 x 269)
#   pilots.png     the pilot list frame 65E2 (560 x 300)
#   pagerfr.png    the event pager frame 65E3 (123 x 269)
#   summary0.png ... summary2.png   the campaign summaries 6594-6596 (640 x 480), a dark board
#   shmenu.png     the shell menu frame 6559 (640 x 280)
#   feback.png     the front-end return sheet 655A (640 x 480)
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
PANEL_OLIVE = (50, 68, 46)   # the panels' ground: dark enough for their light inks
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)

LABEL_BAND = 11   # pixels above a plate's bottom edge, free for the button's label

def plates(rects, ground, labelled=False):
    band = LABEL_BAND if labelled else 0
    def pix(x, y):
        for r in rects:
            if inside(x, y, r):
                if edge(x, y, r): return PLATE_EDGE
                if not labelled:
                    cx, cy = (r[0] + r[2] // 2) // 40, (r[1] + r[3] // 2) // 40
                    return PLATE_ART if (x - cx) ** 2 + (y - cy) ** 2 <= 9 else PLATE
                top, bottom = r[1] // 40, (r[1] + r[3]) // 40 - 1 - band
                cx, cy = (r[0] + r[2] // 2) // 40, (top + bottom) // 2
                return PLATE_ART if (x - cx) ** 2 + (y - cy) ** 2 <= 9 and y < bottom else PLATE
        return ground(x, y)
    return pix

def olive(x, y): return OLIVE if x > 2 else DARK
def desk(x, y): return DARK if (x + y * 3) % 97 == 0 else WOOD
def paper(w, h):
    def pix(x, y):
        if x < 3 or y < 3 or x >= w - 3 or y >= h - 3: return PARCH[4]
        return PARCH[0] if (x + y * 2) % 61 else PARCH[1]
    return pix
def board(w, h):   # a dark notice board: the summaries print in white and yellow
    def pix(x, y):
        if x < 3 or y < 3 or x >= w - 3 or y >= h - 3: return PARCH[4]
        if 12 <= x < 268 and 12 <= y < 60: return PARCH[0]   # the title's card
        return DARK if (x * 3 + y) % 89 == 0 else WOOD
    return pix
def panel(x, y):
    if x < 3 or y < 3 or x > 408 or y > 340: return DARK
    return PANEL_OLIVE if (x * 7 + y * 3) % 53 else DARK

PAGES = [(3520, 9120, 1000, 1400), (560, 400, 3720, 3640), (200, 9240, 2440, 1240), (160, 6960, 2040, 2000),
         (120, 4080, 2360, 2560), (2640, 6800, 2080, 1920), (2720, 4200, 1920, 2240)]
ROSTER = [(560, 400, 3720, 3640), (480, 6520, 1320, 1600), (2840, 6440, 1480, 1760), (2960, 4720, 1240, 1240),
          (520, 4600, 1160, 1360), (3520, 9120, 960, 1440)]
HOTSPOT = [(2920, 8760, 1440, 1280), (760, 6200, 1160, 1360), (2680, 6200, 1840, 1400), (680, 8600, 1360, 1480)]
PAGER = [(440, 360, 4000, 3760), (3520, 9120, 960, 1440), (2640, 5480, 1400, 2240), (880, 5440, 1400, 2280)]
PILOTS = [(17360, 8960, 1520, 1600), (14760, 400, 4000, 3840)]
SUMMARY = [(21080, 760, 4080, 3920)]
MENU = [(6920, 8400, 1160, 1360), (16400, 8240, 1320, 1600), (13760, 8160, 1480, 1760), (9160, 8480, 1240, 1240),
        (11440, 8400, 1160, 1360), (20400, 11160, 2600, 2760)]
BACK = [(18120, 1240, 2600, 2720)]

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'pages.png', 123, 269, plates(PAGES, olive, True))
png(here + 'pagepan.png', 412, 344, panel)
png(here + 'panel0.png', 339, 311, paper(339, 311))
png(here + 'rosterfr.png', 123, 269, plates(ROSTER, olive, True))
png(here + 'hotspot.png', 123, 269, plates(HOTSPOT, olive, True))
png(here + 'pilots.png', 560, 300, plates(PILOTS, paper(560, 300)))
png(here + 'pagerfr.png', 123, 269, plates(PAGER, olive, True))
for m in range(3): png(here + 'summary%d.png' % m, 640, 480, plates(SUMMARY, board(640, 480)))
png(here + 'shmenu.png', 640, 280, plates(MENU, desk))
png(here + 'feback.png', 640, 480, plates(BACK, desk))
