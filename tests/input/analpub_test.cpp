// The analogue input manager with the built input libraries: which slot
// serves which item, the output order, loading and stacking, the group
// view of the calibration screens, the pointer update, and the stored
// device data it refuses.
#include "input/analpub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "H/settings.h"
#include "general/main.h"
#include "support/input.h"
#include "ui/settings.h"

namespace analpub_test {

using namespace testinput;

using AnalogueTest = InputTest;

// A calibration as the settings file brings it back: centre 573 (the
// port's count near the middle position), ends that the stick passes at
// its lowest and highest positions.
void Calibrated(AnalogueItem& it) {
    it.Kind = kItemAxis;
    it.Centre = 573;
    it.RawMin = 100;
    it.RawMax = 1000;
    it.LowRange = 240;
    it.HighRange = 240;
}

TEST_F(AnalogueTest, MouseAloneServesOnlyThePointerItems) {
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    EXPECT_EQ(Read(Items({0, 1, 2, 3})), (std::vector<int16_t>{kNotServed, kNotServed, kNotServed, kNotServed}));
    mouse().Move(3, -2);
    EXPECT_EQ(Read(Items({4, 5})), (std::vector<int16_t>{150, -100}));
    EXPECT_TRUE(am().Serves(4));
    EXPECT_FALSE(am().Serves(0));
}

// The outputs stand in item order whichever slot serves which item.
TEST_F(AnalogueTest, OutputsStandInItemOrderWhateverTheSlots) {
    struct Case {
        int stickSlot;
        int mouseSlot;
    };
    for (Case c : {Case{0, 1}, Case{1, 0}, Case{5, 2}}) {
        SCOPED_TRACE(c.stickSlot);
        InitAnalogueModule();
        Use(c.stickSlot, kStick, Items({0}));
        Use(c.mouseSlot, kMouse, Items({4}));
        ASSERT_TRUE(am().LoadDrivers());
        ASSERT_EQ(am().ConfigureSlot(c.stickSlot), 1);
        Calibrated(am().items[0]);
        port().SetAxis(0, 32767);
        mouse().Move(2, 0);
        EXPECT_EQ(Read(Items({0, 4})), (std::vector<int16_t>{0x7FFF, 100}));
    }
}

// Each item comes from the first slot that serves it.
TEST_F(AnalogueTest, TheFirstSlotServingAnItemReadsIt) {
    Use(0, kMouse, Items({0, 4}));  // the mouse's relative stick
    Use(1, kStick, Items({0}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(1), 1);
    Calibrated(am().items[0]);
    port().SetAxis(0, 32767);
    mouse().Move(2, 0);
    EXPECT_EQ(Read(Items({0, 4})), (std::vector<int16_t>{2, 100}));
    mouse().Move(3, 0);
    EXPECT_EQ(Read(Items({0})), (std::vector<int16_t>{5}));
}

TEST_F(AnalogueTest, ConfigureSlotCountsTheGroupsBeforeTheFirstEmptyOne) {
    struct Case {
        const char* what;
        int slot;
        uint16_t file;
        uint32_t mask;
        int groups;
    };
    const Case cases[] = {
        {"mouse: nothing to calibrate", 1, kMouse, Items({4, 5}), 0},
        {"pad: nothing to calibrate", 2, kPad, 0, 0},
        {"stick, rudder, throttle", 0, kStick, Items({0, 1, 2, 3}), 1},
        {"two sticks", 3, kStick, Items({8, 9, 12, 13}), 2},
        {"a slot without a library", 6, 0xFFFF, Items({0}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitAnalogueModule();
        Use(c.slot, c.file, c.mask);
        ASSERT_TRUE(am().LoadDrivers());
        EXPECT_EQ(am().ConfigureSlot(c.slot), c.groups);
        EXPECT_EQ(am().currentSlot, c.slot);
    }
}

TEST_F(AnalogueTest, GroupViewOfTheCalibrationScreens) {
    Use(0, kStick, Items({0, 1, 2, 3}));
    ASSERT_TRUE(am().LoadDrivers());
    // Before any slot is configured the current slot is 7, which has no
    // library: the reads give nothing.
    int16_t v[4];
    EXPECT_FALSE(am().ReadGroup(0, v));
    EXPECT_EQ(v[0], kNotServed);
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    uint16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(am().ItemInfo(0, 0, &a, &b, &c), kItemUncalibrated);
    EXPECT_EQ((std::vector<uint16_t>{a, b, c}), (std::vector<uint16_t>{4, 6, 7}));
    EXPECT_EQ(am().ItemLimits(0, 3, &a, &b, &c), kItemUncalibrated);
    EXPECT_EQ((std::vector<uint16_t>{a, b, c}), (std::vector<uint16_t>{18, 0, 21}));
    // An empty place: kind 4, no prompts, but the slot's class.
    a = b = c = 99;
    EXPECT_EQ(am().ItemInfo(1, 0, &a, &b, &c), kItemNotAxis);
    EXPECT_EQ((std::vector<uint16_t>{a, b, c}), (std::vector<uint16_t>{4, 0, 0}));
    EXPECT_EQ(am().ItemLimits(1, 2, &a, &b, &c), kItemNotAxis);
    EXPECT_EQ((std::vector<uint16_t>{a, b, c}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(am().ItemKind(9, 0), kItemNotAxis);
    EXPECT_EQ(am().ItemKind(0, 4), kItemNotAxis);
    // A place naming no item of the 32 is empty too.
    am().groups[0][1] = 77;
    EXPECT_EQ(am().ItemKind(0, 1), kItemNotAxis);
    EXPECT_FALSE(am().ReadGroup(0, v));
    EXPECT_EQ(v[1], kNotServed);
}

// The pointer moves by the pointer items at most once a tick, stays on the
// screen however far the mouse goes, and is drawn again only when it moved.
TEST_F(AnalogueTest, PointerIsClampedAndDrawnOnlyWhenItMoves) {
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    PointerState state;
    auto at = [&] {
        int16_t p[2];
        CopyPoint(p, kb().PointerPosition());
        return std::vector<int32_t>{p[0], p[1]};
    };
    struct Step {
        uint32_t tick;
        int32_t across;
        int32_t down;
        std::vector<int32_t> position;
        bool drawn;
    };
    const Step steps[] = {
        {0, 10, 10, {0, 0}, false},              // the frame's first tick: no move
        {1, 0, 0, {500, 500}, true},             // the motion waiting since
        {1, 4, 4, {500, 500}, false},            // the same tick again
        {2, 0, 0, {700, 700}, true},
        {3, 600, 500, {25599, 19199}, true},     // far beyond the screen
        {4, 300, 300, {25599, 19199}, false},    // further still: stays
        {5, 0, 0, {25599, 19199}, false},        // no motion
        {6, -600, -500, {0, 0}, true},
        {7, -600, -500, {0, 0}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tick);
        mouse().Move(s.across, s.down);
        g_FrameTimer.tickCount = s.tick;
        PointerPage* before = screen->pointerPages[0].save;
        UpdateMousePointer(state, 0);
        EXPECT_EQ(at(), s.position);
        // Each drawing exchanges the pointer pages' records.
        EXPECT_EQ(screen->pointerPages[0].save != before, s.drawn);
        if (s.drawn) {
            EXPECT_EQ(screen->pointerPages[0].save->x, s.position[0] / 40);
            EXPECT_EQ(screen->pointerPages[0].save->y, s.position[1] / 40);
        }
    }
    // Another character is drawn even where the pointer stands.
    g_FrameTimer.tickCount = 8;
    PointerPage* before = screen->pointerPages[0].save;
    UpdateMousePointer(state, 2);
    EXPECT_NE(screen->pointerPages[0].save, before);
}

// A sheet may shorten the screen record's virtual rectangle: the pointer
// stays inside what is left, and reaches the whole screen once it is back.
TEST_F(AnalogueTest, PointerStaysInTheScreenRecordsRectangle) {
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    PointerState state;
    auto y = [&] {
        int16_t p[2];
        CopyPoint(p, kb().PointerPosition());
        return p[1];
    };
    screen->virtualY += 8800;
    screen->virtualHeight -= 8800;
    g_FrameTimer.tickCount = 1;
    mouse().Move(0, -600);
    UpdateMousePointer(state, 0);
    EXPECT_EQ(y(), 8800);
    g_FrameTimer.tickCount = 2;
    mouse().Move(0, 300);
    UpdateMousePointer(state, 0);
    EXPECT_EQ(y(), 19199);
    screen->virtualY -= 8800;
    screen->virtualHeight += 8800;
    g_FrameTimer.tickCount = 3;
    mouse().Move(0, -500);
    UpdateMousePointer(state, 0);
    EXPECT_EQ(y(), 0);
}

TEST_F(AnalogueTest, ThePresentationWaitMovesThePointer) {
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    g_FrameTimer.tickCount = 1;
    mouse().Move(4, 2);
    screenhooks::UpdateMousePointer();
    int16_t p[2];
    CopyPoint(p, kb().PointerPosition());
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 100);
}

// A refusing device ends the loading: later slots stay unloaded and their
// items unserved.
TEST_F(AnalogueTest, LoadingStopsAtARefusingDevice) {
    mouse().Remove();
    Use(0, kMouse, Items({4, 5}));
    Use(1, kStick, Items({0, 1, 2, 3}));
    EXPECT_FALSE(am().LoadDrivers());
    EXPECT_EQ(am().slots[0].ItemMask, 0u);  // the mouse library gave up its items
    EXPECT_NE(am().slots[0].Code.Base, nullptr);
    EXPECT_EQ(am().slots[1].Code.Base, nullptr);
    EXPECT_EQ(Read(Items({0, 4})), (std::vector<int16_t>{kNotServed, kNotServed}));
    EXPECT_FALSE(am().CheckDevices());  // the mouse is still absent
}

TEST_F(AnalogueTest, LibrariesStackAndCloseTheirRanges) {
    platform::Machine& m = platform::TheMachine();
    size_t locked = m.LockedRegions();
    Use(0, kStick, Items({0, 1, 2, 3}));
    Use(1, 0xFFFF, 0);
    Use(2, kMouse, Items({4, 5}));
    Use(3, kPad, 0);
    ASSERT_TRUE(am().LoadDrivers());
    const CodeSlot& stick = am().slots[0].Code;
    const CodeSlot& rodent = am().slots[2].Code;
    const CodeSlot& pad = am().slots[3].Code;
    EXPECT_EQ(stick.Base, AnalogueCodeSpace());
    // Each head block starts where the one before ends, at its end mark.
    EXPECT_EQ(rodent.Base, stick.Base + stick.Size - 8);
    EXPECT_EQ(pad.Base, rodent.Base + rodent.Size - 8);
    EXPECT_EQ(am().slots[1].Code.Base, nullptr);
    EXPECT_EQ(am().slots[0].DeviceClass, 4);
    EXPECT_EQ(am().slots[2].DeviceClass, 31);
    EXPECT_EQ(am().slots[3].ItemMask, Items({0, 1}));
    EXPECT_EQ(m.LockedRegions(), locked + 3);
    EXPECT_TRUE(am().CheckDevices());
    EXPECT_TRUE(am().CloseDevices());
    EXPECT_EQ(m.LockedRegions(), locked);
    EXPECT_EQ(am().slots[0].Code.Base, nullptr);
    // Loaded again at the same places.
    ASSERT_TRUE(am().LoadDrivers());
    EXPECT_EQ(am().slots[3].Code.Base, pad.Base);
}

// File number 0 uses the library already at the load position, and only
// when one was loaded there: never an entry where no head block was copied.
TEST_F(AnalogueTest, LibraryFileZeroUsesOnlyALibraryLoadedThere) {
    Use(0, 0, Items({0, 1, 2, 3}));
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    EXPECT_EQ(am().slots[0].Code.Base, nullptr);
    EXPECT_EQ(am().slots[0].Code.Size, 0);
    EXPECT_EQ(am().slots[1].Code.Base, AnalogueCodeSpace());

    // After a stick library was loaded there and closed, a slot of file 0
    // uses it without owning its range.
    ASSERT_TRUE(am().CloseDevices());
    Use(0, kStick, Items({0, 1, 2, 3}));
    Use(1, 0xFFFF, 0);
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_TRUE(am().CloseDevices());
    Use(0, 0, Items({0, 1, 2, 3}));
    ASSERT_TRUE(am().LoadDrivers());
    EXPECT_EQ(am().slots[0].Code.Base, AnalogueCodeSpace());
    EXPECT_EQ(am().slots[0].Code.Size, -1);
    EXPECT_EQ(am().ConfigureSlot(0), 1);
    EXPECT_TRUE(am().CloseDevices());
    EXPECT_EQ(am().slots[0].Code.Size, -1);  // not its range to unlock
}

// Device data from the settings file is checked before a slot takes it.
TEST_F(AnalogueTest, StoredSlotsNamingForeignLibrariesOrItemsAreRefused) {
    struct Case {
        const char* what;
        int16_t file;
        uint8_t map[4];
        bool taken;
    };
    const Case cases[] = {
        {"the stick library", static_cast<int16_t>(kStick), {0, 1, 2, 3}, true},
        {"axes mapped to no item", static_cast<int16_t>(kStick), {255, 255, 255, 255}, true},
        {"the start-up library", static_cast<int16_t>(codelib::kStartupInputLibrary), {0, 1, 2, 3}, true},
        {"no library", -1, {0, 0, 0, 0}, true},
        {"the library at the load position", 0, {0, 0, 0, 0}, true},
        {"a screen library", static_cast<int16_t>(codelib::kFlipLibrary), {0, 1, 2, 3}, false},
        {"a file of another directory", 0x7501, {0, 1, 2, 3}, false},
        {"an axis mapped to item 32", static_cast<int16_t>(kStick), {0, 1, 32, 3}, false},
        {"an axis mapped to item 254", static_cast<int16_t>(kPad), {254, 1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitAnalogueModule();
        Use(0, kMouse, Items({4}));
        uint8_t data[16] = {1, 2, 3, 4};
        std::memcpy(data + 12, c.map, 4);
        EXPECT_EQ(am().RestoreSlot(0, c.file, 4, 0x0F, data), c.taken);
        const DeviceSlot& s = am().slots[0];
        EXPECT_EQ(s.LibraryFile, c.taken ? c.file : static_cast<int16_t>(kMouse));
        EXPECT_EQ(s.ItemMask, c.taken ? 0x0Fu : Items({4}));
        EXPECT_EQ(s.DriverData[0], c.taken ? 1 : 0);
    }
}

// Axis-map bytes outside the 32 items, put there behind the manager's
// back, make stickport write nothing outside the items.
TEST_F(AnalogueTest, StickportPassesOverAxisMapBytesOfNoItem) {
    Use(0, kStick, Items({0, 1, 2, 3, 7}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    uint8_t* map = am().slots[0].DriverData + 12;
    const uint8_t bad[4] = {40, 200, 0, 254};
    std::memcpy(map, bad, 4);
    port().SetAxis(2, 32767);
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&am().slots[1]),
                                reinterpret_cast<uint8_t*>(&am().slots[AnalogueManager::kSlots]));
    int16_t v[4];
    am().ReadGroupCalibrate(0, v);
    am().ReadGroupDetect(0, v);
    am().ReadGroup(0, v);
    Read(Items({0, 1, 2, 3, 7}));
    std::vector<uint8_t> after(reinterpret_cast<uint8_t*>(&am().slots[1]),
                               reinterpret_cast<uint8_t*>(&am().slots[AnalogueManager::kSlots]));
    EXPECT_EQ(before, after);
    EXPECT_EQ(std::memcmp(map, bad, 4), 0);
}

// --- The settings file's hardware section -------------------------------------------

class HardwareSectionTest : public AnalogueTest {
protected:
    // What start-up leaves: the mouse in slot 1, the start-up library in slot 0.
    void StartUp(uint32_t joystickItems) {
        InitAnalogueModule();
        Use(1, kMouse, Items({4, 5}));
        Use(0, codelib::kStartupInputLibrary, joystickItems);
        ASSERT_TRUE(am().LoadDrivers());
    }
};

// The hardware section of the settings file as the settings writer stores it.
std::vector<uint8_t> StoredSection(const AnalogueManager& m) {
    std::vector<uint8_t> out;
    WriteDeviceConfig(out, m);
    return out;
}

TEST_F(HardwareSectionTest, StoredCalibrationComesBack) {
    StartUp(Items({0, 1, 2, 3}));
    am().slots[0].LibraryFile = static_cast<int16_t>(kStick);
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    for (int n = 0; n < 4; ++n) Calibrated(am().items[n]);
    std::vector<uint8_t> stored = StoredSection(am());
    ASSERT_EQ(stored.size(), static_cast<size_t>(kDeviceConfigBytes));

    StartUp(0);
    ReadDeviceConfig(stored.data(), am());
    EXPECT_EQ(am().slots[0].LibraryFile, static_cast<int16_t>(kStick));
    EXPECT_EQ(am().slots[0].ItemMask, Items({0, 1, 2, 3}));
    EXPECT_EQ(am().slots[1].LibraryFile, static_cast<int16_t>(kMouse));
    EXPECT_EQ(+am().items[0].Centre, 573);
    EXPECT_EQ(StoredSection(am()), stored);
    port().SetAxis(0, 32767);
    port().SetAxis(1, -32768);
    EXPECT_EQ(Read(Items({0, 1})), (std::vector<int16_t>{32767, -32767}));
}

// A hand-made section: slot 0 the stick library on items 0-3 with its axis
// map, slot 1 naming the mouse library (kept as start-up left it), item 0
// calibrated.
TEST_F(HardwareSectionTest, HandMadeSectionIsReadFieldByField) {
    std::vector<uint8_t> b(kDeviceConfigBytes, 0);
    const uint8_t slot0[24] = {0x07, 0xC9, 0x04, 0x00, 0x0F, 0x00, 0x00, 0x00, 0, 0, 0, 0,
                               0,    0,    0,    0,    0,    0,    0,    0,    0, 1, 2, 3};
    std::memcpy(&b[0], slot0, sizeof slot0);
    const uint8_t slot1[24] = {0x09, 0xC9, 0x1F, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    std::memcpy(&b[24], slot1, sizeof slot1);
    for (int slot = 2; slot < 8; ++slot) b[slot * 24] = b[slot * 24 + 1] = 0xFF;
    const uint8_t item0[31] = {0x00, 0x34, 0x12, 0x3D, 0x02, 0x17, 0x00, 0x63, 0x04, 0x14, 0x01, 0x14, 0x01,
                               0,    0,    0,    0,    0,    0,    0,    0,    5,    0,    6,    0,    7,
                               0,    8,    0,    9,    0};
    std::memcpy(&b[192], item0, sizeof item0);
    StartUp(Items({0}));
    ReadDeviceConfig(b.data(), am());
    const DeviceSlot& s = am().slots[0];
    EXPECT_EQ(s.LibraryFile, static_cast<int16_t>(kStick));
    EXPECT_EQ(s.DeviceClass, 4);
    EXPECT_EQ(s.ItemMask, 0x0Fu);
    EXPECT_EQ(s.DriverData[12], 0);
    EXPECT_EQ(s.DriverData[15], 3);
    EXPECT_EQ(am().slots[1].ItemMask, Items({4, 5}));  // the mouse slot stays
    const AnalogueItem& it = am().items[0];
    EXPECT_EQ(+it.Value, 0x1234);
    EXPECT_EQ(+it.Centre, 573);
    EXPECT_EQ(+it.RawMin, 23);
    EXPECT_EQ(+it.RawMax, 1123);
    EXPECT_EQ(+it.LowRange, 276);
    EXPECT_EQ(+it.HighRange, 276);
    EXPECT_EQ(+it.Prompts[0], 5);
    EXPECT_EQ(+it.Prompts[4], 9);
}

TEST_F(HardwareSectionTest, SlotsNamingTheMouseLibraryAreNotOverwritten) {
    StartUp(Items({0, 1}));
    std::vector<uint8_t> stored = StoredSection(am());
    // Stored: slot 0 the mouse library, slot 1 the stick library.
    stored[0] = 0x09;
    stored[1] = 0xC9;
    stored[24] = 0x07;
    stored[25] = 0xC9;
    StartUp(Items({0, 1}));
    ReadDeviceConfig(stored.data(), am());
    EXPECT_EQ(am().slots[0].LibraryFile, static_cast<int16_t>(codelib::kStartupInputLibrary));
    EXPECT_EQ(am().slots[1].LibraryFile, static_cast<int16_t>(kMouse));
}

// A corrupt section loads no foreign file and writes no item it does not have.
TEST_F(HardwareSectionTest, CorruptStoredSlotsKeepTheirValues) {
    StartUp(Items({0, 1}));
    std::vector<uint8_t> stored = StoredSection(am());
    stored[0] = 0x01;  // slot 0: the screen library 0xC901
    stored[2] = 0x55;
    stored[48] = 0x07;  // slot 2: the stick library, its axis map naming item 99
    stored[49] = 0xC9;
    stored[48 + 8 + 12] = 99;
    StartUp(Items({0, 1}));
    ReadDeviceConfig(stored.data(), am());
    EXPECT_EQ(am().slots[0].LibraryFile, static_cast<int16_t>(codelib::kStartupInputLibrary));
    EXPECT_EQ(am().slots[0].DeviceClass, 4);
    EXPECT_EQ(am().slots[2].LibraryFile, -1);
    EXPECT_EQ(am().slots[2].Code.Base, nullptr);
}

// A stored item of a kind the manager does not know leaves the item as it was.
TEST_F(HardwareSectionTest, AnItemOfAnUnknownKindKeepsItsValues) {
    StartUp(Items({0, 1}));
    std::vector<uint8_t> stored = StoredSection(am());
    const size_t item1 = 8 * kDeviceSlotBytes + sizeof(AnalogueItem);
    stored[item1] = 0x7F;      // kind
    stored[item1 + 3] = 0x11;  // centre
    const AnalogueItem before = am().items[1];
    ReadDeviceConfig(stored.data(), am());
    EXPECT_EQ(+am().items[1].Kind, +before.Kind);
    EXPECT_EQ(+am().items[1].Centre, +before.Centre);
}

// --- Start-up ----------------------------------------------------------------------

TEST_F(AnalogueTest, StartUpLoadsTheMouseAndTheJoystickSlot) {
    uint32_t saved = g_Settings.deviceSettings[0];
    g_Settings.deviceSettings[0] = Items({0, 1, 3});
    StartInputDevices();
    g_Settings.deviceSettings[0] = saved;
    const DeviceSlot& joystick = am().slots[0];
    const DeviceSlot& pointer = am().slots[1];
    EXPECT_EQ(joystick.LibraryFile, static_cast<int16_t>(codelib::kStartupInputLibrary));
    EXPECT_EQ(joystick.ItemMask, Items({0, 1, 3}));
    EXPECT_EQ(joystick.DeviceClass, 4);
    EXPECT_EQ(pointer.LibraryFile, static_cast<int16_t>(kMouse));
    EXPECT_EQ(pointer.ItemMask, Items({4, 5}));
    EXPECT_EQ(pointer.DeviceClass, 31);
    EXPECT_EQ(pointer.Code.Base, joystick.Code.Base + joystick.Code.Size - 8);
}

}  // namespace
