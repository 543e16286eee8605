# The mission set-up's pictures: python3 missetup.py writes them here.
#   missetup.png  the careers' set-up picture (640 x 480): a dark board,
#                 brass plates under the buttons with their art (back, the
#                 group and pilot arrows, copy, the aircraft type, the
#                 camera's turn, nearer, farther and reset, the value rows'
#                 up, reset and down), dark strips where the group title
#                 and the pilot's name print, the rows' labels, and a plain
#                 backdrop where the 3D view draws (0, 5520, 19200, 13200).
#   multset.png   the same for the multiplayer set-up, on a blue board.
# Rectangles are in virtual units, 40 a pixel.
import os, struct, zlib

def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def px(r): return tuple(v // 40 for v in r)

def inside(x, y, r):
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40

def edge(x, y, r):
    return x == r[0] // 40 or y == r[1] // 40 or x == (r[0] + r[2]) // 40 - 1 or y == (r[1] + r[3]) // 40 - 1

def local(x, y, r):
    return x - r[0] // 40, y - r[1] // 40, r[2] // 40, r[3] // 40

# A 3 x 5 letter font, drawn twice the size.
FONT = {
    'A': ['010', '101', '111', '101', '101'], 'B': ['110', '101', '110', '101', '110'],
    'C': ['011', '100', '100', '100', '011'], 'D': ['110', '101', '101', '101', '110'],
    'E': ['111', '100', '110', '100', '111'],
    'F': ['111', '100', '110', '100', '100'], 'G': ['011', '100', '101', '101', '011'],
    'I': ['111', '010', '010', '010', '111'], 'K': ['101', '101', '110', '101', '101'],
    'L': ['100', '100', '100', '100', '111'], 'N': ['110', '101', '101', '101', '101'],
    'O': ['010', '101', '101', '101', '010'], 'P': ['110', '101', '110', '100', '100'],
    'R': ['110', '101', '110', '101', '101'], 'S': ['011', '100', '010', '001', '110'],
    'T': ['111', '010', '010', '010', '010'], 'U': ['101', '101', '101', '101', '111'],
    'V': ['101', '101', '101', '101', '010'], 'W': ['101', '101', '111', '111', '101'],
    'Y': ['101', '101', '010', '010', '010'], ' ': ['000'] * 5,
}

def text_at(x, y, tx, ty, s):
    """True where the label s, its top left at pixel (tx, ty), has ink."""
    cx, cy = (x - tx) // 2, (y - ty) // 2
    if x < tx or y < ty or cy >= 5: return False
    i = cx // 4
    if i >= len(s) or cx % 4 == 3: return False
    return FONT[s[i]][cy][cx % 4] == '1'

def text_width(s): return len(s) * 8 - 2

def label(s, r):  # centred in a rectangle of pixels
    return s, r[0] + (r[2] - text_width(s)) // 2, r[1] + (r[3] - 10) // 2

PLATE, PLATE_EDGE, PLATE_ART = (236, 200, 96), (150, 96, 24), (96, 40, 8)
INK = (220, 200, 150)
STRIP, STRIP_EDGE = (24, 20, 16), (150, 96, 24)
VIEW, VIEW_EDGE = (70, 86, 100), (150, 96, 24)

def art_arrow(direction):  # 'l', 'r', 'u' or 'd'
    def art(x, y, w, h):
        if direction in 'lr':
            t = x if direction == 'l' else w - 1 - x
            return abs(y - h // 2) * 2 <= t - 2 and 2 <= t < w - 2
        t = y if direction == 'u' else h - 1 - y
        return abs(x - w // 2) * 2 <= t - 2 and 2 <= t < h - 2
    return art

def art_dot(x, y, w, h): return abs(x - w // 2) <= 2 and abs(y - h // 2) <= 1

def art_back(x, y, w, h):  # a hooked arrow back
    if abs(y - h // 3) <= 1 and 6 <= x < w - 6: return True
    if abs(x - (w - 7)) <= 1 and h // 3 <= y < h - 8: return True
    return 5 <= x < 13 and abs(y - h // 3) <= (x - 5) // 2

def art_plus(x, y, w, h): return (abs(x - w // 2) <= 1 or abs(y - h // 2) <= 1) and 4 <= x < w - 4 and 4 <= y < h - 4

def art_bar(x, y, w, h): return 2 <= x < w - 2

def art_text(s):
    def art(x, y, w, h):
        t, tx, ty = label(s, (0, 0, w, h))
        return text_at(x, y, tx, ty, t)
    return art

def art_turn(left):  # an arc with an arrow head
    def art(x, y, w, h):
        cx, cy = w // 2, h + 2
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        tip = 5 if left else w - 6
        if abs(y - 6) <= (3 - abs(x - tip)) and abs(x - tip) <= 3: return True
        return abs(d - (h - 4)) <= 1 and 4 <= x < w - 4
    return art

def art_aircraft(x, y, w, h):  # the type button: a biplane seen from above
    cx = w // 2
    if abs(x - cx) <= 1 and 6 <= y < h - 12: return True            # fuselage
    if abs(y - 12) <= 1 and 4 <= x < w - 4: return True             # upper wing
    if abs(y - 17) <= 1 and 8 <= x < w - 8: return True             # lower wing
    if abs(y - (h - 14)) <= 1 and abs(x - cx) <= 7: return True     # tailplane
    t, tx, ty = label('TYPE', (0, h - 12, w, 12))
    return text_at(x, y, tx, ty, t)

PLATES = [
    ((23800, 2520, 1360, 1480), art_back),
    ((15240, 1200, 1520, 2080), art_text('COPY')),
    ((19640, 3360, 440, 920), art_arrow('r')), ((19040, 3360, 440, 920), art_arrow('l')),
    ((19640, 280, 440, 920), art_arrow('r')), ((19040, 280, 440, 920), art_arrow('l')),
    ((20160, 1480, 1280, 840), art_turn(True)), ((22080, 1480, 1320, 840), art_turn(False)),
    ((21480, 1440, 560, 120), art_bar), ((21680, 560, 840, 840), art_plus),
    ((20240, 2440, 3080, 840), art_text('VIEW')),
    ((23560, 520, 1840, 1680), art_aircraft),
    ((24600, 4560, 600, 640), art_arrow('u')), ((24600, 5240, 600, 400), art_dot),
    ((24600, 5680, 600, 640), art_arrow('d')),
]
for k in range(6):
    PLATES += [((24600, 6560 + 2040 * k, 600, 640), art_arrow('u')), ((24600, 7240 + 2040 * k, 600, 400), art_dot),
               ((24600, 7680 + 2040 * k, 600, 640), art_arrow('d'))]
STRIPS = [(12760, 360, 6120, 720), (12760, 3440, 6120, 720)]
PREVIEW = (0, 5520, 19200, 13200)
# Labels left of the value rows: all values, then the part of the demo
# aircraft whose colour each row sets (data/shapes/aircraft.txt).
LABELS = [label(s, (480, y, 132, 20)) for s, y in
          [('ALL', 126), ('FUSELAGE', 177), ('TAILPLANE', 228), ('PROPELLER', 279), ('COWLING', 330),
           ('BAND', 381), ('RUDDER', 432)]]

def sheet(board, grain):
    def pix(x, y):
        for r, art in PLATES:
            if inside(x, y, r):
                if edge(x, y, r): return PLATE_EDGE
                return PLATE_ART if art(*local(x, y, r)) else PLATE
        for r in STRIPS:
            if inside(x, y, r): return STRIP_EDGE if edge(x, y, r) else STRIP
        if inside(x, y, PREVIEW): return VIEW_EDGE if edge(x, y, PREVIEW) else VIEW
        for s, tx, ty in LABELS:
            if text_at(x, y, tx, ty, s): return INK
        return grain if (x * 7 + y * 3) % 53 == 0 else board
    return pix

here = os.path.dirname(os.path.abspath(__file__)) + '/'
png(here + 'missetup.png', 640, 480, sheet((40, 52, 44), (48, 62, 52)))
png(here + 'multset.png', 640, 480, sheet((30, 40, 64), (38, 50, 78)))
