// The 3D view sheet: the preview world, its frame and its release.
#include "screens/setup/preview.h"

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/main.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"

using namespace preview;

namespace {
void PointerUpdate() {
    if (screenhooks::UpdateMousePointer != nullptr) screenhooks::UpdateMousePointer();
}
}  // namespace

PreviewSheet::PreviewSheet(VirtualPoint position, VirtualPoint size, const int32_t* appearance) {
    Window& screen = *static_cast<Window*>(g_ScreenRecord);
    const VirtualRect rect{position.x, size.x, position.y, size.y};
    {
        Window area;
        area.InitRect(screen, rect, 1);
        view3d.InitAligned(area, kAlignCentre, kAlignCentre, 1);
    }
    // The background window is the screen's own origin clipped to the
    // rectangle, so its picture lines up with the set-up sheet's.
    background.InitRect(screen, rect, 1);
    g_FrameRenderer.ResetPalette(true);
    KnownAircraftTable::ClearKnownAircraft();
    g_FrameTimer.SetPause(1);
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::MissionSetupPicture));
    window = &view3d;
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&PreviewSheet::OnParentClosed);
    auto* frame = new UiElement(0, 0, 0, 0);
    frame->SetDraw(DrawFrame)->SetDrawHighlighted(DrawFrame);
    AddElement(forms::kAddDrawn | forms::kAddEveryPass, frame);
    values = appearance;
    flight = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);  // no gun is aimed at the model
    g_LandscapeStreamer.Reset();
    g_BattleField.LoadBattlefield(&grid, battlefieldFile);
    g_FrameRenderer.grid = &grid;
    g_ViewSelector.OrbitTrackedItem();
    g_ShapeManager.LoadWantedShapes();
    g_ImageMapCache.LoadWanted();
    Flight::WorldStands();
    g_FrameRenderer.Start3D();
    g_FrameTimer.SetPause(1);
    Aircraft* own = g_ViewSelector.GetOwnItem();
    stateShape = own != nullptr ? static_cast<ShapeItem*>(own)->shape : 0;
}

PreviewSheet::~PreviewSheet() {
    grid.DeleteAllItems();
    g_BattleField.FreeTriggers();
    g_BattleField.FreeRoutes();
    g_ShapeManager.FreeAll();
    g_FrameRenderer.Stop3D();
    g_ImageMapCache.FreeAll();
    g_FrameTimer.SetPause(0);
    g_ViewSelector.ResetView();
    g_ViewSelector.ownItem = nullptr;
    g_ViewSelector.followed = nullptr;
    g_FlightModel.player = nullptr;
    window = nullptr;
}

Sheet* NewPreviewSheet(VirtualPoint position, VirtualPoint size, const int32_t* values) {
    return new PreviewSheet(position, size, values);
}

void PreviewSheet::OnParentClosed(Sheet*) { Close(0); }

// The appearance values into the own aircraft's shape variables. A new
// shape whose state is of another size gets a fresh block first, and only
// a block that holds the variables takes them.
void PreviewSheet::CopyValues() {
    Aircraft* own = g_ViewSelector.GetOwnItem();
    if (own == nullptr || values == nullptr) return;
    auto* item = static_cast<ShapeItem*>(own);
    if (item->shape != stateShape) {
        if (g_ShapeInterpreter.AnimDataSize(item->shape) != g_ShapeInterpreter.AnimDataSize(stateShape))
            g_ShapeInterpreter.NewAnimData(item, 0);
        stateShape = item->shape;
    }
    if (item->animData == nullptr || g_ShapeInterpreter.AnimDataSize(item->shape) < kFirstVariableByte + kValues)
        return;
    for (int i = 0; i < kValues; ++i) item->animData[kFirstVariableByte + i] = static_cast<uint8_t>(values[i]);
}

int32_t PreviewSheet::DrawFrame(Sheet* sheet, UiElement*) {
    auto* p = static_cast<PreviewSheet*>(sheet);
    PointerUpdate();
    if (p->backgroundPicture >= 0) p->background.DrawPicture(static_cast<uint16_t>(p->backgroundPicture));
    PointerUpdate();
    p->CopyValues();
    g_ViewSelector.UpdatePreview();
    g_FrameRenderer.RenderItemsFrame(&p->view3d, &p->grid, &g_ViewSelector);
    PointerUpdate();
    return 0;
}
