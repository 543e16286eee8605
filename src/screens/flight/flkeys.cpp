// The flight sheet's keys: the panel mode, quitting, pause, the frames
// that open over a flight (the in-flight map, the options hub, the control
// options and the device set-up) and the way back into the flight when
// they close.
#include <algorithm>

#include "3d/3dcode.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/lstream.h"
#include "H/codes.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "ai/msgai.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "screens/flight/endflt.h"
#include "screens/flight/flight.h"
#include "screens/flight/flightkm.h"
#include "screens/maps/fltmap.h"
#include "screens/options/ctrlopts.h"
#include "screens/options/devsetup.h"
#include "screens/options/opthub.h"
#include "ui/settings.h"

using namespace flight;

FlightFrameTable g_FlightFrames = {OpenFlightMap, NewOptionsHubFrame, NewControlOptionsFrame, NewDeviceSetupFrame};

namespace {

constexpr VirtualPoint kOrigin{0, 0};
constexpr VirtualPoint kWholeScreen{forms::kScreenWidth, forms::kScreenHeight};

bool Hit(int key) { return g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(key); }

void SetPointer(uint8_t character) {
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = character;
}

void StopFlightSounds() {
    g_SoundManager.StopAllSamples();
    g_SoundManager.UnloadSamples();
    g_SoundManager.ResetFlightSounds();
}

Aircraft* Player() { return g_FlightModel.player; }

// Back from the map the aircraft holds its rate until the pilot moves a
// control, so the flight does not lurch under an untrimmed moment.
void HoldRate(Aircraft* a) { a->flightFlags = static_cast<uint8_t>((a->flightFlags & kOnGroundFlag) | kRateHold); }

// Back from time acceleration the computer may have left the aircraft in
// a dive or a steep bank (a fight began): the player takes it over wings
// level, its nose between a shallow descent and a gentle climb.
inline constexpr int16_t kHandBackLowest = -364;   // 2 degrees down
inline constexpr int16_t kHandBackHighest = 1820;  // 10 degrees up

void HandBackLevel(Aircraft* a) {
    if ((a->flightFlags & kOnGroundFlag) != 0 || a->Destroyed()) return;
    a->roll = 0;
    a->pitch = static_cast<uint16_t>(std::clamp<int16_t>(static_cast<int16_t>(a->pitch), kHandBackLowest, kHandBackHighest));
    a->flightPathPitch = a->pitch;
    VelocityFromPath(a);
    g_FlightModel.HandOver(a);
}

// A flight paused by its key before a screen was opened over it runs
// again when the screen goes: the row, still saying so, says it runs.
void SayResumed() {
    for (const MessageSlot& slot : g_BattleField.messages) {
        if (slot.messageClass != kPauseMessageClass) continue;
        if (slot.text == kPauseText) g_BattleField.PostMessage(kPauseMessageClass, kResumeText, nullptr);
        return;
    }
}

}  // namespace

void FlightSheet::LeaveFlight(bool freeImageMaps, bool shutStreamer) {
    if (freeImageMaps) g_ImageMapCache.FreeAll();
    if (shutStreamer) g_LandscapeStreamer.Shutdown();
    StopFlightSounds();
    SetPointer(kPointerShown);
    if (g_ScreenRecord != nullptr) g_ScreenRecord->pictureNumber = kNoPicture;
    Redraw(kRedrawSheetFull, nullptr);
    if (g_KeyboardHandler != nullptr) g_KeyboardHandler->UseEventQueue();
    // The flight stands while a screen is over it, its clock too; the
    // accelerated map runs it itself.
    g_FrameTimer.SetPause(1);
    g_FlightModel.SetMode(FlightModel::kManual);
    if (FlightWidthDiffers() && g_ScreenRecord != nullptr) g_ScreenRecord->ChangeResolution(kMenuWidth);
}

void FlightSheet::ResumeFlight(Sheet* closing) {
    if (FlightWidthDiffers() && g_ScreenRecord != nullptr) g_ScreenRecord->ChangeResolution(g_Settings.flightScreenWidth);
    if (closing == currentChild) {
        g_FrameRenderer.ResetPalette(false);
        g_FrameTimer.SetAccelerate(0);
        SayResumed();
        g_FlightModel.SetMode(FlightModel::kManual);
        SetPointer(kPointerHidden);
        Redraw(kRedrawSheet, nullptr);
        if (g_KeyboardHandler != nullptr) g_KeyboardHandler->SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    }
    // The time spent in the frame is not made up afterwards.
    while (g_FrameTimer.WorldTickDue()) {
    }
    g_FrameTimer.NextFrame();
}

void FlightSheet::OnMapClosed(Sheet* closing) {
    if (acceleratedMap && Player() != nullptr) HandBackLevel(Player());
    acceleratedMap = false;
    ResumeFlight(closing);
    // The map may have moved the aircraft far: the window is read afresh
    // around it, without world ticks meanwhile.
    const uint8_t paused = g_FrameTimer.pauseFlag;
    g_FrameTimer.pauseFlag = 1;
    g_LandscapeStreamer.Reset();
    g_LandscapeStreamer.InitWindow();
    g_FrameTimer.pauseFlag = paused;
    g_FrameTimer.NextFrame();
}

void FlightSheet::OnFrameClosed(Sheet* closing) { ResumeFlight(closing); }

bool FlightSheet::OpenOverFlight(Sheet* (*make)()) {
    if (firstChild != nullptr || PendingChild != nullptr) return false;
    LeaveFlight(false, false);
    OnChildClosed = static_cast<SheetRoutine>(&FlightSheet::OnFrameClosed);
    currentChild = make();
    if (!ChildSheet(currentChild)) currentChild = nullptr;
    return true;
}

void FlightSheet::OnControlOptionsClosed(Sheet* closing) {
    if (closing != currentChild) return;
    if (controlResult == kControlsDone) {
        OnChildClosed = nullptr;
        ResumeFlight(closing);
        return;
    }
    if (controlResult != kDeviceSetupAsked || g_FlightFrames.openDeviceSetup == nullptr) return;
    if (g_AnalogueManager != nullptr) g_AnalogueManager->SetSlotItems(0, &g_SettingsWork.deviceSettings[0]);
    OnChildClosed = static_cast<SheetRoutine>(&FlightSheet::OnFrameClosed);
    currentChild = g_FlightFrames.openDeviceSetup(kOrigin, window);
    if (!ChildSheet(currentChild)) currentChild = nullptr;
}

void FlightSheet::PauseKey() {
    if (!Hit(flightkey::kPause)) return;
    if (g_FrameTimer.pauseFlag == 0) {
        StopFlightSounds();
        g_FrameTimer.SetPause(1);
        g_BattleField.PostMessage(kPauseMessageClass, kPauseText, nullptr);
    } else {
        g_FrameTimer.SetPause(0);
        g_BattleField.PostMessage(kPauseMessageClass, kResumeText, nullptr);
    }
}

int32_t FlightSheet::FlightKeys(Sheet* sheet, UiElement*) {
    auto* s = static_cast<FlightSheet*>(sheet);
    if (Hit(flightkey::kPanelRows)) {
        int16_t mode = static_cast<int16_t>(g_Settings.panelMode + 1);
        if (mode > 3) mode = 0;
        g_Settings.panelMode = mode;
        s->currentPanelMode = mode;
    }
    if (Hit(flightkey::kQuit)) s->EndAtOnce();
    if (!g_CommsObject.LocalControl()) return 0;
    // Without a player's aircraft there is no flight to leave: the map and
    // hub keys do nothing.
    Aircraft* player = Player();
    const FlightFrameTable& frames = g_FlightFrames;
    if (Hit(flightkey::kAcceleratedMap) && player != nullptr && frames.openMap != nullptr &&
        KnownAircraftTable::MayLeaveFlight()) {
        s->LeaveFlight(true, true);
        g_FlightModel.SetMode(FlightModel::kComputer);
        s->OnChildClosed = static_cast<SheetRoutine>(&FlightSheet::OnMapClosed);
        HoldRate(player);
        s->acceleratedMap = true;
        s->currentChild = frames.openMap(s, &s->mapState, true);
    }
    if (Hit(flightkey::kMap) && player != nullptr && frames.openMap != nullptr) {
        s->LeaveFlight(true, true);
        s->OnChildClosed = static_cast<SheetRoutine>(&FlightSheet::OnMapClosed);
        HoldRate(player);
        s->currentChild = frames.openMap(s, &s->mapState, false);
    }
    if (Hit(flightkey::kOptionsHub) && player != nullptr && (player->state & kDamageBits) == 0 && frames.openHub != nullptr) {
        s->LeaveFlight(true, false);
        s->OnChildClosed = static_cast<SheetRoutine>(&FlightSheet::OnFrameClosed);
        s->mapState = kHubFromFlight;
        s->currentChild = frames.openHub(kOrigin, s->window, &s->mapState);
        if (!s->ChildSheet(s->currentChild)) s->currentChild = nullptr;
    }
    if (Hit(flightkey::kControlOptions) && frames.openControlOptions != nullptr) {
        s->LeaveFlight(false, false);
        CopySettingsToWorkingCopy();
        s->OnChildClosed = static_cast<SheetRoutine>(&FlightSheet::OnControlOptionsClosed);
        s->currentChild = frames.openControlOptions(kOrigin, kWholeScreen, s->window, &s->controlResult);
        if (!s->ChildSheet(s->currentChild)) s->currentChild = nullptr;
    }
    return 0;
}
