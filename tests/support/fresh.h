// The game globals as the program starts them, for every test and every
// benchmark: a flight's battlefield files write them and the program never
// resets them (a value set in one mission is read in the next), so a run
// that flies leaves them for whatever runs after it. So with the settings
// (the option screens and the scenes change them) and the random generator
// (every flight draws from it), the game clock and the landscape's frame
// values: a frame's item pass culls by the haze end the last frame left and
// its horizon reads the last frame's lowest point, so the first frame of a
// run would show what an earlier run's frames saw.
#pragma once
#include "3d/3dcom.h"
#include "3d/landscap.h"
#include "3d/polyren.h"
#include "3d/viewsel.h"
#include "H/settings.h"
#include "bfields/globals.h"
#include "general/frametim.h"
#include "general/maths.h"

namespace testfresh {

// The landscape's frame values (haze, cloud base, the lowest point drawn,
// the tint counters...) as the program starts; what 3D's start owns (the
// tree, the work buffer, the altitude cache) stays with whoever holds it.
inline void FreshLandscapeFrame() {
    LandscapeRenderer& l = g_LandscapeRenderer;
    LandscapeRenderer start;
    start.levels = l.levels;
    start.work = l.work;
    start.altitudeCache = l.altitudeCache;
    start.tree = l.tree;
    l = start;
}

// The view as the program starts it: following nothing, with no request
// or kill view waiting. An earlier run's flight leaves it pointing at its
// freed items, and the next world tick would carry the eye to them.
inline void FreshView() {
    ViewSelector& v = g_ViewSelector;
    v.followed = nullptr;
    v.target = nullptr;
    v.pending = ViewRequest{};
    v.jumping = false;
    v.killShowing = false;
    v.killMarker.shape = 0;
}

inline void FreshGlobals() {
    ResetGlobals();
    g_Settings = SettingsRecord{};
    g_Maths.RestoreRandomTable();
    g_FrameTimer = FrameTimer{};
    FreshLandscapeFrame();
    FreshView();
    // No occlusion table yet: one a cockpit of an earlier run left is kept
    // while the cockpit's angles match, whatever the window's rows.
    g_PolygonRenderer.FreeBuffer();
    // The shape clock at 0: the aircraft's colour ramp steps with its
    // tenths, which an earlier run's flight left running.
    g_ShapeInterpreter.ticks = g_ShapeInterpreter.ticks10 = g_ShapeInterpreter.ticks100 = 0;
}

}  // namespace testfresh
