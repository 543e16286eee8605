// The text compiler: readable text sources to text block files.
#include "databuild/textcomp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace databuild {
namespace {

// A snippet's parameter count has at most two digits and must be 0 to 15.
constexpr int kMostParameters = 15;
// The list header keeps the highest row index in one byte, so 256 rows is the most it can hold.
constexpr int kMaxRows = 256;
// The reference holds the block number in its high byte and the index in its low byte, so here the
// last block may reach index 3C.
constexpr uint16_t kHighestFileText = 0x2F3C;
constexpr uint16_t kFirstEquate = 0xD000;
constexpr uint16_t kLastEquate = 0xD2FF;
constexpr char kEquatesFile[] = "equates.txt";
constexpr char kUidNamesFile[] = "uidnames.txt";
constexpr char kTextFolder[] = "texts";

// Little-endian: 0x1234 is written as 34 12.
void Put16(std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

// Overwrites two bytes that must already exist.
void Set16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string Hex4(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

// Exactly four hexadecimal digits.
bool Ref(const std::string& word, uint16_t* ref) {
    // "2e0A" reads as 0x2E0A. "123", "0x12" and "12345" are not references, which lets ReadBlock
    // tell numbers from equate names.
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (word.size() != 4 || !std::all_of(word.begin(), word.end(), hex)) return false;
    *ref = static_cast<uint16_t>(std::stoul(word, nullptr, 16));
    return true;
}

// The header of a block with an offset table: type, byte 1, highest index,
// 256 offsets, then zero bytes up to `start`.
std::string Header(int type, int second, int highest, size_t start) {
    // Only the first three bytes are set. The zeros up to start leave room for the offset table,
    // which the caller fills in with Set16.
    std::string b;
    b += static_cast<char>(type);
    b += static_cast<char>(second);
    b += static_cast<char>(highest);
    b.resize(start, '\0');
    return b;
}

// Splits off the next blank-separated word of `rest`.
std::string NextWord(std::string* rest) {
    // Separators are spaces, tabs and carriage returns. The rest keeps the separator that follows
    // the word.
    size_t begin = rest->find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        rest->clear();
        return {};
    }
    size_t end = rest->find_first_of(" \t\r", begin);
    std::string word = rest->substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    *rest = end == std::string::npos ? std::string() : rest->substr(end);
    return word;
}

// The characters of Latin-1 (the fonts' 32-255) written in UTF-8 as their
// one byte; any other byte stays as it is.
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        // A two-byte sequence led by C2 or C3 stands for a character from 0x80 to 0xFF: C3 A9
        // gives 0xC0 | 0x29 = 0xE9. Longer UTF-8 sequences pass through as raw bytes.
        if ((lead == 0xC2 || lead == 0xC3) && (next & 0xC0) == 0x80) {
            out += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

// The text of a line: the rest, or what stands between enclosing quotes.
std::string TextOf(std::string rest) {
    size_t begin = rest.find_first_not_of(" \t");
    rest = begin == std::string::npos ? std::string() : rest.substr(begin);
    // Trailing blanks and CR are trimmed before the quote test, so blanks inside the quotes
    // survive: "  hi " keeps its spaces.
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
        rest.pop_back();
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') return Latin1(rest.substr(1, rest.size() - 2));
    return Latin1(rest);
}

int TypeOf(const std::string& word) {
    if (word == "plain") return kPlainType;
    if (word == "snippet") return kSnippetType;
    if (word == "list") return kListType;
    if (word == "sequence") return kSequenceType;
    // 0 stands for an unknown word, which ReadBlock reports.
    return 0;
}

}  // namespace

// --- The writers --------------------------------------------------------------------

bool TextsBlock(int type, int parameters, const std::map<int, std::string>& texts,
                std::string* bytes, std::string* error) {
    if (texts.empty()) {
        *error = "a block without texts";
        return false;
    }
    // The map is ordered, so its last key is the highest index. Every index up to it gets an
    // offset, present or not.
    int highest = texts.rbegin()->first;
    std::string b = Header(type, parameters, highest, kTextStart);
    long empty = -1;  // the one empty text that indexes without a text share
    for (int i = 0; i <= highest; ++i) {
        auto text = texts.find(i);
        // Offsets count from kTextStart and are taken before the text is appended. With "Hi" at 0
        // and "Yo" at 3, the offsets are 0, 3, 3 and 4.
        size_t offset = b.size() - kTextStart;
        // The first missing index writes one NUL, and every later missing index points at that
        // same NUL.
        if (text == texts.end() && empty >= 0) offset = static_cast<size_t>(empty);
        if (offset > 0xFFFF) {
            *error = "the texts pass the 64 KB that the offsets reach";
            return false;
        }
        Set16(b, kOffsetTable + 2 * i, static_cast<uint32_t>(offset));
        if (text != texts.end()) {
            // A NUL inside a text would end it early when read back, so it is rejected.
            if (text->second.find('\0') != std::string::npos) {
                *error = "a text holds a NUL";
                return false;
            }
            b += text->second;
            b += '\0';
        } else if (empty < 0) {
            empty = static_cast<long>(offset);
            b += '\0';
        }
    }
    *bytes = b;
    return true;
}

bool ListBlock(const std::map<int, std::vector<uint16_t>>& rows, std::string* bytes,
               std::string* error) {
    if (rows.empty()) {
        *error = "a list without rows";
        return false;
    }
    // The first row sets the column count. A count of 0 or above 0xFFFF is reported as a mismatch
    // too.
    size_t columns = rows.begin()->second.size();
    for (const auto& [row, entries] : rows) {
        if (entries.size() != columns || columns == 0 || columns > 0xFFFF) {
            *error = "list row " + std::to_string(row) + " does not have the columns of the first row";
            return false;
        }
    }
    int highest = rows.rbegin()->first;
    std::string b;
    b += static_cast<char>(kListType);
    b += '\0';
    // Layout: type, a zero byte, the highest row, a 16-bit column count, then the entries row by
    // row.
    b += static_cast<char>(highest);
    Put16(b, static_cast<uint32_t>(columns));
    for (int r = 0; r <= highest; ++r) {
        auto row = rows.find(r);
        // Missing rows are filled with kNoTextRef: rows 0 and 2 with three columns give nine
        // entries, and row 1 holds only kNoTextRef.
        for (size_t c = 0; c < columns; ++c) Put16(b, row != rows.end() ? row->second[c] : kNoTextRef);
    }
    *bytes = b;
    return true;
}

bool SequenceBlock(const std::map<int, std::vector<uint16_t>>& sequences, std::string* bytes,
                   std::string* error) {
    if (sequences.empty()) {
        *error = "a block without sequences";
        return false;
    }
    int highest = sequences.rbegin()->first;
    std::string b = Header(kSequenceType, 0, highest, kSequenceStart);
    long empty = -1;  // the one lone terminator that indexes without a sequence share
    for (int i = 0; i <= highest; ++i) {
        auto sequence = sequences.find(i);
        // Sequence offsets count 16-bit words from kSequenceStart. Everything after the header is
        // written in pairs, so the halving is exact.
        size_t offset = (b.size() - kSequenceStart) / 2;
        if (sequence == sequences.end() && empty >= 0) offset = static_cast<size_t>(empty);
        if (offset > 0xFFFF) {
            *error = "the sequences pass the offsets' reach";
            return false;
        }
        Set16(b, kOffsetTable + 2 * i, static_cast<uint32_t>(offset));
        if (sequence != sequences.end()) {
            for (uint16_t ref : sequence->second) Put16(b, ref);
            // kNoTextRef ends every sequence, which is why a sequence cannot contain it.
            Put16(b, kNoTextRef);
        } else if (empty < 0) {
            empty = static_cast<long>(offset);
            Put16(b, kNoTextRef);
        }
    }
    *bytes = b;
    return true;
}

// Row 0 is the top level, one entry per top four bits of the UID, naming a
// middle row; a middle row's entries, one per middle four bits, name a row
// of names, whose entries are indexed by the low four bits.
bool UidNameList(const std::map<int, uint16_t>& names, std::string* bytes, std::string* error) {
    // Row 0 always exists; middle rows and rows of names are added only when a UID needs them.
    std::vector<std::vector<uint16_t>> rows(1, std::vector<uint16_t>(kUidColumns, kNoTextRef));
    for (const auto& [uid, name] : names) {
        // Names of 0 or kNoTextRef are refused, because kNoTextRef marks an empty entry.
        if (uid < 0 || uid > 0xFFF || name == 0 || name == kNoTextRef) {
            *error = "UID " + Hex4(uid) + " cannot be named by " + Hex4(name);
            return false;
        }
        // The row that entry `column` of row `row` names, made when it has none.
        auto rowOf = [&](size_t row, int column) {
            if (rows[row][column] == kNoTextRef) {
                // The new row's index is stored before it is appended, so it equals the row's
                // position; the reference is reread after emplace_back.
                rows[row][column] = static_cast<uint16_t>(rows.size());
                rows.emplace_back(kUidColumns, kNoTextRef);
            }
            return rows[row][column];
        };
        // UID 0x123: row 0 entry 1 names a middle row, that row's entry 2 names a row of names,
        // and entry 3 there gets the name.
        uint16_t middle = rowOf(0, uid >> 8);
        uint16_t last = rowOf(middle, (uid & 0xFF) >> 4);
        rows[last][uid & 0xF] = name;
    }
    if (rows.size() > kMaxRows) {
        *error = "the UID name list needs more than 256 rows";
        return false;
    }
    std::map<int, std::vector<uint16_t>> list;
    // Rows are numbered from 0 without gaps, so ListBlock writes them in order.
    for (size_t r = 0; r < rows.size(); ++r) list[static_cast<int>(r)] = rows[r];
    return ListBlock(list, bytes, error);
}

// --- The sources ------------------------------------------------------------------------

bool TextCompiler::Element(const std::string& word, uint16_t* ref) const {
    // Four hex digits are always taken as a number; ReadBlock keeps equate names from looking like
    // one.
    if (Ref(word, ref)) return true;
    auto equate = equates.find(word);
    if (equate == equates.end()) return false;
    *ref = equate->second;
    return true;
}

bool TextCompiler::ReadBlock(const std::string& source, const std::string& what, std::string* error) {
    std::istringstream in(source);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        *error = what + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // The block this source has written to so far; -1 until its first text entry.
    int block = -1;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string rest = line;
        std::string first = NextWord(&rest);
        // Empty lines and lines whose first word starts with '#' are skipped.
        if (first.empty() || first[0] == '#') continue;
        uint16_t ref = 0;
        if (!Ref(first, &ref)) return fail("an entry begins with its number in four hex digits");
        std::string typeWord = NextWord(&rest);
        // Equates only fill the shared name map, so later sources can use them in sequences.
        if (typeWord == "equate") {
            std::string name = NextWord(&rest);
            uint16_t ignored = 0;
            if (ref < kFirstEquate || ref > kLastEquate) return fail("equates are numbered D000-D2FF");
            if (name.empty() || Ref(name, &ignored) || equates.count(name) != 0)
                return fail("an equate needs a new name that is not a number");
            equates[name] = ref;
            continue;
        }
        int type = TypeOf(typeWord);
        if (type == 0) return fail("unknown entry type \"" + typeWord + "\"");
        // For example 2F3C is block 0x2F, index 0x3C.
        int number = ref >> 8;
        int index = ref & 0xFF;
        if (number > kLastTextBlock || ref > kHighestFileText)
            return fail("no text block file holds " + Hex4(ref));
        if (block >= 0 && number != block) return fail("a source holds one block");
        block = number;
        TextBlockSource& b = blocks[number];
        // A block whose number is still below zero takes this entry's number and type; after that,
        // every entry must match the type.
        if (b.number < 0) {
            b.number = number;
            b.type = type;
        }
        if (b.type != type) return fail("all entries of a block have one type");
        // Checks both maps, so an index cannot be used twice whatever the entry type.
        if (b.texts.count(index) != 0 || b.rows.count(index) != 0) return fail(Hex4(ref) + " twice");
        if (type == kSnippetType) {
            std::string count = NextWord(&rest);
            int n = -1;
            if (count.size() <= 2 && !count.empty() &&
                std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
                n = std::stoi(count);
            if (n < 0 || n > kMostParameters) return fail("a snippet gives its 0-15 parameters");
            // The first snippet sets the count, and every later snippet must give the same one.
            if (!b.texts.empty() && b.parameters != n) return fail("all snippets of a block take as many parameters");
            b.parameters = n;
        }
        if (type == kPlainType || type == kSnippetType) {
            b.texts[index] = TextOf(rest);
            continue;
        }
        // The row is created before its words are checked, so an empty line still leaves a row and
        // is then rejected.
        std::vector<uint16_t>& row = b.rows[index];
        for (std::string word = NextWord(&rest); !word.empty(); word = NextWord(&rest)) {
            uint16_t element = kNoTextRef;
            // Only lists accept "none", meaning kNoTextRef. Only sequences accept equate names;
            // lists take four-digit numbers alone.
            if (type == kListType && word == "none") {
                row.push_back(kNoTextRef);
                continue;
            }
            if (!(type == kSequenceType ? Element(word, &element) : Ref(word, &element)))
                return fail("\"" + word + "\" is neither a text number nor a known equate");
            row.push_back(element);
        }
        if (row.empty()) return fail("an empty " + typeWord);
    }
    return true;
}

bool TextCompiler::ReadEquates(const std::string& source, const std::string& what, std::string* error) {
    // Equate lines never create blocks, so any change in blocks means the file holds texts.
    size_t before = blocks.size();
    if (!ReadBlock(source, what, error)) return false;
    if (blocks.size() != before) {
        *error = what + ": holds texts as well as equates";
        return false;
    }
    return true;
}

bool TextCompiler::ReadUidNames(const std::string& source, const std::string& what, std::string* error) {
    std::istringstream in(source);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string rest = line;
        std::string first = NextWord(&rest);
        if (first.empty() || first[0] == '#') continue;
        uint16_t uid = 0;
        uint16_t name = 0;
        std::string uidWord = NextWord(&rest);
        std::string nameWord = NextWord(&rest);
        // A line must read exactly "uid", a UID no higher than FFF, and a four-digit name, with
        // nothing after it and each UID used once.
        if (first != "uid" || !Ref(uidWord, &uid) || !Ref(nameWord, &name) || uid > 0xFFF ||
            !NextWord(&rest).empty() || uidNames.count(uid) != 0) {
            *error = what + ":" + std::to_string(lineNumber) + ": expected \"uid <uid> <name>\" once per UID";
            return false;
        }
        uidNames[uid] = name;
    }
    return true;
}

bool TextCompiler::ReadFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    // A missing folder counts as a data set without texts and succeeds with nothing read.
    if (!fs::is_directory(folder, ec)) return true;  // a data set without texts
    // A sorted set, so the sources are read in path order.
    std::set<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt") sources.insert(entry.path());
    std::string text;
    fs::path equatesFile = folder / kEquatesFile;
    // The equates and UID names are taken out of the set and read first, so that every source can
    // use the equates.
    if (sources.erase(equatesFile) != 0 &&
        (!ReadTextFile(equatesFile, &text, error) || !ReadEquates(text, equatesFile.string(), error)))
        return false;
    fs::path uidFile = folder / kUidNamesFile;
    if (sources.erase(uidFile) != 0 &&
        (!ReadTextFile(uidFile, &text, error) || !ReadUidNames(text, uidFile.string(), error)))
        return false;
    for (const fs::path& source : sources)
        if (!ReadTextFile(source, &text, error) || !ReadBlock(text, source.string(), error)) return false;
    return true;
}

bool TextCompiler::Build(std::map<int, std::string>* files, bool fixture, std::string* error) const {
    // Cleared first, so on failure *files holds only the blocks built so far.
    files->clear();
    for (const auto& [number, b] : blocks) {
        std::string bytes;
        bool ok = false;
        if (b.type == kPlainType || b.type == kSnippetType) {
            std::map<int, std::string> texts = b.texts;
            if (fixture)
                for (auto& [index, text] : texts) text = "[" + Hex4(number << 8 | index) + "] " + text;
            ok = TextsBlock(b.type, b.parameters, texts, &bytes, error);
        } else if (b.type == kListType) {
            ok = ListBlock(b.rows, &bytes, error);
        } else {
            ok = SequenceBlock(b.rows, &bytes, error);
        }
        if (!ok) {
            *error = "block " + Hex4(number << 8) + ": " + *error;
            return false;
        }
        (*files)[number] = bytes;
    }
    if (!uidNames.empty()) {
        // The UID name list takes a block number of its own, so no source may fill that block.
        if (files->count(kUidNameBlock) != 0) {
            *error = "block 2E is the UID name list and holds no texts";
            return false;
        }
        if (!UidNameList(uidNames, &(*files)[kUidNameBlock], error)) return false;
    }
    return true;
}

// --- The data set's texts ---------------------------------------------------------------

bool TextSet::Read(const fs::path& dataFolder, DirTree* tree, std::string* error) {
    TextCompiler compiler;
    if (!compiler.ReadFolder(dataFolder / kTextFolder, error) || !compiler.Build(&files, false, error))
        return false;
    for (const auto& [block, bytes] : files) {
        // File numbers follow block numbers: block 0x2E becomes kTextFiles + 0x2E, named
        // TEXT2E.DAT.
        uint16_t file = static_cast<uint16_t>(kTextFiles + block);
        char name[16];
        std::snprintf(name, sizeof name, "TEXT%02X.DAT", block);
        tree->names.emplace(file, name);  // a name the tree gives stays
    }
    return true;
}

bool TextSet::Write(const DirTree& tree, const fs::path& out, std::string* error) const {
    // Uses the same block-to-file numbering as Read.
    for (const auto& [block, bytes] : files)
        if (!tree.WriteFile(out, static_cast<uint16_t>(kTextFiles + block), bytes, error)) return false;
    return true;
}

}  // namespace databuild
