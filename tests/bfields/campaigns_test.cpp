// Every campaign is its own: a table over the four campaigns the campaign
// select offers. Each campaign's first three missions, prepared from its
// default career as the shell prepares them and loaded from the demo tree,
// lie where its game mode's map looks (the home point, the player's route
// points and every aircraft project inside its map picture); its squadron,
// its pilots and its default pilot are of its side, it flies from an
// aerodrome of its side, and the aircraft it meets are of the other side.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "3d/items.h"
#include "3d/shapes.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/missions.h"
#include "bfields/persons.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "screens/maps/campmap.h"
#include "screens/maps/mapmodes.h"
#include "support/demobf.h"
#include "support/files.h"
#include "support/flyprep.h"

namespace campaigns_test {

using namespace testfiles;

constexpr int kFirstMissions = 3;

// The aircraft types by the side whose air service flew them (their names
// in the item-type table): 1 British, 2 German.
constexpr int kTypeSides[21] = {
    1, 1, 1, 1,     // Nieuport 17, Sopwith Camel, SPAD VII, Sopwith Triplane
    2, 2,           // Pfalz D.IIIa, Albatros D.Va: the Jasta's pair
    2, 2, 2, 2,     // Albatros D.III, Albatros D.V, Fokker Dr.I, Pfalz D.III
    2, 2,           // Halberstadt CL.II, Roland C.II
    1, 1, 1,        // DH.4, RE8, Sopwith Pup
    2, 2, 2, 2, 2,  // Fokker D.VII, Gotha G.V, Rumpler C.IV (17, 18), the heavy bomber (a Gotha)
    1,              // the two-seater with a gunner (an RE8)
};
int TypeSide(const ItemType* t) {
    for (int n = 0; n < 21; ++n)
        if (g_ItemTypeSlots[n] == t) return kTypeSides[n];
    return 0;
}

// The pilot-name lists of the default careers by side (text numbers).
struct NameList {
    uint16_t first, last;
    int side;
};
constexpr NameList kNameLists[] = {{680, 723, 1}, {724, 767, 2}, {768, 811, 1}, {812, 855, 1}};
int NameSide(uint16_t name) {
    for (const NameList& l : kNameLists)
        if (name >= l.first && name <= l.last) return l.side;
    return 0;
}

// The aerodromes' bands: the Allied and the German aerodromes.
constexpr uint16_t kAlliedAerodromes = 2944, kGermanAerodromes = 3008, kAerodromesEnd = 3200;

struct Campaign {
    int mode;
    int side;
    const char* defaultPilot;
    MapMode map;
};
const Campaign kCampaigns[] = {
    {0, 1, "R. Brown", kMapModeOther},
    {1, 2, "K. Bauer", kMapModeOne},
    {2, 1, "J. Hardy", kMapModeOther},
    {3, 1, "T. Mason", kMapModeLocal},   // the local map: its in-flight map's projection
};

class CampaignTest : public testbf::DemoWorldTest {
protected:
    // The mission at a campaign step, as the shell starts it: the flight
    // sheet's aircraft type, then the mission's battlefields.
    void Load(int mode, int step) {
        testflight::PrepareCampaignFlight(mode, step, 0);
        SetGlobal(kGlobalAircraftType, g_Career.live.FlightPlan().AircraftType());
        g_BattleField.LoadMissionBattlefields(&grid_);
    }
};

// A world position inside a map's picture: its map units within the extent.
::testing::AssertionResult OnTheMap(const MapMode& map, int32_t x, int32_t z) {
    const int32_t mx = MapProjection::ToMap(x, map.originX, map.scale);
    const int32_t mz = MapProjection::ToMap(z, map.originZ, map.scale);
    if (mx >= 0 && mx < map.width && mz >= 0 && mz < map.height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x << ", " << z << " projects to " << mx << ", " << mz
                                         << " outside " << map.width << " x " << map.height;
}

// An aircraft's whole route, from its first point: every point on the map;
// the number of points.
int RouteOnTheMap(const MapMode& map, const Aircraft* a) {
    const Waypoint* w = a->waypoint;
    for (int steps = 0; w != nullptr && w->previous != nullptr && steps < 64; ++steps) w = w->previous;
    int points = 0;
    for (; w != nullptr && points < 32; w = w->next, ++points) {
        int32_t x, y, z;
        uint16_t uid;
        EXPECT_TRUE(RoutePointPosition(w, &x, &y, &z, &uid)) << "route point " << w->Uid();
        EXPECT_TRUE(OnTheMap(map, x, z)) << "route point " << w->Uid() << " of aircraft " << a->Uid();
    }
    return points;
}

// The default record: the squadron's type, pilots and default pilot are
// of the campaign's side, and the default pilot is the campaign's own.
TEST_F(CampaignTest, EachSquadronIsOfItsSide) {
    std::set<std::string> pilots;
    for (const Campaign& c : kCampaigns) {
        SCOPED_TRACE(c.mode);
        testflight::CopyDefaultRecord(c.mode);
        CareerRecord& r = g_Career.live;
        const uint8_t type = r.FlightPlan().AircraftType();
        ASSERT_LT(type, kSquadronTypes);
        EXPECT_EQ(TypeSide(g_ItemTypeSlots[type]), c.side) << "aircraft type " << int{type};
        // The mission set-up's other type of the pair is of the side too.
        EXPECT_EQ(TypeSide(g_ItemTypeSlots[type ^ 1]), c.side) << "aircraft type " << (type ^ 1);
        for (int slot = 0; slot < kRosterSlots; ++slot)
            EXPECT_EQ(NameSide(r.Roster(slot).Name()), c.side) << "roster slot " << slot;
        for (int i = 0; i < kReservePilots; ++i)
            if (r.Reserve(i).Name() != 0) {
                EXPECT_EQ(NameSide(r.Reserve(i).Name()), c.side) << "reserve " << i;
            }
        EXPECT_STREQ(r.PlayerName(), c.defaultPilot);
        pilots.insert(r.PlayerName());
    }
    EXPECT_EQ(pilots.size(), std::size(kCampaigns));
}

// The first three missions of every campaign, loaded: the home point, the
// player's route and every aircraft on the campaign's map; the squadron
// of the campaign's type and side on an aerodrome of its side; the other
// side's aircraft of that side's types, the squadron's side's of its own.
TEST_F(CampaignTest, TheFirstMissionsLieOnTheCampaignsMapAgainstTheOtherSide) {
    for (const Campaign& c : kCampaigns) {
        for (int step = 0; step < kFirstMissions; ++step) {
            SCOPED_TRACE(testing::Message() << "game mode " << c.mode << " step " << step);
            Load(c.mode, step);
            ASSERT_FALSE(g_BattleField.Unresolved());
            CareerRecord& r = g_Career.live;
            // The route as the maps build it, the home point first.
            ASSERT_NE(BattleField::ItemByUID(r.HomePoint()), nullptr);
            const int32_t keptX = MapProjection::originX, keptZ = MapProjection::originZ;
            MapProjection::originX = c.map.originX;
            MapProjection::originZ = c.map.originZ;
            RouteRecord route[campmap::kRouteEntries];
            const int count = BuildRouteTable(route, RouteVariant::kInFlight, c.map.scale);
            MapProjection::originX = keptX;
            MapProjection::originZ = keptZ;
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(route[i].mapX >= 0 && route[i].mapX < c.map.width && route[i].mapZ >= 0 &&
                            route[i].mapZ < c.map.height)
                    << "route entry " << i << " at " << route[i].mapX << ", " << route[i].mapZ;
            Item* base = BattleField::ItemByUID(r.BaseUid());
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(static_cast<ShapeItem*>(base)->shape, 60) << "the base is an aerodrome";
            // The aerodrome nearest the base (itself, or its marker) is in
            // the band of the side's aerodromes.
            uint16_t nearest = kNoUid;
            int64_t best = INT64_MAX;
            for (uint16_t uid = kAlliedAerodromes; uid < kAerodromesEnd; ++uid) {
                Item* a = BattleField::ItemByUID(uid);
                if (a == nullptr) continue;
                const int64_t dx = int64_t{a->x} - base->x, dz = int64_t{a->z} - base->z;
                if (dx * dx + dz * dz < best) best = dx * dx + dz * dz, nearest = uid;
            }
            ASSERT_NE(nearest, kNoUid);
            EXPECT_EQ(BattleField::UIDbandOf(nearest), c.side == 1 ? kAlliedAerodromes : kGermanAerodromes);
            // The player's squadron: the career's type, the campaign's side,
            // the whole of its route on the map.
            Aircraft* player = g_FlightModel.player;
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(player->Side(), c.side);
            EXPECT_EQ(player->itemType, g_ItemTypeSlots[r.FlightPlan().AircraftType()]);
            EXPECT_GT(RouteOnTheMap(c.map, player), 2);
            // Every aircraft and its route: on the map, of its side's
            // types; some of the other side's.
            int enemies = 0;
            for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
                if (m->TypeCode() != item_type::kAircraft) continue;
                auto* a = static_cast<Aircraft*>(m);
                EXPECT_TRUE(OnTheMap(c.map, a->x, a->z)) << "aircraft " << a->Uid();
                RouteOnTheMap(c.map, a);
                EXPECT_EQ(TypeSide(a->itemType), a->Side()) << "aircraft " << a->Uid();
                enemies += a->Side() != c.side;
            }
            EXPECT_GT(enemies, 0);
            Clean();
        }
    }
}

}  // namespace
