# The control and sound options frames, the device set-up and its prompt,
# and the gauges' marker: python3 devices.py writes them here.
import os
from plates import png, inside, edge, shift, flame, PLATE, PLATE_EDGE, PLATE_ART, LABEL_BAND, tick, cross, button
GREEN, RED, GREY, LIGHT, DARK, INK, YELLOW = (0, 168, 0), (168, 0, 0), (84, 84, 84), (168, 168, 168), (0, 0, 84), (0, 0, 0), (252, 252, 84)
P = os.path.dirname(os.path.abspath(__file__)) + '/'

# The control options: OK, cancel and a box left of each toggle's label,
# centred down the toggle as its label is; the toggles stand at an even
# pitch (the frame's own table), the boxes' edges light on the navy ground.
CTRL_OK, CTRL_CANCEL = (16480, 560, 1360, 1480), (18200, 720, 1440, 1280)
TOGGLES = [(4000, 1920, 12000, 1760), (4000, 4560, 16000, 1760), (4000, 7200, 16000, 1760), (4000, 9840, 16000, 1760)]
def controls(d, base, full):
    def pix(x, y):
        b = button(x, y, shift(CTRL_OK, d), tick) or button(x, y, shift(CTRL_CANCEL, d), cross)
        if b: return b
        for t in TOGGLES:
            if edge(x, y, shift((t[0] + 800, t[1] + (t[3] - 960) // 2, 960, 960), d)): return LIGHT
        if inside(x, y, shift((0, 0, 20160, 1600), d)): return LIGHT
        if inside(x, y, shift((0, 0, 20160, 12800), d)): return (0, 84, 84) if not edge(x, y, shift((0, 0, 20160, 12800), d)) else INK
        return base
    return pix
png(P + 'ctrlfrm.png', 504, 320, controls((0, 0), GREY, False))
png(P + 'ctrlfull.png', 640, 480, controls((2720, 1600), DARK, True))

# The sound options: OK, cancel and the four sliders' tracks, with room at
# the left of each track for its name. The engine's track, a share of the
# sound's, stands indented under it, its name too, joined to it by a line.
SLIDERS = [(5280, 3240, 8600), (6080, 5240, 7800), (5280, 8440, 8600), (5280, 12440, 8600)]
JOIN = [(760, 3960, 40, 1600), (760, 5520, 480, 40)]   # down from the sound's name, across to the engine's
def sound(x, y):
    b = button(x, y, (16480, 560, 1280, 1560), tick) or button(x, y, (18200, 720, 1400, 1440), cross)
    if b: return b
    if any(inside(x, y, r) for r in JOIN): return LIGHT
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
