/*
 * Tests for the keyboard handler, driven through the simulated keyboard controller and machine
 * clock. SetUp installs the handler after the machine is ready, and TearDown removes it before the
 * machine goes. Each key change is fed to the controller, and the clock is then advanced so the
 * bytes reach the handler. Results are read back as events from the ring in event-queue mode, or
 * through the KeyDown and KeyHit latches once a key map is set. A test that removes the handler
 * installs it again, so TearDown's DoneKeyboardModule stays balanced.
 */
#include "general/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "H/flightkeys.h"
#include "platform/kbdctrl.h"
#include "screens/flight/flightkm.h"
#include "support/fatal.h"

namespace keyboard_test {

using platform::KeyboardController;

// One millisecond in the machine's Nanos units; Key advances the clock by ten of them.
constexpr platform::Nanos kMs = 1000000;

class KeyboardTest : public MachineTest {
protected:
    // The machine comes first because installing the handler asks the machine for DOS memory (see
    // DosMemoryRefusedIsFatal).
    void SetUp() override {
        MachineTest::SetUp();
        InitKeyboardModule();
    }
    // Reverse order: the handler is removed while the machine it hooked still exists.
    void TearDown() override {
        DoneKeyboardModule();
        MachineTest::TearDown();
    }
    // Valid only while the module is installed, since it dereferences g_KeyboardHandler.
    KeyboardHandler& kb() { return *g_KeyboardHandler; }
    KeyboardController& ctl() { return platform::TheKeyboardController(); }
    // A key changes and the keyboard has time to send all its bytes.
    void Key(uint16_t key, bool press) {
        ctl().Key(key, press);
        // Ten milliseconds covers an extended key's E0 prefix as well as its scan byte.
        platform::TheMachine().Advance(10 * kMs);
    }
    void Tap(uint16_t key) {
        Key(key, true);
        Key(key, false);
    }
    // Reads until NextEvent fails, which leaves the ring empty for the next step of a test.
    std::vector<KeyEvent> Drain() {
        std::vector<KeyEvent> events;
        KeyEvent e;
        while (kb().NextEvent(&e)) events.push_back(e);
        return events;
    }
};

TEST_F(KeyboardTest, HoldingAKeyGivesOnePressThenRepeatsAndOneRelease) {
    Key(0x1E, true);
    Key(0x1E, true);   // typematic repeat
    // The repeat from the previous line is still unread and newest, so this one adds nothing.
    Key(0x1E, true);   // dropped: the newest waiting event is a repeat
    std::vector<KeyEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, 0x1E);
    EXPECT_EQ(events[0].kind, kKeyPress);
    EXPECT_EQ(events[1].kind, kKeyRepeat);
    // Drain emptied the ring, so no repeat is waiting and this one is queued.
    Key(0x1E, true);   // the ring was read: a repeat is taken again
    Key(0x1E, false);
    events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kKeyRepeat);
    EXPECT_EQ(events[1].kind, kKeyRelease);
    EXPECT_EQ(events[1].code, 0x1E);
}

TEST_F(KeyboardTest, ModifierKeysMakeNoEventsButMarkTheirBits) {
    Key(0x2A, true);            // left Shift
    Key(0xE01D, true);          // right Ctrl
    Key(0x10, true);
    Key(0xE048, true);          // grey up arrow
    Key(0xE01D, false);
    Key(0x2A, false);
    Key(0x48, true);            // keypad 8
    std::vector<KeyEvent> events = Drain();
    // The modifier presses and releases make no events. That leaves the 0x10 press, the grey up
    // arrow and keypad 8.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].modifiers, kModLeftShift | kModRightCtrl);
    EXPECT_EQ(events[1].code, 0x48);
    // The grey arrow reports the bare code 0x48 and marks its E0 prefix as kModExtended.
    EXPECT_EQ(events[1].modifiers, kModLeftShift | kModRightCtrl | kModExtended);
    EXPECT_EQ(events[2].code, 0x48);
    EXPECT_EQ(events[2].modifiers, 0);
}

TEST_F(KeyboardTest, TheThirtySecondUnreadEventIsDropped) {
    // Keys 0x02 to 0x11 are 16 taps, each a press and a release. Of those 32 events the ring keeps
    // 31, so the last kept is the press of 0x11.
    for (uint16_t key = 0x02; key < 0x12; ++key) Tap(key);  // 32 events
    std::vector<KeyEvent> events = Drain();
    ASSERT_EQ(events.size(), 31u);
    EXPECT_EQ(events.back().code, 0x11);
    EXPECT_EQ(events.back().kind, kKeyPress);
}

// Keys pressed while the program starts wait in the ring for the first frame.
TEST_F(KeyboardTest, KeysBeforeTheFirstFrameAreQueued) {
    DoneKeyboardModule();
    // Key k arrives at k ms, so 0x02 to 0x2F is 46 presses, all within the 100 ms advanced below.
    // Only the first 31 are kept.
    for (uint16_t key = 0x02; key < 0x30; ++key) ctl().KeyAt(platform::TheMachine().Now() + key * kMs, key, true);
    InitKeyboardModule();
    platform::TheMachine().Advance(100 * kMs);
    std::vector<KeyEvent> events = Drain();
    ASSERT_EQ(events.size(), 31u);
    EXPECT_EQ(events.front().code, 0x02);
}

TEST_F(KeyboardTest, SystemKeysArePassedOnToThePreviousHandler) {
    struct Case {
        std::vector<uint16_t> held;
        uint16_t key;
        bool passed;
    };
    const Case cases[] = {
        {{0x1D, 0x38}, 0x53, true},     // Ctrl-Alt-Del restarts the machine
        {{0x1D}, 0x46, true},           // Ctrl-Break (Scroll Lock)
        {{0x38}, 0x0F, true},           // Alt-Tab
        {{0x38}, 0x01, true},           // Alt-Esc
        {{0x38}, 0x1E, false},
        {{0xE01D}, 0x53, false},        // right Ctrl alone is no system key
        {{0xE038}, 0x53, true},         // right Alt counts
        {{}, 0x53, false},
        {{}, 0x01, false},
    };
    for (const Case& c : cases) {
        for (uint16_t m : c.held) Key(m, true);
        size_t before = ctl().PassedOn().size();
        Key(c.key, true);
        const std::vector<uint8_t>& passed = ctl().PassedOn();
        bool found = false;
        // Only bytes passed on since this key was pressed count. All keys in the table fit in one
        // byte, so the comparison is exact.
        for (size_t i = before; i < passed.size(); ++i) found |= passed[i] == c.key;
        EXPECT_EQ(found, c.passed) << std::hex << c.key;
        Key(c.key, false);
        for (uint16_t m : c.held) Key(m, false);
    }
    // Ctrl and Alt themselves always reach the BIOS, so its own state stays right.
    size_t before = ctl().PassedOn().size();
    Key(0x38, true);
    Key(0x38, false);
    // One byte for the make code and one for the break code.
    EXPECT_EQ(ctl().PassedOn().size(), before + 2);
}

TEST_F(KeyboardTest, AnInstalledHandlerAbsorbsAndTheRemovedOneGivesTheKeysBack) {
    Tap(0x1E);
    // While the handler is installed it passes on nothing for an ordinary key.
    EXPECT_TRUE(ctl().PassedOn().empty());
    DoneKeyboardModule();
    Tap(0x1E);
    // Once the handler is removed, the previous handler gets the make code and the break code,
    // which is 0x1E with bit 7 set.
    EXPECT_EQ(ctl().PassedOn(), (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_TRUE(ctl().Idle());
    // Installed again for TearDown.
    InitKeyboardModule();
}

// Keys that arrive while the processor runs in real mode (inside DOS or the
// BIOS) reach the real-mode twin, which works on the same ring.
TEST_F(KeyboardTest, TheRealModeTwinSharesTheRing) {
    platform::Machine& m = platform::TheMachine();
    platform::ProtectedHandler handler = m.GetProtectedModeVector(0x09);
    // The protected-mode vector is saved before it is cleared, so it can be put back for the
    // release.
    m.SetProtectedModeVector(0x09, nullptr);  // the interrupt is reflected to real mode
    EXPECT_EQ(m.GetRealModeVector(0x09), kb().RealModeHandler());
    Key(0xE048, true);
    // Restored before the release, so the press and the release take the two different paths into
    // one ring.
    m.SetProtectedModeVector(0x09, handler);
    Key(0xE048, false);
    std::vector<KeyEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kKeyPress);
    EXPECT_EQ(events[0].modifiers, kModExtended);
    EXPECT_EQ(events[1].kind, kKeyRelease);
    // Neither path passed the grey arrow on.
    EXPECT_TRUE(ctl().PassedOn().empty());
}

TEST_F(KeyboardTest, FlightKeyMapGivesTheBindingsThePlayerControlsUse) {
    using namespace flightkey;
    kb().SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    struct Case {
        std::vector<uint16_t> held;
        uint16_t key;
        int code;
    };
    std::vector<Case> cases = {
        {{}, 0xE050, kElevatorDown}, {{}, 0xE048, kElevatorUp}, {{}, 0xE04B, kAileronLeft},
        {{}, 0xE04D, kAileronRight}, {{}, 0x52, kRudderLeft}, {{}, 0x53, kRudderRight},
        {{}, 0x25, kResponseUp}, {{0x2A}, 0x25, kResponseDown}, {{0x36}, 0x25, kResponseDown},
        {{}, 0x34, kThrottleFull}, {{}, 0x33, kThrottleCut},
        {{}, 0x0D, kThrottleUp1}, {{}, 0x0C, kThrottleDown1},
        {{}, 0x16, kAltitudeStep}, {{0x38}, 0x16, kAltitudeStep}, {{0xE01D}, 0x16, kAltitudeStep},
        {{0x36}, 0x16, kAltitudeStep}, {{}, 0x23, kFormationHome}, {{}, 0x13, kBreakOff},
        {{}, 0x39, kGuns}, {{0x1D}, 0x39, kGuns}, {{}, 0xE01C, kBomb}, {{}, 0x10, kTakeOver},
        // The grey arrows and the keypad are different keys.
        {{}, 0x48, kCamera8}, {{0x2A}, 0x48, kCameraFast8},
        {{}, KeyboardController::kPrintScreen, kScreenshot},
    };
    // Number keys 1 to 9 are scan codes 0x02 to 0x0A. For example d = 3 gives key 0x05 and the
    // code kThrottle10 + 6. Key 0 (0x0B) is added below.
    for (uint16_t d = 0; d < 9; ++d) cases.push_back({{}, static_cast<uint16_t>(0x02 + d), kThrottle10 + 2 * d});
    cases.push_back({{}, 0x0B, kThrottle100});
    for (const Case& c : cases) {
        for (uint16_t m : c.held) Key(m, true);
        Key(c.key, true);
        EXPECT_TRUE(kb().KeyDown(c.code)) << std::hex << c.key;
        // KeyDown cleared the hit latch as it read it, so KeyHit finds nothing.
        EXPECT_FALSE(kb().KeyHit(c.code)) << "the latch was read by KeyDown";
        Key(c.key, false);
        EXPECT_FALSE(kb().KeyDown(c.code));
        for (uint16_t m : c.held) Key(m, false);
    }
    int records = 0;
    while (kFlightKeyMap[records].scanCode != 0) ++records;
    EXPECT_EQ(records, 144);
}

TEST_F(KeyboardTest, ExtendedKeysOfTheSameScanCodeUseVariantOne) {
    // = with the E0 prefix stands for variant 1 whatever else is held.
    kb().SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    Key(0x2A, true);
    // With the E0 prefix, the code comes from the record of scan 0x0D, variant 1, even while Shift
    // is held.
    Key(0xE00D, true);
    EXPECT_TRUE(kb().KeyHit(flightkey::kThrottleUp10));
    Key(0xE00D, false);
    Key(0x2A, false);
}

TEST_F(KeyboardTest, APressBetweenFramesIsNotLost) {
    const KeyMapEntry map[] = {{0x1E, 0, 40}, {0, 0, 0}};
    kb().SetKeyMap(map, 1000);
    Tap(0x1E);
    // The key is already up, but the hit latch makes KeyDown true once.
    EXPECT_TRUE(kb().KeyDown(40));   // released, but the hit latch remembers
    EXPECT_FALSE(kb().KeyDown(40));
    Key(0x1E, true);
    Key(0x1E, true);                 // repeats change nothing in key-map mode
    EXPECT_TRUE(kb().KeyHit(40));
    EXPECT_FALSE(kb().KeyHit(40));
    EXPECT_TRUE(kb().KeyDown(40));   // still held
    Key(0x1E, false);
}

TEST_F(KeyboardTest, KeyWithoutAnEntryMapsToCodeZero) {
    const KeyMapEntry map[] = {{0x1E, 0, 40}, {0, 0, 0}};
    kb().SetKeyMap(map, 1000);
    Key(0x30, true);
    // A scan code with no record still sets the latch of code 0.
    EXPECT_TRUE(kb().KeyHit(0));
    EXPECT_FALSE(kb().KeyHit(40));
}

TEST_F(KeyboardTest, SwitchingModesEmptiesTheRing) {
    Tap(0x1E);
    // Setting a key map drops the events the tap had queued.
    kb().SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(g_KeyboardHandler->Sink().keyMapMode, 1);
    Tap(0x1E);  // no events while the key map is on
    kb().UseEventQueue();
    EXPECT_EQ(g_KeyboardHandler->Sink().keyMapMode, 0);
    EXPECT_TRUE(Drain().empty());
    // Returning to the event queue clears the key map, so no key-map code is latched.
    EXPECT_FALSE(kb().KeyHit(flightkey::kA));  // the key map was cleared as well
}

TEST_F(KeyboardTest, KeyMapFileZeroIsAnEmptyKeyMap) {
    Tap(0x1E);
    // The key map is on with no records, so every key maps to code 0.
    kb().LoadKeyMap(0);
    EXPECT_EQ(kb().Sink().keyMapMode, 1);
    EXPECT_TRUE(Drain().empty());
    Tap(0x1E);
    EXPECT_TRUE(kb().KeyHit(0));
}

TEST_F(KeyboardTest, SetKeyMapStopsAtTheCountOrTheEndRecord) {
    const KeyMapEntry map[] = {{0x1E, 0, 40}, {0x1F, 0, 42}, {0, 0, 0}, {0x20, 0, 44}};
    // With a count of 1 only the 0x1E record is loaded, so 0x1F falls to code 0.
    kb().SetKeyMap(map, 1);
    Tap(0x1F);
    EXPECT_TRUE(kb().KeyHit(0));
    // The count is 4, but loading stops at the end record at index 2, so scan 0x20 gets no code.
    kb().SetKeyMap(map, 4);
    Tap(0x1F);
    Tap(0x20);
    EXPECT_TRUE(kb().KeyHit(42));
    EXPECT_FALSE(kb().KeyHit(44));
}

// Records that would reach outside the key map are refused, and key codes
// outside the code bitmap are never read or written.
TEST_F(KeyboardTest, RecordsOutsideTheKeyMapAreRefused) {
    const KeyMapEntry map[] = {
        {0x80, 0, 40}, {0xFF, 7, 40}, {0x1E, 8, 40}, {0x1E, 255, 40},
        {0x1E, 0, 399}, {0x1E, 0, 0xFFFF}, {0x1F, 0, 398}, {0, 0, 0},
    };
    uint8_t* block = kb().Map();
    // What lies behind the block must stay as it is.
    std::vector<uint8_t> beyond(block + KeyboardHandler::kMapSize, block + 4 * KeyboardHandler::kMapSize);
    kb().SetKeyMap(map, 1000);
    std::vector<uint8_t> expected(KeyboardHandler::kMapSize, 0);
    expected[KeyboardHandler::kMapFlags] = KeyboardHandler::kModeOn;
    // The only record accepted is scan 0x1F, code 398. It is stored low byte first at 16 bytes per
    // scan code, and variant 0 is at its start.
    expected[KeyboardHandler::kMapCodes + 0x1F * 16] = 398 & 0xFF;
    expected[KeyboardHandler::kMapCodes + 0x1F * 16 + 1] = 398 >> 8;
    EXPECT_EQ(std::vector<uint8_t>(block, block + KeyboardHandler::kMapSize), expected);
    Tap(0x1E);
    EXPECT_TRUE(kb().KeyHit(0));
    Tap(0x1F);
    EXPECT_TRUE(kb().KeyHit(398));
    // Codes at or past 399, and negative ones, are ignored by SetKeyCode and read back false.
    for (int code : {399, 400, 1000, -2}) {
        kb().SetKeyCode(code, true, true);
        EXPECT_FALSE(kb().KeyHit(code));
        EXPECT_FALSE(kb().KeyDown(code));
    }
    EXPECT_EQ(std::vector<uint8_t>(block + KeyboardHandler::kMapSize, block + 4 * KeyboardHandler::kMapSize), beyond);
}

TEST_F(KeyboardTest, InputLibrariesPostThroughTheSink) {
    KeyEventSink& sink = kb().Sink();
    uint8_t* pointer = kb().PointerPosition();
    // The pointer bytes are little-endian: 0x0064 is x = 100, and 0xFFFE read as signed 16 bits is
    // y = -2.
    pointer[0] = 100;  // x = 100, y = -2
    pointer[1] = 0;
    pointer[2] = 0xFE;
    pointer[3] = 0xFF;
    Key(0x2A, true);   // left Shift held
    PostedKey button{100, 0, kKeyPress};
    // The sink's entries are called with the sink's address moved by the entry's adjustment, as
    // its object pointer.
    sink.postEvent.code(reinterpret_cast<char*>(&sink) + sink.postEvent.adjustment, &button);
    PostedKey release{100, kModRightAlt, kKeyRelease};
    sink.postEvent.code(reinterpret_cast<char*>(&sink) + sink.postEvent.adjustment, &release);
    std::vector<KeyEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, 100);
    // The posted press carried no modifiers, so it took the held left Shift. The release carried
    // right Alt, and only that is reported.
    EXPECT_EQ(events[0].modifiers, kModLeftShift);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, -2);
    EXPECT_EQ(events[1].modifiers, kModRightAlt);
    int16_t point[2];
    CopyPoint(point, pointer);
    EXPECT_EQ(point[1], -2);

    kb().SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    // Code kGuns with both latches set; the zeros below clear the held state.
    sink.setKeyCode.code(reinterpret_cast<char*>(&sink) + sink.setKeyCode.adjustment, flightkey::kGuns, 1, 1);
    EXPECT_TRUE(kb().KeyHit(flightkey::kGuns));
    EXPECT_TRUE(kb().KeyDown(flightkey::kGuns));
    sink.setKeyCode.code(reinterpret_cast<char*>(&sink) + sink.setKeyCode.adjustment, flightkey::kGuns, 0, 0);
    EXPECT_FALSE(kb().KeyDown(flightkey::kGuns));
}

TEST_F(KeyboardTest, DosMemoryRefusedIsFatal) {
    DoneKeyboardModule();
    platform::DosBlock hog;
    uint16_t largest = 0;
    // Asking for 0xFFFF fails and reports the largest block free; the second call takes all of it.
    platform::TheMachine().DosAlloc(0xFFFF, &hog, &largest);
    ASSERT_TRUE(platform::TheMachine().DosAlloc(largest, &hog));
    // With no DOS memory left, installing fails through the fatal path with this message.
    FatalExit e = ExpectFatal([] { InitKeyboardModule(); });
    EXPECT_EQ(e.output, "ERROR! C:hardware\\hardinit.cpp: DOS mem request failed for 252\n");
    // Freeing the block lets the handler install again for TearDown.
    platform::TheMachine().DosFree(hog.selector);
    InitKeyboardModule();
}

}  // namespace
