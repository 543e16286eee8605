// The view object: the camera of the 3D view, itself an item (type code 9).
// Only what the shape code asks of it stands here yet: whose aircraft is
// the player's and whether the view is one of the cockpit views. The
// camera modes and their routines come with the views themselves.
#pragma once
#include <cstdint>

#include "3d/items.h"

class ViewSelector : public MobileItem {
public:
    ViewSelector();

    // View modes 0 and 1 are the cockpit views.
    bool IsCockpitView() const { return viewMode == kCockpitMode0 || viewMode == kCockpitMode1; }
    Aircraft* GetOwnItem() const { return ownItem; }

    static constexpr uint8_t kCockpitMode0 = 0;
    static constexpr uint8_t kCockpitMode1 = 1;
    static constexpr uint8_t kChaseMode = 2;
    static constexpr uint8_t kSightMode = 9;

    Aircraft* ownItem = nullptr;  // the player's aircraft
    uint8_t viewTarg = 0;
    uint8_t viewMode = kChaseMode;  // no cockpit until a player is attached
};

extern ViewSelector g_ViewSelector;
