// The directory tree of a data set and the writers of ROOTS.DIR, the
// directory-definition files and DIR.DIR.
#include "databuild/dirtree.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "H/stablesort.h"

namespace fs = std::filesystem;

namespace databuild {
namespace {

constexpr int kDefinitionFiles[] = {0x0F02, 0x0F04, 0x0F06, 0x0F07};
constexpr int kMaxBase = 16;
constexpr int kInstalledQuad = 13;        // the installation gives it the step "QUAD\."
// Longest step that Check accepts for a directory that has a parent.
constexpr size_t kMaxStep = 18;
// Longest file name; it is one less than kColumn, so at least one space always follows a name in
// its DIR.DIR column.
constexpr size_t kMaxName = 15;
constexpr size_t kColumn = 16;
constexpr size_t kColumnsPerLine = 4;
constexpr size_t kDirDirLimit = 4096;
constexpr char kDirDirName[] = "DIR.DIR";
constexpr char kOwnName[] = "dir.dir";    // name 0 of every DIR.DIR
// Fills a DIR.DIR index that no file names, so each name keeps its position as its file number.
constexpr char kGap[] = "-";
constexpr char kRootsName[] = "ROOTS.DIR";

// The place of a definition in the order the file manager loads them.
int LoadGroup(int definedIn) {
    // Anything that is not one of the four files gets group 0, which for a checked tree means
    // ROOTS.DIR, so ROOTS.DIR lines sort first and 0x0F07 lines last.
    for (int i = 0; i < 4; ++i)
        if (kDefinitionFiles[i] == definedIn) return i + 1;
    return 0;
}

// Splits text into lines of whitespace-separated words, drops everything from '#' on and skips
// lines left empty; "10 - . ROOTS.DIR # base" gives {"10", "-", ".", "ROOTS.DIR"}.
std::vector<std::vector<std::string>> Lines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (!tokens.empty()) lines.push_back(tokens);
    }
    return lines;
}

// Takes one to four hex digits whose value lies in 0..max, and the whole text must be used, so
// "C9" with max 255 gives 201 while "1G" fails; on failure *value is left as it was.
bool Hex(const std::string& text, int max, int* value) {
    if (text.empty() || text.size() > 4) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 16);
    if (*end != '\0' || v < 0 || v > max) return false;
    *value = static_cast<int>(v);
    return true;
}

// Four upper-case digits, so 201 gives "00C9"; used only in error messages.
std::string HexText(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

bool WriteText(const fs::path& file, const std::string& bytes, std::string* error) {
    std::error_code ec;
    // The folders are made first and an error here is not reported on its own, because it shows up
    // as the write failing; binary mode keeps "\r\n" line ends as given.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}


bool SameNameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Matches "saves", "Saves" or "SAVES" alike.
bool IsPlayerFolder(const fs::directory_entry& entry) {
    return entry.is_directory() && SameNameNoCase(entry.path().filename().string(), kPlayerFolder);
}

// Whether a folder holds nothing but the builder's own DIR.DIR files.
bool HoldsOnlyDirFiles(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory() && it->path().filename() != kDirDirName) return false;
    // An error while walking the folder counts as holding the player's files, so a folder that
    // cannot be read is never removed.
    return !ec;
}

// The player's folder is one, whatever its case: an older builder wrote a
// second, "SAVES", beside a player's "saves". Of several, those that hold
// only the builder's files go while one holding the player's stays.
void KeepOnePlayerFolder(const std::vector<fs::path>& folders, std::error_code& ec) {
    // With one folder or none nothing is removed, even when that folder holds only DIR.DIR files.
    if (folders.size() < 2) return;
    const bool playersOwn =
        std::any_of(folders.begin(), folders.end(), [](const fs::path& f) { return !HoldsOnlyDirFiles(f); });
    // When every folder holds only DIR.DIR files, all of them stay; a folder is removed only when
    // another one holds the player's files, so at least one always remains.
    if (!playersOwn) return;
    for (const fs::path& f : folders)
        if (!ec && HoldsOnlyDirFiles(f)) fs::remove_all(f, ec);
}

// A path of the installed game: each folder that is there already in
// another case (the player's folder) is taken as it is, so that no second
// folder of the same name is made beside it.
fs::path InstalledPath(const fs::path& game, const fs::path& relative) {
    fs::path at = game;
    for (const fs::path& step : relative) {
        std::error_code ec;
        // The exact name is used when it exists; otherwise the first directory that matches it in
        // any case is used; if there is none, the exact name is kept so that writing later creates
        // it. With game/saves present, "SAVES/SHOTS" becomes game/saves/SHOTS.
        fs::path found = at / step;
        if (!fs::exists(found, ec)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(at, ec))
                if (entry.is_directory() && SameNameNoCase(entry.path().filename().string(), step.string())) {
                    found = entry.path();
                    break;
                }
        }
        at = found;
    }
    return at;
}

}  // namespace

bool ClearForRebuild(const fs::path& out, std::string* error) {
    std::error_code ec;
    // The disc tree is rebuilt from nothing each time.
    fs::remove_all(out / "cd", ec);
    // If removing cd failed, ec is already set, so the first pass reports it as "cannot create
    // ...cd" with that error's message.
    for (const char* part : {"cd", "game"}) {
        if (!ec) fs::create_directories(out / part, ec);
        if (ec) {
            *error = "cannot create " + (out / part).string() + ": " + ec.message();
            return false;
        }
    }
    // The game folder is emptied entry by entry, around the player's folder.
    std::vector<fs::path> older, player;
    // Everything in the game folder except the player's folders, files such as ROOTS.DIR included,
    // is removed below.
    for (const fs::directory_entry& entry : fs::directory_iterator(out / "game", ec))
        (IsPlayerFolder(entry) ? player : older).push_back(entry.path());
    for (const fs::path& p : older)
        if (!ec) fs::remove_all(p, ec);
    KeepOnePlayerFolder(player, ec);
    if (ec) {
        *error = "cannot empty " + (out / "game").string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool ReadTextFile(const fs::path& file, std::string* text, std::string* error) {
    // Binary mode gives the bytes unchanged; failure is reported only when the file cannot be
    // opened.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// --- Formats ------------------------------------------------------------------------

std::string RootsLine(int directory, int parent, const std::string& step) {
    // (20, 3, "MAPS") gives "20\t3\tMAPS\r\n", and a base (0, -1, ".") gives "0\t\t.\r\n".
    std::string line = std::to_string(directory) + "\t";
    if (parent >= 0) line += std::to_string(parent);
    return line + "\t" + step + "\r\n";
}

bool DirDirText(const std::vector<std::string>& names, std::string* text, std::string* error) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Whitespace is rejected because the columns are separated only by spaces.
        if (name.empty() || name.size() > kMaxName ||
            name.find_first_of(" \t\r\n") != std::string::npos) {
            *error = "name \"" + name + "\" does not fit a DIR.DIR column";
            return false;
        }
        // "dir.dir" (7 characters) is followed by 9 spaces.
        out += name + std::string(kColumn - name.size(), ' ');
        // A line ends after every fourth name and after the last, so five names give two lines,
        // the second with one column; an empty list gives empty text and true.
        if ((i + 1) % kColumnsPerLine == 0 || i + 1 == names.size()) out += "\r\n";
    }
    // A full line is 4 * 16 + 2 = 66 bytes, so 248 names (62 lines, 4092 bytes) fit, and a 249th
    // name passes the limit.
    if (out.size() > kDirDirLimit) {
        *error = "DIR.DIR of " + std::to_string(names.size()) + " names passes 4096 bytes";
        return false;
    }
    *text = out;
    return true;
}

// --- Reading the description ----------------------------------------------------------

bool DirTree::Read(const fs::path& dataFolder, std::string* error) {
    std::string dirs;
    std::string files;
    // The steps run in order and the first failure's message stands; files.txt is not read when
    // dirtree.txt fails.
    return ReadTextFile(dataFolder / "dirtree.txt", &dirs, error) &&
           ReadTextFile(dataFolder / "files.txt", &files, error) && Parse(dirs, files, error);
}

bool DirTree::Parse(const std::string& dirText, const std::string& fileText, std::string* error) {
    // Both tables are emptied first, so a failed Parse leaves a partly filled tree.
    directories.clear();
    names.clear();
    for (const auto& t : Lines(dirText)) {
        DirDef d;
        // A directory line is "<number> <parent or -> <step> <defined in>", with the number and
        // parent in hex from 0 to FF.
        bool ok = t.size() >= 4 && Hex(t[0], 255, &d.number) && (t[1] == "-" || Hex(t[1], 255, &d.parent));
        d.step = ok ? t[2] : "";
        // The fourth word is either the literal ROOTS.DIR, which keeps definedIn at 0, or the hex
        // number of one of the four definition files, such as 0F04.
        if (ok && t[3] != kRootsName) ok = Hex(t[3], 0xFFFF, &d.definedIn) && LoadGroup(d.definedIn) != 0;
        if (!ok) {
            *error = "bad directory line: " + t[0];
            return false;
        }
        directories.push_back(d);
    }
    for (const auto& t : Lines(fileText)) {
        int number = 0;
        // The high byte of a file number is its directory and the low byte is its DIR.DIR index;
        // index 0 is refused because FolderNames gives it to "dir.dir". For example, 0xC901 is
        // file 1 of directory 0xC9.
        if (t.size() < 2 || !Hex(t[0], 0xFFFF, &number) || (number & 0xFF) == 0) {
            *error = "bad file line: " + t[0];
            return false;
        }
        // A number given twice keeps the later name.
        names[static_cast<uint16_t>(number)] = t[1];
    }
    // The sort is stable, so lines keep their text order within a load group; Check then requires
    // each parent to come before its children in this order.
    StableSort(directories.begin(), directories.end(), [](const DirDef& a, const DirDef& b) {
        return LoadGroup(a.definedIn) < LoadGroup(b.definedIn);
    });
    return Check(error);
}

bool DirTree::Check(std::string* error) {
    std::set<int> defined;
    for (const DirDef& d : directories) {
        std::string which = "directory " + HexText(d.number) + ": ";
        if (defined.count(d.number) != 0) {
            *error = which + "defined twice";
            return false;
        }
        if (d.parent < 0) {
            // A base directory must be defined in ROOTS.DIR, be numbered 0 to 16 and have the step
            // ".".
            if (d.definedIn != kRootsDefinition || d.number > kMaxBase || d.step != ".") {
                *error = which + "a base directory is a \".\" line of ROOTS.DIR, 0 to 16";
                return false;
            }
        } else if (defined.count(d.parent) == 0 || d.step.empty() || d.step.size() > kMaxStep ||
                   d.step[0] == '\\' || (d.step.size() > 1 && d.step[1] == ':')) {
            *error = which + "needs a parent defined before it and one folder name as its step";
            return false;
        }
        defined.insert(d.number);
    }
    for (const auto& [number, name] : names) {
        if (defined.count(number >> 8) == 0 || name.size() > kMaxName) {
            *error = "file " + HexText(number) + ": no such directory, or a name too long";
            return false;
        }
    }
    // A definition file that defines at least one directory is written through WriteFile, so it
    // needs a name of its own; 0x0F02 is file 2 of directory 0x0F.
    for (int file : kDefinitionFiles) {
        bool used = std::any_of(directories.begin(), directories.end(),
                                [file](const DirDef& d) { return d.definedIn == file; });
        if (used && names.count(static_cast<uint16_t>(file)) == 0) {
            *error = "definition file " + HexText(file) + " has no name";
            return false;
        }
    }
    std::map<fs::path, std::vector<std::string>> folders;
    // Also catches two directories that share a folder but name the same index differently.
    if (!FolderNames(&folders, error)) return false;
    // Folder gives base directories the empty path, so this root list exists whenever the tree has
    // a base.
    if (folders.count(fs::path()) != 0) {
        const auto& root = folders[fs::path()];
        if (root.size() < 2 || root[1] != kRootsName) {
            *error = "the disc's root must list ROOTS.DIR as file 1";
            return false;
        }
    }
    return true;
}

// --- Places -------------------------------------------------------------------------------

const DirDef* DirTree::Find(int directory) const {
    // Returns the first match, which is the only one after Check.
    for (const DirDef& d : directories)
        if (d.number == directory) return &d;
    return nullptr;
}

fs::path DirTree::Folder(int directory) const {
    const DirDef* d = Find(directory);
    // An unknown directory also gives the empty path, the same as the root.
    if (d == nullptr || d->parent < 0) return fs::path();
    fs::path parent = Folder(d->parent);
    // A "." step adds nothing, so with 15 = 0/"DATA" and 20 = 15/".", directories 15 and 20 share
    // the folder "DATA".
    return d->step == "." ? parent : parent / d->step;
}

int DirTree::BaseOf(int directory) const {
    const DirDef* d = Find(directory);
    while (d != nullptr && d->parent >= 0) d = Find(d->parent);
    // Gives -1 when the directory or one of its parents is unknown.
    return d != nullptr ? d->number : -1;
}

// Every folder's DIR.DIR names, merged over the directories that share it.
bool DirTree::FolderNames(std::map<fs::path, std::vector<std::string>>* folders, std::string* error) const {
    for (const DirDef& d : directories) {
        // A folder's list is started by the first directory found in it, and index 0 is always
        // "dir.dir".
        auto& list = (*folders)[Folder(d.number)];
        if (list.empty()) list.push_back(kOwnName);
        for (const auto& [number, name] : names) {
            if ((number >> 8) != d.number) continue;
            size_t index = number & 0xFF;
            // Holes are filled with "-", so files 2 and 5 alone give {"dir.dir", "-", name 2, "-",
            // "-", name 5}.
            if (list.size() <= index) list.resize(index + 1, kGap);
            if (list[index] != kGap && list[index] != name) {
                *error = "file " + HexText(number) + " is \"" + name + "\", but its folder lists \"" +
                         list[index] + "\" there";
                return false;
            }
            list[index] = name;
        }
    }
    return true;
}

// --- Texts --------------------------------------------------------------------------------

std::string DirTree::DiscRoots() const { return DefinitionFile(kRootsDefinition); }

// ROOTS.DIR as an installation rewrites it: installed base directories are
// the current directory, the others the disc's folder; the other lines are
// copied, directory 13 with the step "QUAD\.".
std::string DirTree::InstalledRoots() const {
    std::string text;
    // Always writes four base lines, 0 to 3, whichever bases the tree defines: 0 to 2 get ".\.",
    // and 3 gets "D:\BRV\.".
    for (int base = 0; base < 4; ++base)
        text += RootsLine(base, -1, base < kInstallSize ? ".\\." : std::string(kInstallSource) + "\\.");
    for (const DirDef& d : directories) {
        // Only the non-base lines of ROOTS.DIR follow; lines of the definition files are left out.
        if (d.definedIn != kRootsDefinition || d.parent < 0) continue;
        text += RootsLine(d.number, d.parent, d.number == kInstalledQuad ? "QUAD\\." : d.step);
    }
    return text;
}

std::string DirTree::DefinitionFile(int fileNumber) const {
    std::string text;
    // The lines come in load order; the text is empty when no directory names this file, and
    // WriteTree uses that to skip the file.
    for (const DirDef& d : directories)
        if (d.definedIn == fileNumber) text += RootsLine(d.number, d.parent, d.step);
    return text;
}

// --- Writing ----------------------------------------------------------------------------------

bool DirTree::WriteFile(const fs::path& out, uint16_t fileNumber, const std::string& bytes,
                        std::string* error) const {
    auto name = names.find(fileNumber);
    // Both the name and the directory must be known, because Folder would otherwise silently give
    // the root.
    if (name == names.end() || Find(fileNumber >> 8) == nullptr) {
        *error = "file " + HexText(fileNumber) + " has no name in the tree";
        return false;
    }
    fs::path folder = Folder(fileNumber >> 8);
    if (!WriteText(out / "cd" / kDiscFolder / folder / name->second, bytes, error)) return false;
    // Unlike the DIR.DIR files in WriteTree, a file of any installed directory is copied, whatever
    // its number.
    return !Installed(fileNumber >> 8) || WriteText(InstalledPath(out / "game", folder) / name->second, bytes, error);
}

bool DirTree::WriteTree(const fs::path& out, std::string* error) const {
    std::map<fs::path, std::vector<std::string>> folders;
    if (!FolderNames(&folders, error)) return false;
    // The installed game holds what an installation copies: the folders of
    // the installed directories from 15 on (0-14 only name folders), so a
    // folder that only those name gets no DIR.DIR there.
    std::map<fs::path, bool> installed;
    for (const DirDef& d : directories)
        installed[Folder(d.number)] |= Installed(d.number) && d.number >= kFirstCopiedDirectory;
    for (const auto& [folder, list] : folders) {
        std::string text;
        if (!DirDirText(list, &text, error)) return false;
        if (!WriteText(out / "cd" / kDiscFolder / folder / kDirDirName, text, error)) return false;
        if (installed[folder] && !WriteText(InstalledPath(out / "game", folder) / kDirDirName, text, error))
            return false;
    }
    if (!WriteText(out / "cd" / kDiscFolder / kRootsName, DiscRoots(), error)) return false;
    // The installed ROOTS.DIR is written only when some qualifying directory has the root as its
    // folder.
    if (installed[fs::path()] && !WriteText(out / "game" / kRootsName, InstalledRoots(), error)) return false;
    for (int file : kDefinitionFiles) {
        std::string text = DefinitionFile(file);
        // Each definition file goes through WriteFile, so it is written under its own name in its
        // own directory, and also into the game when that directory is installed.
        if (!text.empty() && !WriteFile(out, static_cast<uint16_t>(file), text, error)) return false;
    }
    return true;
}

}  // namespace databuild
