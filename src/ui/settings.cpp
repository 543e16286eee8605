// The settings file and the saved-games header.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "H/bytes.h"
#include "H/build.h"
#include "files/filesave.h"
#include "files/fileman.h"
#include "files/fileblk.h"
#include "general/comms.h"
#include "general/getset.h"
#include "general/main.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "ui/settings.h"

SettingsRecord g_Settings;
SettingsRecord g_SettingsWork;

namespace {

constexpr char kHeaderText[] = "Mervo Savegame: ";
using option::kSetADefaults;
using option::kSetBDefaults;
constexpr uint8_t kSetCDefaults = 0x7E;
constexpr uint8_t kObjectDetailDefault = 2;
constexpr int16_t kChoiceDefault = 1;
constexpr int16_t kShadingDefault = 1;
constexpr int16_t kVolumeDefault = 64;
constexpr int16_t kAlternateDigitalVolume = 127;
constexpr int16_t kFlightWidthDefault = -640;
constexpr int16_t kTopLevel = 2;
constexpr int16_t kTopPanelMode = 3;
// A first flight shows the top bar (speed, height, heading): with no panel
// rows at all a new player has no instruments until the panel key is found.
constexpr int16_t kPanelModeDefault = 1;
constexpr int16_t kTopVolume = 127;
constexpr int32_t kTopGameType = 3;
constexpr int16_t kNarrowestFlight = 320;
constexpr int16_t kWidestFlight = 4096;
constexpr int32_t kVirtualUnits = 25600;   // a width must divide the screen's virtual units
constexpr int kWidthStep = 4;
// The bits each set has; a set with any other bit set was not written by
// the game.
constexpr uint16_t kSetABits = 0x00FF;
constexpr uint16_t kSetBBits = 0x01FF;
constexpr uint8_t kSetCBits = 0x7F;
constexpr int kSlotFileBytes = 2;
constexpr int kItemsAt = 8 * kDeviceSlotBytes;

std::string g_Header;
// The flight screen width as the settings file gave it (or the default).
int16_t g_FileFlightWidth = kFlightWidthDefault;

using bytes::Get16;
using bytes::Get32;
using bytes::Put16;
using bytes::Put32;

void SetDefaults(SettingsRecord& r) {
    r.optionSetA |= kSetADefaults;
    r.optionSetB |= kSetBDefaults;
    r.detailSetC |= kSetCDefaults;
    r.objectDetail = kObjectDetailDefault;
    r.choiceSetting = kChoiceDefault;
    r.shadingLevel = kShadingDefault;
    r.panelMode = kPanelModeDefault;
    r.flightScreenWidth = kFlightWidthDefault;
    r.digitalVolume = r.engineVolume = r.effectsLevel = r.musicVolume = kVolumeDefault;
    if (g_CommsObject.alternateSettings) r.digitalVolume = kAlternateDigitalVolume;
}

// A flight width the screen can open: the menus' 640 (either sign), or a
// width of 4:3 modes that divides the virtual units and that the screen's
// mode list holds (linear when positive, banked when negative). Any other
// stops the flight at its start.
bool FlightWidthUsable(int16_t w) {
    if (w == kMenuWidth || w == -kMenuWidth) return true;
    const int width = w < 0 ? -w : w;
    if (width < kNarrowestFlight || width > kWidestFlight || kVirtualUnits % width != 0 || width % kWidthStep != 0)
        return false;
    if (g_ScreenRecord == nullptr) return true;
    int16_t modes[ScreenRecord::kVesaModes];
    g_ScreenRecord->ProbeVesaModes(modes);
    return std::find(std::begin(modes), std::end(modes), w) != std::end(modes);
}

template <typename T>
void Keep(T& field, T low, T high, T fallback) {
    if (field < low || field > high) field = fallback;
}

// A field out of what the game can use takes its default; the device
// words are kept as stored (each bit is an input item).
void CheckRanges(SettingsRecord& r) {
    Keep<uint8_t>(r.objectDetail, 0, kTopLevel, kObjectDetailDefault);
    Keep<int16_t>(r.choiceSetting, 0, kTopLevel, kChoiceDefault);
    Keep<int16_t>(r.shadingLevel, 0, kTopLevel, kShadingDefault);
    Keep<int16_t>(r.panelMode, 0, kTopPanelMode, kPanelModeDefault);
    const int16_t volumeDefault =
        g_CommsObject.alternateSettings ? kAlternateDigitalVolume : kVolumeDefault;
    Keep<int16_t>(r.digitalVolume, 0, kTopVolume, volumeDefault);
    Keep<int16_t>(r.engineVolume, 0, kTopVolume, kVolumeDefault);
    Keep<int16_t>(r.effectsLevel, 0, kTopVolume, kVolumeDefault);
    Keep<int16_t>(r.musicVolume, 0, kTopVolume, kVolumeDefault);
    Keep<int32_t>(r.gameType, 0, kTopGameType, 0);
    if (!FlightWidthUsable(r.flightScreenWidth)) r.flightScreenWidth = kFlightWidthDefault;
    if ((r.optionSetA & ~kSetABits) != 0) r.optionSetA = kSetADefaults;
    if ((r.optionSetB & ~kSetBBits) != 0) r.optionSetB = kSetBDefaults;
    if ((r.detailSetC & ~kSetCBits) != 0) r.detailSetC = kSetCDefaults;
}

void ApplyVolumes(const SettingsRecord& r) {
    g_SoundManager.SetVolumes(r.digitalVolume, r.musicVolume, r.engineVolume, r.effectsLevel, 1);
}

}  // namespace

// The two divisors of file 0x7131: decimal numbers after blanks.
void ReadUnitDivisors(const uint8_t* file, size_t size, SettingsRecord& r) {
    std::string text(reinterpret_cast<const char*>(file), size);
    const char* cursor = text.c_str();
    int16_t* divisors[2] = {&r.firstUnitDivisor, &r.secondUnitDivisor};
    for (int16_t* d : divisors) {
        while (*cursor != 0 && static_cast<unsigned char>(*cursor) <= ' ') ++cursor;
        const uint32_t v = Maths::ReadDecimal(cursor);
        // A divisor the conversions cannot use becomes feet's.
        *d = v >= 1 && v <= 32767 ? static_cast<int16_t>(v) : kDefaultUnitDivisor;
    }
}

namespace {

const char* FileName() {
    return g_CommsObject.alternateSettings ? kAlternateSettingsFileName : kSettingsFileName;
}

}  // namespace

const char* SaveHeader() {
    if (g_Header.empty()) g_Header = std::string(kHeaderText) + kBuildDate;
    return g_Header.c_str();
}

void SettingsModuleInit() {
    g_Settings = SettingsRecord{};
    g_SettingsWork = SettingsRecord{};
}

void SettingsToBytes(const SettingsRecord& r, uint8_t* b) {
    for (int i = 0; i < 8; ++i) Put32(b + 4 * i, r.deviceSettings[i]);
    Put16(b + 32, r.optionSetA);
    Put16(b + 34, r.optionSetB);
    b[36] = r.detailSetC;
    b[37] = r.objectDetail;
    const int16_t words[] = {r.panelMode, r.choiceSetting, r.shadingLevel, r.digitalVolume,
                             r.engineVolume, r.effectsLevel, r.musicVolume};
    for (int i = 0; i < 7; ++i) Put16(b + 38 + 2 * i, static_cast<uint16_t>(words[i]));
    Put32(b + 52, static_cast<uint32_t>(r.gameType));
    Put16(b + 56, static_cast<uint16_t>(r.flightScreenWidth));
    Put16(b + 58, static_cast<uint16_t>(r.firstUnitDivisor));
    Put16(b + 60, static_cast<uint16_t>(r.secondUnitDivisor));
}

void SettingsFromBytes(const uint8_t* b, SettingsRecord& r) {
    for (int i = 0; i < 8; ++i) r.deviceSettings[i] = Get32(b + 4 * i);
    r.optionSetA = Get16(b + 32);
    r.optionSetB = Get16(b + 34);
    r.detailSetC = b[36];
    r.objectDetail = b[37];
    int16_t* words[] = {&r.panelMode, &r.choiceSetting, &r.shadingLevel, &r.digitalVolume,
                        &r.engineVolume, &r.effectsLevel, &r.musicVolume};
    for (int i = 0; i < 7; ++i) *words[i] = static_cast<int16_t>(Get16(b + 38 + 2 * i));
    r.gameType = static_cast<int32_t>(Get32(b + 52));
    r.flightScreenWidth = static_cast<int16_t>(Get16(b + 56));
    r.firstUnitDivisor = static_cast<int16_t>(Get16(b + 58));
    r.secondUnitDivisor = static_cast<int16_t>(Get16(b + 60));
}

// One input item as the file stores it: 31 bytes, fields in order, words
// little-endian.
constexpr int kItemUnusedAt = 13;
constexpr int kItemPromptsAt = 21;

void PutItem(uint8_t* at, const AnalogueItem& item) {
    at[0] = item.Kind;
    Put16(at + 1, static_cast<uint16_t>(item.Value));
    Put16(at + 3, item.Centre);
    Put16(at + 5, item.RawMin);
    Put16(at + 7, item.RawMax);
    Put16(at + 9, static_cast<uint16_t>(item.LowRange));
    Put16(at + 11, static_cast<uint16_t>(item.HighRange));
    std::memcpy(at + kItemUnusedAt, item.unused, sizeof item.unused);
    for (int i = 0; i < 5; ++i) Put16(at + kItemPromptsAt + 2 * i, item.Prompts[i]);
}

AnalogueItem GetItem(const uint8_t* at) {
    AnalogueItem item;
    item.Kind = at[0];
    item.Value = static_cast<int16_t>(Get16(at + 1));
    item.Centre = Get16(at + 3);
    item.RawMin = Get16(at + 5);
    item.RawMax = Get16(at + 7);
    item.LowRange = static_cast<int16_t>(Get16(at + 9));
    item.HighRange = static_cast<int16_t>(Get16(at + 11));
    std::memcpy(item.unused, at + kItemUnusedAt, sizeof item.unused);
    for (int i = 0; i < 5; ++i) item.Prompts[i] = Get16(at + kItemPromptsAt + 2 * i);
    return item;
}

void WriteDeviceConfig(std::vector<uint8_t>& out, const AnalogueManager& m) {
    for (const DeviceSlot& s : m.slots) {
        uint8_t slot[kDeviceSlotBytes];
        Put16(slot, static_cast<uint16_t>(s.LibraryFile));
        Put16(slot + 2, s.DeviceClass);
        Put32(slot + 4, s.ItemMask);
        std::memcpy(slot + 8, s.DriverData, sizeof s.DriverData);
        out.insert(out.end(), slot, slot + kDeviceSlotBytes);
    }
    for (const AnalogueItem& item : m.items) {
        uint8_t stored[sizeof(AnalogueItem)];
        PutItem(stored, item);
        out.insert(out.end(), stored, stored + sizeof stored);
    }
}

void ReadDeviceConfig(const uint8_t* config, AnalogueManager& m) {
    m.CloseDevices();
    const auto mouse = static_cast<int16_t>(0xC909);
    for (int slot = 0; slot < AnalogueManager::kSlots; ++slot) {
        const uint8_t* at = config + slot * kDeviceSlotBytes;
        const auto file = static_cast<int16_t>(Get16(at));
        if (file == mouse || m.slots[slot].LibraryFile == mouse) continue;
        // Only a known input library (or none) enters a slot.
        m.RestoreSlot(slot, file, Get16(at + kSlotFileBytes), Get32(at + 4), at + 8);
    }
    m.LoadDrivers();
    for (int i = 0; i < AnalogueManager::kItems; ++i) {
        const AnalogueItem stored = GetItem(config + kItemsAt + i * static_cast<int>(sizeof(AnalogueItem)));
        // An item of a kind the manager does not know keeps its values.
        switch (stored.Kind) {
        case kItemAxis: case kItemNoLowTravel: case kItemUncalibrated: case kItemThrottleNoTravel:
        case kItemNotAxis: case kItemLowHeavy: case kItemHighHeavy:
            m.items[i] = stored;
            break;
        default:
            break;
        }
    }
    m.CheckDevices();
}

bool ReadSettingsFile(const uint8_t* file, size_t length, SettingsRecord& record) {
    if (length != static_cast<size_t>(kSettingsFileBytes) ||
        std::memcmp(file, SaveHeader(), kSaveHeaderBytes) != 0)
        return false;
    SettingsRecord stored;
    SettingsFromBytes(file + kSaveHeaderBytes, stored);
    CheckRanges(stored);
    record = stored;
    if (g_AnalogueManager) ReadDeviceConfig(file + kSaveHeaderBytes + kSettingsRecordBytes, *g_AnalogueManager);
    ApplyVolumes(record);
    return true;
}

std::vector<uint8_t> WriteSettingsFile(const SettingsRecord& record) {
    std::vector<uint8_t> out(SaveHeader(), SaveHeader() + kSaveHeaderBytes);
    uint8_t bytes[kSettingsRecordBytes];
    SettingsToBytes(record, bytes);
    out.insert(out.end(), bytes, bytes + kSettingsRecordBytes);
    if (g_AnalogueManager) {
        WriteDeviceConfig(out, *g_AnalogueManager);
    } else {
        out.resize(static_cast<size_t>(kSettingsFileBytes), 0);
    }
    return out;
}

void LoadSettings() {
    SetDefaults(g_Settings);
    DirList list(kSavesDirectory, FileName());
    // The settings are read as the game starts: a save or a settings file
    // whose writing a kill cut off left its temporary file in this folder.
    ClearLeftoverTemporary(list.PathOf(""));
    if (list.count == 2) {  // slot 0 holds the pattern
        std::FILE* f = platform::TheMachine().Dos().Open(list.PathOf(list.slots[1]), "rb");
        if (f != nullptr) {
            // One byte more than a settings file, so that a longer one is seen.
            std::vector<uint8_t> file(static_cast<size_t>(kSettingsFileBytes) + 1);
            const size_t length = std::fread(file.data(), 1, file.size(), f);
            std::fclose(f);
            ReadSettingsFile(file.data(), length, g_Settings);
        }
    }
    FileBlock divisors(kUnitDivisorFile);
    ReadUnitDivisors(divisors.Data(), divisors.Size(), g_Settings);
    // A width asked on the command line is the flights' for this run.
    g_FileFlightWidth = g_Settings.flightScreenWidth;
    if (const int16_t asked = FlightWidthAsked(g_GetSet); asked != 0) g_Settings.flightScreenWidth = asked;
}

WriteFault SaveSettingsFile() {
    DirList list(kSavesDirectory, FileName());
    // The command line's width is for its run only: the file keeps its own
    // unless the display options chose another.
    SettingsRecord kept = g_Settings;
    const int16_t asked = FlightWidthAsked(g_GetSet);
    if (asked != 0 && kept.flightScreenWidth == asked) kept.flightScreenWidth = g_FileFlightWidth;
    const std::vector<uint8_t> bytes = WriteSettingsFile(kept);
    return WritePlayerFile(list.PathOf(FileName()), bytes.data(), bytes.size());
}

const char* SettingsFileName() { return FileName(); }

void CopySettingsToWorkingCopy() { g_SettingsWork = g_Settings; }
void CopyWorkingCopyToSettings() { g_Settings = g_SettingsWork; }
