// The flight-test card: every manoeuvre a player flies, on the flight keys,
// for every aircraft type a player flies, each figure checked against the
// period's (scouts of 1917-1918 and their two-seaters), and the README's
// table of the types' figures as the card measures them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bfields/itemtype.h"
#include "general/keyboard.h"
#include "screens/flight/flightkm.h"
#include "support/fltcard.h"
#include "support/golden.h"
#include "support/simfix.h"
#include "text/textref.h"

namespace fltcard_test {

using flightcard::CardType;
using flightcard::Figures;

// What each figure may be: the period's, and what a player must be able to
// do (take off at cruise throttle, taxi, recover).
struct Envelope {
    double stallLow = 45, stallHigh = 55;          // mph, 1 g, power off
    double climbLow = 9, climbHigh = 13;           // minutes to 10,000 ft
    double topLow = 95, topHigh = 125;             // mph, level at 3,000 ft
};
Envelope EnvelopeOf(const CardType& c) {
    Envelope e;
    if (c.twoSeater) e.stallHigh = 60, e.climbHigh = 20;
    return e;
}

class FlightCardTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (g_KeyboardHandler == nullptr) {
            InitKeyboardModule();
            ownKeyboard_ = true;
        }
        g_KeyboardHandler->SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
        if (g_TextManager == nullptr) {
            InitTextModule();
            ownTexts_ = true;
        }
    }
    void TearDown() override {
        if (ownTexts_) DoneTextModule();
        if (ownKeyboard_) DoneKeyboardModule();
        SimTest::TearDown();
    }
    // The card of a type, flown once a run (every figure is the same each
    // time: the world and the keys are).
    static const Figures& CardOf(int type) {
        static std::map<int, Figures> flown;
        auto it = flown.find(type);
        if (it == flown.end()) it = flown.emplace(type, flightcard::Card(type).All()).first;
        return it->second;
    }
    static std::string NameOf(int type) {
        const char* s = g_TextManager->GetString(ItemTypeOf(type).name);
        return s != nullptr ? s : "";
    }
    bool ownKeyboard_ = false, ownTexts_ = false;
};

// A take-off at 60, 70 and full throttle: 50 mph the sooner the wider the
// throttle is open, and at full throttle within 6 s (a pull at rest that
// let the taxiing throttle creep took 8-9 s), off the ground a few mph
// above the stall on a pull at 7 mph above it, the wings short of the lamps
// on the take-off run, 30 m up within 90 s of the throttle opening. At full
// throttle, pulled or hands off, ALT leaves 0 within a few mph of the
// wheels leaving, as the README says.
void CheckTakeOffs(const Figures& f) {
    EXPECT_LE(f.takeOff[2].toFifty, 6) << "full throttle slow to 50 mph";
    for (const flightcard::TakeOffRow* t : {&f.takeOff[2], &f.handsOff}) {
        EXPECT_GT(t->seenOff, 0) << "ALT never left 0";
        EXPECT_LE(t->seenOff - t->liftOff, 4) << "skimming the grass long after the wheels left";
    }
    for (int i = 0; i < 3; ++i) {
        const flightcard::TakeOffRow& t = f.takeOff[i];
        SCOPED_TRACE(testing::Message() << "take-off at " << t.throttle << " %");
        EXPECT_FALSE(t.crashed);
        EXPECT_GT(t.toFifty, 0) << "never reached 50 mph";
        if (i > 0) { EXPECT_LT(t.toFifty, f.takeOff[i - 1].toFifty) << "no quicker than at a lower throttle"; }
        EXPECT_GE(t.liftOff, f.stall.stall + 2);
        EXPECT_LE(t.liftOff, f.stall.stall + 12);
        EXPECT_LT(t.widestOnWheels, flightcard::Degrees(ItemTypeOf(f.type).panelLimit) - 3) << "a lamp lit on the wheels";
        EXPECT_GT(t.toThirtyMetres, 0);
        EXPECT_LE(t.toThirtyMetres, 90);
    }
    // Left alone at full throttle it flies itself off and climbs away: held
    // level a hand's breadth over the field, the first rise of the ground
    // ended the flight in a hard landing.
    SCOPED_TRACE("hands off at full throttle");
    EXPECT_FALSE(f.handsOff.crashed);
    EXPECT_GT(f.handsOff.toThirtyMetres, 0) << "never 30 m up";
    EXPECT_LE(f.handsOff.toThirtyMetres, 40);
}

// Every row of the card, for every type a player flies.
TEST_F(FlightCardTest, EveryTypeFliesEveryRow) {
    for (const CardType& c : flightcard::kCardTypes) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " (" << NameOf(c.type) << ")");
        const Figures& f = CardOf(c.type);
        const Envelope e = EnvelopeOf(c);
        // The stall: the lamps red on a held pull from the glide, the nose
        // and the height falling (a wing too with the rudder held), and
        // let go, flying again within 15 s.
        EXPECT_GE(f.stall.stall, e.stallLow);
        EXPECT_LE(f.stall.stall, e.stallHigh);
        EXPECT_TRUE(f.stall.bothRed) << "the pull never reached the stall";
        // As the panel shows them the lamps go up to red and stay red while
        // the pull holds the wing stalled.
        EXPECT_TRUE(f.stall.inOrder) << "a lamp fell back before the red";
        EXPECT_GE(f.stall.redFor, 1) << "the red flickered out under the held pull";
        EXPECT_GE(f.stall.noseDrop, 10);
        EXPECT_GE(f.stall.heightLost, 20);
        EXPECT_GE(f.stall.wingDrop, 5);
        EXPECT_GE(f.stall.recoveredIn, 0) << "not flying again 30 s after letting go";
        EXPECT_LE(f.stall.recoveredIn, 15);
        EXPECT_LE(f.stall.lostInRecovery, 800);
        CheckTakeOffs(f);
        // Taxiing: 40 % and the rudder turn it on the ground.
        EXPECT_GE(f.taxi.turned, 20);
        EXPECT_FALSE(f.taxi.leftGround);
        EXPECT_FALSE(f.taxi.crashed);
        // A second of rudder climbing out yaws it and no more: it flies on,
        // wings level again, climbing.
        EXPECT_GE(f.rudder.swing, 5);
        EXPECT_LE(f.rudder.swing, 30);
        EXPECT_LE(f.rudder.widestBank, 20);
        EXPECT_GE(f.rudder.lowest, 100);
        EXPECT_LE(f.rudder.bankAfter, 5);
        EXPECT_GT(f.rudder.climbAfter, 0);
        EXPECT_EQ(f.rudder.endReason, 0);
        EXPECT_FALSE(f.rudder.crashed);
        // A full circle at 60 degrees of bank within 300 ft, short of the
        // stall.
        EXPECT_GT(f.steepTurn.circle, 0);
        EXPECT_LE(f.steepTurn.band, 300);
        EXPECT_LT(f.steepTurn.widestWing, flightcard::Degrees(ItemTypeOf(c.type).stallAngle) - 1);
        // Pushes come down at once, 1,500 ft within 4 minutes short of the
        // over-speed warning; levelled, it holds the height within 150 ft.
        EXPECT_GE(f.pushes.firstPush, 20);
        EXPECT_GT(f.pushes.down, 0);
        EXPECT_LT(f.pushes.fastest, flightcard::Mph(ItemTypeOf(c.type).neverExceedSpeed - 45));
        EXPECT_LE(f.pushes.holdBand, 150);
        // Equal taps around a throttle change leave no turn.
        EXPECT_LE(f.taps.turnRate, 0.5);
        EXPECT_LE(f.taps.bank, 3);
        // The period's figures.
        EXPECT_GE(f.climb.tenThousand, e.climbLow);
        EXPECT_LE(f.climb.tenThousand, e.climbHigh);
        EXPECT_GE(f.top.level, e.topLow);
        EXPECT_LE(f.top.level, e.topHigh);
        EXPECT_LE(std::abs(f.top.heightMoved), 150) << "not level at the top speed";
        // A hop straight ahead, landed and stopped on the home field.
        EXPECT_EQ(f.landing.endReason, 11) << f.landing.fromStart << " ft from the start";
        EXPECT_FALSE(f.landing.crashed);
    }
}

// The manoeuvres a player flies by the README's words, for every type: the
// stall at 1 g, loops, a held push and the pull-out after it, pushes of
// every length, the steep turn, the landing and the taxi.
TEST_F(FlightCardTest, EveryTypeFliesWhatTheReadmeSays) {
    for (const CardType& c : flightcard::kCardTypes) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " (" << NameOf(c.type) << ")");
        const Figures& f = CardOf(c.type);
        // The nose held up at 1 g as the speed runs off: the lamps yellow,
        // then orange with the warning, then red within 3 mph of the stall
        // at 1 g; let go, it flies again within 400 ft (a two-seater 500).
        const flightcard::FlownStallRow& s = f.flownStall;
        EXPECT_GT(s.stalled, 0) << "no stall: the slowest with both lamps blue was " << s.lowestQuiet << " mph";
        EXPECT_NEAR(s.stalled, f.stall.stall, 3);
        EXPECT_GT(s.yellow, s.orange) << "no yellow before the orange";
        EXPECT_GT(s.orange, s.stalled) << "no orange before the red";
        EXPECT_TRUE(s.warned) << "no warning before the stall";
        // As the panel shows them, taps and all: the lamps never fall back
        // before the red, and the red shows long enough to be seen.
        EXPECT_TRUE(s.inOrder) << "a lamp fell back before the red";
        EXPECT_GE(s.redFor, 0.3) << "the stall's red too short to see";
        EXPECT_LE(s.heightBand, 100) << "not at 1 g";
        EXPECT_GE(s.recoveredIn, 0) << "not flying again 30 s after letting go";
        EXPECT_LE(s.lostInRecovery, c.twoSeater ? 500 : 400);
        // Down held from level flight at 110, 120 and 130 mph: over the top
        // at 45-60 mph (a two-seater from 40), out near the entry's height
        // and heading, and let go at the bottom, on with the wings level;
        // the same with the wings 2 degrees off level either way, as a
        // player levels them by eye (over the top a little slower).
        for (const flightcard::LoopRow& l : f.loops) {
            SCOPED_TRACE(testing::Message() << "loop from " << l.entry << " mph, bank " << l.bank);
            EXPECT_FALSE(l.crashed) << "not over the top and out";
            if (l.bank == 0) { EXPECT_GE(l.overTop, c.twoSeater ? 40 : 45); }
            EXPECT_LE(l.overTop, 60);
            EXPECT_LE(std::abs(l.heightOut), 300);
            EXPECT_LE(l.headingOut, 20);
            EXPECT_LE(l.bankAfter, 5);
            EXPECT_LE(l.turnAfter, 10);
        }
        // A held push from 80 mph: 45 degrees nose-down within 2 s; pulled
        // out and let go, it flies level.
        EXPECT_GT(f.dive.to45, 0);
        EXPECT_LE(f.dive.to45, 2);
        EXPECT_LE(std::abs(f.dive.sinkAfter), 150) << "not level after the pull-out";
        EXPECT_LE(f.dive.bandAfter, 150);
        // A push lowers the path in step with its length, climbing slowly as
        // at cruise.
        const flightcard::PushStepRow& p = f.pushSteps;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "push " << i);
            EXPECT_GE(p.slow[i], p.cruise[i] / 2);
            if (i > 0) { EXPECT_GT(p.slow[i], p.slow[i - 1] + 2); }
            if (i > 0) { EXPECT_GT(p.cruise[i], p.cruise[i - 1] + 2); }
        }
        EXPECT_GE(p.slow[0], 2);
        // A 60-degree turn as the README flies it holds its height within
        // 150 ft for a full circle.
        EXPECT_GT(f.readmeTurn.circle, 0);
        EXPECT_LE(f.readmeTurn.band, 150);
        // The README's landing, from level flight and after pushes: at home
        // at the first try, not wrecked (a hard landing locks the flight
        // model, as a crash does).
        for (const flightcard::LandingRow& l : f.readmeLanding) {
            EXPECT_EQ(l.endReason, 11) << l.past << " ft past the start";
            EXPECT_FALSE(l.crashed) << "a hard landing, touched down at " << l.touchDown << " mph";
        }
        // Taxiing at the README's throttle: a walking pace, the rudder turns
        // it and stops turning it, to the hangars and back.
        const flightcard::TaxiPaceRow& t = f.taxiPace;
        EXPECT_GE(t.settled, 3);
        EXPECT_LT(t.settled, 15);
        EXPECT_LE(t.gathering, 1.5) << "still gathering speed";
        EXPECT_GE(t.turned, 90);
        EXPECT_LE(t.swingAfter, 5);
        EXPECT_GE(t.toHangars, 0) << "not at the hangars";
        EXPECT_GE(t.back, 0) << "not back where it stood";
        EXPECT_FALSE(t.leftGround);
        EXPECT_FALSE(t.crashed);
    }
}

// Taxiing about the home aerodrome and on to the grass beyond it, where the
// ground rises and falls, as a flight has it (the player's aircraft strikes
// what it meets): at the taxiing throttle and a faster one the aircraft
// keeps its wheels on the grass over every crest and gets where it was
// steered. (Over a crest the tail's point of contact took the weight and
// threw the aircraft up, and the nose, pitching down from the hop, went on
// through the ground's line on the wheels until it dug in: wrecked at
// 17-24 mph with nothing near it.)
TEST_F(FlightCardTest, ATaxiOverTheRisesAndFallsOfTheGrassStaysOnItsWheels) {
    struct Trip {
        double across, along;  // m from the aerodrome's middle
        int throttle;
    };
    // Up to 1.2 km at a taxi's 10 mph: six minutes is ample.
    const Trip trips[] = {{400, 1100, 40}, {250, 500, 40}, {-300, 200, 40}, {100, 900, 40}, {-400, -300, 40}, {300, -400, 40}};
    for (const Trip& t : trips) {
        SCOPED_TRACE(testing::Message() << "to " << t.across << " m across, " << t.along << " m along at " << t.throttle
                                        << " %");
        flightcard::Card card(0);
        card.collisions = true;
        Aircraft* a = card.Fresh();
        card.Run(1);
        bool leftGround = false;
        int32_t hop = 0;
        const double took = card.TaxiTo(a, flightcard::Card::OnTheField(a, t.across, t.along), flightcard::Ticks(360),
                                        &leftGround, t.throttle, &hop);
        EXPECT_FALSE(card.Crashed()) << "wrecked " << flightcard::Feet(a->y - flightcard::Card::Ground(a)) << " ft up, "
                                     << flightcard::Mph(a->speed) << " mph";
        EXPECT_GE(took, 0) << "never got there";
        EXPECT_LE(hop, 30) << "thrown " << hop << " cm into the air";
        card.Done();
    }
}

// A landing's roll-out on grass that slopes across the way it rolls, no key
// held: the aircraft keeps its heading until it stops, the way its wheels
// point (a little swing is fine). The ground's slope is not a bank: on the
// wheels the ground carries the weight, and it turns no path. (The path
// turned as in a banked turn, by the weight's share along the slope, and
// the heading followed it: 30-50 degrees and more as the speed ran off.)
TEST_F(FlightCardTest, ALandingsRollOutOnASideSlopeKeepsItsHeading) {
    flightcard::Card card(0);
    // The steepest slope across a way of rolling within 1.5 km of the
    // aerodrome's middle, of the ways north, east, south and west.
    Aircraft* a = card.Fresh();
    flightcard::Card::Place steepest{};
    uint16_t way = 0;
    int32_t most = 0;
    for (int across = -1500; across <= 1500; across += 100)
        for (int along = -1500; along <= 1500; along += 100)
            for (uint16_t h : {0x0000, 0x4000, 0x8000, 0xC000}) {
                const flightcard::Card::Place p = flightcard::Card::OnTheField(a, across, along);
                a->x = p.x, a->z = p.z, a->heading = h;
                uint16_t pitch = 0, roll = 0;
                GroundAltitude::SettleOnGround(a, pitch, roll);
                if (std::abs(flightcard::S16(roll)) > most) most = std::abs(flightcard::S16(roll)), steepest = p, way = h;
            }
    card.Done();
    ASSERT_GE(most, flightcard::Angle(2)) << "no slope across a way of rolling";
    struct Case {
        double mph;
    };
    for (const Case c : {Case{50}, Case{35}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.mph << " mph on a slope of " << flightcard::Degrees(most)
                                        << " degrees across");
        a = card.RollingAt(steepest, way, c.mph);
        double swing = 0;
        for (int i = 0; i < flightcard::Ticks(30) && a->speed > 0 && !card.Crashed(); ++i) {
            card.Step();
            swing = std::max(swing, std::abs(flightcard::Degrees(flightcard::S16(a->heading - way))));
        }
        EXPECT_FALSE(card.Crashed());
        EXPECT_LE(swing, 10) << "swung round on the roll-out";
        card.Done();
    }
}

// The aileron keys changed quickly, as a player rolls out of a bank and
// into the other: from level at cruising speed, 1 s on one arrow, hands
// off for a tick or a few, then the other arrow for 2 s. The wings roll to
// the second key's side at 85 % at least of what the key rolls them in 2 s
// from steady flight, past level into a bank that turns the heading its
// way within 3 s of letting go. (The moment that held the wings in the
// ticks between the keys, the damping of the roll still going on, stayed
// held against the second key: the wings rolled a few degrees a second
// its way and the aircraft turned on the other way.)
TEST_F(FlightCardTest, TheWingsFollowAQuickChangeOfAileronKeys) {
    using flightcard::Card;
    using flightcard::Degrees;
    using flightcard::Ticks;
    struct Change {
        const char* name;
        int first, second;
        int pause;  // world ticks hands off between the keys
    };
    const Change changes[] = {
        {"left then right", flightkey::kAileronLeft, flightkey::kAileronRight, 1},
        {"right then left", flightkey::kAileronRight, flightkey::kAileronLeft, 1},
        {"left, 0.1 s hands off, then right", flightkey::kAileronLeft, flightkey::kAileronRight, 3},
        {"right, 0.2 s hands off, then left", flightkey::kAileronRight, flightkey::kAileronLeft, 6},
    };
    auto bank = [](const Aircraft* a) { return Degrees(static_cast<int16_t>(a->bank)); };
    for (const CardType& c : flightcard::kCardTypes) {
        const double cruise = flightcard::Mph(ItemTypeOf(c.type).cruiseSpeed);
        for (const Change& k : changes) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << k.name);
            const double side = k.second == flightkey::kAileronRight ? 1 : -1;
            Card card(c.type);
            Aircraft* a = card.InTheAir(3000, cruise, 100);
            double before = bank(a);
            card.Press(k.second, Ticks(2));
            const double own = side * (bank(a) - before);
            card.Done();
            ASSERT_GT(own, 30) << "the key hardly rolls the wings from steady flight";

            a = card.InTheAir(3000, cruise, 100);
            card.Press(k.first, Ticks(1));
            card.Run(k.pause);
            before = bank(a);
            ASSERT_LT(side * before, -15) << "the first key never banked the wings";
            card.Press(k.second, Ticks(2));
            const double rolled = side * (bank(a) - before);
            EXPECT_GE(rolled, own * 0.85) << "rolled " << rolled << " degrees in 2 s, from steady flight " << own;
            card.Run(Ticks(2));
            const uint16_t heading = a->heading;
            card.Run(Ticks(1));
            EXPECT_GT(side * Degrees(static_cast<int16_t>(a->heading - heading)), 1)
                << "still turning the other way, bank " << bank(a);
            card.Done();
        }
    }
}

// The README's table of the types is the card's: rewritten with
// BRV_UPDATE_GOLDEN=1.
TEST_F(FlightCardTest, TheReadmeTableIsTheCards) {
    std::vector<Figures> all;
    for (const CardType& c : flightcard::kCardTypes) all.push_back(CardOf(c.type));
    const std::string table = flightcard::FiguresTable(all, NameOf);
    const std::string path = BRV_SOURCE_DIR "/README.md";
    const std::string begin = "<!-- the flight-test card's figures: begin -->\n";
    const std::string end = "<!-- the flight-test card's figures: end -->\n";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string readme = text.str();
    const size_t from = readme.find(begin), to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string standing = readme.substr(from + begin.size(), to - from - begin.size());
    if (testgolden::Updating()) {
        readme.replace(from + begin.size(), to - from - begin.size(), table);
        std::ofstream(path) << readme;
        return;
    }
    EXPECT_EQ(standing, table) << "BRV_UPDATE_GOLDEN=1 rewrites the README's table";
}

}  // namespace
