// The flight sheet: a prepared mission loaded into its own world, flown
// frame by frame under the panel rows, and released when the root changes.
#include "screens/flight/flight.h"

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "H/codes.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/evaluate.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "bfields/savegame.h"
#include "files/preload.h"
#include "general/comms.h"
#include "files/filesave.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "movecode/damaged.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "platform/machine.h"
#include "screens/flight/endflt.h"
#include "screens/flight/flightkm.h"
#include "ui/settings.h"

using namespace flight;

int16_t g_EndCountdown = kRunOnTicks;
void (*g_EvaluateMission)() = [] { EvaluateMission(); };

namespace {

constexpr uint8_t kNoticeClass = 6;                  // a message of the player's own doing
constexpr uint16_t kPictureNotSavedText = 0x052F;    // the screen picture key wrote nothing
constexpr int32_t kTintModeA = 0;
constexpr int32_t kTintModeC = 2;
constexpr int kTrailSlots = 8;
using forms::kEveryFrame;

// Arrow places by the view's arrow direction 1-8, virtual units.
constexpr VirtualPoint kArrowPlaces[9] = {{0, 0},        {12800, 2560}, {24800, 2560}, {24800, 9600}, {24800, 18400},
                                          {12800, 18400}, {800, 18400},  {800, 9600},   {800, 2560}};

void PointerUpdate() {
    if (screenhooks::UpdateMousePointer != nullptr) screenhooks::UpdateMousePointer();
}

// The world's items as the dead-world data sees them: the battlefield's
// UID table.
class WorldItems : public DeadWorldItems {
public:
    uint8_t* ItemHead(int uid) override {
        Item* item = ItemOf(uid);
        return item != nullptr ? reinterpret_cast<uint8_t*>(&item->uidWord) : nullptr;
    }
    uint8_t* AnimData(int uid) override {
        ShapeItem* s = ShapeOf(uid);
        return s != nullptr ? s->animData : nullptr;
    }
    int AnimDataSize(int uid) override {
        ShapeItem* s = ShapeOf(uid);
        return s != nullptr ? g_ShapeInterpreter.AnimDataSize(s->shape) : 0;
    }
    uint8_t* NewAnimData(int uid) override {
        ShapeItem* s = ShapeOf(uid);
        if (s == nullptr) return nullptr;
        g_ShapeInterpreter.NewAnimData(s, 0);
        return s->animData;
    }

private:
    static Item* ItemOf(int uid) {
        return uid >= 0 && uid < kUidCount ? BattleField::uidTable[uid] : nullptr;
    }
    static ShapeItem* ShapeOf(int uid) {
        Item* item = ItemOf(uid);
        if (item == nullptr || item->TypeCode() < item_type::kShapeItem) return nullptr;
        return static_cast<ShapeItem*>(item);
    }
};

int32_t MissionStartSeconds() {
    // A missing current mission reads as start time 0.
    if (g_Career.live.CurrentMission() == nullptr) return 0;
    return g_Career.live.MissionTime();
}

void SetFlightWidth(int32_t width) {
    if (g_ScreenRecord != nullptr) g_ScreenRecord->ChangeResolution(width);
}

// The wait before the first world tick: idles the machine until the frame timer has counted the
// first ticks. A machine whose timer does not run ends the wait after a
// second without a tick, as the presentation wait does.
void WaitForStartTicks() { g_FrameTimer.WaitUntilElapsed(kStartTicks, PointerUpdate); }

// The sounds of the world are heard from the eye: each follows its item's
// position, heard at the view's place and heading.
void ItemPlace(const Item* item, int32_t* x, int32_t* y, int32_t* z) {
    *x = item->x;
    *y = item->y;
    *z = item->z;
}

void HearFromTheEye() {
    const ViewSelector& v = g_ViewSelector;
    g_SoundManager.listenerX = v.x;
    g_SoundManager.listenerY = v.y;
    g_SoundManager.listenerZ = v.z;
    g_SoundManager.listenerHeading = v.heading;
}

void DropWorldTickBacklog() {
    while (g_FrameTimer.WorldTickDue()) {
    }
}

}  // namespace

bool FlightWidthDiffers() {
    const int16_t w = g_Settings.flightScreenWidth;
    return w != 0 && w != kMenuWidth && w != -kMenuWidth;
}

Sheet* NewFlightSheet() { return new FlightSheet; }

FlightSheet::FlightSheet() {
    // 1-2: the panel part is built; the world's grid starts empty.
    SetGlobal(kGlobalFlightEndReason, 0);
    SetGlobal(kGlobalSecondEndCode, 0);
    previousPanelMode = currentPanelMode = g_Settings.panelMode;
    messageTimer = captionTimer = 0;
    g_FlightModel.player = nullptr;
    g_EndCountdown = kRunOnTicks;
    ClearResultFlags(g_Career.live);
    g_SoundManager.UnloadTunes(kKeepNoTune);
    auto add = [](int16_t x, int16_t y, int16_t w, int16_t h) { return new UiElement(x, y, w, h); };
    AddElement(kEveryFrame, add(6400, 4800, 12800, 9600)->SetDraw(UiElement::DefaultHandler)->SetPress(EndNow));
    AddElement(kEveryFrame | forms::kAddFocusable,
               add(0, 0, 25600, 19200)->SetDraw(RenderView)->SetDrawHighlighted(RenderView)->SetPress(EndNow));
    AddElement(kEveryFrame, add(6400, 4800, 12800, 9600)->SetDraw(FlightKeys)->SetPress(EndNow));
    arrowBlink = kArrowBlinkStart;
    arrow = AddElement(kEveryFrame, add(0, 0, kArrowSize, kArrowSize)->SetDraw(DrawArrow));
    SetGlobal(kGlobalAircraftType, g_Career.live.FlightPlan().AircraftType());
    g_FrameTimer.totalTicks = static_cast<uint32_t>(MissionStartSeconds()) * 100u;
    flight = std::make_unique<Flight>(&world, g_FrameTimer.totalTicks);
    g_SoundManager.ResetFlightSounds();
    g_SoundManager.itemPosition = ItemPlace;
    g_LandscapeStreamer.Reset();
    g_BattleField.LoadMissionBattlefields(&world);
    g_FlightModel.grid = &world;
    g_ShapeManager.LoadWantedShapes();
    world.EnsureAnimData();
    gunList = new GunList(&world);
    g_ImageMapCache.LoadWanted();
    g_FrameTimer.NextFrame();
    if (g_KeyboardHandler != nullptr) g_KeyboardHandler->SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
    ClearResultFlags(g_Career.live);
    ClearEventFlags(g_Career.live);
    Flight::WorldStands();
    g_FrameRenderer.Start3D();
    // The pause flag keeps the world ticks off while the window is read.
    g_FrameTimer.accelerateFlag = 0;
    g_FrameTimer.pauseFlag = 1;
    g_LandscapeStreamer.InitWindow();
    g_FrameTimer.pauseFlag = 0;
    HearFromTheEye();
    PreloadFileList();
    g_CommsObject.FlightLoadDone();
    if (FlightWidthDiffers()) SetFlightWidth(g_Settings.flightScreenWidth);
    WaitForStartTicks();
    DropWorldTickBacklog();
    g_FrameTimer.worldTickClock = 0;
    g_FrameTimer.NextFrame();
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = kPointerHidden;
    g_FrameRenderer.ResetPalette(false);
}

FlightSheet::~FlightSheet() {
    g_FrameTimer.SetPause(0);
    g_FrameTimer.SetAccelerate(0);
    NoteTheRouteAtTheEnd();
    if (g_EvaluateMission != nullptr) g_EvaluateMission();
    if (!TestResultFlag(g_Career.live, ResultFlag::CareerOver)) {
        WorldItems items;
        CaptureDeadWorld(g_DeadWorld, items);
    }
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = kPointerShown;
    delete gunList;
    gunList = nullptr;
    g_GunList = nullptr;
    g_ShapeManager.FreeAll();
    g_FrameRenderer.Stop3D();
    g_ImageMapCache.FreeAll();
    world.DeleteAllItems();
    g_BattleField.FreeRoutes();
    g_BattleField.FreeTriggers();
    if (g_KeyboardHandler != nullptr) g_KeyboardHandler->UseEventQueue();
    for (int slot = 0; slot < kTrailSlots; ++slot) g_ShapeInterpreter.FreeTrail(slot);
    g_SoundManager.StopAllSamples();
    g_SoundManager.UnloadTunes(kKeepNoTune);
    g_SoundManager.UnloadSamples();
    g_SoundManager.ResetFlightSounds();
    g_SoundManager.itemPosition = nullptr;
    g_ViewSelector.effectFlags = static_cast<uint8_t>(g_ViewSelector.effectFlags & ~1u);
    if (FlightWidthDiffers()) SetFlightWidth(kMenuWidth);
    g_ViewSelector.ResetView();
    g_ViewSelector.ownItem = nullptr;
    g_ViewSelector.followed = nullptr;
    g_FlightModel.player = nullptr;
    SetPlayerAircraft(nullptr);
}

int32_t FlightSheet::RowHeight() const {
    const int32_t scale = window != nullptr ? window->scaleY : 0;
    if (scale <= 0) return flpanel::kRowHeight;
    return flpanel::kRowHeight - flpanel::kRowHeight % (2 * scale);
}

int32_t FlightSheet::RenderView(Sheet* sheet, UiElement* e) {
    auto* s = static_cast<FlightSheet*>(sheet);
    if (s->window == nullptr) return 0;
    const int32_t offset = s->PanelRows() * s->RowHeight();
    {
        Window area;
        area.InitRect(*s->window, {e->x, e->w, e->y + offset, e->h - offset}, 1);
        Window view;
        view.InitAligned(area, kAlignCentre, kAlignCentre, 1);
        // Under a frame (the display options show the view as their
        // choices draw it) the flight is drawn as it stands, its frame
        // timer paused as it left: no trigger, no key of its own.
        if (s->firstChild != nullptr) {
            g_FrameRenderer.RenderFrame(&view, &s->world, &g_ViewSelector);
            return 0;
        }
        g_BattleField.RunTriggers(&s->world, nullptr, g_FlightModel.player);
        if (g_CommsObject.LocalControl()) s->PauseKey();
        if (g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(flightkey::kPanelOption))
            g_Settings.optionSetB ^= kPanelOptionBit;
        g_FrameRenderer.RenderFrame(&view, &s->world, &g_ViewSelector);
        HearFromTheEye();
        g_TransientManager.DeleteKilled();
        // A picture that cannot be written is told; the flight goes on.
        if (g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(flightkey::kScreenshot) &&
            s->window->SaveScreenShot() != WriteFault::None)
            g_BattleField.PostMessage(kNoticeClass, kPictureNotSavedText, nullptr);
    }
    // A trigger of this frame may have written its end over the player's
    // being down: the end stays brought down.
    EndIfPlayerDown();
    if (GetGlobal(kGlobalFlightEndReason) != 0) s->EndCountdown();
    return 0;
}

// Once an end reason is set: the tints that belong to the flight end at
// once, and the run-on counts down in frame ticks (none while paused).
void FlightSheet::EndCountdown() {
    g_LandscapeRenderer.tintCounters[kTintModeA] = 0;
    g_LandscapeRenderer.tintCounters[kTintModeC] = 0;
    if (g_EndCountdown > 0) {
        g_EndCountdown = wrap::S16(g_EndCountdown - g_FrameTimer.frameTicks);
        return;
    }
    if (g_CommsObject.networkGame != 0 && GetGlobal(kGlobalFlightEndReason) != kEndNetwork) return;
    SwitchRoot(EndOfFlight);
}

int32_t FlightSheet::DrawArrow(Sheet* sheet, UiElement* e) {
    auto* s = static_cast<FlightSheet*>(sheet);
    const uint8_t direction = g_ViewSelector.arrow;
    if (direction >= 1 && direction <= 8) {
        e->x = static_cast<int16_t>(kArrowPlaces[direction].x);
        e->y = static_cast<int16_t>(kArrowPlaces[direction].y);
        if (s->arrowBlink > kArrowShownAbove && s->window != nullptr)
            s->window->DrawMouseChar(e->x, e->y, kArrowGlyphBase + direction);
    }
    s->arrowBlink = wrap::S16(s->arrowBlink - g_FrameTimer.measuredTicks);
    if (s->arrowBlink < 0) s->arrowBlink = kArrowBlinkRestart;
    return 0;
}

int32_t FlightSheet::EndNow(Sheet* sheet, UiElement*) {
    static_cast<FlightSheet*>(sheet)->EndAtOnce();
    return 0;
}

void FlightSheet::EndAtOnce() {
    const bool early = GetGlobal(kGlobalFlightEndReason) == 0;
    if (SwitchRoot(EndOfFlight) && early) g_BattleField.LogPlayerEvent(FlightLogEntry::kLeftEarly);
}
