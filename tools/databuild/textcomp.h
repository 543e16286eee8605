// The text compiler: the text database's readable sources to text block
// files (file 0x7101 + block) and the UID name list (block 0x2E).
//
// A source holds one block. Each line is one numbered entry, the TextRef in
// four hexadecimal digits (block in the high byte), then its type:
//   0501 plain <text>                   a plain text
//   0502 snippet <n> <text>             a template of n parameters ("%1".."%9", "%0c")
//   0503 list <ref> <ref> ...           one row of a text list; "none" for no entry
//   0504 sequence <element> ...         a recipe: TextRefs and equate names
//   D100 equate <name>                  names an equate of the program's tables
// All entries of a block have one type (snippets one parameter count).
// A text is the rest of the line; enclose it in double quotes to keep blanks
// at its ends. Backslash escapes are the layout's and stay as written. The
// sources are UTF-8: a character of Latin-1 (the fonts' characters 32-255,
// such as the degree sign) is stored as its one byte.
// Lines starting with "#" and blank lines are ignored.
// The UID name list has its own source: "uid <uid> <name ref>" lines.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "databuild/dirtree.h"

namespace databuild {

inline constexpr uint16_t kTextFiles = 0x7101;     // file of block 0
inline constexpr int kLastTextBlock = 0x2F;
inline constexpr int kUidNameBlock = 0x2E;
inline constexpr int kUidColumns = 16;
inline constexpr uint16_t kNoTextRef = 0xFFFF;

// Block types of the files.
inline constexpr int kPlainType = 1;
inline constexpr int kSnippetType = 2;
inline constexpr int kListType = 3;
inline constexpr int kSequenceType = 5;

// Byte layout of a block file.
inline constexpr size_t kOffsetTable = 3;
inline constexpr size_t kTextStart = 517;
inline constexpr size_t kSequenceStart = 519;
inline constexpr size_t kListEntries = 5;

// One block as its source gives it.
struct TextBlockSource {
    int number = -1;
    int type = 0;
    int parameters = 0;                              // snippets
    std::map<int, std::string> texts;                // plain texts and snippets by index
    std::map<int, std::vector<uint16_t>> rows;       // list rows and sequences by index
};

// --- The writers ----------------------------------------------------------------
// A block of texts (type 1 or 2): indexes without a text get an empty one.
bool TextsBlock(int type, int parameters, const std::map<int, std::string>& texts,
                std::string* bytes, std::string* error);
// A text list: rows of equal length; missing rows hold no entries.
bool ListBlock(const std::map<int, std::vector<uint16_t>>& rows, std::string* bytes,
               std::string* error);
// A sequence block: each sequence gets its 0xFFFF terminator; missing
// indexes are empty sequences.
bool SequenceBlock(const std::map<int, std::vector<uint16_t>>& sequences, std::string* bytes,
                   std::string* error);
// The UID name list: a two-level table of 16 columns over UIDs 0-0xFFF.
bool UidNameList(const std::map<int, uint16_t>& names, std::string* bytes, std::string* error);

class TextCompiler {
public:
    // One block's source; `what` names it in error messages.
    bool ReadBlock(const std::string& source, const std::string& what, std::string* error);
    // The equate names ("equate" lines).
    bool ReadEquates(const std::string& source, const std::string& what, std::string* error);
    // The UID name list's source.
    bool ReadUidNames(const std::string& source, const std::string& what, std::string* error);
    // Reads a folder: equates.txt, uidnames.txt and every other *.txt as a block.
    bool ReadFolder(const std::filesystem::path& folder, std::string* error);

    // Every block's file bytes by block number. With `fixture` each text
    // begins with its own number in brackets ("[0501] "), so a test sees
    // which text it got.
    bool Build(std::map<int, std::string>* files, bool fixture, std::string* error) const;

    std::map<int, TextBlockSource> blocks;
    std::map<std::string, uint16_t> equates;
    std::map<int, uint16_t> uidNames;

private:
    bool Element(const std::string& word, uint16_t* ref) const;
};

// The data set's texts: the sources in data/texts, compiled; each block
// file is named "TEXTnn.DAT" in the tree unless the tree names it already.
class TextSet {
public:
    bool Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;

    std::map<int, std::string> files;   // block number -> file bytes
};

}  // namespace databuild
