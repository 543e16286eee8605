// Test support: the hardware section of the settings file, until the
// settings file itself is built. The section follows the settings record:
// for each of the eight device slots, slot 0 first, LibraryFile (2 bytes),
// DeviceClass (2), ItemMask (4) and DriverData (16); then the 32 input items
// of 31 bytes each. All numbers little-endian.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "H/codelib.h"
#include "input/analpub.h"

namespace hwconfig {

inline constexpr size_t kSlotBytes = 24;
inline constexpr size_t kSectionBytes = AnalogueManager::kSlots * kSlotBytes + AnalogueManager::kItemBytes;

inline void Put(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i));
}
inline uint32_t Get(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

inline void PutItem(std::string& b, const AnalogueItem& it) {
    Put(b, it.Kind, 1);
    Put(b, static_cast<uint16_t>(it.Value), 2);
    Put(b, it.Centre, 2);
    Put(b, it.RawMin, 2);
    Put(b, it.RawMax, 2);
    Put(b, static_cast<uint16_t>(it.LowRange), 2);
    Put(b, static_cast<uint16_t>(it.HighRange), 2);
    for (int i = 0; i < 8; ++i) Put(b, it.unused[i], 1);
    for (int i = 0; i < 5; ++i) Put(b, it.Prompts[i], 2);
}

inline AnalogueItem GetItem(const std::string& b, size_t at) {
    AnalogueItem it{};
    it.Kind = static_cast<uint8_t>(Get(b, at, 1));
    it.Value = static_cast<int16_t>(Get(b, at + 1, 2));
    it.Centre = static_cast<uint16_t>(Get(b, at + 3, 2));
    it.RawMin = static_cast<uint16_t>(Get(b, at + 5, 2));
    it.RawMax = static_cast<uint16_t>(Get(b, at + 7, 2));
    it.LowRange = static_cast<int16_t>(Get(b, at + 9, 2));
    it.HighRange = static_cast<int16_t>(Get(b, at + 11, 2));
    for (int i = 0; i < 8; ++i) it.unused[i] = static_cast<uint8_t>(Get(b, at + 13 + i, 1));
    for (int i = 0; i < 5; ++i) it.Prompts[i] = static_cast<uint16_t>(Get(b, at + 21 + 2 * i, 2));
    return it;
}

// The section as the settings writer stores it.
inline std::string Write(const AnalogueManager& m) {
    std::string b;
    for (const DeviceSlot& s : m.slots) {
        Put(b, static_cast<uint16_t>(s.LibraryFile), 2);
        Put(b, s.DeviceClass, 2);
        Put(b, s.ItemMask, 4);
        b.append(reinterpret_cast<const char*>(s.DriverData), sizeof s.DriverData);
    }
    for (const AnalogueItem& it : m.items) PutItem(b, it);
    return b;
}

// The section as the settings reader takes it: devices closed; each slot
// takes its stored values unless the stored or the present library is the
// mouse library (which start-up put there); libraries loaded; the items;
// devices checked. Returns what LoadDrivers returned.
inline bool Read(AnalogueManager& m, const std::string& b) {
    m.CloseDevices();
    for (int slot = 0; slot < AnalogueManager::kSlots; ++slot) {
        size_t at = slot * kSlotBytes;
        auto file = static_cast<int16_t>(Get(b, at, 2));
        auto mouse = static_cast<int16_t>(codelib::kMouseLibrary);
        if (file == mouse || m.slots[slot].LibraryFile == mouse) continue;
        m.RestoreSlot(slot, file, static_cast<uint16_t>(Get(b, at + 2, 2)), Get(b, at + 4, 4),
                      reinterpret_cast<const uint8_t*>(b.data() + at + 8));
    }
    bool loaded = m.LoadDrivers();
    size_t items = AnalogueManager::kSlots * kSlotBytes;
    for (int n = 0; n < AnalogueManager::kItems; ++n) m.items[n] = GetItem(b, items + n * sizeof(AnalogueItem));
    m.CheckDevices();
    return loaded;
}

}  // namespace hwconfig
