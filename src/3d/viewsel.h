// The view object: the camera of the 3D view, itself an item (type code 9).
// Only what the shape code and the frame renderer ask of it stands here
// yet: whose aircraft is the player's, whether the view is one of the
// cockpit views, and the per-frame update, which leaves the camera where
// its owner placed it. The camera modes and their routines come with the
// views themselves.
#pragma once
#include <cstdint>

#include "3d/items.h"

class ViewSelector : public MobileItem {
public:
    ViewSelector();

    // View modes 0 and 1 are the cockpit views.
    bool IsCockpitView() const { return viewMode == kCockpitMode0 || viewMode == kCockpitMode1; }
    Aircraft* GetOwnItem() const { return ownItem; }
    // The per-frame step: the camera routine of the current mode.
    void UpdateView();

    static constexpr uint8_t kCockpitMode0 = 0;
    static constexpr uint8_t kCockpitMode1 = 1;
    static constexpr uint8_t kChaseMode = 2;
    static constexpr uint8_t kSightMode = 9;

    Aircraft* ownItem = nullptr;  // the player's aircraft
    uint8_t viewTarg = 0;
    uint8_t viewMode = kChaseMode;  // no cockpit until a player is attached
};

extern ViewSelector g_ViewSelector;
