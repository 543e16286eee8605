// The analogue code space: executable memory of the program laid out like an
// input library's marked part, with room for several libraries stacked one
// after another; they share the one EXITOVER marker at its end.
#include "input/analpub.h"

#include <cstring>
#include <initializer_list>

#include "H/codelib.h"
#include "files/loadlib.h"
#include "platform/codemem.h"

namespace {

using namespace codelib;
using namespace codelib::analogue;

constexpr int kRoomStart = kRealCode + kMarkerLength;
constexpr int kSpaceBytes = kRoomStart + kRoom + kMarkerLength;
// Every placeholder entry is a trap (ud2): each caller loads a library first.
constexpr int kTrap = kRoomStart + 2;
constexpr uint8_t kTrapCode[] = {0x0F, 0x0B};

uint8_t* LayOut() {
    uint8_t* s = platform::AllocCode(kSpaceBytes);
    PutMarker(s, kHead, kCode);
    std::memcpy(s + kHeadReturn - 1, kHeadFiller, sizeof kHeadFiller);
    for (int entry : {kInitDevice, kCheckDevice, kCloseDevice, kConfigureItems, kReadCalibrate,
                      kReadDetect})
        PutJumpSlot(s + entry, s + kTrap);
    uint8_t* w = s + kReadItems;
    std::memcpy(w, kWrapperStart, sizeof kWrapperStart);
    w += sizeof kWrapperStart;
    PutJumpSlot(w, s + kTrap);  // then made a call: the wrapper returns through its own ret
    w[0] = kCall;
    std::memcpy(w + 5, kWrapperEnd, sizeof kWrapperEnd);
    PutMarker(s + kRealCode, kReal, kCode);
    s[kRoomStart + 1] = 0xC3;
    std::memcpy(s + kTrap, kTrapCode, sizeof kTrapCode);
    PutMarker(s + kRoomStart + kRoom, kExit, kOver);
    platform::SealCode(s);
    return s;
}

}  // namespace

uint8_t* AnalogueCodeSpace() {
    static uint8_t* space = LayOut();
    return space;
}

const char* InputDriverKeycode() { return kInputKeycode.text; }
