// The installer's screens on a copy of the demo disc in the CD drive D: and
// an empty hard disk C: (E: a second hard disk where a test needs one): the
// drive probe and list, the destination sheet, the install sheet's status
// and sizes, the copy progress frame, and every way the copy can fail.
#include "install/instsht.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/fileman.h"
#include "install/closefix.h"
#include "install/copyfrm.h"
#include "install/destsht.h"
#include "install/drvcat.h"
#include "install/keywalk.h"
#include "install/sndcfg.h"
#include "platform/cdrom.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/soundkit.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/sheets.h"
#include "text/textref.h"

namespace {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

// The installed ROOTS.DIR while the game runs from the disc: base
// directory 0 is the install directory only for ROOTS.DIR and DIR.DIR, and
// its directories lie below base directory 1, the disc.
const std::string kFromDisc =
    "0\t\t.\\.\r\n1\t\tD:\\BRV\\.\r\n2\t\tD:\\BRV\\.\r\n3\t\tD:\\BRV\\.\r\n4\t1\tSYSTEM\r\n";

class InstallSheetTest : public testsheets::SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        root_ = fs::temp_directory_path() / ("brvinstsht-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "C");
        fs::create_directories(root_ / "E");
        testfiles::LinkTree(fs::path(BRV_BINARY_DIR) / "demo" / "cd", root_ / "D");
        testfiles::ReleaseFileManager();
        DoneFileManModule();
        // The screen's fixture names only drive C:; the machine reads its
        // drive table at each access, and the CD drive is added by hand.
        auto& s = const_cast<platform::MachineSettings&>(platform::TheMachine().Settings());
        s.drives[2] = (root_ / "C").string();
        s.drives[3] = (root_ / "D").string();
        s.cdLetter = 'D';
        platform::TheMachine().CdRom().AddDrive('D');
        ASSERT_TRUE(Dos().SelectDrive(3));
        ASSERT_TRUE(Dos().ChangeDir("\\BRV"));
        InitFileManModule();
        testing::internal::CaptureStdout();
        bool started = g_FileManager.Init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        g_FileManager.memoryFailureFatal = false;  // as after ChooseFirstSheet: the copier shrinks its buffer
        InitTextModule();
        AIL_startup();
    }
    void TearDown() override {
        ClearTree();
        g_FileManager.memoryFailureFatal = true;
        AIL_shutdown();
        DoneTextModule();
        ReleaseDriverModel();
        auto& s = const_cast<platform::MachineSettings&>(platform::TheMachine().Settings());
        s.drives[3].clear();
        s.drives[4].clear();
        s.cdLetter = 0;
        SheetTest::TearDown();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static platform::DosServices& Dos() { return platform::TheMachine().Dos(); }
    void SecondDisk() {
        const_cast<platform::MachineSettings&>(platform::TheMachine().Settings()).drives[4] = (root_ / "E").string();
    }
    InstallSheet* Open() {
        PendingRootFactory = NewInstallSheet;
        RunFrames(2);
        return dynamic_cast<InstallSheet*>(TopSheet);
    }
    static Sheet* Top() {
        Sheet* s = TopSheet;
        while (s != nullptr && s->firstChild != nullptr) s = s->firstChild;
        return s;
    }
    static UiElement* At(Sheet* sheet, int16_t x, int16_t y) {
        for (UiElement* e = sheet->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == x && e->y == y) return e;
        return nullptr;
    }
    void Press(Sheet* sheet, UiElement* e, int frames = 2) {
        ASSERT_NE(e, nullptr);
        e->Press(sheet, e);
        RunFrames(frames);
    }
    bool Printed(const std::string& text) const {
        std::vector<std::string> s = printed.Strings();
        return std::find(s.begin(), s.end(), text) != s.end();
    }
    bool PrintedStart(const std::string& start) const {
        for (const std::string& s : printed.Strings())
            if (s.rfind(start, 0) == 0) return true;
        return false;
    }
    // Tab round the sheet with the input: each stop once, each showing its
    // focus; the stops' places in the order Tab reached them.
    std::vector<std::pair<int, int>> WalkTheStops(const std::string& what) {
        return ExpectEveryStopShowsItsFocus(
            what,
            [this] {
                Key(keywalk::kTab);
                RunFrames(2);
            },
            [this] { RunFrames(1); }, [](Sheet* s, UiElement* e) { return PixelsOf(s, e); },
            [this]() -> const platform::Image& { return card.ScanOut(); });
    }
    // Runs frames while the copy frame is open; the number it took.
    int CopyFrames(int limit = 2000) {
        int frames = 0;
        while (dynamic_cast<CopyProgressFrame*>(Top()) != nullptr && frames < limit) {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
public:
    fs::path Destination() const { return root_ / "C" / "MERVO" / "BRV"; }
    fs::path root_;

protected:
    static inline int counter_ = 0;
};

TEST(DriveLine, SizesGoUpAUnitAbove2100) {
    struct Case {
        uint64_t size, free;
        const char* line;
    } cases[] = {
        {1'000'000'000, 2100 * 1024ull, "C:  \tsize:  953 MB  \tfree: 2100 KB"},
        {2101 * 1024ull, 2100, "C:  \tsize:    2 MB  \tfree: 2100 bytes"},
        {2101ull << 30, 5ull << 40, "C:  \tsize: 2101 GB  \tfree: 5120 GB"},
        {0, 0, "C:  \tsize:    0 bytes  \tfree:    0 bytes"},
    };
    for (const Case& c : cases) {
        char line[destsht::kLineBytes];
        DriveLine(line, sizeof line, 'C', c.size, c.free);
        EXPECT_STREQ(line, c.line);
    }
}

TEST_F(InstallSheetTest, ProbeListsHardDisksAndLeavesOutTheCdAndUnmappedLetters) {
    uint64_t size = 0, free = 0;
    const char* root = ProbeDrive('C', &size, &free);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root, "C:");
    EXPECT_GT(size, 0u);
    EXPECT_EQ(ProbeDrive('D', &size, &free), nullptr);   // the CD
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ProbeDrive('F', &size, &free), nullptr);   // no drive
    Dos().SetDriveCluster(2, 8);
    Dos().SetDriveSpace(2, 40'000'000, 1'000'000);
    ASSERT_NE(ProbeDrive('C', &size, &free), nullptr);
    EXPECT_EQ(size, 40'000'000u / 4096 * 4096);
    EXPECT_EQ(free, 1'000'000u / 4096 * 4096);
    // Without the CD-ROM extensions nobody answers 150Bh: the hard disk
    // still counts as one.
    platform::TheMachine().CdRom().SetInstalled(false);
    EXPECT_NE(ProbeDrive('C', &size, &free), nullptr);
}

TEST_F(InstallSheetTest, OpensWithRoomAndAnOptionChangeGivesStatus5) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, kRoomFirst);
    EXPECT_EQ(s->optionShown, 2);
    EXPECT_STREQ(s->state.Destination(), "C:\\MERVO\\BRV");
    EXPECT_TRUE(Printed("C:\\MERVO\\BRV"));
    // The destination sheet lists the one hard disk in its first row.
    Press(s, At(s, 12800, 8960));
    auto* d = dynamic_cast<DestinationSheet*>(Top());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->drives, 1);
    EXPECT_EQ(d->list.rowArray[0]->index, 0);
    EXPECT_TRUE(PrintedStart("C:  \tsize: "));
    DestinationSheet::CancelDestination(d, nullptr);
    RunFrames(2);
    for (int i = 0; i < 3; ++i) Press(s, s->optionElement, 1);
    EXPECT_EQ(s->optionShown, 2);
    EXPECT_EQ(s->status, kRoom);
}

// Tab goes round the path, the size, install and quit, each showing the
// focus; the labels before the path and the size, which press as their
// values do, are for the pointer alone. The destination sheet's drive row,
// path, OK and cancel show theirs, and so does the copy's cancel.
TEST_F(InstallSheetTest, TheKeysStopWhereTheFocusShows) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    std::vector<std::pair<int, int>> stops = WalkTheStops("the install sheet");
    std::set<std::pair<int, int>> places(stops.begin(), stops.end());
    EXPECT_EQ(places, (std::set<std::pair<int, int>>{{12800, 8960}, {12800, 10560}, {23840, 14920}, {23760, 17360}}));
    Press(s, At(s, 12800, 8960));
    auto* d = dynamic_cast<DestinationSheet*>(Top());
    ASSERT_NE(d, nullptr);
    stops = WalkTheStops("the destination sheet");
    places = {stops.begin(), stops.end()};
    EXPECT_EQ(places, (std::set<std::pair<int, int>>{{3360, 7960}, {3360, 15120}, {23840, 14920}, {23760, 17360}}));
    DestinationSheet::CancelDestination(d, nullptr);
    RunFrames(2);
    InstallSheet::StartInstall(s, nullptr);
    RunFrames(1);
    ASSERT_NE(dynamic_cast<CopyProgressFrame*>(Top()), nullptr);
    EXPECT_EQ(WalkTheStops("the copy"), (std::vector<std::pair<int, int>>{{23760, 17360}}));
}

// The destination's folder takes the typing and shows its cursor only
// while it has the focus; Escape cancels the sheet wherever the focus is,
// and gives the focus back to the destination ("Install to") that opened
// it; OK leads on to the size.
TEST_F(InstallSheetTest, ThePathTypesOnlyWithTheFocusAndEscapeCancels) {
    for (bool onPath : {true, false}) {
        SCOPED_TRACE(onPath ? "Escape on the path" : "Escape on the drive row");
        InstallSheet* s = Open();
        ASSERT_NE(s, nullptr);
        Press(s, At(s, 12800, 8960));
        auto* d = dynamic_cast<DestinationSheet*>(Top());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->current, d->field);
        EXPECT_GE(d->field->cursor, 0);
        Key(0x10);   // a character
        RunFrames(2);
        const std::string typed = d->path;
        EXPECT_EQ(typed.size(), std::strlen("C:\\MERVO\\BRV") + 2);   // the character and the cursor mark
        Key(0x0F);
        RunFrames(2);
        ASSERT_NE(d->current, d->field);
        EXPECT_EQ(d->field->cursor, controls::kNotEditing);
        Key(0x10);
        RunFrames(2);
        EXPECT_EQ(std::string(d->path), typed.substr(0, typed.size() - 1));   // no mark, nothing more
        if (onPath) {
            Key(0x0F, kKeyPress, 0x40);
            RunFrames(2);
            ASSERT_EQ(d->current, d->field);
        }
        Key(0x01);
        RunFrames(2);
        EXPECT_EQ(Top(), s);
        EXPECT_STREQ(s->path, "C:\\MERVO\\BRV");
        EXPECT_EQ(FocusSheet, s);
        EXPECT_EQ(s->current, At(s, 12800, 8960)) << "the focus on Install to";
        EXPECT_NE(s->current->flags & forms::kHighlightFlag, 0) << "and it shows";
        Press(s, At(s, 12800, 8960));
        d = dynamic_cast<DestinationSheet*>(Top());
        ASSERT_NE(d, nullptr);
        DestinationSheet::AcceptDestination(d, nullptr);
        RunFrames(2);
        EXPECT_EQ(s->current, s->optionElement) << "the focus on Install size";
        EXPECT_NE(s->current->flags & forms::kHighlightFlag, 0) << "and it shows";
        ClearTree();
    }
}

// Closing the window on the install sheet as it opened ends the program
// at once; once the size (or the folder) is changed, or a sheet stands
// over it (the copy under way), it asks first, and a no leaves the sheet as
// it was, with the keys.
TEST_F(InstallSheetTest, ClosingTheWindowAsksOnceAChoiceWouldBeLost) {
    testinstall::InstallClosing closing;
    ASSERT_NE(Open(), nullptr);
    platform::RequestWindowClose();
    EXPECT_FALSE(RunFrames(2)) << "nothing chosen: the program ends";
    EXPECT_FALSE(CloseQuestionStands());
    for (bool copying : {false, true}) {
        SCOPED_TRACE(copying ? "the copy under way" : "another size");
        ClearTree();
        InstallSheet* s = Open();
        ASSERT_NE(s, nullptr);
        if (copying) InstallSheet::StartInstall(s, nullptr);
        else Press(s, s->optionElement, 1);
        RunFrames(1);
        closing.CheckAsks(0x7A, [&](int n) { return RunFrames(n); }, [&] { Key(0x01); });
    }
}

TEST_F(InstallSheetTest, RoomIsFreeBytesAtLeastNeeded) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    int64_t needed = s->bytesNeeded;
    ASSERT_GT(needed, 0);
    Dos().SetDriveSpace(2, 1ull << 30, static_cast<uint64_t>(needed));
    s->Recompute(kRoom);
    EXPECT_EQ(s->freeSpace, needed);
    EXPECT_EQ(s->status, kRoom);
    Dos().SetDriveSpace(2, 1ull << 30, static_cast<uint64_t>(needed) - 1);
    s->Recompute(kRoom);
    EXPECT_EQ(s->status, kNoRoom);
    // Megabytes are shown rounded down.
    s->bytesNeeded = 9'437'183;
    printed.Clear();
    s->Redraw(5, nullptr);
    RunFrames(1);
    EXPECT_TRUE(Printed("Medium: 8 MB"));
}

TEST_F(InstallSheetTest, AnotherClusterSizeChangesTheMegabytesAtOnce) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    int64_t before = s->bytesNeeded;
    Dos().SetDriveCluster(2, 1);
    s->DestinationClosed(nullptr);
    EXPECT_LT(s->bytesNeeded, before);
    EXPECT_EQ(s->state.ClusterSize(), 512u);
}

TEST_F(InstallSheetTest, ALongPathShowsItsEnd) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    std::strcpy(s->path, "C:\\LONGNAM1\\LONGNAM2\\LONGNAM3\\LONG");
    printed.Clear();
    s->Redraw(5, nullptr);
    RunFrames(2);   // highlighted in the large font too: nothing fatal
    EXPECT_TRUE(PrintedStart("..."));
    EXPECT_STREQ(s->state.Destination(), "C:\\LONGNAM1\\LONGNAM2\\LONGNAM3\\LONG");
}

TEST_F(InstallSheetTest, ThePathOpensTheDestinationSheetOnPressAndRelease) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    UiElement* path = At(s, 12800, 8960);
    ASSERT_NE(path, nullptr);
    path->Press(s, path);
    path->Release(s, path);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<DestinationSheet*>(Top()), nullptr);
}

// The path's question has a text of its own: the formation table's name
// "Top cover" stays at the number the formations use.
TEST_F(InstallSheetTest, ThePathsQuestionAsksAboutTheFolder) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    printed.Clear();
    InstallSheet::AskQuestion(s, At(s, 12800, 8960));
    RunFrames(2);
    EXPECT_TRUE(Printed("Install the game in this folder?"));
    EXPECT_FALSE(Printed("Top cover"));
}

TEST_F(InstallSheetTest, ThePathsLetterFollowsTheRowPressedLast) {
    SecondDisk();
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    Press(s, At(s, 12800, 8960));
    auto* d = dynamic_cast<DestinationSheet*>(Top());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->drives, 2);
    EXPECT_EQ(d->lines[0][0], 'C');
    EXPECT_EQ(d->lines[1][0], 'E');
    ListRow* rowE = d->list.rowArray[0];   // the bottom row
    ASSERT_EQ(rowE->index, 1);
    d->FocusElement(rowE);
    RunFrames(1);
    EXPECT_EQ(d->path[0], 'C');   // the focus alone changes nothing
    Press(d, rowE, 1);
    EXPECT_EQ(d->path[0], 'E');
    Dos().SetDriveSpace(4, 1ull << 30, 123 * 32768);
    d->freeBytes[1] = 123 * 32768;
    DestinationSheet::AcceptDestination(d, nullptr);
    RunFrames(2);
    EXPECT_EQ(Top(), s);
    EXPECT_STREQ(s->path, "E:\\MERVO\\BRV");
    EXPECT_STREQ(s->state.Destination(), "E:\\MERVO\\BRV");
    EXPECT_EQ(s->freeSpace, 123 * 32768);
}

TEST_F(InstallSheetTest, TheCopyTakesAFrameAFileAndHandsOverToTheSoundConfiguration) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    Press(s, s->optionElement, 1);   // option 3: every directory
    ASSERT_EQ(s->optionShown, 3);
    uint32_t n = s->state.FileCount();
    ASSERT_GT(n, 0u);
    printed.Clear();
    InstallSheet::StartInstall(s, nullptr);
    RunFrames(1);   // the frame opens at the end of this frame
    auto* frame = dynamic_cast<CopyProgressFrame*>(Top());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Printed("0 per cent"));
    // The copy names itself in the bar along the top, as every sheet does.
    EXPECT_TRUE(std::any_of(printed.texts.begin(), printed.texts.end(), [](const PrintedText& t) {
        return t.ref == heading::kCopy && t.position.y == 600;
    }));
    int frames = 1 + CopyFrames();   // the first frame drew the frame already
    EXPECT_EQ(frames, static_cast<int>(n) + 1);
    EXPECT_TRUE(Printed("100 per cent"));
    EXPECT_TRUE(PrintedStart("Copying "));
    EXPECT_TRUE(Printed("To C:\\MERVO\\BRV"));
    RunFrames(1);
    EXPECT_NE(dynamic_cast<SoundConfigSheet*>(TopSheet), nullptr);
    EXPECT_TRUE(fs::exists(Destination() / "ROOTS.DIR"));
}

// Every file below a folder with a digest of its bytes, read in pieces (the
// program's heap, which the tests share, is small).
std::map<std::string, uint64_t> Snapshot(const fs::path& folder) {
    std::map<std::string, uint64_t> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = testfiles::FileDigest(e.path());
    return files;
}
// A listed file's host path on the disc.
fs::path OnDisc(const fs::path& disc, const char* listed) {
    std::string relative = listed;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return disc / "BRV" / relative;
}

// The copy fails on its way, or cannot start: the line or status shown,
// the source untouched, no partial file, no ROOTS.DIR written, no switch.
TEST_F(InstallSheetTest, FaultsKeepTheSheetAndTheDisc) {
    using Arrange = void (*)(InstallSheetTest*, InstallSheet*);
    struct Case {
        const char* name;
        Arrange before;       // before the install button
        Arrange during;       // once the copy frame is open
        const char* line;     // printed by the copy frame; null: the copy does not start
        int32_t status;       // the install sheet's status afterwards
    } cases[] = {
        {"a source file missing", nullptr,
         [](InstallSheetTest* t, InstallSheet* s) { fs::remove(OnDisc(t->root_ / "D", s->state.File(2))); },
         "A file is missing on the CD.", kNotFinished},
        {"a write-protected subfolder",
         [](InstallSheetTest* t, InstallSheet*) {
             fs::create_directories(t->Destination() / "TEXT");
             Dos().SetWriteProtected("C:\\MERVO\\BRV\\TEXT", true);
         },
         nullptr, "The disk is full or write-protected.", kNotFinished},
        {"destination a file",
         [](InstallSheetTest* t, InstallSheet*) {
             fs::create_directories(t->root_ / "C" / "MERVO");
             WriteBytes(t->root_ / "C" / "MERVO" / "BRV", "x");
         },
         nullptr, nullptr, kFileInTheWay},
        {"write-protected destination", [](InstallSheetTest*, InstallSheet*) { Dos().SetWriteProtected("C:\\", true); },
         nullptr, nullptr, kNoFolder},
        {"destination inside the source", [](InstallSheetTest*, InstallSheet* s) { std::strcpy(s->path, "d:\\brv\\game"); },
         nullptr, nullptr, kInsideSource},
        {"destination the source", [](InstallSheetTest*, InstallSheet* s) { std::strcpy(s->path, "D:\\BRV"); }, nullptr,
         nullptr, kInsideSource},
        {"not a directory name", [](InstallSheetTest*, InstallSheet* s) { std::strcpy(s->path, "C:\\A+B"); }, nullptr,
         nullptr, kBadName},
        {"disk full mid-copy", nullptr,
         [](InstallSheetTest*, InstallSheet*) { Dos().SetDriveSpace(2, 1ull << 30, 3000); },
         "The disk is full or write-protected.", kNotFinished},
        {"read error on the CD",
         [](InstallSheetTest*, InstallSheet* s) {
             Dos().SetDamaged(("D:\\BRV\\" + std::string(s->state.File(2))).c_str(), 0);
         },
         nullptr, "A file cannot be read from the CD.", kNotFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallSheet* s = Open();
        ASSERT_NE(s, nullptr);
        if (c.before != nullptr) c.before(this, s);
        auto disc = Snapshot(root_ / "D");
        printed.Clear();
        InstallSheet::StartInstall(s, nullptr);
        RunFrames(1);
        if (c.line != nullptr) {
            ASSERT_NE(dynamic_cast<CopyProgressFrame*>(Top()), nullptr);
            if (c.during != nullptr) c.during(this, s);
            disc = Snapshot(root_ / "D");
            RunFrames(static_cast<int>(s->state.FileCount()) + 2);
            ASSERT_NE(dynamic_cast<CopyProgressFrame*>(Top()), nullptr);  // retrying
            EXPECT_TRUE(PrintedStart(std::string(c.line) + " (")) << printed.Strings().back();
            Press(Top(), At(Top(), 23760, 17360));   // cancel
        } else {
            EXPECT_EQ(dynamic_cast<CopyProgressFrame*>(Top()), nullptr);
        }
        EXPECT_EQ(Top(), s);
        EXPECT_EQ(s->status, c.status);
        EXPECT_EQ(Snapshot(root_ / "D"), disc);
        // The disc's ROOTS.DIR is never copied; the one written before the
        // copy runs the game from the disc, and only a finished copy rewrites it.
        if (fs::exists(Destination() / "ROOTS.DIR")) {
            EXPECT_EQ(ReadBytes(Destination() / "ROOTS.DIR").substr(0, kFromDisc.size()), kFromDisc);
        }
        for (const auto& e : fs::recursive_directory_iterator(root_ / "C"))
            EXPECT_EQ(e.path().filename().string().find("INSTCPY"), std::string::npos) << e.path();
        Dos().SetWriteProtected("C:\\MERVO\\BRV\\TEXT", false);
        Dos().SetWriteProtected("C:\\", false);
        Dos().SetDriveSpace(2, 1ull << 31, 1ull << 31);
        ClearTree();
        fs::remove_all(root_ / "C");
        fs::create_directories(root_ / "C");
        fs::remove_all(root_ / "D");
        testfiles::LinkTree(fs::path(BRV_BINARY_DIR) / "demo" / "cd", root_ / "D");
    }
}

// An install cut short (cancelled after a few files) leaves a tree whose
// ROOTS.DIR runs the game from the disc, never the disc's own ROOTS.DIR.
// A second install completes it: the installed ROOTS.DIR is then the one
// the builder's installed game has.
TEST_F(InstallSheetTest, AnInterruptedInstallIsCompletedByASecondOne) {
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    Press(s, s->optionElement, 1);   // option 3: every directory
    InstallSheet::StartInstall(s, nullptr);
    RunFrames(6);
    ASSERT_NE(dynamic_cast<CopyProgressFrame*>(Top()), nullptr);
    Press(Top(), At(Top(), 23760, 17360));   // cancel
    EXPECT_EQ(Top(), s);
    EXPECT_EQ(s->status, kNotFinished);
    const std::string roots = ReadBytes(Destination() / "ROOTS.DIR");
    EXPECT_EQ(roots.substr(0, kFromDisc.size()), kFromDisc);
    EXPECT_NE(roots.find("\r\n13\t3\tQUAD\\.\r\n"), std::string::npos);

    // The install again: it runs through.
    ClearTree();
    s = Open();
    ASSERT_NE(s, nullptr);
    Press(s, s->optionElement, 1);
    InstallSheet::StartInstall(s, nullptr);
    RunFrames(1);
    CopyFrames();
    RunFrames(1);
    EXPECT_NE(dynamic_cast<SoundConfigSheet*>(TopSheet), nullptr);
    EXPECT_EQ(ReadBytes(Destination() / "ROOTS.DIR"), ReadBytes(fs::path(BRV_BINARY_DIR) / "demo" / "game" / "ROOTS.DIR"));
}

TEST_F(InstallSheetTest, TheScreensLookAsTheyDid) {
    Dos().SetDriveSpace(2, 1ull << 30, 500ull << 20);   // not the host's
    InstallSheet* s = Open();
    ASSERT_NE(s, nullptr);
    RunFrames(1);
    testgolden::Check("installsheet");
    Press(s, At(s, 12800, 8960));
    RunFrames(1);
    testgolden::Check("destinationsheet");
    DestinationSheet::CancelDestination(Top(), nullptr);
    RunFrames(2);
    InstallSheet::StartInstall(s, nullptr);
    RunFrames(1 + static_cast<int>(s->state.FileCount()) / 2);
    testgolden::Check("copyhalfway");
    ClearTree();
    fs::remove_all(root_ / "C");
    fs::create_directories(root_ / "C");
    s = Open();
    ASSERT_NE(s, nullptr);
    InstallSheet::StartInstall(s, nullptr);
    RunFrames(1);
    fs::remove(OnDisc(root_ / "D", s->state.File(1)));
    RunFrames(3);
    testgolden::Check("copyfailure");
}

}  // namespace
