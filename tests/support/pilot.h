// A scripted pilot on the flight keys, as a new player would fly a mission:
// full throttle (60 % while well above the aircraft's cruising speed), a
// take-off run and a climb where the flight starts on the ground, then the
// route: a turn for the nearest enemy aircraft when one is near (for a
// fight of a few minutes at most; a bomber with its bombs still aboard
// leaves the enemy to its gunner), the target of the route's attack point
// when the route leads to one (a gun run, met head on when it drives, or
// the bombs over it on a bombing point), otherwise the route's point; in a
// wingman's place its flight's, at its slot beside its leader. Once its
// fight is over, or the route leads home (its landing point, or none
// left), it follows the route and fires only at an enemy that comes into
// its sights. It flies by the route, not by numbers of one mission: the
// missions' own points (a patrol's beat, a wait for the escort, the way
// home) lead it.
//
// It works the keys through the machine's keyboard controller, those the
// flight key map gives the stick, the throttle, the rudder, the guns and the
// bombs, one world tick at a time, and flies by the auto-trim: a key pressed while the
// attitude (a moment ahead, by its rate) is short of the one it wants, let
// go when it is there (a nose still turning fast checked by the other key
// first); a pitch key that does not turn the nose is let go a moment, the
// wings level, so that the auto-trim sets its moment again.
//
// No GoogleTest here: flyrun flies with it too.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/codes.h"
#include "H/flightkeys.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/playrout.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"
#include "platform/kbdctrl.h"
#include "platform/machine.h"
#include "screens/flight/flightkm.h"

namespace testflight {

class ScriptedPilot {
public:
    // The flight keys it works, by their codes.
    static constexpr int kThrottleFull = flightkey::kThrottleFull;
    static constexpr int kThrottleBack = flightkey::kThrottle10 + 2 * 5;  // 6: throttle 60 %
    static constexpr int kStickBack = flightkey::kElevatorDown;
    static constexpr int kStickForward = flightkey::kElevatorUp;
    static constexpr int kStickRight = flightkey::kAileronRight;
    static constexpr int kStickLeft = flightkey::kAileronLeft;
    static constexpr int kFire = flightkey::kGuns;
    static constexpr int kBomb = flightkey::kBomb;
    static constexpr int kRudderLeft = flightkey::kRudderLeft;
    static constexpr int kRudderRight = flightkey::kRudderRight;

    // The key the flight key map gives a code without a modifier: its set-1
    // make code, with the 0xE0 prefix for a grey key; 0 when none does.
    static uint16_t KeyOf(int code) {
        for (const KeyMapEntry* e = kFlightKeyMap; e->scanCode != 0; ++e)
            if (e->keyCode == code && e->variant <= 1)
                return static_cast<uint16_t>(e->variant == 1 ? 0xE000 | e->scanCode : e->scanCode);
        return 0;
    }

    // One world tick: decides the keys for the attitude it wants now.
    void Tick(Aircraft* a) {
        const uint32_t n = ticks_++;
        Throttle(a);
        const int32_t ground = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
        const int32_t above = a->y - ground;
        Aim aim = Choose(a, ground);
        int32_t wantPitch, wantBank = 0;
        if (above < kLiftedOff) {
            // The take-off run: wings level, the tail up, then lift off.
            wantPitch = a->speed > kRotateSpeed ? kClimbPitch : 0;
        } else if (above - Sinking(a) < aim.floor) {
            // Too low, whatever it is after: out of the dive first.
            wantPitch = kClimbPitch;
        } else if (aim.enemy && aim.range < aim.breakAway && aim.underIt) {
            // About to fly into it from below: down and under it.
            wantPitch = -kDivePitch;
        } else if (aim.enemy && aim.range < aim.breakAway) {
            // About to fly into it: up and away to the right.
            wantPitch = kClimbPitch;
            wantBank = kSteepBank;
        } else if (above < kSafeHeight && aim.pitch < kClimbPitch && !aim.enemy) {
            wantPitch = kClimbPitch;
            wantBank = Clamp(TurnError(a, aim.heading) * 2, -kGentleBank, kGentleBank);
        } else {
            wantPitch = Clamp(aim.pitch, aim.run ? -kRunDivePitch : -kDivePitch, kClimbPitch);
            // On a bombing run the wings take a small heading error too
            // (the rudder would swing the nose, and the bomb goes where it
            // points).
            wantBank = Clamp(TurnError(a, aim.heading) * (aim.steady ? kSteadyBankGain : 2), -kSteepBank, kSteepBank);
            if (gentle_ && hintThrottle_ != 0 && !aim.enemy && !aim.steady)
                wantBank = GentleBank(TurnError(a, aim.heading));
        }
        // No steep dive beyond the type's top speed (but a gun run's), and
        // none at all well beyond it: the nose comes up.
        if (a->itemType != nullptr && a->speed > a->itemType->maxSpeed * 5 / 4)
            wantPitch = std::max(wantPitch, kLevelPitch);
        else if (a->itemType != nullptr && a->speed > a->itemType->maxSpeed && !aim.run)
            wantPitch = std::max(wantPitch, -kGentlePitch);
        // Clear of the ground, a climb at the type's climbing speed, not
        // slower: held nose-high, the speed bleeds into a poor climb (and a
        // long chase of an enemy above never gets there). The nose no
        // higher than a gentle climb while the speed is short of it.
        if (above >= kFloor && a->itemType != nullptr && a->speed < ClimbSpeed(*a->itemType, hintThrottle_ != 0))
            wantPitch = std::min(wantPitch, kGentlePitch);
        // The nose where it will be a moment on (the pitch rate in
        // thousandths of a radian a second; about ten units of angle
        // each): the key is let go before the nose gets there.
        const int32_t pitchError = wantPitch - (static_cast<int16_t>(a->pitch) + a->rates[0] * kPitchLead);
        // A pitch key held while the nose does not turn its way (the
        // auto-trim keeps the moment it set while a key is down, and that
        // can outweigh the key): hands off the stick a moment, the wings
        // level, so that the auto-trim sets the moment again.
        const bool against = (pitchError > kPitchSlack && a->rates[0] < kTurning) ||
                             (pitchError < -kPitchSlack && a->rates[0] > -kTurning);
        // Not in a turn with its flight, or on a bombing run: the held key
        // turns the nose at its rate, and levelled there the wings would
        // lose the flight at its turn, or the run its target.
        const bool turning = std::abs(wantBank) > kGentleBank / 2 && (hintThrottle_ != 0 || Wingman(a) || aim.steady);
        against_ = against && above > kFloor && !turning ? against_ + 1 : 0;
        if (against_ > kAgainstTicks) retrim_ = kRetrimTicks, against_ = 0;
        const bool handsOff = retrim_ > 0;
        if (handsOff) {
            wantBank = 0;
            if (std::abs(static_cast<int16_t>(a->roll)) < kLevelWings) --retrim_;
        }
        const int32_t bankError = wantBank - static_cast<int16_t>(a->bank);
        // There, a nose still turning fast is checked by the other key
        // before the stick is let go: let go on a fast turn, the auto-trim
        // would take the turn's stop for the moment to hold, and a pull's
        // end would store a nose-down moment the key cannot pull against.
        const int32_t rate = a->rates[0];
        const bool check = !handsOff && std::abs(pitchError) <= kPitchSlack && std::abs(rate) > kFastTurning;
        // The nose steady near where it is wanted, hands off: a key moves it
        // faster than a frame can stop it, and taken up for a degree or two
        // the keys chased the nose up and down for good.
        const bool steady = !held_[Slot(kStickBack)] && !held_[Slot(kStickForward)] && std::abs(rate) <= kFastTurning;
        const int32_t slack = steady ? kSteadySlack : kPitchSlack;
        Hold(kStickBack, !handsOff && (pitchError > slack || (check && rate < 0)));
        Hold(kStickForward, !handsOff && (pitchError < -slack || (check && rate > 0)));
        // An aileron key held while the wings roll the other way, or
        // hardly roll at all (the auto-trim holds the roll moment it set as
        // the key went down, and the air has changed since; set in the
        // moment between a key to one side and one to the other, as a fast
        // roll stopped, it held the wings at a degree a second against the
        // key, and a turn with the flight ran on 90 degrees past its way):
        // let go a moment, so that it sets the moment again, as a player
        // whose wings do not come up lets go and presses again.
        const bool rollAgainst = (bankError > kBankSlack && a->rates[2] < kRolling) ||
                                 (bankError < -kBankSlack && a->rates[2] > -kRolling);
        rollAgainst_ = rollAgainst && above > kFloor ? rollAgainst_ + 1 : 0;
        if (rollAgainst_ > kAgainstTicks) rollRetrim_ = kRollRetrimTicks, rollAgainst_ = 0;
        const bool rollFree = rollRetrim_ > 0;
        if (rollFree) --rollRetrim_;
        Hold(kStickRight, !rollFree && bankError > kBankSlack &&
                              !(handsOff && std::abs(static_cast<int16_t>(a->roll)) < kLevelWings));
        Hold(kStickLeft, !rollFree && bankError < -kBankSlack &&
                             !(handsOff && std::abs(static_cast<int16_t>(a->roll)) < kLevelWings));
        // The last of the aim on a target ahead by the rudder.
        const int32_t turn = TurnError(a, aim.heading) - a->rates[1] * kPitchLead;   // a moment ahead
        const bool aiming = aim.enemy && aim.range < kAimRange && std::abs(turn) < kAimCone;
        Hold(kRudderRight, aiming && turn > kRudderSlack);
        Hold(kRudderLeft, aiming && turn < -kRudderSlack);
        // The guns in bursts, so the rounds last more than one fight.
        const bool onTarget = aim.enemy && aim.range < aim.gunRange && OnTarget(a, aim);
        // A burst once opened lasts long enough for the guns to fire: the
        // key reaches the game a frame late, and the first volley leaves on
        // the fourth tick it is held.
        const bool fire = (onTarget && n % kBurstEvery < kBurst) || (burst_ > 0 && burst_ < kShortestBurst);
        Hold(kFire, fire);
        burst_ = fire ? burst_ + 1 : 0;
        longestBurst_ = std::max(longestBurst_, burst_);
        // A bomb at most a second while the bombing point's target lies
        // where a bomb let go now comes down.
        const bool bomb = aim.bomb && n >= nextBomb_;
        if (bomb) nextBomb_ = n + kBombEvery;
        Hold(kBomb, bomb);
    }
    // Full throttle, back to 60 % once well above the type's cruising
    // speed (halfway to its top speed), full again once as far below it: a
    // tap of the key on each change.
    void Throttle(const Aircraft* a) {
        if (hintThrottle_ != 0) {
            // From the field at full throttle, as a new player takes off;
            // the one throttle once off the ground.
            const int key = !g_FlightModel.leftGround ? kThrottleFull
                            : ToldToSlowDown()            ? slowThrottle_
                            : NearItsPlace()              ? nearThrottle_
                                                          : hintThrottle_;
            if (ticks_ == 1 || key != hintKey_) Tap(key);
            else Hold(key, false);
            hintKey_ = key;
            return;
        }
        bool full = full_;
        if (a->itemType != nullptr) {
            const int32_t margin = (a->itemType->maxSpeed - a->itemType->cruiseSpeed) / 2;
            if (a->speed > a->itemType->cruiseSpeed + margin) full = false;
            if (a->speed < a->itemType->cruiseSpeed - margin) full = true;
        }
        if (ticks_ == 1 || full != full_) Tap(full ? kThrottleFull : kThrottleBack);
        else Hold(kThrottleFull, false), Hold(kThrottleBack, false);
        full_ = full;
    }
    // From now on it flies the steering hint, as a new player follows the
    // words on the screen, at the throttle of one key (from the field at
    // full throttle until it is off the ground), climbing as steeply as the speed allows when the hint
    // leads up; with no hint standing (near its place in its flight) it
    // flies with its flight.
    void FollowHint(int throttleKey) { hintThrottle_ = throttleKey; }
    // The same, after flying straight on for `seconds` from lift-off (or
    // from the start, in the air), wings level, climbing to a safe height,
    // as a new player who looks at the hint only later: turned away from
    // the way it was going by `turnAway` (a 16-bit angle, to the right; 0
    // straight on), the flight's way lies elsewhere by then. At its place
    // in its flight (the hint leads with the flight) at the throttle of
    // `nearKey`, as a player throttles back to keep it once it has caught
    // up.
    void FollowHintAfterStraight(int throttleKey, int seconds, int nearKey, uint16_t turnAway = 0) {
        hintThrottle_ = throttleKey;
        nearThrottle_ = nearKey;
        straightTicks_ = static_cast<uint32_t>(seconds) * kWorldTicksPerMinute / 60;
        turnAway_ = turnAway;
    }
    // Following the hint, it banks as a new player reads the turn on the
    // row: four fifths of a degree of bank for a degree of turn, no more
    // than 35 degrees (45 for a turn of more than 60 degrees), and level
    // within 3 degrees of the way.
    void BanksGently() { gentle_ = true; }
    // Following the hint, it closes the throttle to `key` while the hint
    // tells it to slow down (ahead of its place in its flight).
    void SlowsDownWhenTold(int key) { slowThrottle_ = key; }
    // Still flying straight on before it follows the hint.
    bool Straight() const { return straightTicks_ != 0 && (straightFrom_ == 0 || ticks_ - straightFrom_ < straightTicks_); }
    // The most ticks on end it held the guns' key: a burst opened on a
    // target in range.
    uint32_t LongestBurst() const { return longestBurst_; }
    // Lets go of every key (the end of a run).
    void Release() {
        for (int k : {kStickBack, kStickForward, kStickRight, kStickLeft, kFire, kThrottleFull, kBomb, kThrottleBack,
                           kRudderLeft, kRudderRight})
            Hold(k, false);
    }

private:
    struct Aim {
        uint16_t heading = 0;
        int32_t pitch = 0;   // wanted pitch, signed 16-bit angle
        int32_t sight = 0;   // the pitch of the line to the point
        int32_t range = 0;
        bool enemy = false;  // an aircraft or a ground target to fire at
        bool bomb = false;   // over a bombing point's target: let a bomb go
        bool steady = false;  // a bombing run: the heading held closely, by the wings
        int32_t floor = kFloor;  // lower than this above the ground: climb first
        int32_t breakAway = kBreakAway;   // nearer than this: up and away
        int32_t gunRange = kGunRange;
        int32_t fireCone = kFireCone;
        bool run = false;    // in a gun run's dive: no limit on the dive's speed
        bool underIt = false;  // a run from below: away under it
    };

    // At a throttle short of full, the type's own climbing speed and a
    // little more.
    static int32_t ClimbSpeed(const ItemType& t, bool throttledBack) {
        return throttledBack ? t.climbSpeed * 5 / 4 : t.cruiseSpeed * kClimbSpeedPercent / 100;
    }
    static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
    static int32_t TurnError(const Aircraft* a, uint16_t heading) { return static_cast<int16_t>(heading - a->heading); }
    static int32_t GentleBank(int32_t turn) {
        if (std::abs(turn) < kGentleLevel) return 0;
        const int32_t most = std::abs(turn) > kGentleWide ? kSteepBank : kGentleMost;
        return Clamp(turn * 4 / 5, -most, most);
    }
    // The nose on the line to it.
    static bool OnTarget(const Aircraft* a, const Aim& aim) {
        return std::abs(TurnError(a, aim.heading)) < aim.fireCone &&
               std::abs(static_cast<int16_t>(aim.sight - a->pitch)) < aim.fireCone;
    }
    static bool Live(const Item* i) { return i != nullptr && i != kUnresolvedLink && !i->Destroyed(); }

    // A bombing point still ahead on the route: a bomber presses on to it
    // and leaves the enemy to its gunner.
    static bool BombsToDrop(const Aircraft* a) {
        int steps = 0;
        for (const Waypoint* w = a->waypoint; w != nullptr && steps < kRouteSteps; w = w->next, ++steps)
            if (Bombing(w->action)) return true;
        return false;
    }
    // How far it sinks in the time a pull-out takes (vertical speed in
    // tenths of a metre a second): the floor comes that much sooner.
    static int32_t Sinking(const Aircraft* a) { return a->vy < 0 ? -a->vy * 10 * kPullOutSeconds : 0; }
    // The route leads home: its landing point, or none left (home item). In
    // a wingman's place, the flight's route.
    static bool Homeward(const Aircraft* a) {
        const Waypoint* w = FlightRoutePoint(a);
        return w == nullptr || w->action == wpaction::kLand;
    }

    // What to fly at: an enemy aircraft near while the fight lasts, the
    // attack point's target, or the route's point (home when the route
    // has ended). Once the fight is over, or on the way home, an enemy is
    // fired at only when it comes into the sights on the way.
    Aim Choose(Aircraft* a, int32_t ground) {
        if (hintThrottle_ != 0) return StraightOn(a, ground) ? StraightAim(a, ground) : Hint(a, ground);
        const Item* e = NearestEnemy(a);
        if (e != nullptr && !Homeward(a) && !BombsToDrop(a) && fought_ < kFightTicks) {
            ++fought_;
            return At(a, e->x, e->y, e->z, true);
        }
        Waypoint* w = a->waypoint;
        if (w != nullptr && w->action >= kFirstAttack && w->action <= kLastAttack && Live(w->reference)) {
            Item* t = w->reference;
            if (Bombing(w->action)) return BombRun(a, w, t);
            Aim aim = At(a, t->x, t->y, t->z, true);
            if (aim.range < kAttackRange) return GunRun(a, t, aim);
        }
        // A wingman told that the work is done flies home on its own, as a
        // player would: its flight may still be fighting.
        Aim aim = Wingman(a) && !Homeward(a) ? Slot(a, ground) : RoutePoint(a, ground);
        if (e != nullptr) {
            const Aim sights = At(a, e->x, e->y, e->z, true);
            if (sights.range < sights.gunRange && OnTarget(a, sights)) return sights;
        }
        return aim;
    }
    // In a wingman's place the flight's route is its leader's: it flies
    // with the flight, at its slot, as the route hint shows a wingman.
    static bool Wingman(const Aircraft* a) {
        return a->waypoint != nullptr && KeepsSlot(a);
    }
    // A point ahead of its slot on its leader's way (it closes from behind
    // and does not circle the slot), a little above it, clear of the
    // flight's other aircraft.
    static Aim Slot(Aircraft* a, int32_t ground) {
        const SlotPoint slot = FormationSlot(a);
        const SinCos h = Direction(slot.heading);
        const int32_t x = slot.x + static_cast<int32_t>(h.sin * kSlotLead);
        const int32_t z = slot.z + static_cast<int32_t>(h.cos * kSlotLead);
        const int32_t y = std::max(slot.y + kAboveSlot, ground + kSafeHeight);
        Aim aim = At(a, x, y, z, false);
        aim.pitch = Clamp((y - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch, kClimbPitch);
        return aim;
    }
    // The hint's point (its turn, and the height it gives), level or a
    // gentle climb or descent to its height; without one, in a wingman's
    // place, its slot.
    static Aim Hint(Aircraft* a, int32_t ground) {
        const SteeringHint& h = g_BattleField.steering;
        if (h.kind == SteeringHint::kNone) return Wingman(a) ? Slot(a, ground) : RoutePoint(a, ground);
        const int32_t y = std::max(h.y, ground + kSafeHeight);
        Aim aim = At(a, h.x, y, h.z, false);
        aim.pitch = Clamp((y - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch, kClimbPitch);
        return aim;
    }
    // Straight on from lift-off (or the start, in the air) while the
    // straight part lasts; the heading it had then.
    bool StraightOn(const Aircraft* a, int32_t ground) {
        if (straightTicks_ == 0) return false;
        if (straightFrom_ == 0 && g_FlightModel.leftGround && a->y - ground >= kLiftedOff)
            straightFrom_ = ticks_, straightHeading_ = static_cast<uint16_t>(a->heading + turnAway_);
        return Straight();
    }
    // At its place in its flight (the hint leads with the flight), when it
    // throttles back.
    bool NearItsPlace() const {
        return nearThrottle_ != 0 && !Straight() && g_BattleField.steering.kind == SteeringHint::kFlight;
    }
    bool ToldToSlowDown() const {
        const SteeringHint& h = g_BattleField.steering;
        return slowThrottle_ != 0 && !Straight() && h.kind == SteeringHint::kFlight && h.slowDown;
    }
    Aim StraightAim(Aircraft* a, int32_t ground) const {
        const int32_t y = std::max(a->y, ground + kSafeHeight);
        Aim aim = At(a, a->x, y, a->z, false);
        aim.heading = straightFrom_ != 0 ? straightHeading_ : a->heading;
        aim.pitch = Clamp((y - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch, kClimbPitch);
        return aim;
    }
    static Aim RoutePoint(Aircraft* a, int32_t ground) {
        Waypoint* w = FlightRoutePoint(a);
        int32_t x, y, z;
        if (w != nullptr) {
            WaypointPosition(w, &x, &y, &z);
            // As the route following reads it: a height of 0 or below is
            // a height above the ground.
            if (y <= 0) y = GroundAltitude::AltitudeAt(x, 0, z) - y;
        } else if (Live(a->reference)) {
            x = a->reference->x, z = a->reference->z, y = a->reference->y + kSafeHeight;
        } else {
            x = a->x, y = a->y, z = a->z;
        }
        Aim aim = At(a, x, std::max(y, ground + kSafeHeight), z, false);
        // Level flight towards a point far away: the climb or descent is
        // a gentle one.
        aim.pitch = Clamp((std::max(y, ground + kSafeHeight) - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch,
                          kClimbPitch);
        return aim;
    }
    static bool Bombing(uint8_t action) { return action == 8 || action == 9 || action == 11; }
    // A gun run on the attack point's target: from a little above the
    // ground (or a little under a balloon) straight at it, in a dive into
    // gun range for one on the ground, and away well before it; past it,
    // straight on, and round again from farther off. A target that drives
    // is met head on, away from a gun that covers the way behind it: the
    // run starts from a point ahead of it on its way.
    Aim GunRun(Aircraft* a, const Item* t, Aim aim) {
        const int32_t below = GroundAltitude::AltitudeAt(t->x, t->y, t->z);
        const bool onGround = t->y - below < kLowTarget;
        const int32_t runHeight = onGround ? below + kRunHeight : t->y - kUnderBalloon;
        const bool behind = std::abs(TurnError(a, aim.heading)) > kQuarterTurn;
        aim.breakAway = kRunBreakAway;
        aim.underIt = !onGround;
        // Once in its dive the run goes on until it is past.
        const bool ahead = !onGround || !Drives(t) || diving_ || AheadOf(t, a);
        diving_ = aim.range <= kRunIn && !behind && ahead;
        if (!diving_) {
            if (behind && aim.range < kRunIn) {
                aim.heading = a->heading;
            } else if (!ahead) {
                // To the point ahead of it, wide of it on the way.
                const SinCos h = Direction(static_cast<const GroundItem*>(t)->heading);
                aim.heading = Maths::RangeHeadingPitch(static_cast<int32_t>(t->x + h.sin * kRunIn - a->x), 0,
                                                       static_cast<int32_t>(t->z + h.cos * kRunIn - a->z))
                                  .heading;
            }
            aim.pitch = Clamp((runHeight - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch, kClimbPitch);
            return aim;
        }
        if (!onGround) aim.gunRange = kBalloonGunRange, aim.breakAway = kBalloonBreakAway;
        if (onGround) {
            aim.floor = kAttackFloor;
            aim.gunRange = kGroundGunRange;
            aim.fireCone = kGroundFireCone;
            aim.run = true;
        }
        return aim;
    }
    struct SinCos {
        double sin, cos;
    };
    static SinCos Direction(uint16_t heading) {
        const double h = heading * 2 * M_PI / 65536;
        return {std::sin(h), std::cos(h)};
    }
    static bool Drives(const Item* t) {
        return t->TypeCode() == item_type::kGroundItem && static_cast<const GroundItem*>(t)->horizontalSpeed != 0;
    }
    // The aircraft lies before it: within 60 degrees of its way.
    static bool AheadOf(const Item* t, const Aircraft* a) {
        const uint16_t to = Maths::RangeHeadingPitch(a->x - t->x, 0, a->z - t->z).heading;
        return std::abs(static_cast<int16_t>(to - static_cast<const GroundItem*>(t)->heading)) < kAheadCone;
    }
    // A bombing run: level at the point's height straight over the target
    // (a composite's first vital part still standing, a hangar of an
    // aerodrome, as the bombers aim); a bomb goes when a bomb let go a
    // moment on (the key reaches the game a frame late) comes down on it.
    // Past the point where it should have gone, or with the target behind,
    // straight on and round again from farther off, for a run long enough
    // to settle on it.
    Aim BombRun(Aircraft* a, Waypoint* w, Item* t) {
        int32_t x, y, z;
        WaypointPosition(w, &x, &y, &z);
        int32_t ox = 0, oy = 0, oz = 0;
        if (t->TypeCode() >= item_type::kShapeItem)
            g_ShapeInterpreter.LivePartOffset(static_cast<ShapeItem*>(t), 0, ox, oy, oz);
        const int32_t tx = t->x + ox, ty = t->y + oy, tz = t->z + oz;
        Aim aim = At(a, tx, y, tz, false);
        aim.pitch = Clamp((y - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch, kClimbPitch);
        aim.steady = true;
        const SinCos h = Direction(a->heading);
        const double carry = Carry(a, ty) + a->speed * 3.0 / 10 * kReleaseLead;
        const double along = (tx - a->x) * h.sin + (tz - a->z) * h.cos;
        const double across = (tx - a->x) * h.cos - (tz - a->z) * h.sin;
        const int32_t flat = Maths::RangeHeadingPitch(tx - a->x, 0, tz - a->z).range;
        if (along < carry - kBombWindow && flat < kBombRunIn) runOut_ = true;
        if (flat >= kBombRunIn) runOut_ = false;
        if (runOut_) {
            aim.heading = a->heading;
            aim.steady = false;
            return aim;
        }
        // Only on a steady heading: the key reaches the game a frame late,
        // and the bomb goes the way the nose points then.
        aim.bomb = std::abs(along - carry) < kBombWindow && std::abs(across) < kBombWindow &&
                   std::abs(a->rates[1]) < kSteadyYaw;
        return aim;
    }
    // How far forward a bomb let go now carries before it comes down to
    // the height y: its fall, tick by tick, as the game moves a bomb (the
    // aircraft's speed and vertical speed, two units of vertical speed
    // lost a tick, a little of its speed to the air).
    static double Carry(const Aircraft* a, int32_t y) {
        int32_t vy = a->vy, speed = a->speed;
        int64_t height = int64_t{a->y} - y, carry = 0;
        for (int ticks = 0; height > 0 && ticks < kLongestFall; ++ticks) {
            vy -= 2;
            speed -= speed * 3 / 4096;
            height += vy * 3 / 10;
            carry += speed * 3 / 10;
        }
        return static_cast<double>(carry);
    }
    static Aim At(const Aircraft* a, int32_t x, int32_t y, int32_t z, bool enemy) {
        const RangeAngles r = Maths::RangeHeadingPitch(x - a->x, y - a->y, z - a->z);
        Aim aim;
        aim.heading = r.heading;
        aim.sight = static_cast<int16_t>(r.pitch);
        // The flight path at the point; an enemy near, the nose itself (the
        // guns fire along it).
        aim.pitch = aim.sight + (enemy && r.range < kAimRange ? 0 : kLevelPitch);
        aim.range = r.range;
        aim.enemy = enemy;
        return aim;
    }
    static const Item* NearestEnemy(const Aircraft* a) {
        const Item* best = nullptr;
        int32_t bestRange = kEnemyRange;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            if (m->Destroyed() || m->Side() == a->Side() || (m->Side() != 1 && m->Side() != 2)) continue;
            const int32_t r = Maths::RangeHeadingPitch(m->x - a->x, m->y - a->y, m->z - a->z).range;
            if (r < bestRange) bestRange = r, best = m;
        }
        return best;
    }

    void Tap(int code) { Hold(code, true); }
    void Hold(int code, bool down) {
        bool& held = held_[Slot(code)];
        if (held == down) return;
        held = down;
        platform::TheKeyboardController().KeyAt(platform::TheMachine().Now(), KeyOf(code), down);
    }
    static int Slot(int code) {
        switch (code) {
        case kStickBack: return 0;
        case kStickForward: return 1;
        case kStickRight: return 2;
        case kStickLeft: return 3;
        case kFire: return 4;
        case kBomb: return 6;
        case kThrottleBack: return 7;
        case kRudderLeft: return 8;
        case kRudderRight: return 9;
        default: return code >= flightkey::kThrottle10 && code <= flightkey::kThrottle100 ? 10 : 5;
        }
    }

    static constexpr int32_t kLiftedOff = 500;        // 5 m above the ground
    static constexpr int32_t kSafeHeight = 30000;     // 300 m
    static constexpr int32_t kFloor = 15000;          // 150 m: no attack goes lower
    static constexpr int32_t kRotateSpeed = 300;
    static constexpr int32_t kLevelPitch = 800;       // the demo types cruise nose up by this
    static constexpr int32_t kClimbPitch = 2500;
    static constexpr int32_t kClimbSpeedPercent = 94;   // of the cruising speed
    static constexpr int32_t kDivePitch = 3000;
    static constexpr int32_t kGentlePitch = 1200;
    static constexpr int32_t kHeightPerPitch = 8;     // centimetres of height error per unit of pitch
    static constexpr int32_t kGentleBank = 3000;
    static constexpr int32_t kSteepBank = 8192;       // 45 degrees
    static constexpr int32_t kGentleMost = 6372;      // 35 degrees: a gentle pilot's bank
    static constexpr int32_t kGentleWide = 10923;     // 60 degrees: a wide turn, banked steeper
    static constexpr int32_t kGentleLevel = 546;      // 3 degrees: near enough the way, wings level
    static constexpr int32_t kPitchSlack = 250;
    static constexpr int32_t kSteadySlack = 500;      // the nose steady and hands off: about 3 degrees
    static constexpr int32_t kPitchLead = 3;          // a third of a second of the pitch rate
    static constexpr uint32_t kAgainstTicks = 15;     // the nose turning against the key this long
    static constexpr int16_t kTurning = 60;           // a pitch rate that turns the nose (3 degrees a second)
    static constexpr int16_t kFastTurning = 150;      // 9 degrees a second
    static constexpr int16_t kRolling = 60;           // a roll rate that rolls the wings (3 degrees a second)
    static constexpr uint32_t kRetrimTicks = 10;      // then hands off this long
    static constexpr uint32_t kRollRetrimTicks = 3;   // off the aileron keys this long
    static constexpr int32_t kLevelWings = 1500;      // the auto-trim works with the wings this level
    static constexpr int32_t kBankSlack = 400;
    static constexpr int32_t kFireCone = 1200;
    static constexpr int32_t kAimRange = 200000;      // 2 km: the nose, the rudder too, laid on it
    static constexpr int32_t kAimCone = 5461;         // 30 degrees
    static constexpr int32_t kRudderSlack = 100;
    static constexpr int32_t kGunRange = 30000;       // 300 m
    static constexpr uint32_t kBurstEvery = 50;       // a burst every second and a half
    static constexpr uint32_t kBurst = 25;
    static constexpr uint32_t kShortestBurst = 12;
    static constexpr int32_t kBreakAway = 8000;       // 80 m
    static constexpr int32_t kEnemyRange = 500000;    // 5 km: as far as a pilot sees one
    static constexpr int32_t kAttackRange = 300000;   // 3 km
    static constexpr int32_t kRunIn = 200000;         // 2 km: the run's dive starts
    static constexpr int32_t kRunHeight = 35000;      // 350 m: a run on the ground comes in at this
    static constexpr int32_t kRunDivePitch = 3600;    // 20 degrees: a gun run's steepest dive
    static constexpr int32_t kPullOutSeconds = 3;
    static constexpr int32_t kRunBreakAway = 25000;   // 250 m: away from a gun run's target
    static constexpr int32_t kUnderBalloon = 6000;    // a run on a balloon comes from 60 m under it
    static constexpr int32_t kBalloonGunRange = 70000;   // a balloon is large
    static constexpr int32_t kBalloonBreakAway = 40000;
    static constexpr int32_t kAheadCone = 10923;      // 60 degrees
    static constexpr int32_t kGroundGunRange = 60000; // 600 m: the guns on a target on the ground
    static constexpr int32_t kGroundFireCone = 500;   // a target on the ground is small
    static constexpr int32_t kLowTarget = 5000;       // a target less than 50 m up stands on the ground
    static constexpr int32_t kAttackFloor = 6000;     // 60 m: a gun run's lowest
    static constexpr int32_t kQuarterTurn = 16384;
    static constexpr uint8_t kFirstAttack = 8, kLastAttack = 13;
    static constexpr uint32_t kFightTicks = 3 * 2000;  // three minutes of world ticks
    static constexpr uint32_t kWorldTicksPerMinute = 2000;
    static constexpr int kRouteSteps = 32;             // a route's points looked along
    static constexpr uint32_t kBombEvery = 33;         // a second
    static constexpr double kBombWindow = 1200.0;      // 12 m: well within a hangar's hit box
    static constexpr int kReleaseLead = 4;             // world ticks: the key's frame
    static constexpr int16_t kSteadyYaw = 100;         // 6 degrees a second
    static constexpr int32_t kSteadyBankGain = 8;      // bank per unit of heading error on a bombing run
    static constexpr int32_t kBombRunIn = 200000;      // 2 km: a bombing run's straight
    static constexpr double kSlotLead = 50000;         // 500 m
    static constexpr int32_t kAboveSlot = 15000;       // 150 m
    static constexpr int kLongestFall = 10000;

    uint32_t ticks_ = 0;
    uint32_t burst_ = 0, longestBurst_ = 0;
    uint32_t nextBomb_ = 0;
    bool runOut_ = false;  // out from a bombing run's target for the next run
    uint32_t fought_ = 0;  // ticks spent turning for enemies
    uint32_t against_ = 0; // ticks a pitch key has been held against the nose's turn
    uint32_t retrim_ = 0;  // ticks of hands off still to come
    uint32_t rollAgainst_ = 0;  // ticks an aileron key has been held against the wings' roll
    uint32_t rollRetrim_ = 0;   // ticks off the aileron keys still to come
    bool diving_ = false;  // in a gun run's dive
    bool held_[11] = {};
    bool full_ = true;
    int hintThrottle_ = 0;  // the throttle key while it flies the hint
    bool gentle_ = false;   // banks as a new player reads the hint's turn
    int hintKey_ = 0;       // the throttle key it last tapped then
    int slowThrottle_ = 0;  // the throttle key while the hint tells it to slow down
    int nearThrottle_ = 0;  // the throttle key at its place; 0 the one throttle
    uint32_t straightTicks_ = 0;   // straight on this long before it follows the hint
    uint32_t straightFrom_ = 0;    // the tick it lifted off (or started in the air); 0 not yet
    uint16_t straightHeading_ = 0;
    uint16_t turnAway_ = 0;        // turned away this far from its way for the straight part
};

}  // namespace testflight
