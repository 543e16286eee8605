# The result-reset sheet 6521: python3 reset.py writes reset.png here. A
# full-screen field with a darker band across the top that holds two brass
# plates, each above a band where its label is printed: the way on (the
# sheet's hot spot, 18120, 1240, 2600 x 2720 virtual units) with a
# fast-forward mark and the way back beside it with an arrow to the left;
# beneath them a plain framed board where the sheet writes what it does.
import os
from plates import png, inside, edge, button

INK, FIELD, BAND, BOARD = (0, 0, 0), (84, 84, 126), (42, 42, 63), (168, 168, 126)
P = os.path.dirname(os.path.abspath(__file__)) + '/'

SKIP = (18120, 1240, 2600, 2720)
BACK = (21360, 1240, 2600, 2720)
BOARD_AREA = (1600, 5200, 22400, 12400)

def skip(x, y, w, h):   # two arrowheads to the right
    dy, left = abs(y - h // 2), w // 5
    size = (w - 2 * left) // 2
    for start in (left, left + size):
        if start <= x < start + size and dy <= (start + size - x) * (h // 3) // size: return True
    return False

def back(x, y, w, h):   # an arrow to the left
    tip, head, dy = w // 5, w // 5, abs(y - h // 2)
    if tip <= x < tip + head: return dy <= x - tip
    return dy <= 2 and tip + head <= x < w - w // 5

def reset(x, y):
    for r, art in ((SKIP, skip), (BACK, back)):
        b = button(x, y, r, art)
        if b is not None: return b
    if edge(x, y, BOARD_AREA): return INK
    if inside(x, y, BOARD_AREA): return BOARD
    if inside(x, y, (0, 400, 25600, 4000)): return BAND
    return FIELD

png(P + 'reset.png', 640, 480, reset)
