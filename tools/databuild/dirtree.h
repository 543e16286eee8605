// The directory tree of a data set: which directory number lives in which
// folder, what every numbered file is called, and the writers of the tree's
// own files: ROOTS.DIR, the four directory-definition files and one DIR.DIR
// per folder.
//
// A tree is written twice: as the distribution disc (cd/BRV/...) and as the
// installed game (game/...), which holds the folders of the installed base
// directories and the ROOTS.DIR an installation leaves behind.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace databuild {

// --- The formats ----------------------------------------------------------------
// One line of a roots-format text, as the install program writes them:
// "dir\t\tstep" for a base directory (parent < 0), "dir\tparent\tstep" else.
std::string RootsLine(int directory, int parent, const std::string& step);
// A DIR.DIR text: the n-th name is file n; names of at most 15 characters
// in 16-character columns, four a line. False (and why) when a name does
// not fit or the text passes the 4096 bytes that are read of it.
bool DirDirText(const std::vector<std::string>& names, std::string* text, std::string* error);

inline constexpr int kRootsDefinition = 0;   // "defined in" ROOTS.DIR
inline constexpr int kInstallSize = 3;       // base directories 0-2 are installed
inline constexpr int kFirstCopiedDirectory = 15;  // an installation copies the files of these on
inline constexpr char kInstallSource[] = "D:\\BRV";
inline constexpr char kDiscFolder[] = "BRV";

struct DirDef {
    int number = 0;
    int parent = -1;        // -1: a base directory
    std::string step;
    int definedIn = kRootsDefinition;
};

class DirTree {
public:
    // Reads the description texts: the directory table and the file names.
    bool Parse(const std::string& directories, const std::string& files, std::string* error);
    // Reads dirtree.txt and files.txt of a data folder.
    bool Read(const std::filesystem::path& dataFolder, std::string* error);

    const DirDef* Find(int directory) const;
    // The directory's folder below the disc's BRV folder ("" for its root).
    std::filesystem::path Folder(int directory) const;
    int BaseOf(int directory) const;
    bool Installed(int directory) const { return BaseOf(directory) < kInstallSize; }

    // The texts of the tree's own files.
    std::string DiscRoots() const;
    std::string InstalledRoots() const;
    std::string DefinitionFile(int fileNumber) const;

    // Writes folders, ROOTS.DIR, the definition files and every DIR.DIR
    // into out/cd and out/game.
    bool WriteTree(const std::filesystem::path& out, std::string* error) const;
    // Writes a numbered file into the disc and, when its directory is
    // installed, into the installed game.
    bool WriteFile(const std::filesystem::path& out, uint16_t fileNumber, const std::string& bytes,
                   std::string* error) const;

    std::vector<DirDef> directories;        // in the order they are loaded
    std::map<uint16_t, std::string> names;  // file number -> name

private:
    bool Check(std::string* error);
    bool FolderNames(std::map<std::filesystem::path, std::vector<std::string>>* folders,
                     std::string* error) const;
};

// The installed game's folder of what a player makes: saved careers and the
// settings file, and the screen pictures in its SHOTS folder.
inline constexpr char kPlayerFolder[] = "SAVES";

// Makes `out`/cd and `out`/game ready for a new data set: nothing of an
// older one stays behind, but the player's folder of the installed game
// stays whole, in whatever case its name is written: the builder writes
// only the DIR.DIR files there, into that folder, so no saved career,
// settings file or screen picture is ever deleted or replaced by a
// rebuild, and no second folder is made beside it. A second that an older
// builder made beside the player's, holding only DIR.DIR files, goes.
bool ClearForRebuild(const std::filesystem::path& out, std::string* error);

// Reads a whole source file of the data set; false with a message when it cannot.
bool ReadTextFile(const std::filesystem::path& file, std::string* text, std::string* error);

}  // namespace databuild
