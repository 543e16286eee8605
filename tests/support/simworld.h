// The simulation harness: a flight's world without its screen. It builds
// the world in the flight sheet's order (its own sector grid made the
// current grid and the ground's grid, the squadron's aircraft type and the
// game clock set before loading), loads a demo mission, one battlefield
// file or the bytes of one a test compiled, and runs world ticks on a
// fixed-step virtual clock: each step advances the game clock by one world
// tick, runs the caller's script (keys, stick), the world tick's steps
// (the player's collision and weapons steps only when asked for),
// the triggers the flight sheet runs each frame, and checks that every item
// stands in the sector its position gives. Afterwards it hands out items by
// UID, the flight log, the messages, the end reason, a per-item trace and a
// checksum of the world for golden traces.
//
// With the landscape on, the world is the one a flight draws: the
// streamer is reset before the load, and Start3D finishes the flight
// sheet's set-up (the items' shape states, the ground streaming, the frame
// renderer and the streamer's window around the view); the world ticks
// then stream the ground too. The scene table of scenetab.h adds the demo
// region's scenery. simframe.h draws the frames.
//
// No GoogleTest here: the simrun command and the benchmarks use it too.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/settings.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/flightob.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "3d/3dcode.h"
#include "3d/lstream.h"
#include "support/campof.h"
#include "support/scenetab.h"

namespace testsim {

inline constexpr uint16_t kDemoAreaFile = 28351;
inline constexpr int32_t kTicksPerStep = 3;  // timer ticks of one world tick

// One row of an item's trace.
struct TraceRow {
    int32_t tick;
    uint16_t uid;
    int32_t x, y, z;
    uint16_t heading, pitch, roll;
    int16_t speed;
    uint8_t movecode;
    int32_t waypoint;  // UID of the current route point, -1 for none
};

// The world tick's simulation steps; the landscape streamer's only while
// the 3D runs (otherwise the harness flies over flat ground).
class SimSteps : public WorldTickSteps {
public:
    bool streaming = false;
    void StreamLandscapeTick() override {
        if (streaming) g_LandscapeStreamer.StreamLandscapeTick();
    }
    void ScanSightings() override { KnownAircraftTable::ScanSightings(); }
    void GunTick() override {
        if (g_GunList != nullptr) g_GunList->GunTick();
    }
    void MoveMobileItems() override { ::MoveMobileItems(g_MovementLists.currentGrid); }
    void MoveTransientItems() override { ::MoveTransientItems(g_MovementLists.currentGrid); }
    void FlightModelTick() override {
        g_FlightModel.grid = g_MovementLists.currentGrid;
        g_FlightModel.Tick();
    }
    // The player's collision and weapons steps: off unless a run asks for
    // them (SimWorld::PlayerSteps), so the traces of runs without them stay.
    bool playerSteps = false;
    void PlayerCollisionTick() override {
        if (playerSteps) g_TransientManager.PlayerCollisionTick();
    }
    void PlayerWeaponsTick() override {
        if (playerSteps) g_TransientManager.PlayerWeaponsTick(g_FlightModel.player, g_MovementLists.currentGrid);
    }
};

// A computer aircraft of item type 0 built by hand, every field cleared, on
// the grid and (unless it is scenery that never moves) the aircraft list:
// fixtures of the movers' own tests.
inline Aircraft* NewAircraft(SectorGrid& grid, int32_t x, int32_t y, int32_t z, uint16_t heading, int16_t speed,
                             bool mobile = true) {
    auto* a = new Aircraft;
    ClearGroupMember(a, speed);
    a->x = x, a->y = y, a->z = z;
    a->heading = heading;
    a->pitch = a->roll = 0;
    a->shape = 130;
    a->itemType = &ItemTypeOf(0);
    a->target = a->reference = a->attacker = nullptr;
    a->morale = 0;
    a->skill = 6;
    a->manoeuvre = a->phase = 0;
    a->logEntry = nullptr;
    a->throttle = 80;
    a->stickX = a->stickY = a->rudder = 0;
    a->load = 0;
    a->tactics = 1;
    a->wingmanTactic = 0;
    a->groupSetting = 0;
    a->nextFlight = a->formationLeader = nullptr;
    a->fuel = a->itemType->fuelCapacity;
    a->engineSpeed = 0;
    a->flightPathPitch = 0;
    a->groupReference = nullptr;
    a->bank = a->smoothedBank = a->track = 0;
    a->turnRate = 0;
    for (int32_t& sum : a->accumulators) sum = 0;
    a->flightFlags = 0;
    a->indicatedAirspeed = a->airspeed10 = 0;
    for (int16_t& rate : a->rates) rate = 0;
    a->airspeed100 = 0;
    a->animData = NewAnimBlock(anim::kAircraftSize);
    grid.AddToSector(a);
    if (!mobile) return a;
    a->mobileLink = g_MovementLists.aircraftList;
    g_MovementLists.aircraftList = a;
    return a;
}

// A ground unit of item type 21 built the same way.
inline GroundItem* NewGroundUnit(SectorGrid& grid, int32_t x, int32_t z, int16_t speed) {
    auto* g = new GroundItem;
    ClearGroupMember(g, speed);
    g->x = x, g->z = z;
    g->y = 0;
    g->pitch = g->roll = 0;
    g->heading = 0;
    g->shape = 127;
    g->itemType = &ItemTypeOf(21);
    g->animData = nullptr;
    grid.AddToSector(g);
    AddToGroundList(g);
    return g;
}

// A route point at an absolute place.
inline Waypoint* NewPoint(int32_t x, int32_t y, int32_t z, uint8_t action, Waypoint* previous = nullptr) {
    auto* w = new Waypoint;
    w->uidWord = 0;
    w->x = x, w->y = y, w->z = z;
    w->next = nullptr;
    w->previous = previous;
    if (previous != nullptr) previous->next = w;
    w->desiredSpeed = 0;
    w->time = 0;
    w->action = action;
    w->rangeValue = 0;
    w->reference = nullptr;
    return w;
}

class SimWorld {
public:
    SimWorld() {
        previousSteps_ = SetWorldTickSteps(&steps_);
        savedSettings_ = g_Settings;
        savedAccelerate_ = g_FrameTimer.accelerateFlag;
        for (int i = 0; i < kGlobalCount; ++i) savedGlobals_[i] = GetGlobal(i);
        Clean();
    }
    ~SimWorld() {
        Clean();
        SetWorldTickSteps(previousSteps_);
        g_Settings = savedSettings_;
        g_FrameTimer.accelerateFlag = savedAccelerate_;
        for (int i = 0; i < kGlobalCount; ++i) SetGlobal(i, savedGlobals_[i]);
    }
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    // --- Building the world --------------------------------------------------------
    // The flight sheet's set-up before a load.
    void Begin() {
        Clean();
        SetGlobal(kGlobalAircraftType, g_Career.live.FlightPlan().AircraftType());
        g_FrameTimer.totalTicks = static_cast<uint32_t>(g_Career.live.MissionTime()) * 100u;
        flight_ = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);
        g_BattleField.grid = &grid;
        g_FrameTimer.worldTickClock = 0;
        if (landscape) g_LandscapeStreamer.Reset();
        g_Maths.RestoreRandomTable();
        ticks = 0;
    }
    // A demo mission: the area file and the mission's battlefield, as the
    // career record names them.
    void LoadMission(uint16_t battlefield, uint16_t area = kDemoAreaFile) {
        g_Career.live.SetU16(career::kAreaFile, area);
        g_Career.live.SetU16(career::kBattlefieldFile, battlefield);
        Begin();
        g_BattleField.LoadMissionBattlefields(&grid);
        Loaded();
    }
    // One battlefield file by number.
    void LoadFile(uint16_t file) {
        Begin();
        g_BattleField.LoadBattlefield(&grid, file);
        Loaded();
    }
    // A battlefield held in memory (a test's compiled source).
    void LoadBytes(const std::vector<uint8_t>& bytes) {
        Begin();
        g_BattleField.firstUid = kNoUid;
        g_BattleField.ReadFile(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Loaded();
    }

    // One more battlefield held in memory, read into the world as it stands
    // (after an area file, say).
    void AppendBytes(const std::vector<uint8_t>& bytes) {
        Flight::Loading();
        g_BattleField.firstUid = kNoUid;
        g_BattleField.ReadFile(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Loaded();
    }

    // The scene table's items, standing still (none is on a mobile list).
    void AddScene() {
        for (const testscene::SceneRow& r : testscene::kDemoScene) {
            if (r.kind == testscene::SceneKind::kParked || r.kind == testscene::SceneKind::kFlying) {
                NewAircraft(grid, r.x, r.y, r.z, r.heading, 0, false)->shape = r.shape;
                continue;
            }
            auto* item = new HeadingItem;
            item->shape = r.shape;
            item->x = r.x, item->y = r.y, item->z = r.z;
            item->heading = r.heading;
            grid.AddToSector(item);
        }
    }

    // On before a load: no streamer, but every ground query reads the
    // landscape's blocks under it (the real ground everywhere, slower).
    bool landscapeGround = false;

    // --- The 3D ---------------------------------------------------------------------
    // On before Begin: the world is drawn (simframe.h) over streamed ground.
    bool landscape = false;
    // The rest of the flight sheet's set-up once the world is complete.
    void Start3D() {
        grid.EnsureAnimData();
        Flight::WorldStands();
        g_FrameRenderer.Start3D();
        g_LandscapeStreamer.InitWindow();
        steps_.streaming = true;
        started3D_ = true;
    }
    // A re-initialisation of the view (after the eye has jumped).
    static void RestartView() {
        g_LandscapeStreamer.Reset();
        g_LandscapeStreamer.InitWindow();
    }
    // As the flight sheet's destructor stops it (the streamer shut down too).
    void Stop3D() {
        if (!started3D_) return;
        steps_.streaming = false;
        started3D_ = false;
        for (int32_t slot = 1; slot < ShapeInterpreter::kTrailSlots; ++slot) g_ShapeInterpreter.FreeTrail(slot);
        g_FrameRenderer.Stop3D();
        g_LandscapeStreamer.Shutdown();
    }

    // --- Settings -------------------------------------------------------------------
    void SetOptions(uint16_t a, uint16_t b) {
        g_Settings.optionSetA = a;
        g_Settings.optionSetB = b;
    }
    void SetWind(int16_t speed, int16_t x, int16_t z, uint16_t heading) {
        CareerRecord& c = g_Career.live;
        c.SetU16(career::kWindSpeed, static_cast<uint16_t>(speed));
        c.SetU16(career::kWindX, static_cast<uint16_t>(x));
        c.SetU16(career::kWindZ, static_cast<uint16_t>(z));
        c.SetU16(career::kWindHeading, heading);
    }
    // The computer flies the player's aircraft (until the player's own
    // flying exists, the only way it moves).
    static void Autopilot() {
        if (g_FlightModel.player != nullptr) g_FlightModel.SetPlayer(g_FlightModel.player, false);
    }
    void SetAccelerate(bool on) { g_FrameTimer.accelerateFlag = on ? 1 : 0; }
    // The world tick's steps 8 and 9: the player's aircraft collides with
    // what it meets and fires its guns and bombs on the flight keys.
    void PlayerSteps(bool on) { steps_.playerSteps = on; }
    // The eye: on the player's aircraft, or on a named point (no screen is
    // drawn; the view object only says where the world is looked at from).
    void EyeOnPlayer() { g_ViewSelector.followed = g_FlightModel.player; }
    void EyeAt(int32_t x, int32_t y, int32_t z) {
        eye_.x = x, eye_.y = y, eye_.z = z;
        g_ViewSelector.followed = &eye_;
    }

    // --- Running ----------------------------------------------------------------------
    // Runs before each world tick with the tick number: keys, stick.
    std::function<void(int32_t tick)> script;
    // Items whose rows the trace records, and every how many ticks.
    std::vector<uint16_t> traced;
    bool checkSectors = true;  // the benchmarks time the tick alone
    int32_t traceEvery = 100;

    void Step() {
        g_FrameTimer.totalTicks += kTicksPerStep;
        g_FrameTimer.worldTickClock += kTicksPerStep;  // as a due world tick moves it
        if (script) script(ticks);
        RunWorldTick();
        g_TransientManager.DeleteKilled();  // as the frame does after drawing
        g_BattleField.RunTriggers(&grid, nullptr, g_FlightModel.player);
        ++ticks;
        LogMessage();
        if (checkSectors) CheckSectors();
        if (traceEvery > 0 && ticks % traceEvery == 0)
            for (uint16_t uid : traced) Record(uid);
    }
    void Run(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Step();
    }
    // Runs until the predicate holds, at most n ticks; true when it held.
    bool RunUntil(int32_t n, const std::function<bool()>& done) {
        for (int32_t i = 0; i < n; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // --- Results --------------------------------------------------------------------
    static Item* ByUid(uint16_t uid) { return BattleField::ItemByUID(uid); }
    static Aircraft* AircraftByUid(uint16_t uid) {
        Item* item = ByUid(uid);
        return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
    }
    static int32_t EndReason() { return GetGlobal(kGlobalFlightEndReason); }
    // The flight log, one line an entry.
    static std::string FlightLog() {
        std::string out;
        for (FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next) {
            char line[128];
            std::snprintf(line, sizeof line, "leader %d level %d kind %d gains %d losses %d aircraft %d\n",
                          e->leaderUid, e->level, e->kind, e->gains, e->losses, e->aircraft);
            out += line;
        }
        return out;
    }
    // The messages as they arrived (sightings, reports, flak warnings): one
    // line a message, with its tick.
    std::string messageLog;
    // Called with each message as it arrives, after its line is logged.
    std::function<void(int32_t tick, const MessageSlot& message)> messageSeen;
    // The message slots, one line a message in use.
    static std::string Messages() {
        std::string out;
        for (const MessageSlot& m : g_BattleField.messages) {
            if (m.messageClass == 0) continue;
            char line[96];
            std::snprintf(line, sizeof line, "class %d text %d\n", m.messageClass, m.text);
            out += line;
        }
        return out;
    }
    // The mobile items, aircraft then ground units, each list in its order.
    static std::vector<MobileItem*> Mobiles() {
        std::vector<MobileItem*> all;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) all.push_back(m);
        for (MobileItem* m = g_MovementLists.groundList; m != nullptr; m = m->mobileLink) all.push_back(m);
        return all;
    }
    // A checksum over the state of every mobile item.
    static uint32_t Checksum() {
        uint32_t h = 2166136261u;
        auto mix = [&h](uint32_t v) {
            for (int i = 0; i < 4; ++i) h = (h ^ (v >> (8 * i) & 0xFF)) * 16777619u;
        };
        for (MobileItem* m : Mobiles()) {
            mix(m->uidWord), mix(static_cast<uint32_t>(m->x)), mix(static_cast<uint32_t>(m->y));
            mix(static_cast<uint32_t>(m->z)), mix(m->heading), mix(m->pitch), mix(m->roll);
            mix(static_cast<uint16_t>(m->speed)), mix(m->movecode);
            mix(m->waypoint != nullptr ? m->waypoint->Uid() : 0xFFFF);
            if (m->TypeCode() == item_type::kAircraft) mix(static_cast<uint32_t>(static_cast<Aircraft*>(m)->fuel));
        }
        return h;
    }
    static TraceRow RowOf(int32_t tick, const Item* item) {
        TraceRow r{tick, item->Uid(), item->x, item->y, item->z, 0, 0, 0, 0, 0, -1};
        if (item->TypeCode() >= item_type::kMobileItem && item->TypeCode() != item_type::kViewSelector) {
            auto* m = static_cast<const MobileItem*>(item);
            r.heading = m->heading, r.pitch = m->pitch, r.roll = m->roll;
            r.speed = m->speed;
            r.movecode = m->Movecode();
            r.waypoint = m->waypoint != nullptr ? m->waypoint->Uid() : -1;
        }
        return r;
    }
    static std::string Format(const TraceRow& r) {
        char line[160];
        std::snprintf(line, sizeof line, "%6d %4d %10d %9d %10d %5u %5u %5u %4d %2d %4d\n", r.tick, r.uid, r.x, r.y,
                      r.z, r.heading, r.pitch, r.roll, r.speed, r.movecode, r.waypoint);
        return line;
    }
    std::string TraceText() const {
        std::string out;
        for (const TraceRow& r : trace) out += Format(r);
        return out;
    }

    // Empty when every item of the grid stands in the sector its position
    // gives; otherwise the first that does not.
    std::string SectorFault() const {
        for (int32_t n = 0; n < SectorGrid::kSectors; ++n) {
            int guard = 0;
            for (ShapeItem* s = grid.GetSector(n); s != nullptr; s = s->sectorLink) {
                if (++guard > 100000) return "sector " + std::to_string(n) + " list does not end";
                if (SectorGrid::SectorOf(s) != n)
                    return "item " + std::to_string(s->Uid()) + " in sector " + std::to_string(n) + ", belongs in " +
                           std::to_string(SectorGrid::SectorOf(s));
            }
        }
        return {};
    }

    SectorGrid grid;
    std::unique_ptr<GunList> guns;
    int32_t ticks = 0;
    std::vector<TraceRow> trace;
    std::string firstSectorFault;  // the first fault seen after a step

    // The world is complete (a load, or items a caller built after Begin):
    // the flight runs from here.
    void Loaded() {
        // The flight's guns and proximity triggers, as the flight screens
        // gather them once the battlefield stands.
        guns.reset();
        guns = std::make_unique<GunList>(&grid);
        // From here on the ground is what the streamer holds around the eye:
        // with no streamer running, flat ground at 0 (the load itself read
        // the landscape's blocks at once), unless every query is to read
        // the landscape's blocks as the load did.
        if (!landscapeGround) Flight::WorldStands();
        g_ViewSelector.ownItem = static_cast<Aircraft*>(g_FlightModel.player);
        EyeOnPlayer();
    }
private:
    // Every post puts its message into slot 0.
    void LogMessage() {
        const MessageSlot& m = g_BattleField.messages[0];
        if (m.messageClass == 0 || (m.messageClass == lastClass_ && m.text == lastText_ && m.subject == lastSubject_))
            return;
        lastClass_ = m.messageClass, lastText_ = m.text, lastSubject_ = m.subject;
        char line[96];
        std::snprintf(line, sizeof line, "tick %d class %d text %d%s\n", ticks, m.messageClass, m.text,
                      m.messageClass == 7 && (m.text == 512 || m.text == 513) ? " flak" : "");
        messageLog += line;
        if (messageSeen) messageSeen(ticks, m);
    }
    void Record(uint16_t uid) {
        if (Item* item = ByUid(uid)) trace.push_back(RowOf(ticks, item));
    }
    void CheckSectors() {
        if (!firstSectorFault.empty()) return;
        std::string fault = SectorFault();
        if (!fault.empty()) firstSectorFault = "tick " + std::to_string(ticks) + ": " + fault;
    }
    void Clean() {
        Stop3D();
        guns.reset();
        messageLog.clear();
        lastClass_ = 0, lastText_ = 0, lastSubject_ = nullptr;
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        flight_.reset();
        grid.DeleteAllItems();  // a scene built without a flight
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.followed = nullptr;
        SetPlayerAircraft(nullptr);
        trace.clear();
        firstSectorFault.clear();
    }

    SimSteps steps_;
    std::unique_ptr<Flight> flight_;
    bool started3D_ = false;
    WorldTickSteps* previousSteps_ = nullptr;
    SettingsRecord savedSettings_{};
    uint8_t savedAccelerate_ = 0;
    int32_t savedGlobals_[kGlobalCount] = {};
    Item eye_;
    uint8_t lastClass_ = 0;
    uint16_t lastText_ = 0;
    const Item* lastSubject_ = nullptr;
};

}  // namespace testsim
