// The sheet framework's data: the default key table (file 0x7501), the
// key-to-character table (file 0x7504), both from ui/keys.txt, the save
// panel's key table (file 0x7503, the default bindings) from ui/savekeys.txt, the
// mission set-up's key table (file 0x7502) from ui/setupkeys.txt, the port
// field's key-to-character table (file 0x7506) from ui/portkeys.txt, and the
// flight preload list (file 0xC90B) from ui/preload.txt and the settings'
// unit divisors (file 0x7131) from ui/units.txt.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"

namespace databuild {

inline constexpr uint16_t kDefaultKeyTableFile = 0x7501;
inline constexpr uint16_t kKeyCharTableFile = 0x7504;
inline constexpr uint16_t kSaveKeyTableFile = 0x7503;
inline constexpr uint16_t kSetupKeyTableFile = 0x7502;
inline constexpr uint16_t kPortKeyCharTableFile = 0x7506;  // hex digits only
inline constexpr uint16_t kPreloadListFile = 0xC90B;
inline constexpr uint16_t kUnitDivisorFile = 0x7131;   // the settings' two unit divisors
inline constexpr int kKeyCharRows = 8;
inline constexpr int kKeyCharScans = 54;

struct UiTables {
    // Reads the sources of data folder `data`.
    bool Read(const std::filesystem::path& data, std::string* error);
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;
    // The key-table text in its file form: 4-byte entries, then the last
    // entry (kind 5).
    static bool KeyTableBytes(const std::string& text, std::string* bytes, std::string* chars, std::string* error);

    std::string keyTable;
    std::string saveKeyTable;
    std::string setupKeyTable;
    std::string keyChars;
    std::string portKeyChars;
    std::string preload;
    std::string units;
};

}  // namespace databuild
