// The gallery's career screens: the front-end shell of each campaign with
// every frame its hub leads to, the roots it switches to, and the sheets
// between missions.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "general/keyboard.h"
#include "gallery/cases.h"
#include "screens/maps/campmap.h"
#include "screens/maps/mapinfo.h"
#include "screens/mplayer/connect.h"
#include "screens/mplayer/mplayer.h"
#include "screens/reports/campend.h"
#include "screens/reports/carevent.h"
#include "screens/reports/outcome.h"
#include "screens/reports/rframes.h"
#include "screens/reports/summary.h"
#include "screens/setup/flights.h"
#include "screens/setup/flplan.h"
#include "screens/setup/missetup.h"
#include "screens/shell/campsel.h"
#include "screens/shell/filesel.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "screens/shell/unopened.h"

namespace gallerycases {
namespace {

using gallery::Gallery;

constexpr int kSlideFrames = 40;   // a companion panel has slid in
constexpr uint16_t kTab = 0x0F;
constexpr int16_t kFlyY = 400;     // the hub's start of the mission
constexpr uint8_t kEscortLostKind = 2, kEscortDoneKind = 4;   // the route points after the escort's goal

// A new career of the mode at a campaign step, with the campaign's default
// pilot's name.
void Career(int mode, int16_t counter = 0) {
    g_GameMode = static_cast<uint8_t>(mode);
    NewCareer();
    CareerRecord& c = g_Career.live;
    if (counter == 0) return;
    c.SetI16(career::kCampaignCounter, counter);
    CareerRecord::SetMission(c, &CampaignMission(mode, counter, 0));
}

ShellSheet* Shell() { return dynamic_cast<ShellSheet*>(TopSheet); }

// The shell's current frame writes the state and closes, as its buttons do.
bool ToState(Gallery& g, ShellState state, int frames = kSlideFrames) {
    ShellSheet* s = Shell();
    if (s == nullptr || s->currentFrame == nullptr) return false;
    s->state = static_cast<uint8_t>(state);
    s->currentFrame->Close(shell::kRedrawParent);
    g.Frames(frames);
    return true;
}

struct StateShot {
    ShellState state;
    const char* name;
    const char* caption;
};
const StateShot kFrames[] = {
    {ShellState::EventPager, "news", "the news pages"},
    {ShellState::Roster, "roster", "the roster"},
    {ShellState::HotSpotMenu, "hotspot", "the hot-spot menu"},
    {ShellState::MissionPage, "mission-page", "the mission pages"},
    {ShellState::SaveGame, "save", "the save frame"},
    {ShellState::LoadGame, "load", "the load frame"},
    {ShellState::Options, "options", "the options hub from the shell"},
    {ShellState::SkipFlight, "reset", "the result-reset sheet"},
    {ShellState::CampaignMap, "map", "the campaign map"},
    {ShellState::FlightPlan, "flight-plan", "the flight plan"},
    {ShellState::MissionSetup, "mission-setup", "the mission set-up"},
};

void ShellOfMode(Gallery& g, int mode) {
    const std::string m = std::to_string(mode);
    Career(mode, 3);
    g.Root(NewShellSheet, kSlideFrames);
    g.Shot("shell-" + m, "the front-end shell of campaign " + m + ": the hub and the status panel");
    if (mode == 0) {
        // Tab round the hub: the focus on each button in the keys' order.
        Sheet* hub = FocusSheet;
        for (int k = 1; k < 16; ++k) {
            g.Keys({kTab}, 3);
            if (FocusSheet != hub || hub->current == nullptr) break;
            g.Shot("shell-0-tab-" + std::to_string(k), "the hub of campaign 0 after " + std::to_string(k) +
                                                           " presses of Tab");
            if (hub->current->y == kFlyY) break;   // round to the start of the mission
        }
    } else {
        g.FocusNth(1);
        g.Shot("shell-" + m + "-focus", "the shell of campaign " + m + ", the hub's second button focused");
    }
    for (const StateShot& k : kFrames) {
        // Only the second campaign's hub leads to the mission pages.
        if (!ShellStateReady(k.state) || (k.state == ShellState::MissionPage && mode != 1)) continue;
        Career(mode, 3);
        // The mission pages open on the page a page plate chose.
        if (k.state == ShellState::MissionPage) g_Career.live.SetI16(career::kMissionPage, 1);
        g.Root(NewShellSheet, kSlideFrames);
        if (!ToState(g, k.state)) continue;
        g.Shot(std::string(k.name) + "-" + m, std::string(k.caption) + ", campaign " + m);
    }
}

// Mode 1's mission choice: from rank 1 on the hub offers the mission pages.
void MissionChoice(Gallery& g) {
    Career(1, 3);
    g_Career.live.SetU8(career::kPlayerRank, 1);
    g.Root(NewShellSheet, kSlideFrames);
    if (ToState(g, ShellState::MissionChoice)) g.Shot("mission-choice-1", "the mission choice, campaign 1");
}

// The save frame with a name that exists: the question whether to replace it.
void SaveQuestion(Gallery& g) {
    Career(0, 3);
    g.Root(NewShellSheet, kSlideFrames);
    if (!ToState(g, ShellState::SaveGame)) return;
    for (uint16_t key : {0x30, 0x13, 0x18, 0x11, 0x31}) {   // B R O W N: the name field has the keys
        Gallery::Key(key);
        g.Frames(2);
    }
    g.Shot("save-typed-0", "the save frame, a name typed");
    Gallery::Key(0x1C);   // Enter in the name saves under it
    g.Frames(4);
    g.Shot("save-question-0", "the save frame asking whether to replace a saved career");
}

// The news page of a day with news (the new mission's notice), and of a
// day whose news item has no text (a mission without a notice).
void NewsPages(Gallery& g) {
    struct Page {
        int16_t variant;
        const char* name;
        const char* caption;
    };
    for (const Page& p : {Page{0, "news-notice-0", "the news page: the mission's notice"},
                          Page{1, "news-none-0", "the news page of a day without news"}}) {
        Career(0, 3);
        CareerRecord& c = g_Career.live;
        c.SetI16(career::kMissionVariant, p.variant);
        CareerRecord::SetMission(c, &CampaignMission(0, 3, p.variant));
        ClearEventFlags(c);
        SetEventFlag(c, EventFlag::MissionNotice);
        g.Root(NewShellSheet, kSlideFrames);
        if (ToState(g, ShellState::EventPager)) g.Shot(p.name, p.caption);
    }
}

void Flights(Gallery& g) {
    Career(0, 3);
    g.Root(NewFlightPlanSheet, 4);
    auto* plan = dynamic_cast<FlightPlanSheet*>(TopSheet);
    if (plan == nullptr) return;
    FlightPlanSheet::OpenFlights(plan, nullptr);
    g.Frames(4);
    g.Shot("flights-0", "the flights sheet, campaign 0");
    g.FocusNth(3);
    g.Shot("flights-0-focus", "the flights sheet, a pilot focused");
}

void BetweenMissions(Gallery& g) {
    // The career event sheet after a mission of each campaign.
    const int flags[4] = {12, 11, 16, 12};
    for (int mode = 0; mode < 4; ++mode) {
        Career(mode, 3);
        ClearCareerFlags(g_Career.live);
        SetResultFlag(g_Career.live, flags[mode]);
        g.Root(NewCareerEventSheet, 60);
        g.Shot("career-event-" + std::to_string(mode), "the career event sheet, campaign " + std::to_string(mode));
    }
    // The campaign summary with the dead and the wounded.
    Career(0, 1);
    CareerRecord& c = g_Career.live;
    for (int i = 0; i < 4; ++i) {
        c.Dead(i).SetDays(-1);
        c.Dead(i).SetName(static_cast<uint16_t>(680 + i));
    }
    for (int i : {1, 3}) {
        c.Wounded(i).SetDays(static_cast<int16_t>(10 + i));
        c.Wounded(i).SetName(static_cast<uint16_t>(690 + i));
    }
    ClearResultFlags(c);
    SetResultFlag(c, summary::kDeadBit);
    g.Root(NewCampaignSummarySheet, 4);
    g.Shot("summary-dead", "the campaign summary: the dead");
    ClearResultFlags(c);
    SetResultFlag(c, summary::kWoundedBit);
    g.Root(NewCampaignSummarySheet, 4);
    g.Shot("summary-wounded", "the campaign summary: the wounded");
    // A career that is over, and the end of a campaign.
    Career(0, 2);
    CareerRecord::CopyFrom(g_Career.snapshot, g_Career.live.Data(), kCareerBytes);
    g.Root(NewMissionOutcomeSheet, 60);
    g.Shot("outcome", "the mission outcome sheet of a career that is over");
    Career(1, 20);
    g_Career.live.Roster(g_Career.live.PlayerSlot()).SetKillCount(30);
    g.Root(NewCampaignEndSheet, 60);
    g.Shot("campaign-end", "the campaign end sheet, campaign 1");
}

void Multiplayer(Gallery& g) {
    Career(0, 0);
    g.Root(NewMultiplayerSheet, 4);
    g.Shot("lobby", "the multiplayer lobby, no players");
    // The connection kind frame over it; a kind pressed with nothing to
    // connect through gives the notice box.
    static uint8_t opener = 0;
    TopSheet->ChildSheet(NewConnectionKindFrame({0, 4000}, TopSheet->window, &opener));
    g.Frames(4);
    g.Shot("connection-kind", "the connection kind frame over the lobby");
    g.PressAtY(800, 4);
    g.Shot("notice-box", "the notice box: no connection");
    // The player's name frame with its OK and cancel.
    g.Root(NewMultiplayerSheet, 4);
    TopSheet->ChildSheet(NewPlayerNameFrame({3000, 4000}, TopSheet->window, &opener));
    g.Frames(4);
    g.Shot("connection-name", "the player's name frame over the lobby");
}

// The flight plan's choice frame of a flight, and the flights sheet's
// pilot choice frame.
void ChoiceFrames(Gallery& g) {
    Career(0, 3);
    g.Root(NewFlightPlanSheet, 4);
    auto* plan = dynamic_cast<FlightPlanSheet*>(TopSheet);
    if (plan == nullptr) return;
    FlightPlanSheet::OpenFlightChoice(plan, Gallery::At(plan, 5360, 16680 + 720));
    g.Frames(4);
    g.Shot("flight-choice", "the flight plan's choice frame of a flight");
    g.Root(NewFlightPlanSheet, 4);
    plan = dynamic_cast<FlightPlanSheet*>(TopSheet);
    if (plan == nullptr) return;
    FlightPlanSheet::OpenFlights(plan, nullptr);
    g.Frames(4);
    auto* flights = dynamic_cast<FlightsSheet*>(TopSheet);
    if (flights == nullptr) return;
    for (int k = 0; k < 4; ++k) flights->columnModes[k] = static_cast<uint8_t>(k);
    flights->Redraw(5, nullptr);
    g.Frames(3);
    g.Shot("flights-columns", "the flights sheet, its four column modes");
    flights->columnModes[1] = 3;
    for (UiElement* e = flights->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == FlightsSheet::PressSlot && static_cast<PlanElement*>(e)->number == 9) {
            FlightsSheet::PressSlot(flights, e);
            break;
        }
    flights->Redraw(5, nullptr);
    g.Frames(3);
    g.Shot("pilot-choice", "the flights sheet's pilot choice frame");
}

// The mission set-up asks whether to keep a change when it is left.
void MissionSetupQuestion(Gallery& g) {
    Career(0, 3);
    g.Root(NewMissionSetupSheet, 6);
    auto* s = dynamic_cast<MissionSetupSheet*>(TopSheet);
    if (s == nullptr) return;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == MissionSetupSheet::ValueUp) {
            e->Press(s, e);
            break;
        }
    g.Frames(2);
    MissionSetupSheet::Leave(s, nullptr);
    g.Frames(4);
    g.Shot("mission-setup-question", "the mission set-up asking whether to keep the changes");
}

// The campaign map's information boxes: a marker's item and a route point.
void MapBoxes(Gallery& g) {
    // The markers of the first kind in view: the walk stops on each.
    Career(0, 3);
    g.Root(NewShellSheet, kSlideFrames);
    if (!ToState(g, ShellState::CampaignMap, 6)) return;
    if (auto* map = dynamic_cast<CampaignMapSheet*>(TopSheet)) {
        CampaignMapSheet::NextMarkerCategory(map, nullptr);
        g.Frames(3);
        g.Shot("map-markers-0", "the campaign map with the markers of the first kind in view");
        g.Focus(map->markers[0]->x, map->markers[0]->y);
        g.Shot("map-markers-0-focus", "the campaign map, the first marker focused");
    }
    Gallery::ClearTree();
    g.Root(NewShellSheet, kSlideFrames);
    if (!ToState(g, ShellState::CampaignMap, 6)) return;
    TopSheet->ChildSheet(NewMapMarkerFrame({2000, 3000}, g_ScreenRecord, 0xB80));
    g.Frames(4);
    g.Shot("map-marker-box", "the campaign map's box of a marker's item");
    Gallery::ClearTree();
    g.Root(NewShellSheet, kSlideFrames);
    if (!ToState(g, ShellState::CampaignMap, 6)) return;
    TopSheet->ChildSheet(NewRoutePointFrame({2000, 3000}, g_ScreenRecord, 1));
    g.Frames(4);
    g.Shot("map-route-box", "the campaign map's box of a route point");
    // The escort's mission: a point that leads home once the work is done
    // or the escort is lost says so, before the flight.
    Career(0, 1);
    g.Root(NewShellSheet, kSlideFrames);
    if (!ToState(g, ShellState::CampaignMap, 6)) return;
    auto* map = dynamic_cast<CampaignMapSheet*>(TopSheet);
    int goal = 0;
    for (int i = 1; map != nullptr && i < map->routeCount && goal == 0; ++i)
        if (g_RouteTable[i].waypointKind == kEscortLostKind || g_RouteTable[i].waypointKind == kEscortDoneKind) goal = i;
    if (goal == 0) {
        std::fprintf(stderr, "gallery: the escort's route has no point after its goal\n");
        std::exit(2);
    }
    TopSheet->ChildSheet(NewRoutePointFrame({2000, 3000}, g_ScreenRecord, static_cast<uint16_t>(goal)));
    g.Frames(4);
    g.Shot("map-route-box-goal", "the campaign map's box of the escort's point that leads home");
}

// The sheets that exist but that no screen opens.
void Unopened(Gallery& g) {
    Career(0, 1);
    g.Root(NewFrontEndReturnSheet, 6);
    g.Shot("front-end-return", "the front-end return sheet with the shell menu");
    g.Root(NewCampaignLinkSheet, 4);
    g.Shot("campaign-link", "the campaign link sheet");
}

}  // namespace

void CareerCases(Gallery& g, const std::filesystem::path&) {
    for (int mode = 0; mode < 4; ++mode) ShellOfMode(g, mode);
    MissionChoice(g);
    NewsPages(g);
    SaveQuestion(g);
    Flights(g);
    BetweenMissions(g);
    Multiplayer(g);
    ChoiceFrames(g);
    MissionSetupQuestion(g);
    MapBoxes(g);
    Unopened(g);
}

}  // namespace gallerycases
