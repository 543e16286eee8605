// The device set-up and its calibration prompt on the game port's joystick
// through stickport: scripted calibrations and their verdicts, the
// prompt's lines and answers, exit and the next button, the markers, and
// leaving without a commit putting the earlier calibration back.
#include "screens/options/devsetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/options/calprmpt.h"
#include "support/devices.h"
#include "support/fuzzseed.h"
#include "support/golden.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace devsetup_test {

using testdevices::DeviceTest;
using Move = DeviceTest::Move;
constexpr int32_t kHigh = platform::GamePort::kHighest;
constexpr int32_t kLow = platform::GamePort::kLowest;
// Bits 0-3 of the device setting, which are also the four items ReadAt reads.
constexpr uint32_t kStickRudderThrottle = 0xF;

// Every axis to both ends and back.
const std::vector<Move> kFullTravel = {{0, kHigh}, {0, kLow}, {0, 0}, {1, kHigh}, {1, kLow}, {1, 0},
                                       {2, kHigh}, {2, kLow}, {2, 0}, {3, kHigh}, {3, kLow}};

// Open attaches a fresh set-up at the origin and runs one frame so it has read the device before a
// test goes on.
class SetupTest : public DeviceTest {
protected:
    DeviceSetupFrame* Open() {
        auto* f = static_cast<DeviceSetupFrame*>(NewDeviceSetupFrame({0, 0}, root->window));
        root->ChildSheet(f);
        RunFrames(1);
        return f;
    }
    // One group's first and second phases: at rest, then the travel; the
    // release of the second ends in the verdict.
    void FirstTwoPhases(const std::vector<Move>& travel) {
        Rest();
        RunFrames(1);
        // A frame at rest comes before each click, so each phase ends on a reading taken with the
        // stick at rest.
        Click();
        Moves(travel);
        Rest();
        RunFrames(1);
        Click();
    }
    // The third phase and the step to the next group.
    void ThirdPhase() {
        RunFrames(1);
        Click();
    }
    // Runs one whole group with full travel. The ASSERT only leaves this helper when the set-up is
    // still open, so callers go on and fail on their own checks.
    void CalibrateFully(uint32_t mask) {
        UseStick(mask);
        Open();
        FirstTwoPhases(kFullTravel);
        ThirdPhase();
        RunFrames(1);
        ASSERT_EQ(root->firstChild, nullptr);
    }
    // Puts all four axes where given and reads the calibrated values of items 0-3 through the
    // mask, in item order.
    std::vector<int16_t> ReadAt(int32_t x, int32_t y, int32_t rudder, int32_t throttle) {
        port().SetAxis(0, x);
        port().SetAxis(1, y);
        port().SetAxis(2, rudder);
        port().SetAxis(3, throttle);
        uint32_t mask = kStickRudderThrottle;
        std::vector<int16_t> v(4);
        am().ReadItems(&mask, v.data());
        return v;
    }
    // The prompt opens as a child of the set-up, which is the root's first child; dynamic_cast
    // gives null when that child is something else.
    CalibrationPromptFrame* Prompt() const { return dynamic_cast<CalibrationPromptFrame*>(root->firstChild->firstChild); }
};

// Each travel leaves out or shortens one motion. noLeft never takes axis 0 to kLow, moreRight
// reaches only -8000 on the left, moreForward only 4000 on axis 1, and throttleStill never moves
// axis 3. No travel on a side gives a fault, short travel a doubt, and a fault outweighs a doubt.
TEST_F(SetupTest, ScriptedCalibrationsAndTheirVerdicts) {
    struct Case {
        const char* name;
        std::vector<Move> travel;
        uint8_t state;         // after the verdict
        const char* line;      // a problem line the prompt prints
    };
    const std::vector<Move> noLeft = {{0, kHigh}, {0, 0}, {1, kHigh}, {1, kLow}, {1, 0},
                                      {2, kHigh}, {2, kLow}, {2, 0}, {3, kHigh}, {3, kLow}};
    const std::vector<Move> moreRight = {{0, kHigh}, {0, -8000}, {0, 0}, {1, kHigh}, {1, kLow}, {1, 0},
                                         {2, kHigh}, {2, kLow}, {2, 0}, {3, kHigh}, {3, kLow}};
    const std::vector<Move> moreForward = {{0, kHigh}, {0, kLow}, {0, 0}, {1, kLow}, {1, 4000}, {1, 0},
                                           {2, kHigh}, {2, kLow}, {2, 0}, {3, kHigh}, {3, kLow}};
    const std::vector<Move> faultAndDoubt = {{0, kHigh}, {0, 0}, {1, kLow}, {1, 4000}, {1, 0},
                                             {2, kHigh}, {2, kLow}, {2, 0}, {3, kHigh}, {3, kLow}};
    const std::vector<Move> throttleStill = {{0, kHigh}, {0, kLow}, {0, 0}, {1, kHigh}, {1, kLow}, {1, 0},
                                             {2, kHigh}, {2, kLow}, {2, 0}};
    const Case cases[] = {
        {"full travel", kFullTravel, kThirdWaiting, nullptr},
        {"never left of centre", noLeft, kFaultsPrompt, "The stick: too little travel left and right."},
        {"more travel right", moreRight, kDoubtsPrompt, "The stick may not be calibrated properly."},
        {"more travel forward", moreForward, kDoubtsPrompt,
         "The stick: too little travel forward and back, it seems."},
        {"a fault and a doubt", faultAndDoubt, kFaultsPrompt, "The stick: too little travel left and right."},
        {"unmoved throttle", throttleStill, kFaultsPrompt, "The throttle has not been calibrated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseStick(kStickRudderThrottle);
        DeviceSetupFrame* f = Open();
        EXPECT_EQ(f->groupCount, 1);
        // Cleared so PrintedString sees only what this case prints.
        printed.Clear();
        FirstTwoPhases(c.travel);
        RunFrames(1);  // the prompt comes up, or the third phase waits
        // Only the full travel leaves the set-up waiting in the third phase; every other case ends
        // with a prompt open.
        EXPECT_EQ(f->state, c.state);
        if (c.line != nullptr) {
            ASSERT_NE(Prompt(), nullptr);
            // The prompt's first drawn text is the faults or doubts message that matches the
            // state.
            const uint16_t message = c.state == kFaultsPrompt ? devsetup::kFaultsText : devsetup::kDoubtsText;
            EXPECT_EQ(static_cast<TextElement*>(Prompt()->drawnList)->text, message);
            EXPECT_TRUE(PrintedString(c.line));
            // The prompt takes the focus, so keys go to it and not to the set-up.
            EXPECT_EQ(FocusSheet, Prompt());
        } else {
            EXPECT_EQ(f->firstChild, nullptr);
            EXPECT_EQ(f->lineTexts[0], devsetup::kThirdPhaseText);
        }
        // Rebuilds the sheet tree so the next case opens into an empty root.
        ClearTree();
        root = new testsheets::LogSheet("root");
        AttachSheet(nullptr, root, screen);
    }
}

// Full travel commits 0xF and scales axes 0-2 to 32767 and -32767 at the port's ends. The throttle
// reads 32767 at kHigh and 0 at kLow, and centred axes read 0.
TEST_F(SetupTest, FullTravelCommitsAndReadsFullScaleAfterwards) {
    g_Settings.deviceSettings[0] = 0;
    CalibrateFully(kStickRudderThrottle);
    EXPECT_EQ(g_Settings.deviceSettings[0], kStickRudderThrottle);
    EXPECT_EQ(ReadAt(kHigh, kLow, kHigh, kHigh), (std::vector<int16_t>{32767, -32767, 32767, 32767}));
    EXPECT_EQ(ReadAt(kLow, kHigh, kLow, kLow), (std::vector<int16_t>{-32767, 32767, -32767, 0}));
    EXPECT_EQ(ReadAt(0, 0, 0, kLow), (std::vector<int16_t>{0, 0, 0, 0}));
    // The settings fuzz target's seed: a file with the stick calibrated.
    testfuzz::WriteSeed("STICK.CFG", WriteSettingsFile(g_Settings));
}

// The settings file keeps every input item as 31 bytes, fields in order
// and words little-endian, and reads them back as they were.
TEST_F(SetupTest, TheSettingsFileKeepsEachItemFieldByField) {
    // A real calibration comes first, so item 1 is an axis and the other items hold calibrated
    // values.
    CalibrateFully(kStickRudderThrottle);
    AnalogueItem& item = am().items[1];
    ASSERT_EQ(item.Kind, kItemAxis);
    // Every field gets a distinct value, so a swapped or dropped field would change the bytes.
    item.Value = -2;
    item.Centre = 0x1234;
    item.RawMin = 0x0102;
    item.RawMax = 0xFEDC;
    item.LowRange = -300;
    item.HighRange = 0x4321;
    for (int i = 0; i < 8; ++i) item.unused[i] = static_cast<uint8_t>(0xA0 + i);
    for (int i = 0; i < 5; ++i) item.Prompts[i] = static_cast<uint16_t>(0x0B00 + i);
    const std::vector<AnalogueItem> before = Items();
    const std::vector<uint8_t> file = WriteSettingsFile(g_Settings);
    ASSERT_EQ(file.size(), static_cast<size_t>(kSettingsFileBytes));
    // Skips the header, the settings record, the eight device slots and item 0's 31 bytes.
    const uint8_t* at = file.data() + kSaveHeaderBytes + kSettingsRecordBytes + 8 * kDeviceSlotBytes + 31;
    // Worked example: LowRange -300 is 0xFED4, stored as D4 FE, and Value -2 is stored as FE FF.
    // The kind, six words, eight unused bytes and five prompt words make 1 + 12 + 8 + 10 = 31.
    const std::vector<uint8_t> expected = {item.Kind, 0xFE, 0xFF, 0x34, 0x12, 0x02, 0x01, 0xDC, 0xFE,
                                           0xD4, 0xFE, 0x21, 0x43, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,
                                           0xA6, 0xA7, 0x00, 0x0B, 0x01, 0x0B, 0x02, 0x0B, 0x03, 0x0B,
                                           0x04, 0x0B};
    EXPECT_EQ(std::vector<uint8_t>(at, at + 31), expected);

    // Item 1 is wiped so that only reading the file can bring it back.
    am().items[1] = AnalogueItem{};
    SettingsRecord record;
    ASSERT_TRUE(ReadSettingsFile(file.data(), file.size(), record));
    EXPECT_TRUE(SameItems(Items(), before));
}

// The driver hands the hat to the buttons when all four are held while
// detecting; the hat's second prompt then gives way to text 1212.
TEST_F(SetupTest, AllFourButtonsHeldWithTheHatChosenShowTheHatLine) {
    // Bits 0, 1 and 7 are chosen. Holding the buttons at rest leaves the set-up in kFirstRelease,
    // waiting for their release.
    UseStick(1u << 0 | 1u << 1 | 1u << 7);
    DeviceSetupFrame* f = Open();
    Rest();
    Buttons(true);
    RunFrames(1);
    EXPECT_EQ(f->state, kFirstRelease);
    // Detecting, the driver makes the four buttons the hat's: no button is
    // held any more and the second phase starts.
    printed.Clear();
    RunFrames(1);
    EXPECT_EQ(f->state, kSecondStart);
    Buttons(false);
    RunFrames(1);
    EXPECT_EQ(f->state, kSecondReading);
    EXPECT_EQ(f->lineTexts[3], devsetup::kNoSecondItemText);
    EXPECT_TRUE(PrintedString("The hat switch is worked by the buttons."));
}

// A button down when the set-up opens holds it in kFirstRelease for as many frames as the button
// stays down. Only the release moves the state on, straight to kSecondStart.
TEST_F(SetupTest, AButtonHeldAsAPhaseStartsShowsTheReleaseLineUntilLetGo) {
    UseStick(kStickRudderThrottle);
    Rest();
    port().SetStickButton(2, true);
    DeviceSetupFrame* f = Open();
    EXPECT_EQ(f->state, kFirstRelease);
    printed.Clear();
    RunFrames(3);
    EXPECT_EQ(f->state, kFirstRelease);
    EXPECT_EQ(f->lineTexts[0], devsetup::kReleaseText);
    // Only the release line is printed, without the line under it.
    EXPECT_TRUE(PrintedString("Let go of the button."));
    EXPECT_FALSE(PrintedString("Press a joystick button or the next button to go on."));
    port().SetStickButton(2, false);
    RunFrames(1);
    EXPECT_EQ(f->state, kSecondStart);
    // The second phase's instructions print on the frame after the state changes.
    printed.Clear();
    RunFrames(1);
    EXPECT_TRUE(PrintedString("Move the stick into every corner of its travel."));
    EXPECT_TRUE(PrintedString("Press a joystick button or the next button to go on."));
}

// With no UseStick there are no groups. Three presses of the next button close the set-up and
// commit the working device setting 3 unchanged.
TEST_F(SetupTest, WithoutALibraryTheNextButtonWalksOneEmptyPassAndCommits) {
    g_SettingsWork.deviceSettings[0] = 3;
    DeviceSetupFrame* f = Open();
    EXPECT_EQ(f->groupCount, 0);
    for (int press = 0; press < 3; ++press) {
        // Checked before each press, so the set-up must stay open through the first two presses.
        ASSERT_EQ(root->firstChild, f) << press;
        DeviceSetupFrame::NextStep(f, nullptr);
        RunFrames(2);
    }
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(g_Settings.deviceSettings[0], 3u);
}

// From the pairs: the next button sends states 0-2 to 2, 3-6 to 6 and 7-10 to 10, and leaves 13
// and 14 as they are.
TEST_F(SetupTest, TheNextButtonJumpsToThePhasesReleaseWait) {
    const uint8_t cases[][2] = {{0, 2}, {1, 2},  {2, 2},  {3, 6},  {4, 6},   {5, 6},   {6, 6},
                                {7, 10}, {8, 10}, {9, 10}, {10, 10}, {13, 13}, {14, 14}};
    UseStick(kStickRudderThrottle);
    DeviceSetupFrame* f = Open();
    for (const auto& c : cases) {
        f->state = c[0];
        DeviceSetupFrame::NextStep(f, nullptr);
        EXPECT_EQ(f->state, c[1]) << int{c[0]};
    }
    f->state = kFaultsPrompt;  // idle while the test ends
}

// --- Answers and leaving ------------------------------------------------------------

class AnswerTest : public SetupTest {
protected:
    // A calibration in force, then the set-up again, up to a prompt.
    DeviceSetupFrame* ToPrompt(const std::vector<Move>& travel) {
        // The snapshots taken here are what LiveAsBefore and ExpectCalibrationAsBefore compare
        // against after an answer.
        CalibrateFully(kStickRudderThrottle);
        CopySettingsToWorkingCopy();
        liveBefore = g_Settings;
        itemsBefore = Items();
        std::memcpy(dataBefore, am().slots[0].DriverData, sizeof dataBefore);
        DeviceSetupFrame* f = Open();
        FirstTwoPhases(travel);
        RunFrames(1);
        return f;
    }
    void PressNo() {
        // The no button holds the focus.
        Key(testfront::kEnter);
        RunFrames(2);
    }
    // Checks the items and slot 0's driver data bytes against the snapshots, and that full-scale
    // reads still come back.
    void ExpectCalibrationAsBefore() {
        EXPECT_TRUE(SameItems(Items(), itemsBefore));
        EXPECT_EQ(std::memcmp(am().slots[0].DriverData, dataBefore, sizeof dataBefore), 0);
        EXPECT_EQ(ReadAt(kHigh, kLow, kHigh, kHigh), (std::vector<int16_t>{32767, -32767, 32767, 32767}));
    }
    bool LiveAsBefore() const { return std::memcmp(&g_Settings, &liveBefore, sizeof liveBefore) == 0; }

    SettingsRecord liveBefore{};
    std::vector<AnalogueItem> itemsBefore;
    uint8_t dataBefore[DeviceSlot::kDriverDataBytes] = {};
    // Unlike SetupTest's noLeft, only axes 0 and 3 move, and axis 0 never reaches kLow.
    const std::vector<Move> noLeft = {{0, kHigh}, {0, 0}, {3, kHigh}, {3, kLow}};
    const std::vector<Move> moreRight = {{0, kHigh}, {0, -8000}, {0, 0}, {1, kHigh}, {1, kLow}, {1, 0},
                                         {2, kHigh}, {2, kLow}, {2, 0}, {3, kHigh}, {3, kLow}};
};

// A stick button in the prompt's first frame answers kAgain. On the next frame the prompt is gone,
// group 0 starts over and the set-up's OnChildClosed is cleared.
TEST_F(AnswerTest, ADeviceButtonAnswersAgainInThePromptsFirstFrame) {
    DeviceSetupFrame* f = ToPrompt(noLeft);
    ASSERT_EQ(f->state, kFaultsPrompt);
    ASSERT_EQ(root->firstChild, f);
    // The prompt is queued: its first frame sees the button.
    port().SetStickButton(3, true);
    RunFrames(1);
    EXPECT_EQ(f->answer, calprmpt::kAgain);
    RunFrames(1);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(f->group, 0);
    EXPECT_LE(f->state, kFirstRelease);  // the group starts again
    EXPECT_EQ(f->OnChildClosed, nullptr);
}

TEST_F(AnswerTest, NoToFaultsClosesWithoutCommittingAndPutsTheCalibrationBack) {
    DeviceSetupFrame* f = ToPrompt(noLeft);
    ASSERT_EQ(f->state, kFaultsPrompt);
    // One frame lets the prompt come up before Enter reaches its no button.
    RunFrames(1);
    PressNo();
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_TRUE(LiveAsBefore());
    // No to faults clears the working device setting to 0, and slot 0's items with it.
    EXPECT_EQ(g_SettingsWork.deviceSettings[0], 0u);
    // Starts at 1, so reading back 0 proves that GetSlotItems wrote the mask.
    uint32_t mask = 1;
    am().GetSlotItems(0, &mask);
    EXPECT_EQ(mask, 0u);
    // Puts the live items back on slot 0 so the earlier calibration can be read again.
    am().SetSlotItems(0, &g_Settings.deviceSettings[0]);
    ExpectCalibrationAsBefore();
}

// No to doubts keeps the group: the set-up stays open in the third phase, and one click commits
// 0xF.
TEST_F(AnswerTest, NoToDoubtsAcceptsTheGroup) {
    DeviceSetupFrame* f = ToPrompt(moreRight);
    ASSERT_EQ(f->state, kDoubtsPrompt);
    RunFrames(1);
    PressNo();
    EXPECT_EQ(root->firstChild, f);
    EXPECT_EQ(f->state, kThirdWaiting);
    Click();
    RunFrames(1);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(g_Settings.deviceSettings[0], kStickRudderThrottle);
}

// Exit in the middle of the second phase closes the set-up and leaves the live record as it was.
// It also puts slot 0 back to the live 0xF and restores the earlier calibration.
TEST_F(AnswerTest, ExitCommitsNothingAndPutsTheCalibrationBack) {
    CalibrateFully(kStickRudderThrottle);
    liveBefore = g_Settings;
    itemsBefore = Items();
    std::memcpy(dataBefore, am().slots[0].DriverData, sizeof dataBefore);
    // The player asks for the rudder and throttle only, then leaves half way.
    CopySettingsToWorkingCopy();
    g_SettingsWork.deviceSettings[0] = 0xC;
    am().SetSlotItems(0, &g_SettingsWork.deviceSettings[0]);
    DeviceSetupFrame* f = Open();
    EXPECT_EQ(f->current->x, 23240);  // the exit button holds the focus
    Rest();
    RunFrames(1);
    Click();
    Moves({{0, kHigh}, {2, kLow}});
    // Enter presses the focused exit button while the travel is only half done.
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_TRUE(LiveAsBefore());
    uint32_t mask = 0;
    am().GetSlotItems(0, &mask);
    EXPECT_EQ(mask, kStickRudderThrottle);
    ExpectCalibrationAsBefore();
}

// --- Drawing -------------------------------------------------------------------------

TEST(DeviceMarkers, PlacesByReading) {
    // Three gauge rectangles: a square stick area, a wide rudder strip and a tall throttle strip.
    const UiElement stick(9600, 7960, 6800, 6800), rudder(9600, 15520, 6800, 2000), throttle(17280, 7920, 2000, 6800);
    struct Case {
        const UiElement* gauge;
        int which;  // 0 stick, 1 rudder, 2 throttle
        int16_t a, b;
        int32_t left, top;
    };
    // The stick marker moves in a straight line with the reading: x for -16384 lands at 10860,
    // halfway between 9640 for -32768 and 12080 for 0. The rudder moves only x, the throttle only
    // y, and the throttle places -16384 where it places 16384.
    const Case cases[] = {
        {&stick, 0, 0, 0, 12080, 10640},
        {&stick, 0, 32767, 32767, 14519, 13359},
        {&stick, 0, -32768, -32768, 9640, 7920},
        {&stick, 0, -16384, 16384, 10860, 12000},
        {&rudder, 1, 0, 0, 12080, 15520},
        {&rudder, 1, -16384, 0, 10860, 15520},
        {&throttle, 2, 0, 0, 17280, 13360},
        {&throttle, 2, 32767, 0, 17280, 7921},
        {&throttle, 2, 16384, 0, 17280, 10640},
        {&throttle, 2, -16384, 0, 17280, 10640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.which) + ": " + std::to_string(c.a) + ", " + std::to_string(c.b));
        VirtualPoint p = c.which == 0   ? StickMarkerPlace(*c.gauge, c.a, c.b)
                         : c.which == 1 ? RudderMarkerPlace(*c.gauge, c.a)
                                        : ThrottleMarkerPlace(*c.gauge, c.a);
        EXPECT_EQ(p.x, c.left);
        EXPECT_EQ(p.y, c.top);
    }
}

// With only bits 0 and 1 chosen, the rudder and throttle read -32768 and their markers draw
// nothing. A reading of 0 makes the throttle marker draw.
TEST_F(SetupTest, AbsentRudderAndThrottleDrawNoMarker) {
    UseStick(0x3);
    DeviceSetupFrame* f = Open();
    RunFrames(1);
    ASSERT_EQ(f->readings[2], -32768);
    ASSERT_EQ(f->readings[3], -32768);
    UiElement rudder(9600, 15520, 6800, 2000), throttle(17280, 7920, 2000, 6800);
    // Copies the first 480 rows of the screen buffer at its pitch.
    auto drawn = [&] { return std::vector<uint8_t>(screen->DrawBase, screen->DrawBase + 480 * screen->Pitch); };
    // The gauges are restored first, so the comparison starts from their background.
    DeviceSetupFrame::RestoreGauge(f, &rudder);
    DeviceSetupFrame::RestoreGauge(f, &throttle);
    const std::vector<uint8_t> before = drawn();
    DeviceSetupFrame::DrawRudderMarker(f, &rudder);
    DeviceSetupFrame::DrawThrottleMarker(f, &throttle);
    EXPECT_EQ(drawn(), before);
    f->readings[3] = 0;
    DeviceSetupFrame::DrawThrottleMarker(f, &throttle);
    EXPECT_NE(drawn(), before);
}

TEST_F(SetupTest, TheSetUpMidCalibrationAndThePromptOverIt) {
    UseStick(kStickRudderThrottle);
    Open();
    Rest();
    RunFrames(1);
    Click();
    // Off-centre positions, so the golden image shows the markers away from their centres.
    Moves({{0, 16000}, {1, -20000}, {2, 8000}, {3, 0}});
    RunFrames(2);
    testgolden::Check("devsetup");
    // Centres axes 0-2 and drops the throttle to kLow; the click then ends the travel phase and
    // the prompt comes up over the set-up.
    Moves({{0, 0}, {1, 0}, {2, 0}, {3, kLow}});
    Click();
    RunFrames(3);
    ASSERT_NE(Prompt(), nullptr);
    testgolden::Check("calprompt");
}

// --- The prompt's lines -----------------------------------------------------------------

TEST(CalibrationPromptLines, ByTheKindBits) {
    struct Case {
        uint8_t kind;
        uint16_t line;
    };
    const Case cases[] = {{0, 0},     {4, 0},     {1, 2048},  {2, 1792}, {3, 1792},  {5, 2048},
                          {8, 0},     {9, 2049},  {10, 1793}, {11, 1793}, {12, 0},   {13, 2049}};
    for (const Case& c : cases) EXPECT_EQ(ProblemLine(c.kind), c.line) << int{c.kind};
}

// The prompt alone, opened straight over the root, with answer as the place its answer is written.
class PromptTest : public DeviceTest {
protected:
    // Group 0 of items 0-3 with the kinds given; opened over the root.
    CalibrationPromptFrame* OpenWith(std::vector<uint8_t> kinds) {
        UseStick(kStickRudderThrottle);
        am().ConfigureSlot(0);
        // The kinds are written after ConfigureSlot, so they are the kinds the prompt reads.
        for (int k = 0; k < 4; ++k) am().items[k].Kind = kinds[static_cast<size_t>(k)];
        auto* p = static_cast<CalibrationPromptFrame*>(
            NewCalibrationPromptFrame({2200, 2040}, root->window, &answer, 67, 0x657E, 0));
        root->ChildSheet(p);
        // Cleared before the first frame so Lines holds only the prompt's own drawing.
        printed.Clear();
        RunFrames(1);
        return p;
    }
    // The prompt's lines, without the words on its two buttons.
    std::vector<std::pair<std::string, int32_t>> Lines() const {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const PrintedText& t : printed.texts)
            if (t.ref != calprmpt::kRetryLabel && t.ref != calprmpt::kNoLabel) out.emplace_back(t.text, t.position.y);
        return out;
    }
    // Starts at 9 so the tests can see the prompt write kNo or kAgain.
    uint8_t answer = 9;
};

TEST_F(PromptTest, OneLineAProblemItemThenTheClosingText) {
    const std::string ask = "Calibrate again? A joystick button or the upper button tries again, the lower button gives up.";
    const std::string message = "The joystick could not be calibrated:";
    struct Case {
        std::vector<uint8_t> kinds;
        std::vector<std::pair<std::string, int32_t>> lines;
    };
    const Case cases[] = {
        {{0, 0, 0, 4}, {{message, 0}, {ask, 800}}},
        {{8, 12, 0, 0}, {{message, 0}, {ask, 800}}},
        {{1, 9, 11, 3},
         {{message, 0},
          {"The stick: too little travel left and right.", 800},
          {"The stick: too little travel forward and back, it seems.", 1600},
          {"The rudder pedals may not be calibrated properly.", 2400},
          {"The throttle has not been calibrated.", 3200},
          {ask, 4000}}},
    };
    for (const Case& c : cases) {
        OpenWith(c.kinds);
        EXPECT_EQ(Lines(), c.lines);
        ClearTree();
        root = new testsheets::LogSheet("root");
        AttachSheet(nullptr, root, screen);
    }
}

// No, at x 21640, holds the focus, so Enter answers kNo and closes the prompt. The second element
// of the focus list is calibrate again, at 21560, which answers kAgain.
TEST_F(PromptTest, TheButtonsAnswerAndNoHoldsTheFocus) {
    CalibrationPromptFrame* p = OpenWith({1, 0, 0, 0});
    ASSERT_NE(p->current, nullptr);
    EXPECT_EQ(p->current->x, 21640);
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(answer, calprmpt::kNo);
    EXPECT_EQ(root->firstChild, nullptr);
    p = OpenWith({1, 0, 0, 0});
    p->FocusElement(p->focusList->secondLink);  // the calibrate-again button
    ASSERT_EQ(p->current->x, 21560);
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(answer, calprmpt::kAgain);
}

}  // namespace
