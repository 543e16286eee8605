// The view object: the camera of the 3D view, itself an item whose position
// and heading, pitch and roll are the eye the frame renderer draws from.
// Only what the frame renderer reaches stands here yet: the own item, the
// view mode and the per-frame update, which leaves the camera where its
// owner placed it until the camera modes exist.
#pragma once
#include <cstdint>

#include "3d/items.h"

class ViewSelector : public MobileItem {
public:
    ViewSelector();

    // View modes 0 and 1 look from the cockpit.
    bool IsCockpitView() const { return viewMode <= 1; }
    ShapeItem* GetOwnItem() const { return ownItem; }
    void UpdateView();

    ShapeItem* ownItem = nullptr;  // the player's aircraft
    uint8_t viewTarg = 0;
    uint8_t viewMode = 0;
};

inline constexpr uint8_t kViewModeCross = 9;

extern ViewSelector g_ViewSelector;
