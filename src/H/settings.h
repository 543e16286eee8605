// The settings record: every user option of the game. The live record is
// read by the whole program; the front end's settings code fills it and
// keeps it in the settings file, whose 62-byte copy of the record has the
// byte layout below (offsets in the comments).
#pragma once
#include <cstddef>
#include <cstdint>

struct SettingsRecord {
    uint32_t deviceSettings[8];   // 0: one word per input device slot
    uint16_t optionSetA;          // 32
    uint16_t optionSetB;          // 34
    uint8_t detailSetC;           // 36
    uint8_t objectDetail;         // 37
    int16_t panelMode;            // 38
    int16_t choiceSetting;        // 40
    int16_t shadingLevel;         // 42
    int16_t digitalVolume;        // 44
    int16_t engineVolume;         // 46
    int16_t effectsLevel;         // 48
    int16_t musicVolume;          // 50
    int32_t gameType;             // 52
    int16_t flightScreenWidth;    // 56
    // 58: lengths in centimetres x 100 / divisor (3048 feet, 10000 metres);
    // 10000 also selects the full-stop ordinal of NumberText.
    int16_t firstUnitDivisor;
    int16_t secondUnitDivisor;    // 60
};
static_assert(offsetof(SettingsRecord, firstUnitDivisor) == 58);
inline constexpr std::size_t kSettingsRecordBytes = 62;

// Option bits that several modules test.
namespace option {
inline constexpr uint16_t kEasyFlight = 0x02;   // option set A bit 1
inline constexpr uint16_t kLimitedAmmo = 0x01;  // option set B bit 0
inline constexpr uint16_t kLoadCounts = 0x20;   // option set B bit 5: the load weighs
inline constexpr uint16_t kWindOption = 0x10;   // option set A bit 4
inline constexpr uint8_t kSmoothingBit = 0x02;  // detail set C bit 1: the landscape is smoothed
// The option bits a new game starts with.
inline constexpr uint16_t kSetADefaults = 1 << 2 | 1 << 6 | 1 << 7;
inline constexpr uint16_t kSetBDefaults = 1 << 0 | 1 << 1 | 1 << 3 | 1 << 5 | 1 << 6 | 1 << 7;
}  // namespace option

// The live record; all zero until the front end loads the settings.
extern SettingsRecord g_Settings;
// The working copy that option frames edit, so that cancelling leaves the
// live record as it was.
extern SettingsRecord g_SettingsWork;
