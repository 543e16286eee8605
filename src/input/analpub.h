// The analogue input manager: every joystick axis, mouse motion and extra
// button reaches the programs through its 32 input items, which the input
// driver libraries in its eight device slots fill. The items and the slots
// together are the hardware configuration that the settings file keeps.
//
// The libraries live in the analogue code space, stacked one after another,
// and work on these records directly: keep this header free of the engine's
// other headers and of anything a freestanding library could not link.
#pragma once
#include <stdint.h>

#include "H/keysink.h"
#include "files/loadlib.h"
#include "platform/services.h"

// The analogue code space's HEADCODE marker: where the first input library's
// head block lies, and the head block that later ones copy.
uint8_t* AnalogueCodeSpace();
const char* InputDriverKeycode();

// Values of AnalogueItem::Kind.
enum ItemKindCode : uint8_t {
    kItemAxis = 0,              // a calibrated axis
    kItemNoLowTravel = 1,       // an axis without travel below its centre
    kItemUncalibrated = 2,      // waiting for its first calibration reading
    kItemThrottleNoTravel = 3,  // a throttle without travel
    kItemNotAxis = 4,           // relative motion, button-driven or absent
    kItemLowHeavy = 9,          // travel below the centre more than twice that above
    kItemHighHeavy = 11,        // the reverse
};
// The bit that the kinds of a doubtful calibration carry (9, 11).
inline constexpr uint8_t kKindDoubt = 8;
// The items that carry the pointer's position.
inline constexpr int kPointerX = 4, kPointerY = 5;
// The slot of the joystick, whose items are the settings' first device.
inline constexpr int kJoystickSlot = 0;

// One input item, 31 bytes as the settings file stores it and as the
// separately built libraries write it.
#pragma pack(push, 1)
struct AnalogueItem {
    uint8_t Kind;
    int16_t Value;      // axes -32767..32767, throttles 0..32767; raw count during a port read
    uint16_t Centre;    // raw reading at rest
    uint16_t RawMin;
    uint16_t RawMax;
    int16_t LowRange;   // scale below the centre (while calibrating: smallest raw reading)
    int16_t HighRange;  // scale above the centre (while calibrating: largest raw reading)
    uint8_t unused[8];
    uint16_t Prompts[5];  // prompt numbers of the set-up screens
};
#pragma pack(pop)
static_assert(sizeof(AnalogueItem) == 31);

// One device slot: the library that serves it and the items it serves.
struct DeviceSlot {
    static constexpr int kDriverDataBytes = 16;

    uint16_t DeviceClass = 0;    // set by the library: 4 game port, 31 mouse
    uint32_t ItemMask = 0;       // items this slot serves
    CodeSlot Code;               // the library's range in the analogue code space
    int16_t LibraryFile = -1;    // -1 none; 0 the library already at the load position
    uint8_t DriverData[kDriverDataBytes] = {};  // the library's own state
};

class AnalogueManager {
public:
    static constexpr int kItems = 32;
    static constexpr int kSlots = 8;
    static constexpr int kGroups = 5;
    static constexpr int kGroupSize = 4;
    static constexpr uint8_t kNoItem = 255;
    static constexpr uint16_t kNotServed = 0x8000;
    static constexpr int kItemBytes = kItems * static_cast<int>(sizeof(AnalogueItem));  // 992

    AnalogueManager();
    ~AnalogueManager();
    AnalogueManager(const AnalogueManager&) = delete;
    AnalogueManager& operator=(const AnalogueManager&) = delete;

    void SetSlotItems(int slot, const uint32_t* mask);
    void GetSlotItems(int slot, uint32_t* where) const;
    // Slot values from the settings file: refused (false, the slot keeps
    // its values) unless the file number names an input library and the
    // driver data names no item outside the 32.
    bool RestoreSlot(int slot, int16_t libraryFile, uint16_t deviceClass, uint32_t itemMask,
                     const uint8_t* driverData);

    bool LoadDrivers();
    bool CheckDevices();
    bool CloseDevices();

    // The calibration screens' view: the current slot's item groups.
    int32_t ConfigureSlot(int slot);
    uint8_t ItemKind(int group, int index) const;
    uint8_t ItemInfo(int group, int index, uint16_t* deviceClass, uint16_t* second, uint16_t* third) const;
    uint8_t ItemLimits(int group, int index, uint16_t* first, uint16_t* fourth, uint16_t* fifth) const;
    bool ReadGroupCalibrate(int group, int16_t* values);
    bool ReadGroupDetect(int group, int16_t* values);
    bool ReadGroup(int group, int16_t* values);

    // Reads the wanted items from the devices; one output per wanted item,
    // in item order, 0x8000 for an item no device serves.
    bool ReadItems(const uint32_t* mask, int16_t* values);
    // Whether a slot with a library serves the item.
    bool Serves(int item) const;

    AnalogueItem items[kItems] = {};
    DeviceSlot slots[kSlots];
    uint8_t groups[kGroups][kGroupSize] = {};
    int32_t currentSlot = kSlots - 1;
    const MachineServices* services = nullptr;  // what the input libraries may use

private:
    const uint8_t* GroupItem(int group, int index) const;
    bool ReadGroupWith(int entry, int group, int16_t* values);
};

// The entries of an input library, as the manager calls them: each gets
// its slot, the screen record's DOS transfer buffer and the manager.
using DeviceEntry = bool (*)(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager);
using ConfigureEntry = void (*)(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager,
                                uint8_t** groupCursor);
using ReadEntry = bool (*)(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager, uint32_t* wanted);
using ReadItemsEntry = bool (*)(DeviceSlot* slot, uint8_t* dosBuffer, AnalogueManager* manager,
                                uint32_t* wanted, KeyEventSink* sink);

// The pointer update's state: the tick it last moved at, and the position
// and character it drew last.
struct PointerState {
    uint32_t tick = 0;
    uint32_t lastTick = 0;
    int32_t drawnX = -1;
    int32_t drawnY = -1;
    int32_t drawnCharacter = -1;
};

// Moves the mouse pointer by the pointer items, at most once a timer tick,
// and redraws it when it moved or the character changed (0: the current).
void UpdateMousePointer(PointerState& state, int32_t character);

// The one manager; built by the module's initialiser.
extern AnalogueManager* g_AnalogueManager;

void InitAnalogueModule();
void DoneAnalogueModule();
