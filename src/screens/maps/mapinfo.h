// The campaign maps' information frames: a box of facts about a clicked
// world item (marker frame), one of the local map's two route objects
// (icon frame) or a route point of the campaign map (route point frame).
// Each frame covers the screen with a catcher that holds the focus, so the
// next click anywhere closes it, as Enter and Esc do; the box says so at
// its foot. The box reads the world, the career and the route table at
// every redraw.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/styles.h"
#include "ui/forms.h"

namespace mapinfo {
inline constexpr int16_t kBoxWidth = 10000;
inline constexpr int16_t kBoxHeight = 8000;
inline constexpr uint16_t kFont = 26114;
inline constexpr uint8_t kColour = 0;
inline constexpr uint16_t kTitleStyle = 0x8010;
using styles::kPlain;
inline constexpr int32_t kLabelX = 640;
inline constexpr int32_t kValueX = 4000;
inline constexpr int32_t kAreaGap = 240;   // between two names of the area line
inline constexpr int16_t kPlainPicture = 25995;

// Texts.
inline constexpr uint16_t kIconLabel = 859;
inline constexpr uint16_t kFreeText = 860;
inline constexpr uint16_t kAttachedLabel = 861;
inline constexpr uint16_t kFreePlaceText = 862;
inline constexpr uint16_t kItemPlaceText = 863;
inline constexpr uint16_t kEventParameterLabel = 864;
inline constexpr uint16_t kEventKindLabel = 865;
inline constexpr uint16_t kTargetText = 866;
inline constexpr uint16_t kObjectiveText = 867;
inline constexpr uint16_t kCounterLabel = 868;
inline constexpr uint16_t kUnnamedText = 1052;
inline constexpr uint16_t kBand3648Text = 1055;
inline constexpr uint16_t kAreasLabel = 1071;
inline constexpr uint16_t kKindLabel = 1072;
inline constexpr uint16_t kAltitudeLabel = 1074;
inline constexpr uint16_t kNumberLabel = 1075;
inline constexpr uint16_t kDamageLabel = 1076;
inline constexpr uint16_t kDamageNames = 7426;
inline constexpr uint16_t kAreaNames = 8453;   // the areas' names by where each lies on its map
inline constexpr uint16_t kHighKindNames = 8449;
inline constexpr uint16_t kKindNames = 10496;
inline constexpr uint16_t kWorkDoneText = 0x2A82;    // the box's words for kind 4
inline constexpr uint16_t kEscortLostText = 0x2A83;  // and for kind 2
inline constexpr uint16_t kCloseHint = 0x2AB7;       // at every box's foot
inline constexpr int32_t kHintY = 7040;
inline constexpr uint16_t kNumberedSnippet = 1809;
inline constexpr uint16_t kWaypointSnippet = 1821;
inline constexpr uint16_t kAreaSnippet = 1830;
inline constexpr uint16_t kAltitudeSnippet = 1832;

inline constexpr uint16_t kObjectiveEventKind = 31287;
inline constexpr int kFirstHighKind = 15;
inline constexpr int kHighKindEntries = 17;  // list 8449 names kinds 15-31, every action with a meaning
inline constexpr uint16_t kNamedRoutePoint = 512;   // UIDs from here name an item
}  // namespace mapinfo

// One numbered area of the maps, in world metres: the corner of smallest
// x and z, a width along x and a depth along z.
struct MapArea {
    int32_t x, z;
};
inline constexpr int kMapAreas = 10;
inline constexpr int32_t kMapAreaWidth = 56362;
inline constexpr int32_t kMapAreaDepth = 38012;
extern const MapArea kMapAreaTable[kMapAreas];

// The box element: the number of what it shows.
struct InfoBox : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

class MapInfoFrame : public Sheet {
public:
    ~MapInfoFrame() override;
    static int32_t Dismiss(Sheet* sheet, UiElement* element);
    Window own;
};

class MapMarkerFrame : public MapInfoFrame {
public:
    static int32_t DrawInfo(Sheet* sheet, UiElement* element);
};

class MapIconFrame : public MapInfoFrame {
public:
    static int32_t DrawInfo(Sheet* sheet, UiElement* element);
};

class RoutePointFrame : public MapInfoFrame {
public:
    static int32_t DrawInfo(Sheet* sheet, UiElement* element);
};

// Each returns the frame, which the caller opens as its child; the box's
// top-left corner is `position` in the parent window.
Sheet* NewMapMarkerFrame(VirtualPoint position, Window* parent, uint16_t uid);
Sheet* NewMapIconFrame(VirtualPoint position, Window* parent, uint16_t mapObject);
Sheet* NewRoutePointFrame(VirtualPoint position, Window* parent, uint16_t routePoint);

// The numbers of the areas that hold a point (X, Z) in world metres, in
// the table's order; returns how many.
int MapAreasOf(int32_t x, int32_t z, int* areas);
// A shown altitude: centimetres x 100 / the altitude unit, truncating.
int32_t ShownAltitude(int32_t centimetres);
// The route point box's altitude: rounded up past the next hundred; 0
// below the ground's zero.
int32_t RoundedRouteAltitude(int32_t centimetres);
// The marker box's picture for a UID band; -1 for none.
int16_t MarkerPicture(uint16_t band);
