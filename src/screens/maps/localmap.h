// The local map of game mode 3: one fixed map picture of the mission's area
// with the names of places, an icon for every item of seven UID ranges, a
// marker for every active mission event and the local route, a triangle
// from the start point through two route points that the player drags
// onto targets or free places. The two points live in the career record.
#pragma once
#include <cstdint>

#include "3d/world.h"
#include "bfields/career.h"
#include "screens/maps/campmap.h"
#include "ui/forms.h"

namespace localmap {
inline constexpr uint16_t kPicture = 0x6532;        // 25906
inline constexpr uint16_t kStartPoint = 2994;
inline constexpr uint16_t kNeverShown = 2995;
inline constexpr int kRoutePoints = 2;
inline constexpr int kEvents = 12;
inline constexpr int32_t kPlacedAltitude = 100000;
inline constexpr int32_t kOriginX = 243466;         // world metres at the left edge
inline constexpr int32_t kTopZ = 278400;            // world metres at the top edge
inline constexpr int32_t kSpanX = 11884;
inline constexpr int32_t kSpanZ = 8955;
inline constexpr int32_t kPointerGlyph = 1;
inline constexpr int32_t kDragGlyph = 27;
inline constexpr int32_t kKeyStep = 200;   // screen units a held point moves for an arrow key
}  // namespace localmap

// One local route point inside the career record (26 bytes, two in a row).
class LocalRoutePoint : public ByteView {
public:
    using ByteView::ByteView;
    uint16_t Uid() const { return U16(0); }
    void SetUid(uint16_t v) { SetU16(0, v); }
    int32_t X() const { return I32(2); }
    int32_t Altitude() const { return I32(6); }
    int32_t Z() const { return I32(10); }
    void SetWorld(int32_t x, int32_t y, int32_t z) {
        SetU32(2, static_cast<uint32_t>(x)), SetU32(6, static_cast<uint32_t>(y)), SetU32(10, static_cast<uint32_t>(z));
    }
    int32_t ScreenX() const { return I32(16); }
    int32_t ScreenY() const { return I32(20); }
    void SetScreen(int32_t x, int32_t y) { SetU32(16, static_cast<uint32_t>(x)), SetU32(20, static_cast<uint32_t>(y)); }
    // The mission event whose target the point is on; a saved game may hold
    // any bytes, and an index outside 0-11 reads as none (-1).
    int16_t EventIndex() const;
    void SetEventIndex(int16_t v) { SetU16(24, static_cast<uint16_t>(v)); }
};
LocalRoutePoint LocalRoutePointOf(CareerRecord& career, int i);

// The glyph of an item's icon: a damaged target (icon 10) shows icon 7, a
// destroyed one (in the career's list) none unless highlighted; 0 none.
int32_t LocalIconOf(uint16_t uid, bool highlighted);

// The local projection, world centimetres to screen units, and back.
MapPoint LocalScreenOf(int32_t x, int32_t z);
void LocalWorldOf(int32_t px, int32_t py, int32_t* x, int32_t* z);

// The mission events' evaluation that the local map's destructor runs:
// BattleField::EvaluateMissionEvents, unless a test puts another in its place.
using MissionEventEvaluation = void (*)();
extern MissionEventEvaluation g_EvaluateMissionEvents;

class LocalMapSheet : public Sheet {
public:
    LocalMapSheet();
    ~LocalMapSheet() override;

    static int32_t DrawLegendUpper(Sheet* sheet, UiElement* element);
    static int32_t DrawLegendLower(Sheet* sheet, UiElement* element);
    static int32_t DrawPlaceLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawIcon(Sheet* sheet, UiElement* element);
    static int32_t DrawIconHighlighted(Sheet* sheet, UiElement* element);
    static int32_t OpenIcon(Sheet* sheet, UiElement* element);
    static int32_t DrawRoute(Sheet* sheet, UiElement* element);
    static int32_t DrawRoutePoint(Sheet* sheet, UiElement* element);
    static int32_t DrawRoutePointHighlighted(Sheet* sheet, UiElement* element);
    static int32_t Leave(Sheet* sheet, UiElement* element);
    static int32_t PickUpRoutePoint(Sheet* sheet, UiElement* element);
    static int32_t MoveRoutePoint(Sheet* sheet, UiElement* element);
    static int32_t DropRoutePoint(Sheet* sheet, UiElement* element);
    // The keys' way: Enter picks a point up (as a click does), the arrows
    // move it, Enter, Esc or Tab put it down where it stands: on the item
    // under its middle, or free.
    static void NudgeRoutePoint(Sheet* sheet, int32_t direction);
    static void PutDownRoutePoint(Sheet* sheet, int32_t argument);
    void TakeKeys(bool held);

    void AddLabelsAndIcons();
    void AddEventMarkers();
    UiElement* AddIcon(int32_t x, int32_t y, uint16_t uid);
    void PlaceRoutePoint(int i);

    SectorGrid grid;
    int32_t startX = 0, startY = 0;
    bool hasStart = false;          // an item 2994 set the start point
    UiElement* exitElement = nullptr;
    MapElement* routePoints[localmap::kRoutePoints] = {};
    UiElement* routeElement = nullptr;
    // A point moved by the keys: where its middle stands on the screen.
    bool keyMoved = false;
    int32_t heldX = 0, heldY = 0;
    CommandEntry keptCommands[6] = {};   // the commands the held point takes over
};

Sheet* NewLocalMapSheet();
