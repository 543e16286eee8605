// The DOS stand-in: DOS paths on host folders, text mode, listings with
// wildcards, the directory operations and INT 21h.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/cdrom.h"
#include "support/files.h"

namespace dos_test {

using namespace testfiles;
using platform::DosServices;
using platform::RealModeRegs;

class DosTest : public FileSystemTest {
protected:
    DosServices& Dos() { return platform::TheMachine().Dos(); }
    // Reads the whole file through the DOS layer, so the mode decides whether text translation
    // applies; "rb" returns the host bytes unchanged.
    std::string Read(const char* path, const char* mode = "rb") {
        std::FILE* f = Dos().Open(path, mode);
        if (f == nullptr) return "<none>";
        std::string text;
        // Byte by byte up to EOF, so in text mode the result is exactly what a DOS program would
        // see, including an early stop at Ctrl-Z.
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }
    // Gives a host pointer to the real-mode address segment:offset in the emulated memory.
    uint8_t* At(uint16_t segment, uint16_t offset) {
        return platform::TheMachine().Linear(platform::RealModeAddress{segment, offset});
    }
    void Put(uint16_t segment, uint16_t offset, const std::string& text) {
        // Copies size() + 1 bytes so the terminating NUL goes too, because the INT 21h functions
        // read ASCIIZ strings.
        std::memcpy(At(segment, offset), text.c_str(), text.size() + 1);
    }
    static constexpr uint16_t kData = 0x0900;  // conventional memory for INT 21h strings
};

TEST_F(DosTest, PathsMatchWithoutCaseAndAsEightDotThreeNames) {
    WriteBytes(Drive('C') / "Mervo" / "brv" / "roots.dir", "roots");
    WriteBytes(Drive('C') / "Mervo" / "brv" / "LONGFILE.TXT", "long");
    WriteBytes(Drive('D') / "X.TXT", "on D");
    struct Case {
        const char* path;
        const char* content;
    };
    const Case cases[] = {
        {"C:\\MERVO\\BRV\\ROOTS.DIR", "roots"},
        {"c:\\mervo\\BRV\\Roots.Dir", "roots"},
        {"C:/MERVO/BRV/ROOTS.DIR", "roots"},
        {"C:\\MERVO\\BRV\\LONGFILENAME.TXTX", "long"},  // DOS keeps 8 and 3 characters
        {"C:\\MERVO\\.\\BRV\\..\\BRV\\ROOTS.DIR", "roots"},
        {"\\MERVO\\BRV\\ROOTS.DIR", "roots"},            // the current drive
        {"D:X.TXT", "on D"},                             // the drive's current directory
        {"C:\\..\\C\\MERVO\\BRV\\ROOTS.DIR", "<none>"},  // nothing above a drive's root
        {"C:\\MERVO\\BRV", "<none>"},                    // a directory is no file
        {"C:\\MERVO\\BRV\\RO*TS.DIR", "<none>"},
        {"C:\\MERVO\\BRV\\A B", "<none>"},
        {"Q:\\X.TXT", "<none>"},                         // no such drive
        {"C:\\NOWHERE\\ROOTS.DIR", "<none>"},
    };
    // The failing path is printed with the message, since all cases share one loop.
    for (const Case& c : cases) EXPECT_EQ(Read(c.path), c.content) << c.path;
}

// Host names that differ only in case: the first in name order is the one
// DOS sees, in folders and at the end of the path, whether or not one of
// them is written in capitals.
TEST_F(DosTest, OfHostNamesThatDifferOnlyInCaseTheFirstInOrderOpens) {
    // Three host folders differ only in case. In byte order, capitals sort first: "GAME" comes
    // before "Game", which comes before "game". So GAME is the one DOS sees.
    WriteBytes(Drive('C') / "Game" / "Title.lbm", "Title");
    WriteBytes(Drive('C') / "Game" / "title.LBM", "title");
    WriteBytes(Drive('C') / "GAME" / "TITLE.LBM", "TITLE");
    WriteBytes(Drive('C') / "GAME" / "title.lbm", "title");
    WriteBytes(Drive('C') / "game" / "OTHER.LBM", "other");
    // In GAME, "TITLE.LBM" sorts before "title.lbm", so both spellings of the DOS name open the
    // file holding "TITLE".
    EXPECT_EQ(Read("C:\\GAME\\TITLE.LBM"), "TITLE");
    EXPECT_EQ(Read("C:\\game\\title.lbm"), "TITLE");
    // The folder is chosen first and there is no fallback. GAME hides game even though only game
    // holds OTHER.LBM.
    EXPECT_EQ(Read("C:\\GAME\\OTHER.LBM"), "<none>");  // only in C:\game, which GAME hides
    fs::remove(Drive('C') / "GAME" / "TITLE.LBM");
    // With TITLE.LBM gone, title.lbm is the only match left in GAME.
    EXPECT_EQ(Read("C:\\GAME\\TITLE.LBM"), "title");
    fs::remove_all(Drive('C') / "GAME");
    // With GAME gone, Game is first. Its "Title.lbm" sorts before "title.LBM" ('T' before 't').
    EXPECT_EQ(Read("C:\\GAME\\TITLE.LBM"), "Title");
    EXPECT_EQ(Read("C:\\GAME\\OTHER.LBM"), "<none>");  // Game comes before game
}

TEST_F(DosTest, CurrentDirectoriesAreKeptPerDrive) {
    WriteBytes(Drive('C') / "MERVO" / "BRV" / "A.TXT", "a");
    // ChangeDir takes a full DOS path. The later relative paths resolve against C:\MERVO.
    ASSERT_TRUE(Dos().ChangeDir("C:\\MERVO"));
    EXPECT_EQ(Read("BRV\\A.TXT"), "a");
    // ".." climbs back to the root, so this path comes back into MERVO.
    EXPECT_EQ(Read("..\\MERVO\\BRV\\A.TXT"), "a");
    std::string dir;
    // Drive numbers here count from 0 for A:, so 2 is C:. The answer has no drive letter and no
    // leading backslash.
    ASSERT_TRUE(Dos().CurrentDir(2, &dir));
    EXPECT_EQ(dir, "MERVO");
    // A path naming a file is no directory to change into.
    EXPECT_FALSE(Dos().ChangeDir("C:\\MERVO\\BRV\\A.TXT"));
    // 3 selects D:. C: keeps its own current directory.
    ASSERT_TRUE(Dos().SelectDrive(3));
    // "C:" with no backslash uses C:'s current directory (MERVO), even though D: is now selected.
    EXPECT_EQ(Read("C:BRV\\A.TXT"), "a");
    EXPECT_FALSE(Dos().SelectDrive(20));  // no folder for U:
    // The refused selection of U: leaves D: as the current drive.
    EXPECT_EQ(Dos().CurrentDrive(), 3);
}

TEST_F(DosTest, NewFilesGetDosNames) {
    // A long name is cut to eight characters plus a three-character extension, in capitals:
    // longfilename.text becomes LONGFILE.TEX.
    std::FILE* f = Dos().Open("C:\\longfilename.text", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(Drive('C') / "LONGFILE.TEX"));
    // A missing folder on the path gives "path not found", not "file not found".
    EXPECT_EQ(Dos().Open("C:\\NODIR\\NEW.TXT", "wb"), nullptr);
    EXPECT_EQ(Dos().LastError(), platform::kDosPathNotFound);
}

TEST_F(DosTest, TextModeTranslatesLineEnds) {
    std::FILE* f = Dos().Open("C:\\POO.DIR", "wt");
    ASSERT_NE(f, nullptr);
    // Written in text mode, each "\n" reaches the disk as "\r\n".
    std::fputs("0\t\t.\\.\n1\t\t.\\.\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadBytes(Drive('C') / "POO.DIR"), "0\t\t.\\.\r\n1\t\t.\\.\r\n");
    EXPECT_EQ(Read("C:\\POO.DIR", "r"), "0\t\t.\\.\n1\t\t.\\.\n");
    // Host bytes with CRLF, a lone CR, and Ctrl-Z (0x1A) followed by more text.
    WriteBytes(Drive('C') / "Z.TXT", "a\r\nb\rc\x1A" "after");
    // Text reading turns CRLF into LF, keeps the lone CR, and stops at Ctrl-Z, so "after" is never
    // returned.
    EXPECT_EQ(Read("C:\\Z.TXT", "rt"), "a\nb\rc");
    EXPECT_EQ(Read("C:\\Z.TXT", "rb"), "a\r\nb\rc\x1A" "after");
}

TEST_F(DosTest, ListingsMatchDosWildcards) {
    // LONGERNAME.CBV (too long) and .HIDDEN (leading dot) are host names DOS cannot hold.
    for (const char* name : {"A.TXT", "AB.TXT", "ABC.DAT", "README", "LONGERNAME.CBV", ".HIDDEN"})
        WriteBytes(Drive('C') / "L" / name, "");
    // SUB is listed only when the directory attribute is asked for.
    fs::create_directories(Drive('C') / "L" / "SUB");
    struct Case {
        const char* pattern;
        uint8_t attributes;
        std::vector<std::string> names;
    };
    // Host names DOS could not hold (too long, a blank, two dots, a leading
    // dot) are not listed.
    const Case cases[] = {
        {"C:\\L\\*.*", 0, {"A.TXT", "AB.TXT", "ABC.DAT", "README"}},
        {"C:\\L\\*.TXT", 0, {"A.TXT", "AB.TXT"}},
        {"C:\\L\\A?.TXT", 0, {"A.TXT", "AB.TXT"}},
        {"C:\\L\\*", 0, {"README"}},
        {"C:\\L\\*.*", platform::kAttrDirectory, {".", "..", "A.TXT", "AB.TXT", "ABC.DAT", "README", "SUB"}},
        {"C:\\L\\*.*", platform::kAttrHidden, {"A.TXT", "AB.TXT", "ABC.DAT", "README"}},
        {"C:\\L\\*.X", 0, {}},
    };
    // "*" alone matches only names without an extension. The hidden attribute still does not bring
    // in .HIDDEN. The directory attribute adds ".", ".." and SUB.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        platform::FindData found;
        // FindFirst fills found and reports whether there is a match. FindNext continues from the
        // same FindData until it returns false.
        for (bool more = Dos().FindFirst(c.pattern, c.attributes, &found); more; more = Dos().FindNext(&found))
            names.push_back(found.name);
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    // The last case, "*.X", matches nothing. So the error checked here is the one its FindFirst
    // left.
    EXPECT_EQ(Dos().LastError(), platform::kDosNoMoreFiles);
}

// Badly named host files: a listing offers only names DOS could hold, and
// every name it offers opens, renames and deletes.
TEST_F(DosTest, ListedNamesAreDosNamesThatOpen) {
    // Rejected names: too long, a blank, two dots, an extension of four, a trailing dot, '+', and
    // a leading dot. game2.cbv and Game2.CBV differ only in case.
    const char* hostNames[] = {"ABCDEFGHIJ.CBV", "WITH SPACE.CBV", "A.B.CBV", "GAME1.CBV", "game2.cbv",
                               "Game2.CBV", "NOEXT", "X.CBVX", "TRAIL.", "A+B.CBV", ".CBV", "EIGHTCHR.CBV"};
    // Each file holds its own host name as content.
    for (const char* name : hostNames) WriteBytes(Drive('C') / "S" / name, name);
    std::vector<std::string> names;
    platform::FindData found;
    for (bool more = Dos().FindFirst("C:\\S\\*.*", 0, &found); more; more = Dos().FindNext(&found))
        names.push_back(found.name);
    // Names come back in capitals and sorted. The two case variants of game2 give one entry,
    // GAME2.CBV.
    EXPECT_EQ(names, (std::vector<std::string>{"EIGHTCHR.CBV", "GAME1.CBV", "GAME2.CBV", "NOEXT"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = "C:\\S\\" + name;
        EXPECT_NE(Read(path.c_str()), "<none>");
        // Each name is moved to MOVED.TMP and then deleted, so the next round can reuse MOVED.TMP
        // as a fresh target.
        ASSERT_TRUE(Dos().Rename(path.c_str(), "C:\\S\\MOVED.TMP"));
        EXPECT_TRUE(Dos().Remove("C:\\S\\MOVED.TMP"));
    }
}

TEST_F(DosTest, DeleteRenameAndDirectories) {
    WriteBytes(Drive('C') / "ROOTS.DIR", "old");
    WriteBytes(Drive('C') / "POO.DIR", "new");
    ASSERT_TRUE(Dos().Remove("C:\\ROOTS.DIR"));
    // A second delete of the same file fails with "file not found".
    EXPECT_FALSE(Dos().Remove("C:\\ROOTS.DIR"));
    EXPECT_EQ(Dos().LastError(), platform::kDosFileNotFound);
    // The target name ROOTS.DIR is free again after the delete, so a plain Rename succeeds.
    ASSERT_TRUE(Dos().Rename("C:\\POO.DIR", "C:\\ROOTS.DIR"));
    EXPECT_EQ(ReadBytes(Drive('C') / "ROOTS.DIR"), "new");
    EXPECT_FALSE(Dos().Rename("C:\\ROOTS.DIR", "D:\\ROOTS.DIR"));  // another device

    EXPECT_TRUE(Dos().MakeDir("C:\\MERVO"));
    EXPECT_TRUE(Dos().MakeDir("C:\\MERVO\\BRV"));
    // MakeDir on an existing folder fails.
    EXPECT_FALSE(Dos().MakeDir("C:\\MERVO\\BRV"));  // exists already
    EXPECT_TRUE(fs::is_directory(Drive('C') / "MERVO" / "BRV"));
    // A folder that still holds BRV cannot be removed.
    EXPECT_FALSE(Dos().RemoveDir("C:\\MERVO"));    // not empty
    EXPECT_TRUE(Dos().RemoveDir("C:\\MERVO\\BRV"));
    EXPECT_FALSE(Dos().Remove("C:\\MERVO"));       // a directory is not deleted as a file
}

TEST_F(DosTest, CdDriveThatIsNotReadyFails) {
    WriteBytes(Drive('D') / "BRV" / "ROOTS.DIR", "disc");
    // AddDrive makes D: a CD drive, so its readiness follows the emulated door.
    platform::TheMachine().CdRom().AddDrive('D');
    EXPECT_EQ(Read("D:\\BRV\\ROOTS.DIR"), "disc");
    platform::TheMachine().CdRom().SetDoorOpen('D', true);
    // With the door open, opens fail with "not ready" instead of "file not found".
    EXPECT_EQ(Read("D:\\BRV\\ROOTS.DIR"), "<none>");
    EXPECT_EQ(Dos().LastError(), platform::kDosNotReady);
}

// Whatever changes a drive: a write, a new file, a delete, a rename, a new
// or removed folder. Each case gives true when it went through.
struct Change {
    // Name of the change, used in failure messages.
    const char* name;
    // Tries the change in the DOS folder `at` and returns whether DOS accepted it.
    bool (*run)(platform::DosServices& dos, const std::string& at);
};
// Every change works on names the test prepares in `at`: OLD.TXT, OTHER.TXT and the empty folder
// EMPTY. SUB does not exist beforehand.
const Change kChanges[] = {
    {"write", [](platform::DosServices& d, const std::string& at) {
         // "wb" would truncate OLD.TXT, so it counts as a change even though nothing is written.
         std::FILE* f = d.Open((at + "\\OLD.TXT").c_str(), "wb");
         if (f != nullptr) std::fclose(f);
         return f != nullptr;
     }},
    {"append", [](platform::DosServices& d, const std::string& at) {
         std::FILE* f = d.Open((at + "\\OLD.TXT").c_str(), "ab");
         if (f != nullptr) std::fclose(f);
         return f != nullptr;
     }},
    {"update", [](platform::DosServices& d, const std::string& at) {
         // Update mode opens for writing as well, so it must be refused too, even though nothing
         // is written.
         std::FILE* f = d.Open((at + "\\OLD.TXT").c_str(), "r+b");
         if (f != nullptr) std::fclose(f);
         return f != nullptr;
     }},
    {"delete", [](platform::DosServices& d, const std::string& at) { return d.Remove((at + "\\OLD.TXT").c_str()); }},
    {"rename", [](platform::DosServices& d, const std::string& at) {
         // NEW.TXT does not exist, so only the protection can stop this rename.
         return d.Rename((at + "\\OLD.TXT").c_str(), (at + "\\NEW.TXT").c_str());
     }},
    {"replace", [](platform::DosServices& d, const std::string& at) {
         // OTHER.TXT exists, so this exercises the replacing rename.
         return d.RenameReplace((at + "\\OLD.TXT").c_str(), (at + "\\OTHER.TXT").c_str());
     }},
    {"new folder", [](platform::DosServices& d, const std::string& at) { return d.MakeDir((at + "\\SUB").c_str()); }},
    {"remove folder", [](platform::DosServices& d, const std::string& at) {
         return d.RemoveDir((at + "\\EMPTY").c_str());
     }},
};

TEST_F(DosTest, TheCdDriveAndWriteProtectedPlacesRefuseEveryChange) {
    struct Place {
        const char* name;
        char letter;
        const char* folder;     // DOS path of the folder the changes are made in
        const char* protect;    // what is write-protected; null: the CD drive
    };
    const Place places[] = {
        {"CD drive", 'D', "D:\\BRV", nullptr},
        {"write-protected folder", 'C', "C:\\GAME", "C:\\GAME"},
        {"folder below a write-protected one", 'C', "C:\\GAME", "C:\\"},
        {"write-protected drive", 'C', "C:\\GAME", "C:\\"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // Host folder behind p.folder: BRV on the D: folder, GAME on the C: folder.
        fs::path folder = Drive(p.letter) / (p.letter == 'D' ? "BRV" : "GAME");
        // The folder is rebuilt each round, so every place starts from the same three entries.
        fs::remove_all(folder);
        WriteBytes(folder / "OLD.TXT", "old");
        WriteBytes(folder / "OTHER.TXT", "other");
        fs::create_directories(folder / "EMPTY");
        platform::MachineSettings s = platform::TheMachine().Settings();
        // Only the CD round makes D: the CD drive. The others set cdLetter to 0.
        s.cdLetter = p.protect == nullptr ? 'D' : 0;
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        if (p.protect != nullptr) { ASSERT_TRUE(Dos().SetWriteProtected(p.protect, true)); }
        for (const Change& c : kChanges) {
            EXPECT_FALSE(c.run(Dos(), p.folder)) << c.name;
            // Every refusal must come as "access denied", whichever change was tried.
            EXPECT_EQ(Dos().LastError(), platform::kDosAccessDenied) << c.name;
        }
        // The host files and folders stay as they were: nothing partly happened.
        EXPECT_EQ(ReadBytes(folder / "OLD.TXT"), "old");
        EXPECT_EQ(ReadBytes(folder / "OTHER.TXT"), "other");
        EXPECT_TRUE(fs::is_directory(folder / "EMPTY"));
        EXPECT_FALSE(fs::exists(folder / "SUB"));
        // Protection only stops changes; reading still works.
        EXPECT_EQ(Read((std::string(p.folder) + "\\OLD.TXT").c_str()), "old");  // reading goes on
        // Off again, every change goes through.
        if (p.protect != nullptr) {
            // Once protection is lifted, only "write", "new folder" and "remove folder" are run
            // again. Each must now succeed.
            ASSERT_TRUE(Dos().SetWriteProtected(p.protect, false));
            for (const Change& c : kChanges)
                if (std::string(c.name) == "write" || std::string(c.name).find("folder") != std::string::npos) {
                    EXPECT_TRUE(c.run(Dos(), p.folder)) << c.name;
                }
        }
    }
}

TEST_F(DosTest, ARenameThatReplacesItsTarget) {
    WriteBytes(Drive('C') / "A.TXT", "a");
    WriteBytes(Drive('C') / "B.TXT", "b");
    // A plain Rename refuses an existing target and leaves B.TXT as it was.
    EXPECT_FALSE(Dos().Rename("C:\\A.TXT", "C:\\B.TXT"));  // DOS keeps the target
    EXPECT_EQ(ReadBytes(Drive('C') / "B.TXT"), "b");
    // Source and target match without regard to case. The target's content is replaced by the
    // source's.
    EXPECT_TRUE(Dos().RenameReplace("C:\\a.txt", "C:\\b.txt"));
    EXPECT_EQ(ReadBytes(Drive('C') / "B.TXT"), "a");
    EXPECT_FALSE(fs::exists(Drive('C') / "A.TXT"));
    EXPECT_TRUE(Dos().RenameReplace("C:\\B.TXT", "C:\\C.TXT"));  // no target: a plain rename
    fs::create_directories(Drive('C') / "DIR");
    EXPECT_FALSE(Dos().RenameReplace("C:\\C.TXT", "C:\\DIR"));   // a folder is never replaced
    EXPECT_FALSE(Dos().RenameReplace("C:\\C.TXT", "D:\\C.TXT")); // nor across drives
    // C.TXT still holds "a" after both refused replacements.
    EXPECT_EQ(ReadBytes(Drive('C') / "C.TXT"), "a");
}

TEST_F(DosTest, AFullDriveCutsWritesShort) {
    // Drive 2 is C: with 1 MiB in total and 100 bytes free. The INT 21h test below reads these two
    // numbers back as total and free space.
    Dos().SetDriveSpace(2, 1 << 20, 100);
    std::FILE* f = Dos().Open("C:\\FULL.BIN", "wb");
    ASSERT_NE(f, nullptr);
    std::string bytes(150, 'x');
    // 60 bytes fit, leaving 40 free.
    EXPECT_EQ(std::fwrite(bytes.data(), 1, 60, f), 60u);
    EXPECT_EQ(std::fflush(f), 0);
    // The stream may take all 90 bytes into its buffer, so the shortfall can only show at flush or
    // close.
    EXPECT_LE(std::fwrite(bytes.data(), 1, 90, f), 90u);
    bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
    // The failure can come from flush, the error flag or fclose. Any one of them is enough.
    failed = (std::fclose(f) != 0) || failed;
    EXPECT_TRUE(failed);
    // 60 + 40: the write is cut at the free space, not dropped whole.
    EXPECT_EQ(fs::file_size(Drive('C') / "FULL.BIN"), 100u);
    platform::DiskSpace space{};
    ASSERT_TRUE(Dos().FreeSpace(2, &space));
    EXPECT_EQ(space.availableClusters, 0);
    // Text streams count what reaches the disk: a line end takes two bytes.
    Dos().SetDriveSpace(2, 1 << 20, 5);
    f = Dos().Open("C:\\TEXT.TXT", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("ab\ncd", f);
    EXPECT_NE(std::fclose(f), 0);
    EXPECT_EQ(ReadBytes(Drive('C') / "TEXT.TXT"), "ab\r\nc");
}

TEST_F(DosTest, ADamagedFileFailsFromItsBadByte) {
    std::string bytes(5000, 0);
    // Byte i holds i * 7 (wrapped), so a shifted or wrong read would not match.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    WriteBytes(Drive('C') / "DISC.BIN", bytes);
    // Damage starts at offset 3000. Naming a missing file fails.
    ASSERT_TRUE(Dos().SetDamaged("C:\\DISC.BIN", 3000));
    EXPECT_FALSE(Dos().SetDamaged("C:\\NONE.BIN", 0));
    std::FILE* f = Dos().Open("C:\\DISC.BIN", "rb");
    ASSERT_NE(f, nullptr);
    std::string got(5000, 0);
    EXPECT_EQ(std::fread(got.data(), 1, 2000, f), 2000u);
    // From 2000, 3000 bytes are asked for but only the 1000 before offset 3000 arrive, and the
    // error flag is set.
    EXPECT_EQ(std::fread(got.data() + 2000, 1, 3000, f), 1000u);
    EXPECT_TRUE(std::ferror(f));
    EXPECT_EQ(got.substr(0, 3000), bytes.substr(0, 3000));
    std::fclose(f);
    // Seeking past the damage reads nothing either.
    f = Dos().Open("C:\\DISC.BIN", "rb");
    // Starting at 4000, beyond the damage, still gives nothing.
    std::fseek(f, 4000, SEEK_SET);
    EXPECT_EQ(std::fread(got.data(), 1, 10, f), 0u);
    std::fclose(f);
}

TEST_F(DosTest, Int21FreeSpaceDateTimeAndCanonicalNames) {
    platform::Machine& m = platform::TheMachine();
    // 1,000,000,000 bytes in total, 2100 KiB free.
    Dos().SetDriveSpace(2, 1000000000ull, 2100ull * 1024);
    RealModeRegs r;
    r.setAx(0x3600);
    // Function 36h counts drives from 1 for A:, so 3 is C:.
    r.setDx(3);  // C:
    m.RealModeInterrupt(0x21, r);
    // 64 sectors of 512 bytes make 32768-byte clusters. Total is 1e9 / 32768 = 30517 clusters;
    // free is 2150400 / 32768 = 65 (65.625 rounded down).
    EXPECT_EQ(r.ax(), 64);
    EXPECT_EQ(r.cx(), 512);
    EXPECT_EQ(r.dx(), 1000000000u / 32768);
    EXPECT_EQ(r.bx(), 2100u * 1024 / 32768);
    r = {};
    r.setAx(0x3600);
    r.setDx(17);  // Q: has no folder
    m.RealModeInterrupt(0x21, r);
    // 17 is Q:, which has no folder, so AX is 0xFFFF.
    EXPECT_EQ(r.ax(), 0xFFFF);

    r = {};
    r.setAx(0x2A00);
    m.RealModeInterrupt(0x21, r);
    EXPECT_EQ(r.cx(), 1997);
    // DH holds the month and DL the day.
    EXPECT_EQ(r.dx(), (1 << 8) | 9);  // 9 January, the headless machine's date
    r = {};
    r.setAx(0x2C00);
    m.RealModeInterrupt(0x21, r);
    // CH is the hour, which the test expects to be 12.
    EXPECT_EQ(r.cx() >> 8, 12);

    Put(kData, 0, "C:\\?");
    r = {};
    // Function 60h: the source string is at DS:SI and the result goes to ES:DI, here kData:10.
    r.setAx(0x6000);
    r.ds = kData;
    r.esi = 0;
    r.es = kData;
    r.edi = 10;
    m.RealModeInterrupt(0x21, r);
    EXPECT_FALSE(r.carry());
    // A wildcard is kept as written.
    EXPECT_STREQ(reinterpret_cast<char*>(At(kData, 10)), "C:\\?");
    Put(kData, 0, "d:mervo\\..\\brv\\x.txt");
    m.RealModeInterrupt(0x21, r);
    // The drive letter is put in capitals, D:'s current directory (its root) is used, and
    // "mervo\.." is folded away.
    EXPECT_STREQ(reinterpret_cast<char*>(At(kData, 10)), "D:\\BRV\\X.TXT");
}

TEST_F(DosTest, Int21DirectoryFunctions) {
    platform::Machine& m = platform::TheMachine();
    // Puts the string at kData:0 for DS:DX. SI points to kData:0x100 for function 47h's answer.
    auto call = [&](uint16_t ax, const std::string& text) {
        Put(kData, 0, text);
        RealModeRegs r;
        r.setAx(ax);
        r.ds = kData;
        r.setDx(0);
        r.esi = 0x100;
        m.RealModeInterrupt(0x21, r);
        return r;
    };
    EXPECT_FALSE(call(0x3900, "C:\\GAME").carry());          // mkdir
    EXPECT_FALSE(call(0x3B00, "C:\\GAME").carry());          // chdir
    // DL is 0, the current drive. The answer lands at kData:0x100.
    RealModeRegs cwd = call(0x4700, "");                     // get the current directory
    EXPECT_STREQ(reinterpret_cast<char*>(At(kData, 0x100)), "GAME");
    EXPECT_FALSE(cwd.carry());
    WriteBytes(Drive('C') / "GAME" / "ONE.CBV", "1");
    WriteBytes(Drive('C') / "GAME" / "TWO.CBV", "22");
    RealModeRegs dta;
    // Function 1Ah moves the DTA to kData:0x200, where 4Eh and 4Fh write each match.
    dta.setAx(0x1A00);
    dta.ds = kData;
    dta.setDx(0x200);
    m.RealModeInterrupt(0x21, dta);
    std::vector<std::string> names;
    // The pattern is relative to the current directory, C:\GAME.
    RealModeRegs r = call(0x4E00, "*.CBV");
    while (!r.carry()) {
        // In the DTA, the found name starts at offset 30.
        names.push_back(reinterpret_cast<char*>(At(kData, 0x200 + 30)));
        r = {};
        r.setAx(0x4F00);
        m.RealModeInterrupt(0x21, r);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ONE.CBV", "TWO.CBV"}));
    // When the search ends with carry set, AX holds "no more files".
    EXPECT_EQ(r.ax(), platform::kDosNoMoreFiles);
    // Delete with 41h, relative to the current directory.
    RealModeRegs del = call(0x4100, "ONE.CBV");
    EXPECT_FALSE(del.carry());
    EXPECT_FALSE(fs::exists(Drive('C') / "GAME" / "ONE.CBV"));
    // A second delete fails with carry and "file not found".
    RealModeRegs again = call(0x4100, "ONE.CBV");
    EXPECT_TRUE(again.carry());
    EXPECT_EQ(again.ax(), platform::kDosFileNotFound);
}

// Host links inside a drive's folder: one whose real place is outside the
// folder (a file, a folder, a link that leads nowhere or round in a
// circle) is not there for any operation, and listings leave it out; a
// link that stays inside the drive works as its target does.
TEST_F(DosTest, LinksNeverLeadOutOfTheDrive) {
    const fs::path outside = root_ / "OUTSIDE";
    WriteBytes(outside / "SECRET.TXT", "secret");
    WriteBytes(Drive('C') / "IN" / "INNER.TXT", "inner");
    // These four links leave the drive: a folder, a file, a dangling link, and a link that points
    // to itself.
    fs::create_directory_symlink(outside, Drive('C') / "OUTDIR");
    fs::create_symlink(outside / "SECRET.TXT", Drive('C') / "OUTFILE.TXT");
    fs::create_symlink(outside / "NEW.TXT", Drive('C') / "DANGLING.TXT");
    fs::create_symlink(Drive('C') / "LOOP.TXT", Drive('C') / "LOOP.TXT");
    // These two stay inside C:.
    fs::create_directory_symlink(Drive('C') / "IN", Drive('C') / "INDIR");
    fs::create_symlink(Drive('C') / "IN" / "INNER.TXT", Drive('C') / "INFILE.TXT");

    // A link out of the drive acts as a missing file, or as a missing path when it is used as a
    // folder. Writing onto it, or renaming onto it, is refused.
    struct Case {
        const char* name;
        bool (*run)(DosServices& dos);
        uint16_t error;
    } cases[] = {
        {"read a file link", [](DosServices& d) { return d.Open("C:\\OUTFILE.TXT", "rb") != nullptr; }, platform::kDosFileNotFound},
        {"read through a folder link", [](DosServices& d) { return d.Open("C:\\OUTDIR\\SECRET.TXT", "rb") != nullptr; }, platform::kDosPathNotFound},
        {"write a file link", [](DosServices& d) { return d.Open("C:\\OUTFILE.TXT", "wb") != nullptr; }, platform::kDosAccessDenied},
        {"write a dangling link", [](DosServices& d) { return d.Open("C:\\DANGLING.TXT", "wb") != nullptr; }, platform::kDosAccessDenied},
        {"write a circle", [](DosServices& d) { return d.Open("C:\\LOOP.TXT", "wb") != nullptr; }, platform::kDosAccessDenied},
        {"write through a folder link", [](DosServices& d) { return d.Open("C:\\OUTDIR\\NEW.TXT", "wb") != nullptr; }, platform::kDosPathNotFound},
        {"delete a file link", [](DosServices& d) { return d.Remove("C:\\OUTFILE.TXT"); }, platform::kDosFileNotFound},
        {"delete through a folder link", [](DosServices& d) { return d.Remove("C:\\OUTDIR\\SECRET.TXT"); }, platform::kDosPathNotFound},
        {"rename from a link", [](DosServices& d) { return d.RenameReplace("C:\\OUTFILE.TXT", "C:\\MINE.TXT"); }, platform::kDosFileNotFound},
        {"rename onto a link", [](DosServices& d) { return d.RenameReplace("C:\\IN\\INNER.TXT", "C:\\OUTFILE.TXT"); }, platform::kDosAccessDenied},
        {"rename into a folder link", [](DosServices& d) { return d.Rename("C:\\IN\\INNER.TXT", "C:\\OUTDIR\\X.TXT"); }, platform::kDosPathNotFound},
        {"make a folder in a link", [](DosServices& d) { return d.MakeDir("C:\\OUTDIR\\NEW"); }, platform::kDosPathNotFound},
        {"change into a folder link", [](DosServices& d) { return d.ChangeDir("C:\\OUTDIR"); }, platform::kDosPathNotFound},
        {"list a folder link", [](DosServices& d) { platform::FindData f; return d.FindFirst("C:\\OUTDIR\\*.*", 0, &f); }, platform::kDosPathNotFound},
        {"commit a link", [](DosServices& d) { return d.Commit("C:\\OUTFILE.TXT"); }, platform::kDosFileNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.run(Dos())) << c.name;
        EXPECT_EQ(Dos().LastError(), c.error) << c.name;
    }
    // Nothing outside the drive was read, created or changed, and the link itself stays in place.
    EXPECT_EQ(ReadBytes(outside / "SECRET.TXT"), "secret");
    EXPECT_FALSE(fs::exists(outside / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(Drive('C') / "MINE.TXT"));
    EXPECT_TRUE(fs::is_symlink(Drive('C') / "OUTFILE.TXT"));

    // The listing holds the links that stay inside, and only those.
    std::vector<std::string> names;
    platform::FindData f;
    // The root lists no "." or "..". Only the links that stay inside show up.
    for (bool more = Dos().FindFirst("C:\\*.*", platform::kAttrDirectory, &f); more; more = Dos().FindNext(&f))
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"IN", "INDIR", "INFILE.TXT"}));
    // Links inside the drive are followed.
    EXPECT_EQ(Read("C:\\INFILE.TXT"), "inner");
    EXPECT_EQ(Read("C:\\INDIR\\INNER.TXT"), "inner");
    // ChangeDir follows an inside link like a real folder.
    EXPECT_TRUE(Dos().ChangeDir("C:\\INDIR"));
    // A drive whose folder is itself reached through a link is still that folder.
    fs::create_directory_symlink(Drive('C'), root_ / "CLINK");
    platform::MachineSettings s = platform::TheMachine().Settings();
    // drives is indexed from 0 for A:, so [2] is C:.
    s.drives[2] = (root_ / "CLINK").string();
    platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
    EXPECT_EQ(Read("C:\\INFILE.TXT"), "inner");
    EXPECT_EQ(Read("C:\\OUTFILE.TXT"), "<none>");
}

// A pipe under a DOS name is no file of DOS's: opened for reading, writing
// or update it is refused at once (an open that waited for a writer would
// hold the program for ever; the alarm ends the test program if it does),
// and a listing leaves it out.
TEST_F(DosTest, APipeIsRefusedAtOnceAndNotListed) {
    WriteBytes(Drive('C') / "DATA" / "TEXT01.DAT", "text");
    ASSERT_EQ(::mkfifo((Drive('C') / "DATA" / "TEXT02.DAT").c_str(), 0644), 0);
    // With default handling, the alarm ends the whole test program if an open blocks on the pipe.
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(60);
    // Each mode, including write and append, is refused with "access denied".
    for (const char* mode : {"rb", "wb", "r+b", "ab"}) {
        EXPECT_EQ(Dos().Open("C:\\DATA\\TEXT02.DAT", mode), nullptr) << mode;
        EXPECT_EQ(Dos().LastError(), platform::kDosAccessDenied) << mode;
    }
    ::alarm(0);
    std::vector<std::string> names;
    platform::FindData f;
    for (bool more = Dos().FindFirst("C:\\DATA\\*.*", 0, &f); more; more = Dos().FindNext(&f)) names.push_back(f.name);
    // The pipe is left out of the listing.
    EXPECT_EQ(names, std::vector<std::string>{"TEXT01.DAT"});
    // A refused "wb" left the pipe in place rather than replacing it with a file.
    EXPECT_TRUE(fs::is_fifo(Drive('C') / "DATA" / "TEXT02.DAT"));
}

// Commit brings a file or a folder to the disk; the journal shows each
// commit and rename in order.
TEST_F(DosTest, CommitAndTheJournal) {
    WriteBytes(Drive('C') / "SAVES" / "A.TXT", "a");
    std::vector<std::string> journal;
    // The journal vector is filled while it is attached.
    Dos().SetJournal(&journal);
    EXPECT_TRUE(Dos().Commit("C:\\SAVES\\A.TXT"));
    EXPECT_TRUE(Dos().RenameReplace("C:\\SAVES\\A.TXT", "C:\\SAVES\\B.TXT"));
    EXPECT_TRUE(Dos().Commit("C:\\SAVES"));
    EXPECT_TRUE(Dos().Commit("C:\\"));
    // A.TXT is gone after the rename, so this commit fails and adds no journal line.
    EXPECT_FALSE(Dos().Commit("C:\\SAVES\\A.TXT"));
    // Detached before the local vector goes out of scope.
    Dos().SetJournal(nullptr);
    const std::string saves = (Drive('C') / "SAVES").string();
    EXPECT_EQ(journal, (std::vector<std::string>{"commit " + saves + "/A.TXT",
                                                 "rename " + saves + "/A.TXT " + saves + "/B.TXT",
                                                 "commit " + saves, "commit " + Drive('C').string()}));
}

}  // namespace
