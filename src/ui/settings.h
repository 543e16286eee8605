// The settings file: the live settings record and the input devices' slots
// and items, kept between runs in "settings.cfg" of the saves directory.
// The file is checked whole before anything of it is used: a file of
// another length or header leaves the defaults and the drivers as they
// are, and a field out of its range takes its default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "H/settings.h"
#include "files/filesave.h"

class AnalogueManager;

inline constexpr char kSettingsFileName[] = "settings.cfg";
inline constexpr char kAlternateSettingsFileName[] = "winset.cfg";
inline constexpr uint16_t kSavesDirectory = 0x3400;
inline constexpr uint16_t kUnitDivisorFile = 0x7131;
inline constexpr int kSaveHeaderBytes = 27;
inline constexpr int kDeviceSlotBytes = 24;
// The screen width the menus run at (negative: banked).
inline constexpr int16_t kMenuWidth = 640;
inline constexpr int kDeviceConfigBytes = 8 * kDeviceSlotBytes + 992;
inline constexpr int kSettingsFileBytes = kSaveHeaderBytes + static_cast<int>(kSettingsRecordBytes) + kDeviceConfigBytes;
inline constexpr int16_t kDefaultUnitDivisor = 3048;

// "Mervo Savegame: " and the build date: the header of saved games and of
// the settings file.
const char* SaveHeader();

// Both records zero (the module's start).
void SettingsModuleInit();
// The defaults, the settings file when there is exactly one, and the unit
// divisors of file 0x7131. Run once, by the first title sheet.
void LoadSettings();
// A whole settings file in memory: false (nothing changed) unless it has
// the length and the header; else the record (fields out of range take
// their defaults), the device slots and items, and the volumes applied.
bool ReadSettingsFile(const uint8_t* file, size_t length, SettingsRecord& record);
// The two unit divisors of file 0x7131's text.
void ReadUnitDivisors(const uint8_t* file, size_t size, SettingsRecord& record);
// The file's bytes: header, record, device configuration.
std::vector<uint8_t> WriteSettingsFile(const SettingsRecord& record);
void WriteDeviceConfig(std::vector<uint8_t>& out, const AnalogueManager& manager);
void ReadDeviceConfig(const uint8_t* config, AnalogueManager& manager);
// The writers' path: the live record into the settings file, safely; the
// cause when it could not be written.
WriteFault SaveSettingsFile();
// The name of the settings file in force (the alternate one in a windowed run).
const char* SettingsFileName();

// The record's 62 bytes as the file stores them.
void SettingsToBytes(const SettingsRecord& record, uint8_t* bytes);
void SettingsFromBytes(const uint8_t* bytes, SettingsRecord& record);

// The working-copy protocol.
void CopySettingsToWorkingCopy();
void CopyWorkingCopyToSettings();
