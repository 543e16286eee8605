/*
 * Turns the ui folder's key sources into the byte strings UiTables holds, and copies the preload
 * and unit sources unchanged. Read loads each file whole and runs KeyTableBytes on the four key
 * sources, stopping at the first failure with error set. The save and set-up passes put their
 * character tables into one scratch string, and the port pass puts its entries into another. Write
 * puts the seven strings out under their file numbers, so it needs a successful Read first.
 */
#include "databuild/uikeys.h"

#include <fstream>
#include <sstream>

namespace databuild {
namespace {

// Kind 5 closes a table: key lines may not use it, and KeyTableBytes appends exactly one such
// entry at the end.
constexpr uint8_t kLastEntryKind = 5;

bool ReadText(const std::filesystem::path& file, std::string* text, std::string* error) {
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

bool Byte(const std::string& token, int base, uint8_t* value) {
    try {
        size_t used = 0;
        unsigned long v = std::stoul(token, &used, base);
        // A token must be used up and fit a byte: in base 16 "1G" or "100" fail, and stoul's
        // exceptions also become false.
        if (used != token.size() || v > 0xFF) return false;
        *value = static_cast<uint8_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Lines: "key <scan hex> <mask hex> <kind> <command>" and
// "chars <row> <first scan hex> <characters>"; '#' starts a comment line.
bool UiTables::KeyTableBytes(const std::string& text, std::string* bytes, std::string* chars, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    std::vector<uint16_t> table(kKeyCharRows * kKeyCharScans, 0);
    bytes->clear();
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string kind;
        // Only a first word starting with # marks a comment; blank lines are skipped the same way.
        if (!(words >> kind) || kind[0] == '#') continue;
        std::string a, b, c, d;
        uint8_t v[4];
        if (kind == "key" && words >> a >> b >> c >> d && Byte(a, 16, &v[0]) && Byte(b, 16, &v[1]) &&
            Byte(c, 10, &v[2]) && Byte(d, 10, &v[3]) && v[3] < 34 && v[2] != kLastEntryKind) {
            bytes->append(reinterpret_cast<const char*>(v), 4);
            continue;
        }
        uint8_t row = 0, scan = 0;
        if (kind == "chars" && words >> a >> b && Byte(a, 10, &row) && Byte(b, 16, &scan) && row < kKeyCharRows) {
            words >> std::ws;
            std::string characters;
            std::getline(words, characters);
            // Characters are placed byte by byte from the given scan: row 2, scan 0x10 and five
            // characters fill slots 2 * 54 + 16 to 2 * 54 + 20; a run past slot 53 falls through
            // to the error.
            if (scan + characters.size() <= static_cast<size_t>(kKeyCharScans)) {
                for (size_t i = 0; i < characters.size(); ++i)
                    table[row * kKeyCharScans + scan + i] = static_cast<uint8_t>(characters[i]);
                continue;
            }
        }
        *error = "ui/keys.txt line " + std::to_string(number) + ": not a key or chars line";
        return false;
    }
    bytes->append({0, 0, static_cast<char>(kLastEntryKind), 0});
    chars->clear();
    // Each slot goes out as two bytes, low byte first; the high byte is always 0, since only
    // single bytes are stored.
    for (uint16_t ch : table) {
        chars->push_back(static_cast<char>(ch & 0xFF));
        chars->push_back(static_cast<char>(ch >> 8));
    }
    return true;
}

bool UiTables::Read(const std::filesystem::path& data, std::string* error) {
    std::string keys, saveKeys, setupKeys, portKeys, noKeys, noChars;
    return ReadText(data / "ui" / "keys.txt", &keys, error) && KeyTableBytes(keys, &keyTable, &keyChars, error) &&
           ReadText(data / "ui" / "savekeys.txt", &saveKeys, error) &&
           KeyTableBytes(saveKeys, &saveKeyTable, &noChars, error) &&
           ReadText(data / "ui" / "setupkeys.txt", &setupKeys, error) &&
           KeyTableBytes(setupKeys, &setupKeyTable, &noChars, error) &&
           ReadText(data / "ui" / "portkeys.txt", &portKeys, error) &&
           KeyTableBytes(portKeys, &noKeys, &portKeyChars, error) &&
           ReadText(data / "ui" / "preload.txt", &preload, error) &&
           ReadText(data / "ui" / "units.txt", &units, error);
}

bool UiTables::Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const {
    return tree.WriteFile(out, kDefaultKeyTableFile, keyTable, error) &&
           tree.WriteFile(out, kSaveKeyTableFile, saveKeyTable, error) &&
           tree.WriteFile(out, kSetupKeyTableFile, setupKeyTable, error) &&
           tree.WriteFile(out, kKeyCharTableFile, keyChars, error) &&
           tree.WriteFile(out, kPortKeyCharTableFile, portKeyChars, error) &&
           tree.WriteFile(out, kPreloadListFile, preload, error) &&
           tree.WriteFile(out, kUnitDivisorFile, units, error);
}

}  // namespace databuild
