# The career event sheet's pictures: python3 events.py writes them here.
# Each is a 640 x 480 scene of the front in the mood of its news (the sky,
# the sun or the rain, a hangar row and an aircraft over the field), with
# the brass plate of the continue button, a tick, under the sheet's
# highlighted corner (21240, 400, 4080, 4000 in virtual units, 40 a pixel).
#   event0.png ... event9.png   pictures 658D, 6591, 6592, 6597, 659A, 659B, 659F, 65A0, 65A1, 65A2
import os, struct, zlib
from plates import button, tick

def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

# The continue button's plate: a tick, as on the campaign's end pictures,
# over the band where its label is printed.
CONTINUE = (21240, 400, 4080, 4000)
GRASS, HANGAR, DARK = (84, 104, 56), (96, 72, 48), (40, 32, 24)

def mix(a, b, t): return tuple(round(p + (q - p) * t) for p, q in zip(a, b))

# Mood: sky top and horizon colours, the sun (x, y, radius or 0), rain, the aircraft (x, y) or None.
MOODS = [
    # Evening over the aerodrome, the squadron's day over and its machines
    # down: it stands behind news of either mood ("Morale is sinking in the
    # mess.", "The whole squadron scored today."), and a machine flying
    # home in a glowing sunset told of the day's work done beside the first.
    ((45, 50, 90), (185, 125, 100), (500, 318, 26), False, None),
    ((90, 90, 100), (150, 150, 150), (0, 0, 0), True, None),              # grey rain: losses
    ((40, 110, 200), (180, 210, 240), (500, 60, 28), False, (240, 110)),  # bright: a fine day
    ((50, 40, 90), (200, 110, 80), (560, 310, 24), False, None),          # dusk
    ((80, 80, 90), (140, 140, 140), (0, 0, 0), True, (540, 190)),         # grey
    ((50, 120, 210), (190, 220, 240), (90, 70, 26), False, (360, 100)),   # bright
    ((90, 30, 30), (200, 90, 60), (570, 286, 34), False, None),           # red: a hard loss
    ((100, 100, 110), (160, 160, 165), (0, 0, 0), True, (200, 90)),      # overcast
    ((70, 80, 100), (170, 170, 180), (0, 0, 0), False, (530, 170)),       # overcast, dry
    ((60, 130, 220), (200, 225, 245), (300, 50, 22), False, (150, 100)),  # bright
]
HORIZON = 320
# The sheet's text panel covers the lower left (16-424 by 137-478 pixels)
# and the continue plate the top right: the sun, the aircraft and the
# hangar row stand where the panel leaves the scene open, above it or to
# its right.
HANGARS = (444, 624)

def scene(mood):
    top, low, sun, rain, plane = mood
    def pix(x, y):
        b = button(x, y, CONTINUE, tick)
        if b: return b
        if y >= HORIZON:
            if HANGARS[0] <= x < HANGARS[1] and HORIZON <= y < HORIZON + 40:
                return HANGAR if (x - HANGARS[0]) // 45 % 2 == 0 else DARK
            return mix(GRASS, DARK, (y - HORIZON) / 320) if (x * 5 + y * 3) % 41 else DARK
        if plane:
            dx, dy = x - plane[0], y - plane[1]
            if (abs(dy) <= 2 and abs(dx) <= 40) or (abs(dx) <= 3 and -4 <= dy <= 14) or (abs(dy - 14) <= 1 and abs(dx) <= 12):
                return DARK
        if sun[2] and (x - sun[0]) ** 2 + (y - sun[1]) ** 2 <= sun[2] ** 2: return (250, 230, 150)
        if rain and (x * 2 + y) % 23 == 0: return (200, 200, 210)
        return mix(top, low, y / HORIZON)
    return pix

here = os.path.dirname(os.path.abspath(__file__)) + '/'
for i, m in enumerate(MOODS): png(here + 'event%d.png' % i, 640, 480, scene(m))
