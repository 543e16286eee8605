// The 3D view sheet: the mission set-up's child that shows the squadron's
// aircraft as a turning model over the set-up picture. It loads the
// preview battlefield into a world of its own, pauses the world's tick and
// each frame draws the items only, from the shared view object whose
// camera the set-up sheet's controls move. Its destructor frees that world
// again, so the next screen starts from an empty one.
#pragma once
#include <cstdint>
#include <memory>

#include "3d/world.h"
#include "bfields/flightob.h"
#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace preview {
inline constexpr uint16_t kBattlefield = 28360;
inline constexpr int kValues = 6;
inline constexpr int kFirstVariableByte = 69;   // shape variables 1-6 in the shape state
}  // namespace preview

class PreviewSheet : public Sheet {
public:
    PreviewSheet(VirtualPoint position, VirtualPoint size, const int32_t* values);
    ~PreviewSheet() override;

    static int32_t DrawFrame(Sheet* sheet, UiElement* element);
    void OnParentClosed(Sheet* closing);

    int16_t battlefieldFile = preview::kBattlefield;
    SectorGrid grid;
    std::unique_ptr<Flight> flight;  // after the world: dropped before it
    const int32_t* values = nullptr;
    Window view3d;
    Window background;
    int16_t stateShape = 0;   // the shape the own item's shape state was made for

private:
    void CopyValues();
};

Sheet* NewPreviewSheet(VirtualPoint position, VirtualPoint size, const int32_t* values);
