// simrun: runs a demo battlefield headless for a number of world ticks and
// prints a track table of its aircraft and ground units, and as they
// happen each change of an item's movecode (take-off, attacks, landing,
// parking) and each message in the words of the flight's message row; at
// the end the flight log. Optionally draws the tracks from above into a
// PNG.
//
//   simrun [-m mission] [-n ticks] [-e every] [-p tracks.png] [-s script] [-w 1] [-g 1] [-t type]
//   simrun -d seconds
//
// The mission is a battlefield file number (default 0x7903), read as the
// game reads it: after the area file of the campaign whose missions fly
// it, with that campaign's game mode and new career record (the first
// campaign's for a battlefield none flies); -t gives the squadron's
// aircraft type (otherwise the career record's). The player's aircraft is flown by
// the computer. With a script (the machine's BRV_SCRIPT form: key lines at
// virtual milliseconds, one world tick every 30) the player flies it on the
// flight keys instead, with a new game's flight options, and every tick
// prints the player's attitude, speeds and position. With -w 1 the world ticks also run the player's collision
// and weapons steps, collisions on: space fires the guns, keypad Enter
// drops the bombs. With -g 1 the ground under every item is the
// landscape's, with -g 0 flat ground at 0 once loaded; the default is the
// landscape's with a script (the player takes off from its field, which
// lies above 0) and flat ground without one. With -d it runs the
// dogfight of dogfight.h instead and prints its log, a block of lines each
// simulated second. Runs on the demo data set of the build directory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "3d/shapes.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "files/fileman.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "movecode/flightmd.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "screens/flight/flightkm.h"
#include "screens/flight/flpanel.h"
#include "support/demodisk.h"
#include "support/dogfight.h"
#include "support/simworld.h"

namespace {

struct Options {
    uint16_t mission = 0x7903;
    int32_t ticks = 6000;
    int32_t every = 500;
    std::string png;
    std::string script;
    bool playerSteps = false;
    int32_t dogfight = 0;  // seconds
    int landscapeGround = -1;  // -1: the landscape's with a script, else flat
    int32_t aircraftType = -1;  // the career record's
};

bool Parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "-m") o->mission = static_cast<uint16_t>(std::strtoul(v.c_str(), nullptr, 0));
        else if (a == "-n") o->ticks = std::atoi(v.c_str());
        else if (a == "-e") o->every = std::max(1, std::atoi(v.c_str()));
        else if (a == "-p") o->png = v;
        else if (a == "-s") o->script = v;
        else if (a == "-w") o->playerSteps = std::atoi(v.c_str()) != 0;
        else if (a == "-d") o->dogfight = std::atoi(v.c_str());
        else if (a == "-g") o->landscapeGround = v != "0" ? 1 : 0;
        else if (a == "-t") o->aircraftType = std::atoi(v.c_str());
        else return false;
    }
    return o->ticks >= 0 && o->aircraftType <= kLastAircraftType;
}

// The tracks from above: each item a colour by side, the route points grey.
void DrawTracks(const std::vector<testsim::TraceRow>& rows, const std::string& path) {
    constexpr int kSize = 512;
    if (rows.empty()) return;
    int32_t x0 = rows[0].x, x1 = x0, z0 = rows[0].z, z1 = z0;
    for (const auto& r : rows) x0 = std::min(x0, r.x), x1 = std::max(x1, r.x), z0 = std::min(z0, r.z), z1 = std::max(z1, r.z);
    int64_t span = std::max<int64_t>({int64_t{x1} - x0, int64_t{z1} - z0, 1});
    platform::Image image;
    image.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) image.At(x, y)[0] = 20, image.At(x, y)[1] = 40, image.At(x, y)[2] = 20;
    for (const auto& r : rows) {
        int px = static_cast<int>((int64_t{r.x} - x0) * (kSize - 1) / span);
        int py = kSize - 1 - static_cast<int>((int64_t{r.z} - z0) * (kSize - 1) / span);
        uint8_t* p = image.At(px, py);
        p[0] = static_cast<uint8_t>(r.uid * 73 % 200 + 55);
        p[1] = static_cast<uint8_t>(r.uid * 151 % 200 + 55);
        p[2] = static_cast<uint8_t>(r.uid * 37 % 200 + 55);
    }
    platform::WritePng(image, path);
}

// What an item does under a movecode, for the lines that mark a change.
const char* Doing(uint8_t movecode) {
    static const std::map<uint8_t, const char*> kNames = {
        {0, "route"},          {1, "stopped"},        {3, "transit"},       {4, "take-off"},
        {5, "column"},         {6, "formation"},      {7, "falling wreck"}, {8, "climb-out"},
        {9, "going down"},     {11, "flight model"},  {12, "running out"},  {13, "tipping over"},
        {14, "bombing run"},   {16, "ground attack"}, {53, "intercepting"}, {54, "landing"},
        {55, "air combat"},
    };
    auto it = kNames.find(movecode);
    return it != kNames.end() ? it->second : "other";
}

// What an item does: its movecode and, for one landing, whether it has come
// to rest by its parking place.
struct State {
    uint8_t movecode = 0;
    bool parked = false;
};

// One line for every item whose movecode changed since the last look, and
// one for a landing aircraft that has come to rest: it has parked.
void ReportChanges(int32_t tick, std::map<const MobileItem*, State>& seen) {
    constexpr uint8_t kLanding = 54;
    for (MobileItem* m : testsim::SimWorld::Mobiles()) {
        const State now{m->Movecode(), m->Movecode() == kLanding && m->speed == 0};
        auto it = seen.find(m);
        if (it != seen.end() && it->second.movecode != now.movecode)
            std::printf("%6d %4d %s -> %s\n", tick, m->Uid(), Doing(it->second.movecode), Doing(now.movecode));
        else if (it != seen.end() && now.parked && !it->second.parked)
            std::printf("%6d %4d parked\n", tick, m->Uid());
        seen[m] = now;
    }
}

constexpr platform::Nanos kWorldTick = 30000000;  // 30 ms

// A message in the words of the flight's message row, measured from the
// player's aircraft as it arrives.
void PrintMessage(int32_t tick, const MessageSlot& m) {
    TextManager& t = *g_TextManager;
    bool deadAhead = false;
    const TextRef words = MessageWords(m.messageClass, m.text, g_FlightModel.player, m.subject, &deadAhead);
    if (words == kNoText) return;
    const char* s = t.GetString(words);
    std::printf("%6d message: %s\n", tick, s != nullptr ? s : "");
    t.FreeDynamic(words);
}

// The player's aircraft: position, attitude (angles in 16-bit units), air
// and vertical speed, angle of attack and throttle.
void PrintPlayer(int32_t tick, const Aircraft* a) {
    std::printf("player: %5d %10d %9d %10d %5u %5d %5d %4d %4d %4d %3d\n", tick, a->x, a->y, a->z, a->heading,
                static_cast<int16_t>(a->pitch), static_cast<int16_t>(a->bank), a->speed, a->vy,
                static_cast<int16_t>(a->angleOfAttack), a->throttle);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, &o)) {
        std::fprintf(stderr, "usage: simrun [-m mission] [-n ticks] [-e every] [-p tracks.png] [-s script] [-w 1] [-g 1] [-t type]\n"
                             "       simrun -d seconds\n");
        return 2;
    }
    testsupport::ResetDemoMachine();
    InitFileManModule();
    g_ScreenRecord = new ScreenRecord;
    if (!g_FileManager.Init()) return 1;
    InitTextModule();
    InitShapesModule();
    const uint16_t area = testsim::UseCampaignOf(o.mission);
    if (o.aircraftType >= 0) g_Career.live.FlightPlan().SetAircraftType(static_cast<uint8_t>(o.aircraftType));

    int status = 0;
    if (!o.script.empty()) {
        InitKeyboardModule();
        g_KeyboardHandler->SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
        std::string error;
        if (!platform::LoadScript(o.script, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    if (o.dogfight > 0) {
        testsim::SimWorld world;
        testsim::Dogfight fight(world);
        if (!fight.Start()) {
            std::fprintf(stderr, "the dogfight's mission lacks its fighters\n");
            return 1;
        }
        fight.Run(o.dogfight);
        std::fputs(fight.log.c_str(), stdout);
        DoneShapesModule();
        DoneTextModule();
        return 0;
    }
    {
        testsim::SimWorld world;
        if (o.playerSteps) {
            world.PlayerSteps(true);
            g_Settings.optionSetB = static_cast<uint16_t>(g_Settings.optionSetB | 0x02);  // collisions
        }
        world.landscapeGround = o.landscapeGround < 0 ? !o.script.empty() : o.landscapeGround != 0;
        world.messageSeen = PrintMessage;
        world.LoadMission(o.mission, area);
        if (o.script.empty()) {
            testsim::SimWorld::Autopilot();
        } else {
            // The script's events reach the keyboard as the world ticks go by.
            world.script = [](int32_t) { platform::TheMachine().Advance(kWorldTick); };
            world.SetOptions(option::kSetADefaults, option::kSetBDefaults | g_Settings.optionSetB);
            std::printf("player:  tick          x         y          z  head pitch  bank  spd   vy  aoa thr\n");
        }
        std::vector<testsim::TraceRow> rows;
        std::map<const MobileItem*, State> seen;
        ReportChanges(0, seen);
        std::printf("  tick  uid          x         y          z  head pitch  roll  spd mc  wpt\n");
        for (int32_t t = 0; t <= o.ticks; ++t) {
            if (t % o.every == 0 || !o.png.empty()) {
                for (MobileItem* m : testsim::SimWorld::Mobiles()) {
                    testsim::TraceRow r = testsim::SimWorld::RowOf(world.ticks, m);
                    if (t % o.every == 0) std::fputs(testsim::SimWorld::Format(r).c_str(), stdout);
                    if (!o.png.empty() && t % 10 == 0) rows.push_back(r);
                }
            }
            if (!o.script.empty() && g_FlightModel.player != nullptr) PrintPlayer(world.ticks, g_FlightModel.player);
            if (t < o.ticks) {
                // An attack's start or an engagement hands the aircraft to
                // the player; here the computer keeps it unless a script
                // flies it.
                if (o.script.empty()) testsim::SimWorld::Autopilot();
                world.Step();
                ReportChanges(world.ticks, seen);
            }
        }
        std::printf("\nflight log:\n%s", testsim::SimWorld::FlightLog().c_str());
        std::printf("end reason %d, checksum %u\n", testsim::SimWorld::EndReason(), testsim::SimWorld::Checksum());
        if (!world.firstSectorFault.empty()) {
            std::printf("sector fault: %s\n", world.firstSectorFault.c_str());
            status = 1;
        }
        if (!o.png.empty()) DrawTracks(rows, o.png);
    }
    if (!o.script.empty()) DoneKeyboardModule();
    DoneShapesModule();
    DoneTextModule();
    return status;
}
