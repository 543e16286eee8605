# The control and sound options frames, the device set-up and its prompt,
# and the gauges' marker: python3 devices.py writes them here.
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
def shift(r, d): return (r[0] + d[0], r[1] + d[1], r[2], r[3])
GREEN, RED, GREY, LIGHT, DARK, INK, YELLOW = (0, 168, 0), (168, 0, 0), (84, 84, 84), (168, 168, 168), (0, 0, 84), (0, 0, 0), (252, 252, 84)
P = os.path.dirname(os.path.abspath(__file__)) + '/'

# OK and cancel (and next and exit) are brass plates in the flame ramp that
# the highlights recolour: a tick or a cross above a band where the label
# is printed.
def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(13)
LABEL_BAND = 11
def tick(x, y, w, h):
    vx, vy = w // 3, 3 * h // 4
    if w // 6 <= x <= vx: return abs(y - (vy - (vx - x))) <= 1
    return vx < x <= 5 * w // 6 and abs(y - (vy - (x - vx) * (vy - h // 6) // max(1, 5 * w // 6 - vx))) <= 1
def cross(x, y, w, h):
    return w // 4 <= x < 3 * w // 4 and abs(abs(x - w // 2) - abs(y - h // 2)) <= 1 and abs(y - h // 2) <= w // 4
def button(x, y, r, art):
    if not inside(x, y, r): return None
    if x in (r[0] // 40, (r[0] + r[2]) // 40 - 1) or y in (r[1] // 40, (r[1] + r[3]) // 40 - 1): return PLATE_EDGE
    lx, ly, w, h = x - r[0] // 40, y - r[1] // 40, r[2] // 40, r[3] // 40 - LABEL_BAND
    return PLATE_ART if ly < h and art(lx, ly, w, h) else PLATE

# The control options: OK, cancel and a box left of each toggle's label.
CTRL_OK, CTRL_CANCEL = (16480, 560, 1360, 1480), (18200, 720, 1440, 1280)
TOGGLES = [(4000, 1720, 12000, 1720), (4000, 4240, 16000, 1760), (4000, 6800, 16000, 2840), (4000, 10440, 16000, 1560)]
def controls(d, base, full):
    def pix(x, y):
        b = button(x, y, shift(CTRL_OK, d), tick) or button(x, y, shift(CTRL_CANCEL, d), cross)
        if b: return b
        for t in TOGGLES:
            if edge(x, y, shift((t[0] + 800, t[1] + 280, 960, 960), d)): return INK
        if inside(x, y, shift((0, 0, 20160, 1600), d)): return LIGHT
        if inside(x, y, shift((0, 0, 20160, 12800), d)): return (0, 84, 84) if not edge(x, y, shift((0, 0, 20160, 12800), d)) else INK
        return base
    return pix
png(P + 'ctrlfrm.png', 504, 320, controls((0, 0), GREY, False))
png(P + 'ctrlfull.png', 640, 480, controls((2720, 1600), DARK, True))

# The sound options: OK, cancel and the four sliders' tracks, with room at
# the left of each track for its name.
SLIDERS = [(5280, 3240, 8600), (6080, 5240, 7800), (5280, 8440, 8600), (5280, 12440, 8600)]
def sound(x, y):
    b = button(x, y, (16480, 560, 1280, 1560), tick) or button(x, y, (18200, 720, 1400, 1440), cross)
    if b: return b
    for s in SLIDERS:
        if inside(x, y, (s[0], s[1], 560, 560)) or inside(x, y, (s[0] + s[2] - 560, s[1], 560, 560)): return LIGHT
        if inside(x, y, (s[0], s[1], s[2], 560)): return INK if y == (s[1] + 280) // 40 else (0, 84, 84)
    if inside(x, y, (0, 0, 20160, 1600)): return LIGHT
    return INK if edge(x, y, (0, 0, 20160, 16000)) else GREY
png(P + 'soundopt.png', 504, 400, sound)

# The device set-up: the stick, rudder and throttle gauges with their
# centre lines, the next and exit buttons.
STICK, RUDDER, THROTTLE = (9600, 7960, 6800, 6800), (9600, 15520, 6800, 2000), (17280, 7920, 2000, 6800)
def setup(x, y):
    b = button(x, y, (23080, 14280, 1600, 1600), tick) or button(x, y, (23240, 16920, 1400, 1280), cross)
    if b: return b
    for g in [STICK, RUDDER, THROTTLE]:
        if inside(x, y, g):
            cx, cy = (g[0] + g[2] // 2) // 40, (g[1] + g[3] // 2) // 40
            if edge(x, y, g) or (g != THROTTLE and x == cx) or (g != RUDDER and g != THROTTLE and y == cy): return INK
            return LIGHT
    if inside(x, y, (0, 0, 25600, 1840)): return LIGHT
    if inside(x, y, (2200, 2040, 23400, 5840)): return (0, 0, 168)
    return DARK
png(P + 'devsetup.png', 640, 480, setup)

# The prompt: calibrate again and no.
def prompt(x, y):
    b = button(x, y, (21560, 2040, 1600, 1600), tick) or button(x, y, (21640, 4160, 1400, 1280), cross)
    if b: return b
    return INK if edge(x, y, (0, 0, 23400, 5840)) else LIGHT
png(P + 'calprmpt.png', 585, 146, prompt)

# The marker: a yellow ring round a dark centre.
def marker(x, y):
    d = ((x - 23.5) / 24) ** 2 + ((y - 16.5) / 17) ** 2
    return YELLOW if d > 0.45 else INK
png(P + 'marker.png', 48, 34, marker)
