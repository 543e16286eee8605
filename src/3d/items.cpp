// The item classes: construction, copying and destruction of the levels of
// the one inheritance chain, and the per-item shape state blocks they own.
#include "3d/items.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "3d/transite.h"

// --- Shape state blocks -----------------------------------------------------------

namespace {

// The length lives in a header in front of the bytes the item sees. The
// heap's small slots need not be aligned, so the header is copied, not
// addressed as a record; whole 16-byte units keep the blocks aligned where
// the heap gives aligned slots.
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kUnit = 16;

uint8_t* HeaderOf(const uint8_t* block) { return const_cast<uint8_t*>(block) - kHeaderBytes; }

}  // namespace

uint8_t* NewAnimBlock(uint32_t size) {
    std::size_t bytes = (std::size_t{kHeaderBytes} + size + kUnit - 1) / kUnit * kUnit;
    auto* raw = static_cast<uint8_t*>(::operator new(bytes, std::nothrow));
    if (raw == nullptr) return nullptr;
    std::memset(raw, 0, bytes);
    std::memcpy(raw, &size, sizeof size);
    return raw + kHeaderBytes;
}

void FreeAnimBlock(uint8_t* block) {
    if (block == nullptr) return;
    ::operator delete(HeaderOf(block));
}

uint32_t AnimBlockSize(const uint8_t* block) {
    if (block == nullptr) return 0;
    uint32_t size;
    std::memcpy(&size, HeaderOf(block), sizeof size);
    return size;
}

// --- Item -------------------------------------------------------------------------

// An item starts at the origin: one made on the stack and placed only in
// part must not read another item's leftovers.
Item::Item() : uidWord(0), flagsType(0), state(0), x(0), y(0), z(0) {}

// The UID, the four flags, the class flags, the type code, the repair count
// and unit and the position; bit 7 of the state byte is not part of the
// state and stays clear.
Item::Item(const Item& other)
    : uidWord(other.uidWord), flagsType(other.flagsType),
      state(static_cast<uint8_t>(other.state & ~kStateBit7)), x(other.x), y(other.y), z(other.z) {}

// --- Waypoint ---------------------------------------------------------------------

Waypoint::Waypoint()
    : next(nullptr), previous(nullptr), desiredSpeed(0), time(0), action(0), rangeValue(0), reference(nullptr) {
    SetTypeCode(item_type::kWaypoint);
}

Waypoint::~Waypoint() { next = nullptr; }

// --- The shape levels -------------------------------------------------------------

ShapeItem::ShapeItem() : animData(nullptr), sectorLink(nullptr) {
    SetTypeCode(item_type::kShapeItem);
}

// The copy takes no ownership of the source's shape state: two owners
// would free one block twice.
ShapeItem::ShapeItem(const ShapeItem& other)
    : Item(other), animData(nullptr), sectorLink(other.sectorLink), shape(other.shape) {}

ShapeItem::~ShapeItem() { ReleaseAnimData(); }

void ShapeItem::ReleaseAnimData() {
    if (TypeCode() >= item_type::kShapeItem) FreeAnimBlock(animData);
    animData = nullptr;
}

HeadingItem::HeadingItem() { SetTypeCode(item_type::kHeadingItem); }
HeadingItem::HeadingItem(const HeadingItem& other) : ShapeItem(other), heading(other.heading) {}

PitchItem::PitchItem() { SetTypeCode(item_type::kPitchItem); }
PitchItem::PitchItem(const PitchItem& other) : HeadingItem(other), pitch(other.pitch) {}

AttitudeItem::AttitudeItem() { SetTypeCode(item_type::kAttitudeItem); }
AttitudeItem::AttitudeItem(const AttitudeItem& other) : PitchItem(other), roll(other.roll) {}

MovingItem::MovingItem() { SetTypeCode(item_type::kMovingItem); }

MobileItem::MobileItem() : waypoint(nullptr) { SetTypeCode(item_type::kMobileItem); }

TransientItem::TransientItem() {
    g_TransientItemCount++;
    SetTypeCode(item_type::kTransientItem);
}

// Overwritten by the ground and air levels.
FormationItem::FormationItem() {}

GroundItem::GroundItem() { SetTypeCode(item_type::kGroundItem); }

namespace {
std::unordered_map<const Item*, std::unique_ptr<TerrainProfileData>>& Profiles() {
    static std::unordered_map<const Item*, std::unique_ptr<TerrainProfileData>> profiles;
    return profiles;
}
}  // namespace

TerrainProfileData* TerrainProfileOf(const Item* vehicle) {
    auto it = Profiles().find(vehicle);
    return it != Profiles().end() ? it->second.get() : nullptr;
}

TerrainProfileData* NewTerrainProfile(const Item* vehicle) {
    auto& slot = Profiles()[vehicle];
    slot = std::make_unique<TerrainProfileData>();
    return slot.get();
}

void FreeTerrainProfile(const Item* vehicle) { Profiles().erase(vehicle); }
AirItem::AirItem() { SetTypeCode(item_type::kAirItem); }
Aircraft::Aircraft() { SetTypeCode(item_type::kAircraft); }
