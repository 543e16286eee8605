// Fonts and mouse-character sets: hostile bytes as the start-up font and
// the pointer set, every glyph of each unpacked and drawn.
#include "fuzz/harness.h"
#include "graphics/charset.h"
#include "graphics/wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    bool mouse = size > 0 && (data[0] & 1) != 0;
    uint16_t file = mouse ? 0x660D : 0x6602;
    fuzz::Offer(file, data, size);
    ScreenRecord& s = fuzz::Screen();
    fuzz::Survive([&] {
        if (mouse) {
            s.LoadMouseCharacters(file);
            for (int c = 0; c < 96; ++c) s.DrawMousePointer(12800, 9600, c);
        } else {
            s.SetFont(file, nullptr, nullptr, nullptr);
            s.SetTextPos(800, 800);
            for (int c = 0; c < 256; ++c) {
                s.CharWidth(c);
                s.DrawChar(c);
            }
        }
    });
    charset::Release(charset::Font());
    charset::Release(charset::MouseSet());
    return 0;
}
