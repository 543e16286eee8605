# The campaign select's, the campaign link sheet's and the campaign end
# sheet's pictures: python3 campaign.py writes them here (640 x 480).
#   camp0.png-camp3.png  the four campaigns' pictures (650E, 6512, 6511,
#                  6510 for campaigns 0-3): a sky of the campaign's own
#                  colours, a dark screen where the preview plays, the
#                  campaign's own art in the art area (its number of
#                  aircraft over its own ground) and plates under select,
#                  previous, next, back and replay (a band along the
#                  bottom of select, back and replay free for the
#                  button's label), and a card at the left where the
#                  campaign's name and description are printed
#   link.png       the campaign link sheet (6590): one plate at its button
#   end*.png       the campaign end pictures (658E, 658F, 6598, 6599, 659D,
#                  659E): a dark area where the message panel slides in
#                  and the plate where the message frame's button lies
# Rectangles are in virtual units, 40 a pixel. Plates are in the flame
# ramp that the highlights recolour.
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

def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(12)
DARK = (24, 20, 16)

PREVIEW = (12120, 560, 12800, 8000)
ART = (12800, 8640, 12800, 10560)
SELECT = (21560, 8760, 3800, 3800)
PREVIOUS = (21800, 12680, 1400, 2320)
NEXT = (23800, 12680, 1400, 2320)
BACK = (23920, 17440, 1440, 1280)
REPLAY = (23080, 15160, 1400, 1840)
LINK = (18120, 1240, 2600, 2720)
END_PLATE = (21240, 400, 4080, 4000)
PANEL = (560, 5440, 16480, 11360)
CARD = (400, 560, 11320, 18080)
CARD_PAPER, CARD_EDGE = (236, 220, 180), (110, 84, 50)
LABEL_BAND = 11   # pixels above a labelled plate's bottom edge

def art_tick(x, y, w, h):   # a tick: a short stroke down to the right, a long one up
    vx, vy = w // 3, 3 * h // 4
    if w // 6 <= x <= vx: return abs(y - (vy - (vx - x))) <= 1
    if vx < x <= 5 * w // 6: return abs(y - (vy - (x - vx) * (vy - h // 6) // max(1, 5 * w // 6 - vx))) <= 1
    return False

def art_left(x, y, w, h):
    return abs(y - h // 2) <= x - w // 4 and x < 3 * w // 4

def art_right(x, y, w, h):
    return abs(y - h // 2) <= 3 * w // 4 - x and x >= w // 4

def art_cross(x, y, w, h):
    return (x == y or x == w - 1 - y) and 4 <= x < w - 4

def art_back(x, y, w, h):   # an arrow to the left with its shaft
    tip, head, dy = w // 4, max(3, w // 5), abs(y - h // 2)
    if tip <= x < tip + head: return dy <= x - tip
    return dy <= 1 and tip + head <= x < 3 * w // 4

def art_ring(x, y, w, h):
    d = (x - w // 2) ** 2 + (y - h // 2) ** 2
    r = min(w, h) // 3
    return (r - 2) ** 2 <= d <= r ** 2

def plate(x, y, buttons, labelled=()):
    for r, art in buttons:
        if inside(x, y, r):
            if edge(x, y, r): return PLATE_EDGE
            h = r[3] // 40 - (LABEL_BAND if r in labelled else 0)
            ly = y - r[1] // 40
            return PLATE_ART if ly < h and art(x - r[0] // 40, ly, r[2] // 40, h) else PLATE
    return None

# Each campaign's sky (top, horizon), ground and aircraft colour.
CAMPAIGNS = [
    ((70, 110, 190), (190, 210, 235), (70, 110, 50), (40, 30, 20)),     # 0: spring over green fields
    ((150, 70, 40), (240, 190, 120), (110, 90, 60), (30, 20, 40)),      # 1: a dusk over brown mud
    ((90, 90, 110), (200, 200, 200), (220, 225, 235), (120, 20, 20)),   # 2: winter, grey sky over snow
    ((20, 30, 80), (90, 120, 170), (40, 60, 40), (230, 230, 180)),      # 3: night over dark woods
]
SELECT_BUTTONS = [(SELECT, art_tick), (PREVIOUS, art_left), (NEXT, art_right), (BACK, art_back), (REPLAY, art_ring)]
LABELLED = (SELECT, BACK, REPLAY)

def mix(a, b, t): return tuple(round(p + (q - p) * t) for p, q in zip(a, b))

def campaign(n):
    top, horizon, ground, craft = CAMPAIGNS[n]
    ax, ay, aw, ah = (v // 40 for v in ART)
    def pix(x, y):
        p = plate(x, y, SELECT_BUTTONS, LABELLED)
        if p: return p
        if inside(x, y, CARD): return CARD_EDGE if edge(x, y, CARD) else CARD_PAPER
        if inside(x, y, PREVIEW): return DARK if not edge(x, y, PREVIEW) else PLATE_EDGE
        if inside(x, y, ART):
            u, v = x - ax, y - ay
            if v > ah * 2 // 3: return mix(ground, DARK, ((u * 7 + v * 3) % 23) / 60)
            # n + 1 aircraft in a row across the art area's sky
            for k in range(n + 1):
                cx = aw * (k + 1) // (n + 2)
                cy = ah // 3 + (k % 2) * 30
                if abs(v - cy) <= 2 and abs(u - cx) <= 26: return craft    # wings
                if abs(u - cx) <= 3 and -6 <= v - cy <= 14: return craft   # fuselage
            return mix(top, horizon, v / (ah * 2 / 3))
        return mix(top, horizon, y / 480) if (x + 2 * y) % 41 else mix(top, DARK, 0.3)
    return pix

def link(x, y):
    p = plate(x, y, [(LINK, art_right)])
    if p: return p
    return mix(CAMPAIGNS[0][0], CAMPAIGNS[1][0], y / 480)

# The end pictures: a sky of the campaign's colours, or a darker one for
# the lesser end.
def end(n, good):
    top, horizon, ground, craft = CAMPAIGNS[n]
    if not good: top, horizon = mix(top, DARK, 0.5), mix(horizon, DARK, 0.5)
    def pix(x, y):
        p = plate(x, y, [(END_PLATE, art_tick)])
        if p: return p
        if inside(x, y, PANEL): return DARK
        if y > 400: return mix(ground, DARK, ((x * 5 + y * 3) % 29) / 70)
        return mix(top, horizon, y / 400)
    return pix

here = os.path.dirname(os.path.abspath(__file__)) + '/'
for n in range(4): png(here + 'camp%d.png' % n, 640, 480, campaign(n))
png(here + 'link.png', 640, 480, link)
png(here + 'end0won.png', 640, 480, end(0, True))    # 658E: campaigns 0 and 3
png(here + 'end0.png', 640, 480, end(0, False))      # 658F
png(here + 'end2won.png', 640, 480, end(2, True))    # 6598
png(here + 'end2.png', 640, 480, end(2, False))      # 6599
png(here + 'end1.png', 640, 480, end(1, False))      # 659D
png(here + 'end1won.png', 640, 480, end(1, True))    # 659E
