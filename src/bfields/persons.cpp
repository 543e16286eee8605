// The battlefield object: the UID table and its bands, forward references,
// routes, and the loading of a mission's battlefield files.
#include "bfields/persons.h"

#include <unordered_set>
#include <vector>

#include "H/wrap.h"
#include "3d/shapes.h"
#include "3d/world.h"
#include "ai/msgai.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "movecode/movelist.h"

BattleField g_BattleField;

// Band starts in rising order; 4095 closes the last band as an end marker.
const uint16_t kBandTable[kBandStarts] = {0,    256,  512,  640,  768,  1152, 1280, 1344, 1408, 1536,
                                          2496, 2592, 2624, 2688, 2816, 2944, 3008, 3200, 3264, 3328,
                                          3392, 3456, 3504, 3520, 3648, 3712, 3776, 4095};

Trigger* BattleField::triggerList = nullptr;
// The next UID each band hands out; Reset sets each one to its band's start.
uint16_t BattleField::bandCounter[kBandSlots] = {};

// The two slots after the end marker hold 0 until the first reset.
uint16_t BattleField::bandStart[kBandSlots] = {0,    256,  512,  640,  768,  1152, 1280, 1344, 1408, 1536,
                                               2496, 2592, 2624, 2688, 2816, 2944, 3008, 3200, 3264, 3328,
                                               3392, 3456, 3504, 3520, 3648, 3712, 3776, 4095, 0,    0};

Item* PlayerAircraft() { return g_PlayerAircraft; }
void SetPlayerAircraft(Item* aircraft) { g_PlayerAircraft = aircraft; }

namespace {

// What a report line says about the battlefield file it was read from.
std::string BattlefieldFault(int line) {
    using namespace bfline;
    // Builds the wording shared by every case where an element's symbol is of no known kind.
    auto element = [](const char* construct) {
        return std::string("an element of ") + construct + " is of no known kind";
    };
    // Several line codes share one wording, and any code not listed falls to the general default.
    switch (line) {
    case kBadHeader: return "its header is not this program's battlefield header";
    case kNoBfsave: return "no BFSAVE mark follows its header";
    case kTopLevelSymbol: return element("its top level");
    case kTriggerSetVal:
    case kTopLevelSetVal: return "a SetVal does not hold two values";
    case kBadLiteral: return "a game global is named by something other than a number";
    case kSelectIndex: return "a Select has no alternative to choose";
    case kListAsValue: return "a list stands where a value is read";
    case kSkip255: return "a value is marked as no value";
    case kForwardRefZero: return "it names UID 0";
    case kBandOverflow: return "it holds more items than their UID band has room for";
    case kFileEnds: return "it ends inside a construct";
    case kTooDeep: return "its values nest more than 64 deep";
    case kValueCount: return "a Random or Linear does not hold 1 to 3 values";
    case kLiteralRange: return "it names a game global outside 0-120";
    case kUidRange: return "it names a UID above 4095";
    case kNotABand: return "it names a UID band that is no band's start";
    case kItemTypeRange: return "an item type lies outside 0-22";
    case kGroundTypeAircraft: return "an aircraft has a ground item's type";
    case kShapeRange: return "a shape lies outside 1-1022";
    case kMovecodeRange: return "a movecode lies above 63";
    case kFormationRange: return "a formation type lies outside 0-13";
    case kUidTwice: return "it gives a UID to two items";
    case kLeaderNotLoaded: return "a leader is not loaded where it is needed, or leads itself";
    case kRosterSlot: return "a roster slot lies outside 0-23, or a flight beyond the fourth";
    case kPilotKind: return "a pilot set-up is of kind 5-15";
    case kItemListElement: return "an item list holds something other than static items";
    case kGroundGroupSymbol: return element("a ground group");
    case kRouteElement: return element("a route");
    case kRoutePointSymbol: return element("a route point");
    case kUnresolvedAim: return "an item aims at items that are not loaded";
    case kStaticSymbol: return element("a static item");
    case kNoShape: return "a static item has no shape";
    case kRelReference: return "a position is relative to an item that is not loaded or has no angles";
    case kRelSymbol: return element("a relative position");
    case kPositionSymbol: return element("a position");
    case kInterceptCount: return "an intercept does not name two items";
    case kInterceptFirst:
    case kInterceptSecond: return element("an intercept");
    case kInterceptUnresolved: return "an intercept names items that are not loaded";
    case kGroundFormSymbol: return element("a ground formation");
    case kAirGroupSymbol: return element("an air group");
    case kParamSymbol: return element("a parameter list");
    case kFollowerNotLoaded: return "a follower is not loaded where it is needed";
    case kAirFormSymbol: return element("an air formation");
    case kAnimRandom:
    case kAnimGiven:
    case kAnimSquadron:
    case kAnimRoster:
    case kAnimPlayerOnly: return "an aircraft's animation data are not of an aircraft's size";
    case kAttitudeReference: return "an attitude is relative to an item that is not loaded or has no angles";
    case kAttitudeSymbol: return element("an attitude");
    case kUnresolvedPosition: return "a position names an item that is not loaded";
    default: return "it breaks the battlefield format";
    }
}

}  // namespace

// A file being read is named in the report; a check outside its reading
// (a trigger's expression at flight time) gives its line alone.
void BattlefieldFatal(int line) {
    // Only while a data file is in hand is the file named with this fault text; otherwise
    // FatalLine reports the line alone.
    if (g_FileManager.fileInHand != kNoFile) RefuseDataFile(kPersonsLocation, line, BattlefieldFault(line));
    FatalLine(kPersonsLocation, line);
}

// The UID reported is the one at the root of the forward-reference tree, which is any UID still
// unresolved, not necessarily the first one read.
void BattleField::RefuseUnresolved(int line, const std::vector<uint16_t>& files) {
    const int uid = forwardRefs->uid;
    // With a single file, that file is blamed for naming a UID it does not load.
    if (files.size() == 1)
        RefuseDataFile(kPersonsLocation, line, files[0], Formatted("it names UID %d, which it does not load", uid));
    std::string names;
    // Names are joined with ", " after the first, so files A and B give "A, B".
    for (uint16_t file : files) names += (names.empty() ? "" : ", ") + g_FileManager.NameForReport(file);
    FatalLine(kPersonsLocation, line,
              Formatted("Data files %s name UID %d, which none of them loads: one of them is damaged",
                        names.c_str(), uid));
}

// The depth is checked before it is raised, so nesting never exceeds kMaxNesting; Reset puts it
// back to 0.
NestingGuard::NestingGuard(BattleField& bf) : bf_(bf) {
    if (bf_.nesting >= kMaxNesting) BattlefieldFatal(bfline::kTooDeep);
    ++bf_.nesting;
}

// LoadFile clears these bits for each file, and after the read it passes them to the shape
// manager.
BattleField::BattleField() { wantedShapes = wantedBits; }

BattleField::~BattleField() = default;

// --- Reset and loading ---------------------------------------------------------------------

void BattleField::Reset() {
    // The flight log and messages go first; RemoveMessages(0) also drops the steering hint.
    FreeFlightLog();
    RemoveMessages(0);
    newMessage = 0;  // the emptied queue holds nothing new
    g_MovementLists.Clear();
    KnownAircraftTable::ClearKnownAircraft();
    for (int i = 0; i < kBandSlots; ++i) {
        // Before the first reset, the trailing slots hold 0, which UIDbandOf, scanning downward,
        // would take as the band of every UID; they get kNoUid instead, while slot 0 keeps its
        // genuine start of 0.
        if (i > 0 && bandStart[i] == 0) bandStart[i] = kNoUid;
        // Every counter restarts at its band's start, so a new mission hands out the same UIDs
        // again.
        bandCounter[i] = bandStart[i];
    }
    for (Item*& slot : uidTable) slot = nullptr;
    // A load that ended before its check leaves references and a pending
    // file behind; none of them may reach into the next mission, whose
    // route points are new.
    FreeForwardRefs();
    // These items still await their referenced position and never entered a sector, so they are
    // deleted here rather than by the grid.
    for (Item* item : awaitingGrid) SectorGrid::DeleteItem(item);
    awaitingGrid.clear();
    pendingFile = 0;
    pendingSubject = nullptr;
    pendingActor = nullptr;
    nesting = 0;
    // The told list read by FirstTelling is emptied, so each point and its words count as first
    // told again.
    ForgetTold();
    playerWaitedFor = false;
    playerWaitFacesAway = false;
    playerToldPowerCut = false;
    playerWaitDecided = false;
    playerWaitDecidedAt = playerWaitBegan = 0;
    playerChase = PlayerChase{};
    playerTargetDown = 0;
}

// A lone file must resolve every UID it names: any forward reference left after the read is fatal
// and names this file.
void BattleField::LoadBattlefield(SectorGrid* g, uint16_t file) {
    Reset();
    LoadFile(g, file);
    if (Unresolved()) RefuseUnresolved(bfline::kUnresolvedLoad, {file});
}

// LoadFile does not reset, so the UID table, band counters and forward references carry over
// between files loaded in turn; each file only pushes a fresh flight-log entry with no side,
// stamped at load time.
void BattleField::LoadFile(SectorGrid* g, uint16_t file) {
    firstUid = kNoUid;
    auto* entry = new FlightLogEntry{};
    entry->kind = FlightLogEntry::kNoSide;
    entry->timeStamp = static_cast<int32_t>(g_FrameTimer.totalTicks);
    entry->next = flightLog;
    flightLog = entry;

    // The wanted-shape bits start empty for each file, so only that file's shapes are added
    // afterwards.
    for (uint32_t& w : wantedBits) w = 0;
    grid = g;
    {
        FileBlock block(file);
        DataFileInHand inHand(file);
        ReadFile(block.Data(), block.Size());
    }
    g_ShapeManager.AddWanted(wantedShapes);
}

// --- UIDs ------------------------------------------------------------------------------------

Item* BattleField::ItemByUID(uint32_t uid) { return uid < kUidCount ? uidTable[uid] : nullptr; }

// Looks for the slot whose start equals the given band start, then hands out that band's counter
// and advances it.
uint16_t BattleField::NextUID(uint32_t start) {
    for (int i = 0; i < kBandSlots; ++i) {
        if (bandStart[i] != start) continue;
        uint16_t uid = bandCounter[i];
        ++bandCounter[i];
        // The end marker's slot is never the last one, so a next slot exists.
        if (i + 1 >= kBandSlots || bandCounter[i] >= bandStart[i + 1]) BattlefieldFatal(bfline::kBandOverflow);
        return uid;
    }
    // A start value that opens no band gets kNoUid.
    return kNoUid;
}

// Gives the highest band start not above the UID: 1600 gives 1536, and 2496 gives 2496.
uint16_t BattleField::UIDbandOf(uint32_t uid) {
    for (int i = kBandSlots - 1; i >= 0; --i)
        if (bandStart[i] <= uid) return bandStart[i];
    return 0;
}

// Each reference waiting for this UID is taken out and applied in turn, until the tree holds none
// for it.
void BattleField::RegisterItem(Item* item) {
    uint16_t uid = item->Uid();
    if (uid >= kUidCount) return;  // UID 4095 names no item
    uidTable[uid] = item;
    while (ForwardRef* ref = TakeForwardRef(uid)) {
        switch (ref->kind) {
        // The waiting link field receives the item itself, replacing kUnresolvedLink.
        case ForwardRef::kStoreLink:
            *static_cast<Item**>(ref->target) = item;
            break;
        // The waiting item's coordinates were offsets; the referenced item's position is added to
        // them with wrap-around arithmetic.
        case ForwardRef::kAddPosition:
        case ForwardRef::kAddPositionAndLink: {
            auto* target = static_cast<Item*>(ref->target);
            target->x = wrap::Add32(target->x, item->x);
            target->y = wrap::Add32(target->y, item->y);
            target->z = wrap::Add32(target->z, item->z);
            // Only the kind with a link enters the sector grid now, and it leaves awaitingGrid, so
            // Reset no longer deletes it.
            if (ref->kind == ForwardRef::kAddPositionAndLink && grid != nullptr) {
                grid->AddToSector(static_cast<ShapeItem*>(target));
                awaitingGrid.erase(target);
            }
            break;
        }
        }
        // A reference is owned by the tree until it is taken, and it is freed here once applied.
        delete ref;
    }
}

// A UID not yet loaded leaves kUnresolvedLink in the field until RegisterItem stores the item.
void BattleField::LinkByUID(Item** linkField, uint16_t uid) {
    Item* item = ItemByUID(uid);
    if (item != nullptr) {
        *linkField = item;
        return;
    }
    *linkField = kUnresolvedLink;
    // Fields are kind, target, UID and then the left and right children, both empty.
    InsertForwardRef(new ForwardRef{ForwardRef::kStoreLink, linkField, uid, nullptr, nullptr});
}

void BattleField::AddForwardRef(Item* item, uint16_t uid, bool withGrid) {
    auto kind = withGrid ? ForwardRef::kAddPositionAndLink : ForwardRef::kAddPosition;
    InsertForwardRef(new ForwardRef{kind, item, uid, nullptr, nullptr});
}

// The tree is walked without recursion: a file can make it a chain as long
// as its number of references.
void BattleField::InsertForwardRef(ForwardRef* ref) {
    // UID 0 is refused, and the reference is freed before the fault is raised.
    if (ref->uid == 0) {
        delete ref;
        BattlefieldFatal(bfline::kForwardRefZero);
    }
    if (forwardRefs == nullptr) {
        forwardRefs = ref;
        return;
    }
    ForwardRef* node = forwardRefs;
    for (;;) {
        // A repeated UID is chained on the right of its equal, taking over that node's right
        // subtree, so every reference for one UID stays findable by TakeForwardRef.
        if (node->uid == ref->uid) {
            ref->right = node->right;
            node->right = ref;
            return;
        }
        // A reference to the child pointer lets the new node be hung straight into the tree.
        ForwardRef*& link = ref->uid < node->uid ? node->left : node->right;
        if (link == nullptr) {
            link = ref;
            return;
        }
        node = link;
    }
}

// Takes one node awaiting the UID out of the tree: its left subtree takes
// its place, with its right subtree hung on the left subtree's rightmost node.
ForwardRef* BattleField::TakeForwardRef(uint16_t uid) {
    // Walking by pointer to pointer lets the root and a child link be replaced in the same way.
    ForwardRef** place = &forwardRefs;
    while (*place != nullptr && (*place)->uid != uid) place = uid < (*place)->uid ? &(*place)->left : &(*place)->right;
    ForwardRef* node = *place;
    if (node == nullptr) return nullptr;
    // With node 50 having left child 30 (whose rightmost node is 40) and right child 70, 70 is
    // hung under 40 and 30 takes 50's place.
    if (node->left != nullptr) {
        ForwardRef* rightmost = node->left;
        while (rightmost->right != nullptr) rightmost = rightmost->right;
        rightmost->right = node->right;
        *place = node->left;
    } else {
        *place = node->right;
    }
    return node;
}

// A node with a left child is rotated right instead of recursed into; only nodes without a left
// child are deleted, so each step shrinks the tree or its left depth.
void BattleField::FreeForwardRefs() {
    while (ForwardRef* root = forwardRefs) {
        if (root->left != nullptr) {  // rotate, so no recursion is needed
            forwardRefs = root->left;
            root->left = forwardRefs->right;
            forwardRefs->right = root;
        } else {
            forwardRefs = root->right;
            delete root;
        }
    }
}

// --- Routes ------------------------------------------------------------------------------------

void BattleField::AddRoute(uint16_t uid) { routeList = new RouteNode{routeList, uid, 0}; }

// Nested routes link their points into their parent's chain, shared routes
// name the same points again and a route may close on itself: every point
// is collected once before any is deleted.
void BattleField::FreeRoutes() {
    // The vector keeps the order of deletion, and the set keeps each point in it once.
    std::vector<Waypoint*> points;
    std::unordered_set<Waypoint*> seen;
    for (RouteNode* node = routeList; node != nullptr; node = node->next) {
        Item* first = ItemByUID(node->firstUid);
        // A route whose first UID is not loaded, or is not a waypoint, contributes no points.
        if (first == nullptr || first->TypeCode() != item_type::kWaypoint) continue;
        // The walk stops at the chain's end or at the first point already seen, which covers
        // closed routes and shared tails.
        for (auto* p = static_cast<Waypoint*>(first); p != nullptr && seen.insert(p).second; p = p->next)
            points.push_back(p);
    }
    while (RouteNode* node = routeList) {
        routeList = node->next;
        delete node;
    }
    for (Waypoint* p : points) {
        // The UID slot is cleared only while it still holds this point, and pendingSubject is
        // cleared so it does not point at freed memory.
        if (p->Uid() < kUidCount && uidTable[p->Uid()] == p) uidTable[p->Uid()] = nullptr;
        if (pendingSubject == p) pendingSubject = nullptr;
        delete p;
    }
}

// --- Item status ---------------------------------------------------------------------------

namespace {

// flagsType fills the low bits and state sits eight bits up: state 0x05 with flagsType 0x12 gives
// 0x0512.
uint16_t StatusWord(const Item* item) { return static_cast<uint16_t>(item->flagsType | item->state << 8); }

}  // namespace

// An unknown UID and an item whose status word is 0 both give 0.
uint16_t BattleField::UIDStatus(uint32_t uid) {
    Item* item = ItemByUID(uid);
    return item != nullptr ? StatusWord(item) : 0;
}

uint16_t BattleField::SetUIDStatus(uint32_t uid, uint16_t word) {
    Item* item = ItemByUID(uid);
    if (item == nullptr) return 0;
    uint16_t previous = StatusWord(item);
    // Only state changes: its bit 7 is kept and its low seven bits come from the word's high byte,
    // so 0x8312 sets them to 3 and the word's low byte is ignored.
    item->state = static_cast<uint8_t>((item->state & Item::kStateBit7) | ((word >> 8) & 0x7F));
    return previous;
}

// On an early return of 0, the out-parameters are left unwritten; otherwise the status word is
// that of the point's reference item if there is one, else of the point itself.
uint16_t BattleField::FlightStatus(uint32_t uid, uint16_t* pointUid, uint16_t* relativeUid, int32_t* count) {
    Item* item = ItemByUID(uid);
    if (item == nullptr || item->TypeCode() < item_type::kMobileItem) return 0;
    auto* mobile = static_cast<MobileItem*>(item);
    Waypoint* point = mobile->waypoint;
    if (point == nullptr) return 0;
    *pointUid = point->Uid();
    Item* relative = point->reference;
    // The placeholder of an unresolved link counts as no reference, and its UID is reported as
    // kNoUid.
    if (relative == kUnresolvedLink) relative = nullptr;
    *relativeUid = relative != nullptr ? relative->Uid() : kNoUid;
    int32_t intact = 0;
    // Items of ground type and above walk their wingman chain and count the members whose
    // RepairCount is 0; other mobile items count as 1 or 0 by themselves alone.
    if (item->TypeCode() >= item_type::kGroundItem) {
        // A chain that closes on itself is counted once round.
        int steps = 0;
        for (auto* f = static_cast<FormationItem*>(item); f != nullptr && steps < kUidCount; f = f->nextWingman) {
            if (f->RepairCount() == 0) ++intact;
            ++steps;
            // Steps are capped at kUidCount, and the walk also stops as the chain comes back to
            // its first member.
            if (f->nextWingman == item) break;
        }
    } else if (item->RepairCount() == 0) {
        intact = 1;
    }
    *count = intact;
    return StatusWord(relative != nullptr ? relative : point);
}
