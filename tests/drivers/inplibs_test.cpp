// The three input libraries on the machine's mouse driver and game port,
// through the analogue manager: rodent's motion items and button events,
// stickport's layouts, calibration, hat and buttons, padread's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "H/flightkeys.h"
#include "platform/script.h"
#include "support/input.h"

namespace {

using namespace testinput;
namespace key = flightkey;

// Fixture over InputTest whose helpers drive the platform's scripted devices, then look into the
// analogue manager's groups, the slot's driver data and the keyboard's key map.
class InputLibraryTest : public InputTest {
protected:
    // A line of BRV_SCRIPT, a millisecond from now; the clock then passes it.
    void Script(const std::string& line) {
        platform::Machine& m = platform::TheMachine();
        std::string error;
        // The line is stamped one whole millisecond after the current time; with Now at 5.3 ms the
        // text is "6 pointer 3 -2". A failed load stops the test with the parser's message.
        ASSERT_TRUE(platform::LoadScriptText(std::to_string(m.Now() / kMs + 1) + " " + line + "\n", &error))
            << error;
        // Two milliseconds take the clock past the stamp whatever fraction of a millisecond Now
        // already held, so the event is in place before the next read.
        m.Advance(2 * kMs);
    }

    // The four item numbers of group g; the tests expect 255 in unused places and in every place
    // of the group after the last one configured.
    std::vector<int> Group(int g) {
        return {am().groups[g][0], am().groups[g][1], am().groups[g][2], am().groups[g][3]};
    }
    std::vector<int> AxisMap(int slot) {
        // Four bytes from offset 12 of the slot's driver data, which the stickport tests compare
        // with the items its port axes serve, 255 for none.
        const uint8_t* d = am().slots[slot].DriverData + 12;
        return {d[0], d[1], d[2], d[3]};
    }
    // A pointer to member lets one helper call ReadGroup, ReadGroupCalibrate or ReadGroupDetect;
    // the four values come back, and the call's own result goes to reported when that is given.
    std::vector<int16_t> ReadGroup(int group, bool (AnalogueManager::*read)(int, int16_t*),
                                   bool* reported = nullptr) {
        std::vector<int16_t> v(4);
        bool r = (am().*read)(group, v.data());
        if (reported != nullptr) *reported = r;
        return v;
    }
    // The key codes held, of those given.
    std::vector<int> Held(std::initializer_list<int> codes) {
        std::vector<int> held;
        // One bit per key code after the map's first kMapCodeBits bytes: code 13 is bit 5 of byte
        // 1. The result keeps the order of codes, so the expected vectors must follow the order of
        // the list passed in.
        uint8_t* bits = kb().Map() + KeyboardHandler::kMapCodeBits;
        for (int c : codes)
            if ((bits[c / 8] >> (c % 8) & 1) != 0) held.push_back(c);
        return held;
    }

    // Nanoseconds per millisecond, the unit of platform::Nanos.
    static constexpr platform::Nanos kMs = 1000000;
};

// --- rodent ------------------------------------------------------------------------

TEST_F(InputLibraryTest, RodentServesMotionAsPointerRawAndStickItems) {
    const uint32_t mask = Items({0, 1, 4, 5, 8, 9, 12, 13});
    // Every item starts at value 7, so an item the mouse does not claim keeps it and shows that
    // the driver wrote only its own items.
    for (int n = 0; n < 32; ++n) am().items[n] = AnalogueItem{0, 7, 0, 0, 0, 0, 0, {}, {}};
    Use(1, kMouse, mask);
    ASSERT_TRUE(am().LoadDrivers());
    EXPECT_EQ(am().slots[1].DeviceClass, 31);
    EXPECT_EQ(+am().items[4].Prompts[0], 32);
    EXPECT_EQ(+am().items[5].Prompts[0], 33);
    for (int n : {0, 1, 4, 5, 8, 9, 12, 13}) {
        EXPECT_EQ(am().items[n].Kind, kItemNotAxis) << n;
        EXPECT_EQ(+am().items[n].Value, 0) << n;
    }
    EXPECT_EQ(+am().items[2].Value, 7);  // not the mouse's
    Script("pointer 3 -2");
    // One motion of 3, -2 reaches every claimed item: items 4 and 5 give 50 times it, 150 and
    // -100, and the other pairs give it as it stands.
    EXPECT_EQ(Read(mask), (std::vector<int16_t>{3, -2, 150, -100, 3, -2, 3, -2}));
    // The stick items add up the motion; the others give the last motion.
    mouse().Move(1, 1);
    // Items 0 and 1 now hold 3 + 1 = 4 and -2 + 1 = -1. Items 4 and 5 give 50 times the new
    // motion, and items 8, 9, 12 and 13 give the motion itself.
    EXPECT_EQ(Read(mask), (std::vector<int16_t>{4, -1, 50, 50, 1, 1, 1, 1}));
    // The mouse forms no groups, so ConfigureSlot returns 0 and both calibration reads of group 0
    // return false.
    EXPECT_EQ(am().ConfigureSlot(1), 0);
    int16_t v[4];
    EXPECT_FALSE(am().ReadGroupCalibrate(0, v));
    EXPECT_FALSE(am().ReadGroupDetect(0, v));
}

TEST_F(InputLibraryTest, RodentWithoutAMouseDriverGivesUpItsItems) {
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_TRUE(am().CheckDevices());
    mouse().Remove();
    // With the driver gone, CheckDevices fails and the slot's item mask is cleared, so its items
    // read kNotServed from then on.
    EXPECT_FALSE(am().CheckDevices());
    EXPECT_EQ(am().slots[1].ItemMask, 0u);
    EXPECT_EQ(Read(Items({4, 5})), (std::vector<int16_t>{kNotServed, kNotServed}));
}

// Buttons 1-3 post key events 100-102 in queue mode: a press, repeats while
// held, a release. In key-map mode (the flight) they post nothing.
TEST_F(InputLibraryTest, RodentPostsButtonEventsInQueueModeOnly) {
    Use(1, kMouse, Items({4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    struct Step {
        const char* script;
        bool keyMap;
        std::vector<std::pair<int, int>> events;  // code, kind
        bool reported;
    };
    // A step with no script reads again with the button still held, which posts a repeat. Reported
    // is true while any button is down after the read, in key-map mode too. Two held buttons each
    // post once per read, button 2 before button 3.
    const Step steps[] = {
        {"button 1 press", false, {{100, kKeyPress}}, true},
        {nullptr, false, {{100, kKeyRepeat}}, true},
        {"button 1 release", false, {{100, kKeyRelease}}, false},
        {"button 2 press", false, {{101, kKeyPress}}, true},
        {"button 3 press", false, {{101, kKeyRepeat}, {102, kKeyPress}}, true},
        {"button 2 release", true, {}, true},
        {"button 3 release", true, {}, false},
        {"button 3 press", false, {{102, kKeyPress}}, true},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.script != nullptr) Script(s.script);
        // The keyboard's mode is set before each read because the driver checks it when it reads:
        // key-map mode posts nothing, and going back to the queue makes the next press a fresh
        // kKeyPress.
        if (s.keyMap) kb().SetKeyMap(nullptr, 0);
        else kb().UseEventQueue();
        bool reported = false;
        Read(Items({4, 5}), &reported);
        EXPECT_EQ(reported, s.reported);
        std::vector<std::pair<int, int>> events;
        for (const KeyEvent& e : Drain()) events.emplace_back(e.code, e.kind);
        EXPECT_EQ(events, s.events);
    }
}

// --- stickport ----------------------------------------------------------------------

TEST_F(InputLibraryTest, StickportChoosesSticksRudderAndThrottle) {
    // 255 marks a place that no item fills, in both the groups and the axis map.
    const int N = 255;
    struct Case {
        const char* what;
        uint32_t mask;
        std::vector<std::vector<int>> groups;
        std::vector<int> map;
        std::vector<int> notAxes;  // items made kind 4
    };
    // The order of the cases' groups shows the choice: items 12 and 13 come before 8 and 9, item 7
    // alone is made no axis, and with item 6 present item 7 takes the throttle place. Items 10 and
    // 13 form no pair, so no group is made.
    const Case cases[] = {
        {"stick, rudder, throttle", Items({0, 1, 2, 3}), {{0, 1, 2, 3}}, {0, 1, 2, 3}, {}},
        {"stick and pointer items", Items({0, 1, 4, 5}), {{0, 1, N, N}, {4, 5, N, N}}, {0, 1, 4, 5}, {4, 5}},
        {"two sticks elsewhere", Items({8, 9, 12, 13}), {{12, 13, N, N}, {8, 9, N, N}}, {12, 13, 8, 9}, {}},
        {"throttle and hat", Items({0, 1, 3, 7}), {{0, 1, N, 3}}, {0, 1, N, 3}, {7}},
        {"second rudder, hat as throttle", Items({0, 1, 6, 7}), {{0, 1, 6, 7}}, {0, 1, 6, 7}, {}},
        {"pointer items as the stick", Items({4, 5, 2}), {{4, 5, 2, N}}, {4, 5, 2, N}, {}},
        {"no pair at all", Items({10, 13}), {}, {N, N, N, N}, {}},
        {"nothing", 0, {}, {N, N, N, N}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset module so groups and item kinds from the case before do
        // not carry over.
        InitAnalogueModule();
        Use(0, kStick, c.mask);
        ASSERT_TRUE(am().LoadDrivers());
        // ConfigureSlot returns the number of groups it built.
        ASSERT_EQ(am().ConfigureSlot(0), static_cast<int32_t>(c.groups.size()));
        for (size_t g = 0; g < c.groups.size(); ++g) EXPECT_EQ(Group(static_cast<int>(g)), c.groups[g]);
        EXPECT_EQ(Group(static_cast<int>(c.groups.size())), (std::vector<int>{N, N, N, N}));
        EXPECT_EQ(AxisMap(0), c.map);
        for (int n = 0; n < 32; ++n) {
            if ((c.mask >> n & 1) == 0) continue;
            bool notAxis = std::find(c.notAxes.begin(), c.notAxes.end(), n) != c.notAxes.end();
            // Every claimed item not listed as a non-axis waits for calibration as
            // kItemUncalibrated.
            EXPECT_EQ(am().items[n].Kind, notAxis ? kItemNotAxis : kItemUncalibrated) << n;
        }
    }
}

TEST_F(InputLibraryTest, StickportWritesThePromptsOfEachRole) {
    Use(0, kStick, Items({0, 1, 2, 3, 7, 8, 9}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    auto prompts = [&](int n) {
        const AnalogueItem& it = am().items[n];
        return std::vector<int>{it.Prompts[0], it.Prompts[1], it.Prompts[2], it.Prompts[3], it.Prompts[4]};
    };
    // Prompt numbers by role: item 0 is the stick's X, item 1 its Y, item 2 the rudder and item 3
    // the throttle, with 0 where a role shows no prompt.
    EXPECT_EQ(prompts(0), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(prompts(1), (std::vector<int>{5, 0, 0, 13, 14}));
    EXPECT_EQ(prompts(2), (std::vector<int>{22, 23, 24, 25, 26}));
    EXPECT_EQ(prompts(3), (std::vector<int>{18, 19, 20, 0, 21}));
    InitAnalogueModule();
    Use(0, kStick, Items({0, 1, 7}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    // Item 7 as the throttle of its group gets the prompts 27 to 30.
    EXPECT_EQ(prompts(7), (std::vector<int>{27, 28, 29, 0, 30}));
    InitAnalogueModule();
    Use(0, kStick, Items({2, 3, 10, 11}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 2);
    // With 10 and 11 forming the second group, items 2 and 3 act as the stick and take prompts 15
    // to 17, ending with the X and Y prompts that items 0 and 1 had.
    EXPECT_EQ(prompts(2), (std::vector<int>{15, 16, 17, 8, 9}));
    EXPECT_EQ(prompts(3), (std::vector<int>{15, 0, 0, 13, 14}));
}

// The calibration screens' three phases with scripted joystick positions,
// then normal reads across the travel.
TEST_F(InputLibraryTest, StickportCalibratesScriptedPositions) {
    Use(0, kStick, Items({0, 1, 2, 3}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    // The throttle rests fully back, at -32768, and the other axes stand at the centre.
    for (const char* line : {"stick 0 0", "stick 1 0", "stick 2 0", "stick 3 -32768"}) Script(line);
    auto calibrate = &AnalogueManager::ReadGroupCalibrate;
    // First phase: the first reading is centre and both ends; the value
    // then shows where the stick stands between the ends seen so far.
    EXPECT_EQ(ReadGroup(0, calibrate), (std::vector<int16_t>{0, 0, 0, 0}));
    // The first calibration read makes all four items kItemAxis.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(am().items[n].Kind, kItemAxis);
    Script("stick 0 32767");
    EXPECT_EQ(ReadGroup(0, calibrate)[0], 32767);
    Script("stick 0 -32768");
    // Once both ends are seen, the lowest position reads -32767, so the travel is symmetric about
    // zero.
    EXPECT_EQ(ReadGroup(0, calibrate)[0], -32767);
    Script("stick 0 0");
    EXPECT_NEAR(ReadGroup(0, calibrate)[0], 0, 200);
    // Second phase: the travel each way.
    auto detect = &AnalogueManager::ReadGroupDetect;
    for (int axis = 0; axis < 4; ++axis) {
        // Each axis goes to both ends and back to rest; the throttle's rest is -32768, not 0.
        for (int position : {32767, -32768, axis == 3 ? -32768 : 0}) {
            Script("stick " + std::to_string(axis) + " " + std::to_string(position));
            ReadGroup(0, detect);
        }
    }
    // Travel equal on both sides keeps every item a plain kItemAxis.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(am().items[n].Kind, kItemAxis) << n;
    // Normal reads.
    auto read = &AnalogueManager::ReadGroup;
    struct Case {
        int axis;
        int position;
        int16_t value;
        int tolerance;
    };
    // Half travel, 16384, may miss by up to 400; the throttle reads 0 fully back and 32767 fully
    // forward.
    const Case cases[] = {
        {0, 0, 0, 0},          {0, 32767, 32767, 0},    {0, -32768, -32767, 0},
        {0, 16384, 16384, 400}, {0, -16384, -16384, 400}, {1, 32767, 32767, 0},
        {2, -32768, -32767, 0}, {3, -32768, 0, 0},       {3, 32767, 32767, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " at " + std::to_string(c.position));
        // All axes go back to rest before each case, so only the tested axis is off centre.
        for (int axis = 0; axis < 3; ++axis) Script("stick " + std::to_string(axis) + " 0");
        Script("stick 3 -32768");
        Script("stick " + std::to_string(c.axis) + " " + std::to_string(c.position));
        EXPECT_NEAR(ReadGroup(0, read)[c.axis], c.value, c.tolerance);
        // Reading through the item mask must give the same value as reading the group.
        EXPECT_NEAR(Read(Items({0, 1, 2, 3}))[c.axis], c.value, c.tolerance);
    }
}

// An axis one-sided in travel is told apart, and so is a throttle that
// never moved.
TEST_F(InputLibraryTest, StickportDetectionKinds) {
    Use(0, kStick, Items({0, 1, 2, 3}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    // Axis 2 is calibrated at -20000, which becomes its centre; later it only moves up from there.
    for (const char* line : {"stick 0 0", "stick 1 0", "stick 2 -20000", "stick 3 -32768"}) Script(line);
    ReadGroup(0, &AnalogueManager::ReadGroupCalibrate);
    // Axis 0 travels to 32767 above but only to -8000 below; axis 1 reaches -32768 below but only
    // 4000 above; axis 3, the throttle, is never moved.
    for (const char* line : {"stick 0 32767", "stick 0 -8000", "stick 1 -32768", "stick 1 4000",
                             "stick 2 32767"}) {
        Script(line);
        ReadGroup(0, &AnalogueManager::ReadGroupDetect);
    }
    EXPECT_EQ(am().items[0].Kind, kItemHighHeavy);      // far more travel above the centre
    EXPECT_EQ(am().items[1].Kind, kItemLowHeavy);       // far more below
    EXPECT_EQ(am().items[2].Kind, kItemNoLowTravel);    // none below
    EXPECT_EQ(am().items[3].Kind, kItemThrottleNoTravel);
}

TEST_F(InputLibraryTest, StickportMirrorsTheMainStickIntoPointerItems) {
    Use(0, kStick, Items({0, 1, 4, 5}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 2);
    // The calibration is set by hand so that the items can be read without the calibration
    // screens.
    for (int n : {0, 1}) {
        AnalogueItem& it = am().items[n];
        it.Kind = kItemAxis;
        it.Centre = 573;
        it.RawMin = 100;
        it.RawMax = 1000;
        it.LowRange = it.HighRange = 240;
    }
    port().SetAxis(0, 32767);
    port().SetAxis(1, -32768);
    port().SetAxis(2, 0);
    // Items 4 and 5 repeat the values of items 0 and 1, with both ends read as plus or minus
    // 32767.
    EXPECT_EQ(Read(Items({0, 1, 4, 5})), (std::vector<int16_t>{32767, -32767, 32767, -32767}));
}

TEST_F(InputLibraryTest, StickportButtonsSetKeyCodesInKeyMapModeOnly) {
    Use(0, kStick, Items({0, 1}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    const std::initializer_list<int> codes = {key::kGuns,    key::kCameraReset, key::kViewCycle, key::kEnemyToggle,
                                              key::kCamera4, key::kCamera2,     key::kCamera6,   key::kCamera8};
    bool reported = false;
    // In queue mode the press is reported but sets no key code and posts no event.
    Script("stickbutton 1 press");
    Read(Items({0, 1}), &reported);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(Drain().empty());                 // queue mode: no key codes, no events
    kb().SetKeyMap(nullptr, 0);
    Script("stickbutton 3 press");
    Script("stickbutton 4 press");
    Read(Items({0, 1}));
    // Buttons 3 and 4 set kViewCycle and kEnemyToggle. Button 1 was already down at the read
    // before, so it sets no code now.
    EXPECT_EQ(Held(codes), (std::vector<int>{key::kViewCycle, key::kEnemyToggle}));  // button 1 did not change
    Script("stickbutton 1 release");
    Script("stickbutton 2 press");
    Script("stickbutton 4 release");
    Read(Items({0, 1}), &reported);
    EXPECT_TRUE(reported);
    // Button 2 sets kCameraReset, button 4's release clears kEnemyToggle, and button 3, still
    // held, keeps kViewCycle.
    EXPECT_EQ(Held(codes), (std::vector<int>{key::kCameraReset, key::kViewCycle}));
    for (int b = 1; b <= 4; ++b) Script("stickbutton " + std::to_string(b) + " release");
    Read(Items({0, 1}), &reported);
    // With every button up the read reports false and every code is clear.
    EXPECT_FALSE(reported);
    EXPECT_TRUE(Held(codes).empty());
}

// Holding all four buttons during travel detection makes item 7 a hat
// driven by the buttons: buttons 1 and 2 then shift buttons 3 and 4 into
// the hat's four directions.
TEST_F(InputLibraryTest, StickportHatDrivenByTheButtons) {
    Use(0, kStick, Items({0, 1, 7}));
    ASSERT_TRUE(am().LoadDrivers());
    ASSERT_EQ(am().ConfigureSlot(0), 1);
    // Item 7 takes the throttle place of the group.
    ASSERT_EQ(Group(0), (std::vector<int>{0, 1, 255, 7}));
    auto detect = &AnalogueManager::ReadGroupDetect;
    bool reported = true;
    Script("stickbutton 1 press");
    Script("stickbutton 2 press");
    ReadGroup(0, detect, &reported);
    EXPECT_FALSE(reported);  // buttons 1 and 2 alone are dropped while detecting
    EXPECT_NE(am().items[7].Kind, kItemNotAxis);
    Script("stickbutton 3 press");
    Script("stickbutton 4 press");
    ReadGroup(0, detect);
    // With all four buttons held, item 7 stops being an axis: it reads kNotServed and leaves the
    // axis map.
    EXPECT_EQ(am().items[7].Kind, kItemNotAxis);
    EXPECT_EQ(+am().items[7].Value, kNotServed);
    EXPECT_EQ(AxisMap(0), (std::vector<int>{0, 1, 255, 255}));

    kb().SetKeyMap(nullptr, 0);
    const std::initializer_list<int> codes = {key::kGuns,    key::kCameraReset, key::kViewCycle, key::kEnemyToggle,
                                              key::kCamera4, key::kCamera2,     key::kCamera6,   key::kCamera8};
    struct Case {
        bool buttons[4];
        std::vector<int> held;
    };
    // With buttons 1 and 2 held, buttons 3 and 4 choose the direction: neither gives kCamera4, 3
    // gives kCamera2, 4 gives kCamera6 and both give kCamera8. Buttons 1 and 2 set no codes of
    // their own while they shift.
    const Case cases[] = {
        {{true, true, false, false}, {key::kCamera4}},
        {{true, true, true, false}, {key::kCamera2}},
        {{true, true, false, true}, {key::kCamera6}},
        {{true, true, true, true}, {key::kCamera8}},
        {{true, false, true, false}, {key::kGuns, key::kViewCycle}},  // without button 2 they are buttons
        {{false, false, false, false}, {}},
    };
    for (const Case& c : cases) {
        for (int b = 0; b < 4; ++b)
            Script("stickbutton " + std::to_string(b + 1) + (c.buttons[b] ? " press" : " release"));
        Read(Items({0, 1, 7}));
        EXPECT_EQ(Held(codes), c.held);
    }
}

// An axis hat: its value in bands of 8192, a band k other than 0 setting
// hat bit 3 + |k|.
TEST_F(InputLibraryTest, StickportHatBandsOfAnAxis) {
    Use(0, kStick, Items({0, 1, 7}));
    ASSERT_TRUE(am().LoadDrivers());
    kb().SetKeyMap(nullptr, 0);
    struct Case {
        int16_t value;
        std::vector<int> held;
    };
    // The table fits k = floor((value + 4096) / 8192): -20480 + 4096 = -16384 gives k = -2 and
    // kCamera2; 4095 gives 0 and no code; 32767 gives 4 and kCamera8.
    const Case cases[] = {
        {12288, {key::kCamera2}},  {-4096, {}},              {4095, {}},
        {4096, {key::kCamera4}},   {-12288, {key::kCamera4}}, {-20480, {key::kCamera2}},
        {32767, {key::kCamera8}},  {-32768, {key::kCamera8}}, {24576, {key::kCamera6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(am().ConfigureSlot(0), 1);  // the button bits start clear
        kb().SetKeyMap(nullptr, 0);
        am().items[7].Value = c.value;
        Read(Items({1}));  // no stick item wanted: no port read, the hat as it stands
        EXPECT_EQ(Held({key::kCamera4, key::kCamera2, key::kCamera6, key::kCamera8}), c.held);
    }
}

// --- padread -------------------------------------------------------------------------

TEST_F(InputLibraryTest, PadButtonsSetKeyCodes) {
    Use(0, kPad, 0);
    ASSERT_TRUE(am().LoadDrivers());
    // The pad claims items 0 and 1 even though the mask asked for none.
    EXPECT_EQ(am().slots[0].ItemMask, Items({0, 1}));
    EXPECT_EQ(am().slots[0].DeviceClass, 4);
    // The pad forms no groups, yet both calibration reads of group 0 return true.
    EXPECT_EQ(am().ConfigureSlot(0), 0);
    int16_t v[4];
    EXPECT_TRUE(am().ReadGroupCalibrate(0, v));
    EXPECT_TRUE(am().ReadGroupDetect(0, v));

    kb().SetKeyMap(nullptr, 0);
    const std::initializer_list<int> codes = {
        key::kElevatorUp, key::kElevatorDown,  key::kAileronRight, key::kAileronLeft,
        key::kCamera2,    key::kCamera6,       key::kCameraNearer, key::kCamera4,
        key::kCamera8,    key::kCameraFarther, key::kGuns,         key::kResponseUp};
    struct Step {
        std::vector<std::string> lines;
        std::vector<int> held;
    };
    // Pad buttons 1 to 12 map in order onto the codes list, from kElevatorUp to kResponseUp. Step
    // 4 sets every code but kElevatorUp, because button 1 was released in step 3.
    const Step steps[] = {
        {{"pad 1 press", "pad 11 press"}, {key::kElevatorUp, key::kGuns}},
        {{"pad 13 press", "pad 14 press"}, {key::kElevatorUp, key::kGuns}},  // the last two send no key code
        {{"pad 1 release", "pad 4 press", "pad 5 press", "pad 12 press"},
         {key::kAileronLeft, key::kCamera2, key::kGuns, key::kResponseUp}},
        {{"pad 2 press", "pad 3 press", "pad 6 press", "pad 7 press", "pad 8 press", "pad 9 press",
          "pad 10 press"},
         {key::kElevatorDown, key::kAileronRight, key::kAileronLeft, key::kCamera2, key::kCamera6, key::kCameraNearer,
          key::kCamera4, key::kCamera8, key::kCameraFarther, key::kGuns, key::kResponseUp}},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        for (const std::string& line : s.lines) Script(line);
        bool reported = false;
        // The pad gives no axis values, only buttons, yet every read is reported.
        EXPECT_EQ(Read(Items({0, 1}), &reported), (std::vector<int16_t>{kNotServed, kNotServed}));
        EXPECT_TRUE(reported);
        EXPECT_EQ(Held(codes), s.held);
    }
}

// Without a pad the clock never comes: the read gives up and leaves the
// buttons as they were.
TEST_F(InputLibraryTest, PadReadWithoutAPadLeavesTheButtons) {
    Use(0, kPad, 0);
    ASSERT_TRUE(am().LoadDrivers());
    kb().SetKeyMap(nullptr, 0);
    Script("pad 11 press");
    Read(Items({0, 1}));
    // The plug in place before the loop answers the read and sets kGuns.
    ASSERT_EQ(Held({key::kGuns}), (std::vector<int>{key::kGuns}));
    // Both an empty port and a plugged stick give the pad no clock.
    for (auto device : {platform::GamePort::Device::None, platform::GamePort::Device::Stick}) {
        port().Plug(device);
        platform::Nanos before = platform::TheMachine().Now();
        EXPECT_EQ(Read(Items({0, 1})), (std::vector<int16_t>{kNotServed, kNotServed}));
        EXPECT_EQ(Held({key::kGuns}), (std::vector<int>{key::kGuns}));
        // The wait must end in under 3 ms.
        EXPECT_LT(platform::TheMachine().Now() - before, 3 * kMs);  // a bounded wait
    }
}

}  // namespace
