// The trial of a loaded career's next mission.
#include "screens/shell/mistrial.h"

#include <memory>
#include <utility>

#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/world.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "bfields/savegame.h"
#include "general/maths.h"
#include "screens/maps/campmap.h"
#include "screens/shell/campflow.h"
#include "screens/shell/uigen.h"

namespace {

// What the mission's preparation and its load change outside the world
// they build, kept to be put back.
struct Kept {
    CareerState career = g_Career;
    uint8_t mode = g_GameMode;
    Maths::RandomState random = g_Maths.SaveRandom();
    uint32_t globals[kGlobalCount] = {};

    Kept() {
        for (int i = 0; i < kGlobalCount; ++i) globals[i] = *GlobalDescriptorOf(i).word;
    }
    ~Kept() {
        // Several globals share a word: the first kept value of each word
        // is put back last.
        for (int i = kGlobalCount - 1; i >= 0; --i) *GlobalDescriptorOf(i).word = globals[i];
        g_Maths.PutBackRandom(random);
        g_GameMode = mode;
        g_Career = career;
    }
};

void SwapDeadWorld(DeadWorldData& table) {
    std::swap(g_DeadWorld.stamp, table.stamp);
    for (int c = 0; c < kDeadWorldChunks; ++c) std::swap(g_DeadWorld.chunks[c], table.chunks[c]);
}

constexpr int kLocalMapMode = 3;   // its campaign map is the local map

// The mission's files loaded into a world of their own, which goes again.
bool Resolves() {
    auto world = std::make_unique<SectorGrid>();
    const bool loads = g_BattleField.MissionResolves(world.get());
    DropMissionWorld(world.get());
    return loads;
}

}  // namespace

bool MissionLoads(const CareerRecord& career, int mode, DeadWorldData& table) {
    // A campaign's battlefields stand on its own area: under another's,
    // a route point relative to an item of the area is met unloaded while
    // the battlefield is read, which stops the game.
    if (mode < kCampaignModes && !CampaignHoldsArea(mode, career.CampaignCounter(), career.AreaFile())) return false;
    const Kept kept;
    g_GameMode = static_cast<uint8_t>(mode);
    g_Career.live = career;
    SwapDeadWorld(table);
    PrepareMission();
    SetGlobal(kGlobalAircraftType, g_Career.live.FlightPlan().AircraftType());
    // The items stand on level ground: the trial reads nothing of the
    // landscape, so a career loads without the disc in the drive.
    const uint8_t streaming = GroundAltitude::groundStreaming;
    GroundAltitude::groundStreaming = 1;
    bool loads = Resolves();
    // The fourth campaign's local map loads the mission's events with no
    // battlefield file (the events' own files): tried the same way.
    if (loads && mode == kLocalMapMode) {
        g_Career.live.SetU16(career::kBattlefieldFile, 0);
        loads = Resolves();
    }
    // The shapes the items asked for go too, as the maps let them go.
    g_ShapeManager.FreeAll();
    g_LandscapeRenderer.FreeAltitudeCache();
    GroundAltitude::groundStreaming = streaming;
    SwapDeadWorld(table);
    return loads;
}
