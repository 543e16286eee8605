// A dogfight on the simulation harness: demo mission 7903 with its enemy
// pair (UIDs 1280 and 1281) put head-on in front of the player's flight at
// fixed places, every fighter of both sides engaged, the player's aircraft
// flown by the computer. Once a second (every 100 timer ticks of the game
// clock) a line per fighter: position, movecode, manoeuvre, phase, target
// and range to it, the gun rounds left and the damage word, and a
// checksum of the world.
//
// No GoogleTest here: the simrun command uses it too.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "H/acparts.h"
#include "ai/msgai.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "support/simworld.h"

namespace testsim {

inline constexpr uint16_t kDogfightMission = 0x7903;
inline constexpr uint16_t kEnemyPair[2] = {1280, 1281};
inline constexpr int32_t kDogfightSeconds = 60;

class Dogfight {
public:
    explicit Dogfight(SimWorld& world) : world_(world) {}
    ~Dogfight() { DoneAirCombatModule(); }
    Dogfight(const Dogfight&) = delete;
    Dogfight& operator=(const Dogfight&) = delete;

    // Loads the mission and sets the fight up; false when the mission lacks
    // the player or the enemy pair.
    bool Start() {
        InitAirCombatModule();  // as the game's start-up does
        world_.LoadMission(kDogfightMission);
        SimWorld::Autopilot();
        Aircraft* player = g_FlightModel.player;
        if (player == nullptr) return false;
        std::vector<Aircraft*> ours, theirs;
        for (FormationItem* m = player; m != nullptr; m = m->nextWingman)
            if (m->TypeCode() == item_type::kAircraft) ours.push_back(static_cast<Aircraft*>(m));
        for (int i = 0; i < 2; ++i) {
            Aircraft* e = SimWorld::AircraftByUid(kEnemyPair[i]);
            if (e == nullptr) return false;
            // Head-on, 40000 ahead of the player and 5000 above, 3000 apart.
            Place(e, player->x + (i == 0 ? -1500 : 1500), player->y + 5000, player->z + 40000, 0x8000);
            // Seasoned pilots (the mission's own draw gives them skill 0).
            e->morale = 200;
            e->skill = static_cast<uint8_t>((e->skill & 0xF0) | (i == 0 ? 9 : 7));
            theirs.push_back(e);
        }
        for (size_t i = 0; i < theirs.size(); ++i) KnownAircraftTable::Engage(theirs[i], ours[i % ours.size()]);
        for (size_t i = 0; i < ours.size(); ++i) KnownAircraftTable::Engage(ours[i], theirs[i % theirs.size()]);
        // Items are looked up by UID each time: a wreck may leave the world.
        for (Aircraft* a : theirs) fighters.push_back(a->Uid());
        for (Aircraft* a : ours) fighters.push_back(a->Uid());
        SimWorld::Autopilot();
        return true;
    }

    // One world tick (the computer keeps the player's aircraft); a log
    // line block whenever the game clock passes a whole second.
    void Step() {
        SimWorld::Autopilot();
        const uint32_t before = g_FrameTimer.totalTicks / 100;
        world_.Step();
        if (g_FrameTimer.totalTicks / 100 != before) Log(++seconds_);
    }
    void Run(int32_t seconds) {
        Log(0);
        while (seconds_ < seconds) Step();
    }

    std::string log;
    std::vector<uint16_t> fighters;  // the enemy pair, then the player's flight

private:
    void Place(Aircraft* a, int32_t x, int32_t y, int32_t z, uint16_t heading) {
        world_.grid.RemoveFromSector(a, SectorGrid::SectorOf(a));
        a->x = x, a->y = y, a->z = z;
        a->heading = a->track = heading;
        a->pitch = a->roll = a->bank = 0;
        a->flightPathPitch = 0;
        world_.grid.AddToSector(a);
        g_FlightModel.HandOver(a);
    }
    static int Rounds(Aircraft* a) {
        StateView s = ItemState(a);
        return s.p != nullptr ? s.U16(anim::kFirstSlot + anim::kSlotRounds) : -1;
    }
    static uint32_t Damage(const Aircraft* a) {
        return a->animData != nullptr
                   ? acpart::DamageWord(a->animData, static_cast<uint32_t>(AnimBlockSize(a->animData)))
                   : 0;
    }
    void Line(uint16_t uid) {
        Aircraft* a = SimWorld::AircraftByUid(uid);
        if (a == nullptr) {
            log += std::to_string(seconds_) + " " + std::to_string(uid) + " gone\n";
            return;
        }
        int32_t range = -1;
        const Item* t = a->target;
        if (t != nullptr) range = RangeAndBearing(a, t->x, t->y, t->z).range;
        char line[200];
        std::snprintf(line, sizeof line, "%3d %4d %10d %7d %10d %5u mc %2d m %2d ph %2d tgt %4d r %7d rnd %4d dmg %06x%s\n",
                      seconds_, a->Uid(), a->x, a->y, a->z, a->heading, a->Movecode(), ManoeuvreOf(a), a->phase,
                      t != nullptr ? t->Uid() : 0, range, Rounds(a), Damage(a), a->Destroyed() ? " destroyed" : "");
        log += line;
    }
    void Log(int32_t second) {
        seconds_ = second;
        for (uint16_t uid : fighters) Line(uid);
        char line[64];
        std::snprintf(line, sizeof line, "%3d checksum %08x\n", seconds_, SimWorld::Checksum());
        log += line;
    }

    SimWorld& world_;
    int32_t seconds_ = 0;
};

}  // namespace testsim
