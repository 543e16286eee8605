# The install program's pictures (640 x 480): python3 sound.py writes them here.
import zlib, struct
def png(path, w, h, pix):
    raw = b''.join(b'\0' + bytes(sum((pix(x, y) for x in range(w)), ())) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
def inside(x, y, r):  # r in virtual units x,y,w,h; 40 units a pixel
    return r[0] // 40 <= x < (r[0] + r[2]) // 40 and r[1] // 40 <= y < (r[1] + r[3]) // 40
OK = (23840, 14920, 1360, 1480); CANCEL = (23760, 17360, 1440, 1280)
PANEL = (3200, 7800, 19200, 11000)
def sheet(base, panel, ok, cancel):
    def pix(x, y):
        if ok and inside(x, y, OK): return (0, 168, 0)
        if cancel and inside(x, y, CANCEL): return (168, 0, 0)
        if inside(x, y, PANEL): return panel
        if y < 40: return (168, 168, 168)
        return base
    return pix
import os
P = os.path.dirname(os.path.abspath(__file__)) + '/'
# The panels are light: the texts print on them in the install palette's
# dark blue ink (colour 224), in black and in dark red.
LIGHT_BLUE, LIGHT_GREY, LIGHT_CYAN = (176, 200, 232), (196, 196, 196), (176, 216, 216)
png(P + 'sound.png', 640, 480, sheet((0, 0, 84), LIGHT_BLUE, True, True))
png(P + 'soundmsg.png', 640, 480, sheet((84, 84, 84), LIGHT_GREY, True, True))
png(P + 'drivers.png', 640, 480, sheet((0, 0, 84), LIGHT_CYAN, True, True))
png(P + 'final.png', 640, 480, sheet((0, 0, 84), LIGHT_BLUE, True, False))
png(P + 'confirm.png', 640, 480, sheet((84, 84, 84), LIGHT_GREY, True, False))
png(P + 'copy.png', 640, 480, sheet((0, 84, 0), LIGHT_BLUE, False, True))
png(P + 'dest.png', 640, 480, sheet((0, 0, 84), LIGHT_CYAN, True, True))
