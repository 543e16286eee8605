// The analogue input manager and its code space. The code space is
// executable memory of the program laid out like an input library's marked
// part, with room for several libraries stacked one after another; they
// share the one EXITOVER marker at its end.
#include "input/analpub.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "H/codelib.h"
#include "files/loadlib.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/hardinit.h"
#include "platform/codemem.h"

namespace {

using namespace codelib;
using namespace codelib::analogue;

// Every placeholder entry is a trap (ud2): each caller loads a library first.
constexpr int kTrap = kRoomStart + 2;
// The two bytes written at kTrap, the target of every jump slot until a library is loaded.
constexpr uint8_t kTrapCode[] = {0x0F, 0x0B};

uint8_t* LayOut() {
    uint8_t* s = platform::AllocCode(kSpaceBytes);
    PutMarker(s, kHead, kCode);
    // The filler bytes end just before kHeadReturn.
    std::memcpy(s + kHeadReturn - 1, kHeadFiller, sizeof kHeadFiller);
    for (int entry : {kInitDevice, kCheckDevice, kCloseDevice, kConfigureItems, kReadCalibrate,
                      kReadDetect})
        PutJumpSlot(s + entry, s + kTrap);
    // The read-items entry is a wrapper: its start bytes, then a jump slot to the trap whose first
    // byte is turned into kCall, then the end bytes after that slot's five bytes.
    uint8_t* w = s + kReadItems;
    std::memcpy(w, kWrapperStart, sizeof kWrapperStart);
    w += sizeof kWrapperStart;
    PutJumpSlot(w, s + kTrap);  // then made a call: the wrapper returns through its own ret
    w[0] = kCall;
    std::memcpy(w + 5, kWrapperEnd, sizeof kWrapperEnd);
    PutMarker(s + kRealCode, kReal, kCode);
    s[kRoomStart + 1] = 0xC3;
    std::memcpy(s + kTrap, kTrapCode, sizeof kTrapCode);
    // The exit marker sits at the end of the room after kRoomStart.
    PutMarker(s + kRoomStart + kRoom, kExit, kOver);
    // Sealed only after every byte above is in place.
    platform::SealCode(s);
    return s;
}

}  // namespace

uint8_t* AnalogueCodeSpace() {
    // A function-local static is laid out once, on first use. Later InitAnalogueModule calls reuse
    // the same space.
    static uint8_t* space = LayOut();
    return space;
}

const char* InputDriverKeycode() { return kInputKeycode.text; }

// --- The analogue input manager -------------------------------------------------------

namespace {

// Items 4 and 5. ReadItems returns values in ascending item order, so UpdateMousePointer gets item
// 4 in motion[0] and item 5 in motion[1].
constexpr uint32_t kPointerItems = (1u << 4) | (1u << 5);
// stickport keeps its axis map, four item numbers, at slot offset 0x1C.
constexpr int kAxisMap = 0x1C - 0x10;
constexpr int kAxisMapBytes = 4;

constexpr uint16_t kInputLibraries[] = {codelib::kStickLibrary, codelib::kPadLibrary, codelib::kMouseLibrary,
                                        codelib::kStartupInputLibrary};

// The file number is compared as uint16_t, so a negative number matches only a list entry with the
// same bit pattern.
bool IsInputLibrary(int16_t file) {
    for (uint16_t n : kInputLibraries)
        if (static_cast<uint16_t>(file) == n) return true;
    return false;
}

// Where libraries were loaded into the analogue code space and still lie
// whole: a slot whose file number is 0 uses the library at its load
// position only when one was loaded there.
struct LoadedRange {
    // A half-open range [base, end) of one loaded library.
    const uint8_t* base;
    const uint8_t* end;
};
std::vector<LoadedRange> g_Loaded;

void NoteLoad(const uint8_t* base, const uint8_t* end) {
    // Any recorded range overlapping the new one is dropped, because the new load overwrote it.
    // For example, [100,200) goes when [150,250) arrives, while [200,300) stays.
    std::erase_if(g_Loaded, [&](const LoadedRange& r) { return r.base < end && base < r.end; });
    g_Loaded.push_back({base, end});
}

// Only a library that begins exactly at `position` counts.
bool LibraryAt(const uint8_t* position) {
    for (const LoadedRange& r : g_Loaded)
        if (r.base == position) return true;
    return false;
}

// An entry point is the slot's code base plus a fixed offset, the same offsets LayOut fills in the
// code space head.
template <typename F>
F Entry(const DeviceSlot& s, int offset) {
    return reinterpret_cast<F>(s.Code.Base + offset);
}

// Null while there is no screen record; the same holds for EventSink without a keyboard handler.
uint8_t* DosBuffer() { return g_ScreenRecord != nullptr ? g_ScreenRecord->DosBuffer : nullptr; }

KeyEventSink* EventSink() { return g_KeyboardHandler != nullptr ? &g_KeyboardHandler->Sink() : nullptr; }

// True only when all kGroupSize bytes are kNoItem.
bool EmptyGroup(const uint8_t* group) {
    for (int k = 0; k < AnalogueManager::kGroupSize; ++k)
        if (group[k] != AnalogueManager::kNoItem) return false;
    return true;
}

// Little-endian, low byte first: 300 is stored as 0x2C, 0x01.
void Put16(uint8_t* p, int32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Holds the manager so InitAnalogueModule can destroy and rebuild it in place; g_AnalogueManager
// points into it.
std::optional<AnalogueManager> g_Instance;
PointerState g_Pointer;
// The hook that was installed before MovePointer, restored by DoneAnalogueModule.
void (*g_PreviousPointerHook)() = nullptr;

void MovePointer() { UpdateMousePointer(g_Pointer, 0); }

}  // namespace

AnalogueManager* g_AnalogueManager = nullptr;

// No slot has written its groups yet: the table is empty.
AnalogueManager::AnalogueManager() : services(&platform::TheMachineServices()) {
    // Filling with kNoItem makes every group empty for EmptyGroup and GroupItem.
    std::memset(groups, kNoItem, sizeof groups);
}

// The destructor closes devices, so resetting g_Instance in Init or Done runs each library's close
// entry.
AnalogueManager::~AnalogueManager() { CloseDevices(); }

// An out-of-range slot is ignored; GetSlotItems likewise leaves `where` untouched.
void AnalogueManager::SetSlotItems(int slot, const uint32_t* mask) {
    if (slot >= 0 && slot < kSlots) slots[slot].ItemMask = *mask;
}

void AnalogueManager::GetSlotItems(int slot, uint32_t* where) const {
    if (slot >= 0 && slot < kSlots) *where = slots[slot].ItemMask;
}

bool AnalogueManager::RestoreSlot(int slot, int16_t libraryFile, uint16_t deviceClass, uint32_t itemMask,
                                  const uint8_t* driverData) {
    if (slot < 0 || slot >= kSlots) return false;
    // A file of -1 means no library and 0 means the library already loaded at the load position.
    // Any other number must be one of the four input libraries.
    if (libraryFile != -1 && libraryFile != 0 && !IsInputLibrary(libraryFile)) return false;
    // Only stickport reads its data as item numbers; no other library's
    // data ever holds numbers above 31 there but 255.
    for (int i = 0; i < kAxisMapBytes; ++i) {
        // Each axis map byte must be below kItems or equal kNoItem.
        uint8_t item = driverData[kAxisMap + i];
        if (item >= kItems && item != kNoItem) return false;
    }
    // Every check is made before any field is written, so rejected data leaves the slot unchanged.
    DeviceSlot& s = slots[slot];
    s.LibraryFile = libraryFile;
    s.DeviceClass = deviceClass;
    s.ItemMask = itemMask;
    std::memcpy(s.DriverData, driverData, sizeof s.DriverData);
    return true;
}

bool AnalogueManager::LoadDrivers() {
    uint8_t* space = AnalogueCodeSpace();
    // Libraries are stacked from the start of the space; each newly loaded library's end becomes
    // the next position. Slots using file 0 do not advance it.
    uint8_t* position = space;
    for (DeviceSlot& s : slots) {
        if (s.LibraryFile == -1) continue;
        // A range the slot did not own is only forgotten.
        if (s.Code.Size == -1) {
            // Size -1 marks a range borrowed from an earlier load.
            s.Code.Base = nullptr;
            s.Code.Size = 0;
        }
        uint8_t* end = nullptr;
        if (s.LibraryFile == 0) {
            // A slot with file 0 is skipped when no library begins at this position.
            if (!LibraryAt(position)) continue;  // nothing there to call
            s.Code.Base = position;
            s.Code.Size = -1;
        } else {
            if (!IsInputLibrary(s.LibraryFile)) continue;
            // The head is copied to the load position first, so each stacked library starts behind
            // the same head.
            CopyCodeSpaceHead(position, space);
            end = CodeSlot::LoadLibrary(s.Code, position, InputDriverKeycode(),
                                        static_cast<uint16_t>(s.LibraryFile));
            // Recorded so a later load over this range forgets it, and so LibraryAt can find it.
            NoteLoad(s.Code.Base, s.Code.Base + s.Code.Size);
        }
        // The first failing init ends the whole load with false; later slots are not loaded.
        if (!Entry<DeviceEntry>(s, kInitDevice)(&s, DosBuffer(), this)) return false;
        // The position advances only after a newly loaded library has initialised.
        if (end != nullptr) position = end;
    }
    return true;
}

bool AnalogueManager::CheckDevices() {
    for (DeviceSlot& s : slots) {
        // Slots whose code size is 0 never had code. Borrowed ranges (size -1) are checked as
        // well. The first failure ends the check with false.
        if (s.Code.Size == 0) continue;
        if (!Entry<DeviceEntry>(s, kCheckDevice)(&s, DosBuffer(), this)) return false;
    }
    return true;
}

bool AnalogueManager::CloseDevices() {
    for (DeviceSlot& s : slots) {
        if (s.Code.Size == 0) continue;
        if (!Entry<DeviceEntry>(s, kCloseDevice)(&s, DosBuffer(), this)) return false;
        // Only ranges this slot loaded itself are unlocked.
        if (s.Code.Size != -1) CodeSlot::Unlock(s.Code);
    }
    return true;
}

int32_t AnalogueManager::ConfigureSlot(int slot) {
    if (slot < 0 || slot >= kSlots) return 0;
    // currentSlot changes even when 0 is returned. ItemInfo and the group reads use it afterwards.
    currentSlot = slot;
    // A library that ends its list early must not leave older groups counted.
    std::memset(groups, kNoItem, sizeof groups);
    DeviceSlot& s = slots[slot];
    if (s.Code.Base == nullptr) return 0;
    uint8_t* cursor = &groups[0][0];
    // The library writes item numbers through the cursor, starting at groups[0][0].
    Entry<ConfigureEntry>(s, kConfigureItems)(&s, DosBuffer(), this, &cursor);
    int32_t count = 0;
    while (count < kGroups && !EmptyGroup(groups[count])) ++count;
    return count;
}

const uint8_t* AnalogueManager::GroupItem(int group, int index) const {
    if (group < 0 || group >= kGroups || index < 0 || index >= kGroupSize) return nullptr;
    const uint8_t* n = &groups[group][index];
    // Yields a pointer only for a valid item number, so kNoItem or any byte of kItems or more
    // gives null.
    return *n < kItems ? n : nullptr;
}

uint8_t AnalogueManager::ItemKind(int group, int index) const {
    const uint8_t* n = GroupItem(group, index);
    return n != nullptr ? items[*n].Kind : static_cast<uint8_t>(kItemNotAxis);
}

uint8_t AnalogueManager::ItemInfo(int group, int index, uint16_t* deviceClass, uint16_t* second,
                                  uint16_t* third) const {
    *second = *third = 0;
    *deviceClass = slots[currentSlot].DeviceClass;
    const uint8_t* n = GroupItem(group, index);
    if (n == nullptr) return kItemNotAxis;
    *second = items[*n].Prompts[1];
    *third = items[*n].Prompts[2];
    return items[*n].Kind;
}

uint8_t AnalogueManager::ItemLimits(int group, int index, uint16_t* first, uint16_t* fourth,
                                    uint16_t* fifth) const {
    *first = *fourth = *fifth = 0;
    const uint8_t* n = GroupItem(group, index);
    if (n == nullptr) return kItemNotAxis;
    *first = items[*n].Prompts[0];
    *fourth = items[*n].Prompts[3];
    *fifth = items[*n].Prompts[4];
    return items[*n].Kind;
}

bool AnalogueManager::ReadGroupWith(int entry, int group, int16_t* values) {
    // A bit mask of the group's items, for example bit 4 for item 4.
    uint32_t wanted = 0;
    for (int k = 0; k < kGroupSize; ++k)
        if (const uint8_t* n = GroupItem(group, k)) wanted |= 1u << *n;
    DeviceSlot& s = slots[currentSlot];
    bool result = false;
    if (s.Code.Base != nullptr) {
        if (entry == kReadItems)
            result = Entry<ReadItemsEntry>(s, entry)(&s, DosBuffer(), this, &wanted, nullptr);
        else
            result = Entry<ReadEntry>(s, entry)(&s, DosBuffer(), this, &wanted);
    }
    for (int k = 0; k < kGroupSize; ++k) {
        const uint8_t* n = GroupItem(group, k);
        // Values are taken from the items table whatever the call returned. Missing items read as
        // kNotServed.
        values[k] = n != nullptr ? items[*n].Value : static_cast<int16_t>(kNotServed);
    }
    return result;
}

bool AnalogueManager::ReadGroupCalibrate(int group, int16_t* values) {
    return ReadGroupWith(kReadCalibrate, group, values);
}
bool AnalogueManager::ReadGroupDetect(int group, int16_t* values) {
    return ReadGroupWith(kReadDetect, group, values);
}
bool AnalogueManager::ReadGroup(int group, int16_t* values) { return ReadGroupWith(kReadItems, group, values); }

bool AnalogueManager::ReadItems(const uint32_t* mask, int16_t* values) {
    const uint32_t wanted = *mask;
    uint32_t remaining = wanted;
    bool reported = false;
    for (DeviceSlot& s : slots) {
        // Each item goes to the first slot in slot order whose mask has it; later slots never
        // receive it.
        uint32_t served = remaining & s.ItemMask;
        // A slot without code claims nothing, so a later slot may still serve those items.
        if (served == 0 || s.Code.Base == nullptr) continue;
        remaining &= ~served;
        reported |= Entry<ReadItemsEntry>(s, kReadItems)(&s, DosBuffer(), this, &served, EventSink());
    }
    int k = 0;
    for (int n = 0; n < kItems; ++n) {
        uint32_t bit = 1u << n;
        if ((wanted & bit) == 0) continue;
        // Values are packed densely in ascending item order, and unclaimed items read kNotServed.
        // For example, a mask of items 4 and 5 fills values[0] and values[1].
        values[k++] = (remaining & bit) != 0 ? static_cast<int16_t>(kNotServed) : items[n].Value;
    }
    return reported;
}

bool AnalogueManager::Serves(int item) const {
    if (item < 0 || item >= kItems) return false;
    for (const DeviceSlot& s : slots)
        if (s.Code.Base != nullptr && (s.ItemMask >> item & 1) != 0) return true;
    return false;
}

namespace {
// The pointer stays inside the screen record's virtual rectangle (a sheet
// may shorten it); the whole screen while there is none.
void ClampToScreen(int32_t& x, int32_t& y) {
    // Example: left 10 and width 100 clamp x to 10..109.
    int32_t left = 0, top = 0, width = kVirtualWidth, height = kVirtualHeight;
    if (g_ScreenRecord != nullptr && g_ScreenRecord->virtualWidth > 0 && g_ScreenRecord->virtualHeight > 0) {
        left = g_ScreenRecord->virtualX;
        top = g_ScreenRecord->virtualY;
        width = g_ScreenRecord->virtualWidth;
        height = g_ScreenRecord->virtualHeight;
    }
    x = std::clamp(x, left, left + width - 1);
    y = std::clamp(y, top, top + height - 1);
}
}  // namespace

void UpdateMousePointer(PointerState& state, int32_t character) {
    if (g_AnalogueManager == nullptr || g_KeyboardHandler == nullptr) return;
    state.tick = g_FrameTimer.Elapsed();
    // Zero elapsed time resets lastTick, so the next nonzero tick is handled.
    if (state.tick == 0) {
        state.lastTick = 0;
        return;
    }
    if (state.tick == state.lastTick) return;  // at most once a timer tick
    state.lastTick = state.tick;
    uint32_t mask = kPointerItems;
    int16_t motion[2];
    g_AnalogueManager->ReadItems(&mask, motion);
    uint8_t* position = g_KeyboardHandler->PointerPosition();
    int16_t point[2];
    // CopyPoint reads the stored coordinates; Put16 writes them back in the same little-endian
    // form.
    CopyPoint(point, position);
    int32_t x = point[0];
    int32_t y = point[1];
    // Motion is added only when a slot serves the X item. Otherwise the position is just clamped.
    if (g_AnalogueManager->Serves(kPointerX)) {
        x += motion[0];
        y += motion[1];
    }
    ClampToScreen(x, y);
    Put16(position, x);
    Put16(position + 2, y);
    // The pointer is redrawn only when its position or character changes.
    if (x == state.drawnX && y == state.drawnY && character == state.drawnCharacter) return;
    state.drawnX = x;
    state.drawnY = y;
    state.drawnCharacter = character;
    if (g_ScreenRecord != nullptr) g_ScreenRecord->DrawMousePointer(x, y, character);
}

void InitAnalogueModule() {
    // The old manager is destroyed first, closing its devices, and the record of loaded ranges is
    // cleared before the new one is built.
    g_Instance.reset();
    g_Loaded.clear();
    g_Instance.emplace();
    g_AnalogueManager = &*g_Instance;
    g_Pointer = PointerState{};
    // The check keeps a second Init from saving MovePointer as the previous hook.
    if (screenhooks::UpdateMousePointer != MovePointer) g_PreviousPointerHook = screenhooks::UpdateMousePointer;
    screenhooks::UpdateMousePointer = MovePointer;
}

void DoneAnalogueModule() {
    // Without a saved hook, MovePointer stays installed; with g_AnalogueManager null it then
    // returns at once.
    if (g_PreviousPointerHook != nullptr) screenhooks::UpdateMousePointer = g_PreviousPointerHook;
    g_PreviousPointerHook = nullptr;
    g_AnalogueManager = nullptr;
    g_Instance.reset();
}
