// The demo region's scene: the items the whole-frame tests, the flight
// benchmarks and the flight sheet's own tests place by hand on the demo
// stretch of the front, beside what the area battlefield holds (the home
// airfield at Bellecourt-Field with its hangars, the village, its trees
// and guns). Positions are world units (centimetres); y 0 stands on the
// ground (the first drawing settles it); headings clockwise from north.
//
// Bellecourt-Field lies at x 23350000, z 26600000; the town of Valmoraine
// at 23820000, 27100000; the Grand-Route runs between the village of
// Bellecourt (23100000, 26250000) and the town.
#pragma once
#include <cstdint>

namespace testscene {

enum class SceneKind : uint8_t {
    kStanding,  // a building, a tree, a tent: shape and heading
    kVehicle,   // a ground vehicle standing on its road
    kParked,    // an aircraft on the ground
    kFlying,    // an aircraft in the air
};

struct SceneRow {
    SceneKind kind;
    int16_t shape;
    int32_t x, y, z;
    uint16_t heading;
};

inline constexpr SceneRow kDemoScene[] = {
    // Aircraft lined up south of Bellecourt-Field's runway, two tents behind them.
    {SceneKind::kParked, 130, 23330000, 0, 26585000, 0x0E38},
    {SceneKind::kParked, 130, 23334000, 0, 26585700, 0x0E38},
    {SceneKind::kParked, 130, 23338000, 0, 26586400, 0x0E38},
    {SceneKind::kParked, 130, 23342000, 0, 26587100, 0x0E38},
    {SceneKind::kParked, 130, 23346000, 0, 26587800, 0x0E38},
    {SceneKind::kStanding, 62, 23328000, 0, 26574000, 0x0E38},
    {SceneKind::kStanding, 62, 23338000, 0, 26576000, 0x0E38},
    // A copse north-east of the field, between the runway and the road.
    {SceneKind::kStanding, 40, 23420000, 0, 26640000, 0},
    {SceneKind::kStanding, 40, 23426000, 0, 26643000, 0},
    {SceneKind::kStanding, 40, 23431000, 0, 26638000, 0},
    {SceneKind::kStanding, 40, 23437000, 0, 26645000, 0},
    {SceneKind::kStanding, 40, 23441000, 0, 26651000, 0},
    {SceneKind::kStanding, 40, 23446000, 0, 26642000, 0},
    {SceneKind::kStanding, 40, 23450000, 0, 26649000, 0},
    {SceneKind::kStanding, 40, 23434000, 0, 26656000, 0},
    // Trees along the Grand-Route towards the town.
    {SceneKind::kStanding, 40, 23490000, 0, 26690000, 0},
    {SceneKind::kStanding, 40, 23530000, 0, 26737000, 0},
    {SceneKind::kStanding, 40, 23570000, 0, 26784000, 0},
    {SceneKind::kStanding, 40, 23610000, 0, 26831000, 0},
    // A convoy of lorries on the Grand-Route, heading for the town.
    {SceneKind::kVehicle, 100, 23471000, 0, 26676000, 0x1CA8},
    {SceneKind::kVehicle, 100, 23477000, 0, 26683000, 0x1CA8},
    {SceneKind::kVehicle, 100, 23483000, 0, 26690500, 0x1CA8},
    {SceneKind::kVehicle, 100, 23551000, 0, 26761000, 0x1CA8},
    // Farm buildings at the roadside.
    {SceneKind::kStanding, 64, 23508000, 0, 26702000, 0x1CA8},
    {SceneKind::kStanding, 65, 23514000, 0, 26697000, 0x1CA8},
    // Aircraft in the air ahead of the field.
    {SceneKind::kFlying, 130, 23420000, 45000, 26690000, 0x2000},
    {SceneKind::kFlying, 130, 23426000, 45600, 26684000, 0x2000},
    {SceneKind::kFlying, 130, 23540000, 62000, 26760000, 0xC000},
    {SceneKind::kFlying, 130, 23380000, 38000, 26740000, 0x6000},
    // The town of Valmoraine: houses and barns along its streets.
    {SceneKind::kStanding, 64, 23790000, 0, 27080000, 0x1CA8},
    {SceneKind::kStanding, 64, 23798000, 0, 27089000, 0x1CA8},
    {SceneKind::kStanding, 65, 23806000, 0, 27098000, 0x1CA8},
    {SceneKind::kStanding, 64, 23814000, 0, 27107000, 0x1CA8},
    {SceneKind::kStanding, 64, 23822000, 0, 27116000, 0x1CA8},
    {SceneKind::kStanding, 65, 23830000, 0, 27125000, 0x1CA8},
    {SceneKind::kStanding, 64, 23812000, 0, 27075000, 0x5CA8},
    {SceneKind::kStanding, 64, 23827000, 0, 27087000, 0x5CA8},
    {SceneKind::kStanding, 64, 23842000, 0, 27099000, 0x5CA8},
    {SceneKind::kStanding, 65, 23800000, 0, 27128000, 0x5CA8},
    {SceneKind::kStanding, 64, 23786000, 0, 27117000, 0x5CA8},
    {SceneKind::kStanding, 64, 23771000, 0, 27105000, 0x5CA8},
    {SceneKind::kStanding, 40, 23850000, 0, 27140000, 0},
    {SceneKind::kStanding, 40, 23856000, 0, 27133000, 0},
    {SceneKind::kVehicle, 100, 23835000, 0, 27112000, 0x1CA8},
    // Saint-Aubry-Field: a tented aerodrome with its aircraft.
    {SceneKind::kStanding, 60, 24950000, 0, 25950000, 0x5555},
    {SceneKind::kStanding, 62, 24940000, 0, 25930000, 0x5555},
    {SceneKind::kParked, 130, 24945000, 0, 25938000, 0x5555},
    {SceneKind::kParked, 130, 24951000, 0, 25937000, 0x5555},
};

}  // namespace testscene
