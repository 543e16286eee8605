# The options hub's background (657A, 640 x 480): python3 hub.py writes it
# here. The caption band along the top, the dark field where the option
# frames open (the hub prints its guide there), and down the right edge
# the six buttons: brass plates in the flame ramp that the highlights
# recolour, each with its icon, and room beneath each for its label.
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

def flame(i): return tuple(round(a + (b - a) * i / 15) for a, b in zip((252, 236, 120), (160, 32, 0)))
PLATE, PLATE_EDGE, PLATE_ART = flame(2), flame(8), flame(13)
CAPTION = (236, 220, 180)
FIELD, GRID = (44, 52, 32), (56, 66, 40)
COLUMN, DIVIDER = (40, 40, 38), (20, 20, 18)

def art_stick(x, y, w, h):      # a joystick
    if h - 8 <= y < h - 4 and w // 4 <= x < 3 * w // 4: return True
    if abs(x - w // 2) <= 1 and h // 4 <= y < h - 8: return True
    return (x - w // 2) ** 2 + (y - h // 4) ** 2 <= 10

def art_aircraft(x, y, w, h):   # an aircraft seen from above, its nose up
    cx = w // 2
    if abs(x - cx) <= 1 and 5 <= y < h - 5: return True
    if abs(y - h // 3) <= 2 and 5 <= x < w - 5: return True
    return abs(y - (h - 9)) <= 1 and cx - 8 <= x <= cx + 8

def art_rules(x, y, w, h):      # the game's rules: lines of a page
    return 5 <= x < w - 5 and 5 <= y < h - 5 and (y - 5) % 6 == 0

def art_speaker(x, y, w, h):    # a loudspeaker
    cy = h // 2
    if 4 <= x < 9 and abs(y - cy) <= 5: return True
    return 9 <= x < w - 4 and abs(y - cy) <= 5 + (x - 9)

def art_screen(x, y, w, h):     # a screen
    inner = 6 <= x < w - 6 and 5 <= y < h - 5
    return inner and (x in (6, w - 7) or y in (5, h - 6))

def art_back(x, y, w, h):       # an arrow to the left
    tip, head, dy = 4, 7, abs(y - h // 2)
    if tip <= x < tip + head: return dy <= x - tip
    return dy <= 2 and tip + head <= x < w - 4

# The buttons as the hub adds them: back, control, flight, game, sound, display.
BUTTONS = [((23920, 8760, 1000, 1440), art_back), ((21360, 760, 1360, 1360), art_stick),
           ((23200, 640, 1880, 1720), art_aircraft), ((21000, 6120, 2400, 1480), art_rules),
           ((21440, 3000, 920, 2320), art_speaker), ((22680, 3480, 2760, 1200), art_screen)]

def pix(x, y):
    for r, art in BUTTONS:
        if inside(x, y, r):
            if edge(x, y, r): return PLATE_EDGE
            return PLATE_ART if art(x - r[0] // 40, y - r[1] // 40, r[2] // 40, r[3] // 40) else PLATE
    if x >= 517: return DIVIDER if x == 517 else COLUMN
    if y < 40: return CAPTION if y < 39 else DIVIDER
    return GRID if x % 32 == 0 or y % 32 == 8 else FIELD

png(os.path.dirname(os.path.abspath(__file__)) + '/hub.png', 640, 480, pix)
