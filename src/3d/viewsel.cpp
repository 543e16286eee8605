// The view object.
#include "3d/viewsel.h"

ViewSelector g_ViewSelector;

// The view object has no shape state: copies of it free nothing.
ViewSelector::ViewSelector() {
    SetTypeCode(item_type::kViewSelector);
    animData = nullptr;
}

// The camera routines of the view modes place the camera here.
void ViewSelector::UpdateView() {}
