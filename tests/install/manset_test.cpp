// The manual settings sheet and driver test play, on a copy of the demo's
// installed game: the controls a driver's suggested settings give, the
// choices read back as settings, typed ports, OK refused and accepted, and
// the test sounds played through the tried driver.
#include "install/manset.h"

#include <gtest/gtest.h>

#include <string>

#include "install/drvlist.h"
#include "install/sndfix.h"
#include "install/testplay.h"
#include "platform/kitstate.h"
#include "platform/soundhw.h"
#include "support/golden.h"

namespace {

using namespace testsound;
using Event = platform::RecordingSink::Event;

// Adds to the sound sheet fixture a way down to the manual settings sheet and readers for what
// that sheet shows. OpenManual writes the given suggested settings and flags into the catalogue
// entry itself, so every case in a loop sets them afresh. entry_ and list_ are kept so a test can
// check the entry and the list's done flag after the sheets close.
class ManualTest : public SoundSheetTest {
protected:
    // The chain down to the manual settings sheet of an entry: root, list,
    // settings sheet, manual sheet (the entry's suggested settings as given).
    ManualSettingsSheet* OpenManual(const char* name, IoSettings suggested, uint32_t flags = 0) {
        // The root sheet must be on top before it is cast and pressed.
        Open();
        auto* root = static_cast<SoundConfigSheet*>(TopSheet);
        // A name missing from the catalogue gives null; returning null lets the caller's ASSERT_NE
        // stop the test.
        entry_ = EntryNamed(name);
        EXPECT_NE(entry_, nullptr) << name;
        if (entry_ == nullptr) return nullptr;
        // Both are set before the list chooses the entry, so the sheets that follow are built from
        // these values.
        entry_->suggested = suggested;
        entry_->flags = flags;
        // A digital entry is chosen from the root's digital value and any other from its music
        // value; the list this opens is then on top.
        Press(root, IsDigital(entry_) ? root->digitalValue : root->musicValue);
        list_ = static_cast<DriverListSheet*>(Top());
        // Cleared here so that a later check of done being 0 shows that nothing finished the
        // choice.
        list_->done = 0;
        // The chooser reports into the list's done flag through the pointer it is given.
        list_->ChildSheet(ChooseDriver(IsDigital(entry_) ? kDigitalKind : kMusicKind, entry_, &list_->done));
        RunFrames(2);
        // If a sheet other than the settings sheet is on top, the cast gives null and the helper
        // gives up.
        auto* settings = dynamic_cast<DriverSettingsSheet*>(Top());
        EXPECT_NE(settings, nullptr);
        if (settings == nullptr) return nullptr;
        // Called as a button press would call it, with no element.
        DriverSettingsSheet::OpenManual(settings, nullptr);
        RunFrames(2);
        // Null when the manual sheet did not open; every caller asserts on it.
        return dynamic_cast<ManualSettingsSheet*>(Top());
    }
    static std::string Text(const LookLabel* label) { return label != nullptr ? label->buffer : "<none>"; }
    // The port text without the cursor mark, so a comparison does not depend on where the cursor
    // stands.
    static std::string Port(const ManualSettingsSheet* m) {
        std::string text;
        // Each byte is compared as unsigned, because a plain char may be signed while the mark is
        // compared as a byte value.
        for (const char* p = m->portText; *p != 0; ++p)
            if (static_cast<uint8_t>(*p) != controls::kCursorMark) text += *p;
        return text;
    }
    // Gives 0 when no table or no entry is set. Tests expect kPortKeyTableFile while the manual
    // sheet is open and forms::kKeyCharTableFile once it has closed.
    static uint16_t KeyCharFile() { return KeyCharTable != nullptr && KeyCharTable->entry != nullptr ? KeyCharTable->entry->fileNumber : 0; }

    // The catalogue entry OpenManual chose; it is valid only after OpenManual succeeded.
    DriverEntry* entry_ = nullptr;
    DriverListSheet* list_ = nullptr;
};

// In field order port, IRQ, 8-bit DMA and 16-bit DMA: 0x220, 5, 1 and 5.
constexpr IoSettings kCard{0x220, 5, 1, 5, {}};

TEST_F(ManualTest, SuggestedSettingsGiveTheControlsAndTheirFirstChoices) {
    // In the cases, -2 gives a control set to its first choice: an empty port, IRQ "2/9", DMA "0",
    // 16-bit "LOW". -1 gives no control. IRQ 9 shows as "9/2". With kHighDmaPairs, 8-bit 5 and
    // 16-bit 7 show one pair choice "5/7". 8-bit 6 with no 16-bit shows "6". Both -2 for 8-bit and
    // a 1, 3 pair that is not on the list show the first choice, "5".
    struct Case {
        const char* name;
        IoSettings suggested;
        uint32_t flags;
        const char *port, *irq, *pair, *dma8, *dma16;
    } cases[] = {
        {"Digital Mixer (8-bit)", {0x220, 5, 1, 5, {}}, 0, "220", "5", "<none>", "1", "5"},
        {"Digital Mixer (8-bit)", {0x22a, 15, 3, 7, {}}, 0, "22a", "15", "<none>", "3", "7"},
        {"Digital Mixer (8-bit)", {-2, -2, -2, -2, {}}, 0, "", "2/9", "<none>", "0", "LOW"},
        {"Digital Mixer (8-bit)", {0x240, 9, 0, -1, {}}, 0, "240", "9/2", "<none>", "0", "<none>"},
        {"Digital Mixer (8-bit)", {0x220, -1, -1, -1, {}}, 0, "220", "<none>", "<none>", "<none>", "<none>"},
        {"Digital Mixer (high DMA pairs)", {0x220, 5, 5, 7, {}}, kHighDmaPairs, "220", "5", "5/7", "<none>", "<none>"},
        {"Digital Mixer (high DMA pairs)", {0x220, 5, 6, -1, {}}, kHighDmaPairs, "220", "5", "6", "<none>", "<none>"},
        {"Digital Mixer (high DMA pairs)", {0x220, 5, -2, 5, {}}, kHighDmaPairs, "220", "5", "5", "<none>", "<none>"},
        {"Digital Mixer (high DMA pairs)", {0x220, 5, 1, 3, {}}, kHighDmaPairs, "220", "5", "5", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        // The name repeats across cases, so the port and IRQ tell the cases apart.
        SCOPED_TRACE(std::string(c.name) + " " + c.port + " " + c.irq);
        ManualSettingsSheet* m = OpenManual(c.name, c.suggested, c.flags);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Port(m), c.port);
        EXPECT_EQ(Text(m->irqLabel), c.irq);
        EXPECT_EQ(Text(m->pairLabel), c.pair);
        EXPECT_EQ(Text(m->dma8Label), c.dma8);
        EXPECT_EQ(Text(m->dma16Label), c.dma16);
        EXPECT_EQ(m->portField->cursor >= 0, true);  // typed at once
        EXPECT_EQ(KeyCharFile(), kPortKeyTableFile);
        // Closing the chain must put the usual key table back; each case then opens a chain of its
        // own.
        ClearTree();
        EXPECT_EQ(KeyCharFile(), forms::kKeyCharTableFile);
    }
}

TEST_F(ManualTest, AnIoaEntryShowsOnlyThePort) {
    // The demo catalogue's music entry is marked .IOA: only its port is set.
    Open();
    // The catalogue's own suggested settings and flags are read first, because OpenManual
    // overwrites them with what it is given; passing them back leaves the entry as the catalogue
    // has it.
    DriverEntry* music = EntryNamed("General MIDI");
    ASSERT_NE(music, nullptr);
    IoSettings suggested = music->suggested;
    uint32_t flags = music->flags;
    ClearTree();
    ManualSettingsSheet* m = OpenManual("General MIDI", suggested, flags);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Port(m), "330");
    EXPECT_EQ(m->irqLabel, nullptr);
    EXPECT_EQ(m->pairLabel, nullptr);
    EXPECT_EQ(m->dma8Label, nullptr);
    EXPECT_EQ(m->dma16Label, nullptr);
}

TEST_F(ManualTest, ChoicesReadBackAsSettings) {
    struct Case {
        const char* irq;
        const char* dma;
        bool pairs;
        const char* dma16;
        int16_t wantIrq, wantDma8, wantDma16;
    } cases[] = {
        {"2/9", "1", false, "5", 2, 1, 5},   {"9/2", "0", false, "LOW", 2, 0, -1},
        {"10", "3", false, "6", 10, 3, 6},   {"11", "1", false, "7", 11, 1, 7},
        {"12", "1", false, "5", 12, 1, 5},   {"15", "1", false, "5", 15, 1, 5},
        {"3", "5/7", true, nullptr, 3, 5, 7}, {"7", "6", true, nullptr, 7, 6, -1},
        {"4", "6/7", true, nullptr, 4, 6, 7},
    };
    // "2/9" and "9/2" both read as IRQ 2, "LOW" reads as 16-bit DMA -1, a pair "5/7" fills both
    // DMAs with 5 and 7, and a single pair choice "6" leaves the 16-bit DMA at -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.irq) + " " + c.dma);
        ManualSettingsSheet* m = OpenManual(c.pairs ? "Digital Mixer (high DMA pairs)" : "Digital Mixer (8-bit)", kCard,
                                            c.pairs ? kHighDmaPairs : 0);
        ASSERT_NE(m, nullptr);
        // ReadControls works from the label texts, so writing a buffer chooses that value here.
        m->irqLabel->buffer = const_cast<char*>(c.irq);
        (c.pairs ? m->pairLabel : m->dma8Label)->buffer = const_cast<char*>(c.dma);
        if (c.dma16 != nullptr) m->dma16Label->buffer = const_cast<char*>(c.dma16);
        // The read starts from the entry's suggested settings; the port, typed as "220", must read
        // back as 0x220.
        IoSettings io = entry_->suggested;
        m->ReadControls(&io);
        EXPECT_EQ(io.port, 0x220);
        EXPECT_EQ(io.irq, c.wantIrq);
        EXPECT_EQ(io.dma8, c.wantDma8);
        EXPECT_EQ(io.dma16, c.wantDma16);
        ClearTree();
    }
}

TEST_F(ManualTest, AStepMovesTheShownChoiceByOne) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    // Part 4 steps the choice forward and part 0 steps it back.
    ScrollPart* forward = m->irqList.parts[4];
    ScrollPart* back = m->irqList.parts[0];
    ASSERT_NE(forward, nullptr);
    const char* expected[] = {"7", "9/2", "10"};
    for (const char* want : expected) {
        Press(m, forward, 1);
        EXPECT_EQ(Text(m->irqLabel), want);
    }
    Press(m, back, 1);
    EXPECT_EQ(Text(m->irqLabel), "9/2");
    // Twelve steps back are meant to run past the start: the choice must stop at "2/9" and not
    // wrap round; twelve forward must likewise stop at "15".
    for (int i = 0; i < 12; ++i) Press(m, back, 1);
    EXPECT_EQ(Text(m->irqLabel), "2/9");
    for (int i = 0; i < 12; ++i) Press(m, forward, 1);
    EXPECT_EQ(Text(m->irqLabel), "15");
}

TEST_F(ManualTest, TypedPorts) {
    // A port of -2 starts the text empty, so the typed keys alone make it.
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", {-2, 5, 1, 5, {}});
    ASSERT_NE(m, nullptr);
    // 2, 2, A (Shift) and a letter that is no hex digit; the blank key does
    // nothing here.
    for (uint8_t scan : {0x03, 0x03, 0x39, 0x13}) {
        Key(scan);
        RunFrames(1);
    }
    // The modifier value 0x40 is the Shift of the comment above; the letter goes in as upper case.
    Key(0x1E, kKeyPress, 0x40);
    RunFrames(2);
    EXPECT_EQ(Port(m), "22A");
    IoSettings io = kCard;
    // The port text is read as hexadecimal: "22A" gives 0x22A.
    m->ReadControls(&io);
    EXPECT_EQ(io.port, 0x22A);
    // The cursor moved into the text: the number is read without its mark.
    std::strcpy(m->portText, "22\x7f" "0");
    m->ReadControls(&io);
    EXPECT_EQ(io.port, 0x220);
}

// The keys go down the sheet from the port: each control (its thumb, whose
// arrows Left and Right press), TEST, OK and cancel; every stop shows its
// focus.
TEST_F(ManualTest, EveryStopShowsItsFocus) {
    // 8-bit case: the port, three controls (IRQ, 8-bit, 16-bit), then TEST, OK and cancel make 7.
    // Pairs case: IRQ and pair make 6. With every setting -1 no control is built, leaving the port
    // and three buttons: 4.
    struct Case {
        const char* name;
        IoSettings suggested;
        uint32_t flags;
        size_t stops;   // port, one a control, TEST, OK, cancel
    } cases[] = {
        {"Digital Mixer (8-bit)", kCard, 0, 1 + 3 + 3},
        {"Digital Mixer (high DMA pairs)", {0x220, 5, 5, 7, {}}, kHighDmaPairs, 1 + 2 + 3},
        {"Digital Mixer (8-bit)", {0x220, -1, -1, -1, {}}, 0, 1 + 3},
    };
    for (const Case& c : cases) {
        ManualSettingsSheet* m = OpenManual(c.name, c.suggested, c.flags);
        ASSERT_NE(m, nullptr);
        // The walk starts from the focus as it stands and must come round to it, so it must start
        // on the port.
        ASSERT_EQ(m->current, m->portField);
        const std::vector<std::pair<int, int>> stops = WalkTheStops(c.name);
        std::string walked;
        for (auto& s : stops) walked += " " + std::to_string(s.first) + "," + std::to_string(s.second);
        SCOPED_TRACE(walked);
        ASSERT_EQ(stops.size(), c.stops);
        // The harness's Tab steps back: from the port round to the port the
        // other way is reading order, each stop lower than the one before
        // or level with it and to its right.
        std::vector<std::pair<int, int>> order{stops.front()};
        // The first stop stays first and the rest are taken in reverse: stops P, A, B, C become P,
        // C, B, A.
        order.insert(order.end(), stops.rbegin(), stops.rend() - 1);
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_TRUE(order[i].second > order[i - 1].second ||
                        (order[i].second == order[i - 1].second && order[i].first > order[i - 1].first))
                << "stop " << i;
        // Each case opens its own chain, so the last one is closed first.
        ClearTree();
    }
}

// The port takes digits and shows its cursor only while it has the focus;
// Escape cancels the sheet wherever the focus is.
TEST_F(ManualTest, ThePortTypesOnlyWithTheFocusAndEscapeCancels) {
    for (bool onPort : {true, false}) {
        SCOPED_TRACE(onPort ? "Escape on the port" : "Escape on the IRQ control");
        ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
        ASSERT_NE(m, nullptr);
        Sheet* settings = m->parent;
        EXPECT_EQ(m->current, m->portField);
        EXPECT_GE(m->portField->cursor, 0);
        // Tab; with the focus off the port, its cursor must be gone and its text hold no mark.
        Key(0x0F);   // on to the IRQ control
        RunFrames(2);
        ASSERT_NE(m->current, m->portField);
        EXPECT_EQ(m->portField->cursor, controls::kNotEditing);
        EXPECT_EQ(std::string(m->portText), "220");   // no cursor mark
        // A digit typed while the port lacks the focus must leave the text as it was.
        Key(0x02);   // 1
        RunFrames(2);
        EXPECT_EQ(Port(m), "220");
        if (onPort) {
            // Tab with the 0x40 modifier brings the focus back to the port, and the digit then
            // goes in at the end of the text.
            Key(0x0F, kKeyPress, 0x40);
            RunFrames(2);
            ASSERT_EQ(m->current, m->portField);
            Key(0x02);
            RunFrames(2);
            EXPECT_EQ(Port(m), "2201");
        }
        // Escape must return to the settings sheet without finishing the choice, put the usual
        // keys back and leave the entry's port at 0x220 even after "2201" was typed.
        Key(0x01);
        RunFrames(2);
        EXPECT_EQ(Top(), settings);
        EXPECT_EQ(list_->done, 0);
        EXPECT_EQ(KeyCharFile(), forms::kKeyCharTableFile);
        EXPECT_EQ(entry_->suggested.port, 0x220);
        ClearTree();
    }
}

// Blanks anywhere are skipped and counted in the end ("2 2 0", "\t7\n"). Hex letters take either
// case. Reading stops at the first character that is no digit of the radix ("1A" gives 1, end 1).
// No digits give 0 with end 0. Each minus flips the sign ("1-0" gives -10, "--5" gives 5). Ten hex
// f's keep only 32 bits, which read as -1.
TEST_F(ManualTest, ParseNumber) {
    struct Case {
        const char* text;
        int32_t radix;
        int32_t value;
        size_t end;
    } cases[] = {
        {"22A", 16, 0x22A, 3},  {"2 2 0", 16, 0x220, 5}, {"22a", 16, 0x22A, 3}, {"", 16, 0, 0},
        {"xyz", 16, 0, 0},      {"-10", 10, -10, 3},     {"1-0", 10, -10, 3},   {"15", 10, 15, 2},
        {"1A", 10, 1, 1},       {"\t7\n", 10, 7, 3},     {"--5", 10, 5, 3},     {"ffffffffff", 16, -1, 10},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ParseNumber(c.text, c.radix, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.end) << c.text;
    }
}

TEST_F(ManualTest, ARefusedOkKeepsTheTypedValues) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    DriverEntry* before = g_DriverModel.digital.current;
    // The typed port with the cursor mark at its end; Port drops the mark.
    std::strcpy(m->portText, "240\x7f");
    printed.Clear();
    PressOk();
    auto* message = dynamic_cast<SoundMessageSheet*>(Top());
    ASSERT_NE(message, nullptr);
    // Refusing the port shows text 114, and nothing may be stored: the list is not done, the
    // chosen driver and the entry stay as they were, and no driver is left installed.
    EXPECT_TRUE(PrintedRef(114));
    // Closing the message returns to the manual sheet with the typed port still there.
    Press(message, message->closer);
    EXPECT_EQ(Top(), m);
    EXPECT_EQ(Port(m), "240");
    EXPECT_EQ(list_->done, 0);
    EXPECT_EQ(g_DriverModel.digital.current, before);
    EXPECT_EQ(entry_->suggested.port, 0x220);
    EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);
}

TEST_F(ManualTest, AnAcceptedOkStoresTheSettingsAndClosesTheChain) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", {0x220, 7, 3, 6, {}});
    ASSERT_NE(m, nullptr);
    Sheet* root = TopSheet;
    m->irqLabel->buffer = const_cast<char*>("5");
    m->dma8Label->buffer = const_cast<char*>("1");
    // "LOW" is stored as -1 in the entry's 16-bit DMA.
    m->dma16Label->buffer = const_cast<char*>("LOW");
    printed.Clear();
    PressOk();
    RunFrames(2);
    // Acceptance closes the whole chain back to the root, makes the entry the current digital
    // driver and stores the choices both as its suggested and as its chosen settings.
    EXPECT_EQ(Top(), root);
    EXPECT_EQ(g_DriverModel.digital.current, entry_);
    EXPECT_EQ(entry_->suggested.irq, 5);
    EXPECT_EQ(entry_->suggested.dma8, 1);
    EXPECT_EQ(entry_->suggested.dma16, -1);
    EXPECT_EQ(entry_->chosen.port, 0x220);
    EXPECT_EQ(entry_->chosen.irq, 5);
    EXPECT_EQ(KeyCharFile(), forms::kKeyCharTableFile);
    EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);
    EXPECT_TRUE(Printed("Digital Mixer (8-bit)"));
    // OK on the root writes the choice.
    PressOk();
    // The written choice must hold both the driver's file name and the entry's name.
    EXPECT_NE(Dig().find("MIXER.DIG"), std::string::npos);
    EXPECT_NE(Dig().find("Digital Mixer (8-bit)"), std::string::npos);
}

TEST_F(ManualTest, CancelPutsTheUsualCharactersBack) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    Sheet* settings = m->parent;
    EXPECT_EQ(KeyCharFile(), kPortKeyTableFile);
    // Cancel closes only the manual sheet, puts the usual keys back and leaves the list
    // unfinished.
    PressCancel();
    EXPECT_EQ(Top(), settings);
    EXPECT_EQ(KeyCharFile(), forms::kKeyCharTableFile);
    EXPECT_EQ(list_->done, 0);
}

// --- Test play -------------------------------------------------------------------------

int Count(const std::vector<Event>& events, Event::Kind kind) {
    // The comparison adds 1 for each event of the kind.
    int n = 0;
    for (const Event& e : events) n += e.kind == kind;
    return n;
}

TEST_F(ManualTest, TheDigitalTestPlaysItsSampleToTheEnd) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    DriverEntry* before = g_DriverModel.digital.current;
    // Called as the TEST button would call it, with no element.
    ManualSettingsSheet::Test(m, nullptr);
    RunFrames(2);
    auto* play = dynamic_cast<TestPlaySheet*>(Top());
    ASSERT_NE(play, nullptr);
    EXPECT_NE(platform::InstalledDigitalDriver(), nullptr);
    EXPECT_EQ(platform::SampleState(play->sample).status, kAilPlaying);
    // Exactly one start reaches the recording sink.
    EXPECT_EQ(Count(sink.events, Event::Start), 1);
    EXPECT_TRUE(PrintedRef(117));
    int frames = 0;
    // Capped at 200 frames so a sheet that never closes fails the test and does not hang it.
    while (Top() == play && frames < 200) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(Top(), m);
    EXPECT_GT(frames, 5);   // the sample is heard, not cut at once
    // A test chooses nothing: the driver is removed, the current driver and the list are as they
    // were, and the typed port stays.
    EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);
    EXPECT_EQ(g_DriverModel.digital.current, before);
    EXPECT_EQ(list_->done, 0);
    EXPECT_EQ(Port(m), "220");
}

TEST_F(ManualTest, APressStopsTheTestAtOnce) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    ManualSettingsSheet::Test(m, nullptr);
    RunFrames(2);
    auto* play = dynamic_cast<TestPlaySheet*>(Top());
    ASSERT_NE(play, nullptr);
    // The element found at the sheet's corner is pressed directly, with no key or frame in
    // between.
    UiElement* whole = At(play, 0, 0);
    ASSERT_NE(whole, nullptr);
    whole->Press(play, whole);
    // The sample must have stopped within the press, before any frame runs; one frame later the
    // sheet must be gone.
    EXPECT_NE(platform::SampleState(play->sample).status, kAilPlaying);
    RunFrames(1);
    EXPECT_EQ(Top(), m);
    EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);
}

// The playing sheet says how to stop the test: Enter, the space bar and
// Escape each stop it. (The fixture's key table has no space bar: its
// command is given as the real table gives it.)
TEST_F(ManualTest, TheKeysTheSheetNamesStopTheTest) {
    const struct {
        const char* name;
        uint8_t key;   // 0: the space bar's command
    } keys[] = {{"Enter", 0x1C}, {"Space", 0}, {"Escape", 0x01}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
        ASSERT_NE(m, nullptr);
        ManualSettingsSheet::Test(m, nullptr);
        RunFrames(2);
        auto* play = dynamic_cast<TestPlaySheet*>(Top());
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(platform::SampleState(play->sample).status, kAilPlaying);
        if (k.key != 0) {
            Key(k.key);
        } else {
            // The blank command's handler is called directly with its own argument, as a space bar
            // key would reach it.
            const CommandEntry& blank = play->Commands()[kCommandBlank];
            ASSERT_NE(blank.handler, nullptr);
            blank.handler(play, blank.argument);
        }
        RunFrames(2);
        EXPECT_EQ(Top(), m);
        EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);
        ClearTree();
    }
    // The text of the playing sheet must name all three keys that stop it.
    const std::string playing = g_TextManager->GetString(117);
    for (const char* word : {"Enter", "Space", "Esc"}) EXPECT_NE(playing.find(word), std::string::npos) << playing;
}

TEST_F(ManualTest, ARefusedTestShowsMessage4AndLeavesTheValues) {
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    // One step forward from IRQ 5 gives 7.
    Press(m, m->irqList.parts[4], 1);  // IRQ 7: the card answers at 5 only
    ASSERT_EQ(Text(m->irqLabel), "7");
    printed.Clear();
    ManualSettingsSheet::Test(m, nullptr);
    RunFrames(2);
    auto* message = dynamic_cast<SoundMessageSheet*>(Top());
    ASSERT_NE(message, nullptr);
    // The refusal shows text 114; the chosen IRQ stays on the sheet and the entry keeps IRQ 5.
    EXPECT_TRUE(PrintedRef(114));
    EXPECT_EQ(platform::InstalledDigitalDriver(), nullptr);
    Press(message, message->closer);
    EXPECT_EQ(Top(), m);
    EXPECT_EQ(Text(m->irqLabel), "7");
    EXPECT_EQ(entry_->suggested.irq, 5);
}

TEST_F(ManualTest, TheMusicTestSendsItsSequenceToTheSinkAndEnds) {
    Open();
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    Press(root, root->musicValue);
    auto* list = static_cast<DriverListSheet*>(Top());
    DriverEntry* music = EntryNamed("General MIDI");
    ASSERT_NE(music, nullptr);
    // With kNoSettings the chooser must go to the confirm sheet and not to the settings sheet.
    music->flags |= kNoSettings;
    list->ChildSheet(ChooseDriver(kMusicKind, music, &list->done));
    RunFrames(2);
    auto* confirm = dynamic_cast<DriverConfirmSheet*>(Top());
    ASSERT_NE(confirm, nullptr);
    // The test button offers the test, the line under the name says that
    // the driver is set, and the playing sheet how to stop the test.
    EXPECT_TRUE(PrintedRef(119));
    EXPECT_TRUE(PrintedRef(118));
    const std::string button = g_TextManager->GetString(119), line = g_TextManager->GetString(118);
    const std::string playing = g_TextManager->GetString(117);
    EXPECT_NE(button.find("test"), std::string::npos) << button;
    EXPECT_EQ(button.find("is set"), std::string::npos) << button;
    EXPECT_NE(line.find("is set"), std::string::npos) << line;
    EXPECT_NE(playing.find("stop"), std::string::npos) << playing;
    // Cleared so that only this test's events are counted.
    sink.events.clear();
    DriverConfirmSheet::Test(confirm, nullptr);
    RunFrames(2);
    auto* play = dynamic_cast<TestPlaySheet*>(Top());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(platform::SequenceState(play->sequence).status, kAilPlaying);
    int frames = 0;
    // Capped at 1000 frames so a sequence that never ends fails the test and does not hang it.
    while (Top() == play && frames < 1000) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(Top(), confirm);
    // More than ten MIDI events must reach the sink.
    EXPECT_GT(Count(sink.events, Event::Midi), 10);
    EXPECT_GT(frames, 100);  // four bars of a second
    EXPECT_EQ(platform::MusicMasterVolume(), -1);  // the driver is gone
    // OK on the confirm sheet returns to the root.
    PressOk();
    EXPECT_EQ(Top(), root);
}

// --- Golden images -----------------------------------------------------------------------

TEST_F(ManualTest, TheSheetsLookAsTheyDid) {
    Open();
    RunFrames(1);
    // Each check compares the screen with the stored image of that name; the order matters because
    // each sheet is reached from the state the one before left.
    testgolden::Check("soundroot");
    auto* root = static_cast<SoundConfigSheet*>(TopSheet);
    Press(root, root->digitalValue);
    RunFrames(1);
    testgolden::Check("soundlist");
    ClearTree();
    ManualSettingsSheet* m = OpenManual("Digital Mixer (8-bit)", kCard);
    ASSERT_NE(m, nullptr);
    RunFrames(1);
    testgolden::Check("soundmanual");
    // Moving the IRQ to 7 makes the test refused, so the message sheet is on top for the next
    // image.
    Press(m, m->irqList.parts[4], 1);
    ManualSettingsSheet::Test(m, nullptr);
    RunFrames(2);
    testgolden::Check("soundmessage4");
    ClearTree();
    // A fresh root is opened and cancelled to draw the final screen.
    Open();
    PressCancel();
    RunFrames(1);
    testgolden::Check("soundfinal");
}

}  // namespace
