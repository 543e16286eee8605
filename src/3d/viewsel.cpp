// The view object.
#include "3d/viewsel.h"

ViewSelector g_ViewSelector;

ViewSelector::ViewSelector() {
    SetTypeCode(item_type::kViewSelector);
    x = y = z = 0;
    heading = pitch = roll = 0;
}

// The camera routines of the view modes place the camera here.
void ViewSelector::UpdateView() {}
