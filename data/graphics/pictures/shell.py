# The front-end shell's pictures: python3 shell.py writes them here.
#   shell.png, shnews.png, shroster.png   the shell's backgrounds (640 x 480)
#   hub0.png ... hub3.png                 the hub frame of each campaign (123 x 269),
#                                         the art of every button at its rectangle
#   panel1.png ... panel3.png             the status panels of campaigns 1-3 (412 x 344)
#   step00.png ... step20.png             the first campaign's status panel, one a
#                                         campaign step (339 x 311)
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

# Colours of the base palette's ramps.
PARCH = [(236, 220, 180), (220, 202, 160), (190, 168, 124), (150, 124, 84), (110, 84, 50)]
WOOD = (64, 40, 24)
DARK = (56, 36, 20)
KHAKI = (196, 192, 132)
OLIVE = (88, 110, 80)
PANEL_OLIVE = (50, 68, 46)   # the panels' ground: dark enough for their light inks
SKY = [(200, 224, 252), (150, 180, 230), (100, 140, 200), (60, 100, 170)]
FIELD = [(150, 200, 100), (110, 160, 70), (70, 110, 40)]
BLACK = (0, 0, 0)
# The hub's buttons are brass plates in the flame ramp (224-239), the range
# the front end's highlights recolour.
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)
RED = (168, 0, 0)

# --- The shell's backgrounds -------------------------------------------------------------------

def shell(accent):
    def pix(x, y):
        if y < 24:  # the squadron office's name board
            return accent if 4 <= y < 20 and 16 <= x < 500 and (x // 8) % 6 else DARK
        if (x + y * 3) % 97 == 0: return DARK  # the grain of the desk
        if (y // 40) % 2 == 0 and x % 160 == 0: return DARK
        return WOOD
    return pix

# --- The hub frames ------------------------------------------------------------------------------

# The top-left corner (0, 0, 400, 400) that skips the flight is a hot spot
# for the pointer alone: the frame shows nothing there.
START = (560, 400, 3720, 3640); HOTSPOT = (3000, 9120, 1440, 1280)
ROSTER = (2920, 4560, 1480, 1920); NEWS = (3280, 7040, 840, 1200)
MAP = [(600, 8800, 1600, 1640), (600, 8800, 1600, 1640), (600, 6680, 1600, 1640), (600, 6680, 1600, 2000)]
SAVE = [(360, 6680, 2200, 1720), (360, 6680, 2200, 1720), (360, 4440, 2200, 1720), (360, 4440, 2200, 1720)]
PREV = (400, 4600, 720, 1440); NEXT = (1520, 4600, 720, 1440); CHOICE = (600, 4440, 1440, 1840)

def local(x, y, r):
    return x - r[0] // 40, y - r[1] // 40, r[2] // 40, r[3] // 40

def art_start(x, y, w, h):   # an aircraft seen from above
    cx = w // 2
    if abs(x - cx) <= 2 and 10 <= y < h - 10: return PLATE_ART
    if abs(y - h // 3) <= 3 and 8 <= x < w - 8: return PLATE_ART
    if abs(y - (h - 18)) <= 2 and cx - 14 <= x <= cx + 14: return PLATE_ART
    return None

def art_map(x, y, w, h):     # a folded map with a route
    if (x + y) % 9 == 0 and 4 < x < w - 4: return PLATE_ART
    if x in (w // 3, 2 * w // 3): return PLATE_EDGE
    return None

def art_save(x, y, w, h):    # a logbook
    if 6 <= x < w - 6 and 6 <= y < h - 6:
        return PLATE_ART if (y - 6) % 6 == 0 else None
    return None

def art_roster(x, y, w, h):  # three heads
    for k in range(3):
        cx, cy = w // 2, 8 + k * (h - 12) // 3
        if (x - cx) ** 2 + (y - cy) ** 2 <= 12: return PLATE_ART
    return None

def art_arrow(left):
    def art(x, y, w, h):
        t = x if not left else w - 1 - x
        if abs(y - h // 2) <= t // 2 and 3 <= t < w - 3: return PLATE_ART
        return None
    return art

def art_dot(x, y, w, h):
    if (x - w // 2) ** 2 + (y - h // 2) ** 2 <= (min(w, h) // 3) ** 2: return PLATE_ART
    return None

def art_choice(x, y, w, h):  # a page with a tick
    if y - h // 2 == abs(x - w // 3) and x < w - 4: return PLATE_ART
    return None

# The buttons with a label keep a band along their bottom free of art.
LABEL_BAND = 11
LABELLED = [START, HOTSPOT, ROSTER, NEWS, CHOICE] + MAP + SAVE

def hub(mode):
    buttons = [(START, art_start), (HOTSPOT, art_dot), (ROSTER, art_roster),
               (MAP[mode], art_map), (SAVE[mode], art_save), (NEWS, art_dot)]
    if mode == 0: buttons += [(PREV, art_arrow(False)), (NEXT, art_arrow(True))]
    if mode == 1: buttons += [(CHOICE, art_choice)]
    def pix(x, y):
        for r, art in buttons:
            if inside(x + 0, y, r):
                if edge(x, y, r): return PLATE_EDGE
                lx, ly, w, h = local(x, y, r)
                if r in LABELLED: h -= LABEL_BAND
                a = art(lx, ly, w, h) if art and ly < h else None
                return a if a else PLATE
        return OLIVE if x > 2 else DARK
    return pix

# --- The status panels ---------------------------------------------------------------------------

def panel(mode):
    light = mode == 3
    def pix(x, y):
        if x < 3 or y < 3 or x > 408 or y > 340: return DARK
        if light: return PARCH[0] if (x * 7 + y * 3) % 53 else PARCH[1]
        return PANEL_OLIVE if (x * 7 + y * 3) % 53 else DARK
    return pix

# Digits 0-9 as 3 x 5 blocks, for the step's number in the corner.
DIGITS = ['111101101101111', '010110010010111', '111001111100111', '111001111001111', '101101111001001',
          '111100111001111', '111100111101111', '111001001001001', '111101111101111', '111101111001111']

def step(n, sky):
    def pix(x, y):
        if x < 3 or y < 3 or x > 335 or y > 307: return PARCH[4]
        # The step's number, top left, in blocks of 3 pixels.
        for i, d in enumerate('%02d' % n):
            gx, gy = (x - 8 - i * 14) // 3, (y - 8) // 3
            if 0 <= gx < 3 and 0 <= gy < 5 and DIGITS[int(d)][gy * 3 + gx] == '1': return RED
        if 262 <= y < 298:  # a window on the day's weather above the field
            if 20 <= x < 319:
                if y < 284: return SKY[min(sky, 3)] if not (sky >= 2 and (x + n * 13) % 40 < 22 and y < 276) else PARCH[0]
                return FIELD[(x // (20 + n)) % 3]
            return PARCH[0]
        return PARCH[0] if (x + y * 2 + n) % 61 else PARCH[1]
    return pix

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'shell.png', 640, 480, shell(KHAKI))
png(here + 'shnews.png', 640, 480, shell((176, 188, 200)))
png(here + 'shroster.png', 640, 480, shell((168, 196, 160)))
for m in range(4): png(here + 'hub%d.png' % m, 123, 269, hub(m))
for m in range(1, 4): png(here + 'panel%d.png' % m, 412, 344, panel(m))
SKIES = [0, 1, 2, 0, 1, 1, 2, 3, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1]
for n in range(21): png(here + 'step%02d.png' % n, 339, 311, step(n, SKIES[n]))
