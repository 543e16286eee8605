// The mouse driver: the resident driver's INT 33h services that the mouse
// library uses (0000h reset, 0003h buttons and position, 000Bh motion since
// the last call), fed by host mouse events, scripted input or tests. Motion
// is counted in mickeys, signed, across and down.
#pragma once
#include <cstdint>

#include "H/pcio.h"
#include "platform/machine.h"

namespace platform {

class MouseDriver {
public:
    // Its vector and functions are mousefn's (H/pcio.h).
    static constexpr int kButtons = 3;
    // The position function's range: 640 x 200, one pixel per mickey
    // across and one per two mickeys down.
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 200;

    // Back to power-on on `machine`: the driver installed, nothing moved,
    // no button down.
    void PowerOn(Machine& machine);
    // A machine without a mouse driver: INT 33h is served by nobody.
    void Remove();
    bool Installed() const { return installed_; }

    // Motion in mickeys and a button (1 left, 2 right, 3 middle), now or at
    // a time of the virtual clock (scripted input).
    void Move(int32_t across, int32_t down);
    void Button(int button, bool down);
    void MoveAt(Nanos when, int32_t across, int32_t down);
    void ButtonAt(Nanos when, int button, bool down);

    uint8_t Buttons() const { return buttons_; }

private:
    void Serve(RealModeRegs& r);

    Machine* machine_ = nullptr;
    bool installed_ = false;
    int32_t motionAcross_ = 0;   // since the last motion call
    int32_t motionDown_ = 0;
    int32_t x_ = 0;              // mickeys, 0 to kWidth - 1
    int32_t y_ = 0;              // mickeys, 0 to 2 kHeight - 1
    uint8_t buttons_ = 0;        // bit 0 left, bit 1 right, bit 2 middle
};

MouseDriver& TheMouseDriver();

}  // namespace platform
