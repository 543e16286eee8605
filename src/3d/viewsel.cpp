// The view object (see viewsel.h): the per-frame update, the key tables'
// actions, the target searches and the ten camera routines.
#include "3d/viewsel.h"

#include <algorithm>
#include <cstdlib>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/viewkeys.h"
#include "3d/viewpres.h"
#include "3d/world.h"
#include "H/angles.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/maths.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"

ViewSelector g_ViewSelector;

namespace {

constexpr char kWhere[] = "C:3d\\viewsel.cpp";
constexpr int kLineTarget = 449;
constexpr int kLineMode = 496;
constexpr int kLineTrackedItem = 514;
constexpr int kLineTrackedTarget = 518;
constexpr int kLineNoCamera = 2792;

// Option set B, bit 4: restricted targeting.
constexpr uint16_t kRestrictedTargeting = 0x0010;

constexpr int32_t kGroundClearance = 500;
// The pilot's eye over the ground: an aircraft standing on its field rests
// with its own point at the ground, where the eye would see the field edge
// on and draw no ground below the far hills.
constexpr int32_t kEyeClearance = 100;
constexpr int32_t kTurnRateUnit = 655;
constexpr int32_t kTurnRateBase = 50;
constexpr int32_t kIdleTurnStep = 183;
constexpr int32_t kFastTurn = 16;
constexpr int32_t kFastZoom = 8;
constexpr unsigned kZoomShift = 6;
constexpr int32_t kHeadingLimit = 0x6000;
constexpr int32_t kPitchLow = -5461;
constexpr int32_t kPitchHigh = 4551;
// The orbit's pitch for items whose class has no pitch: 20 degrees down.
constexpr uint16_t kLevelItemPitch = 3641;
// A view request never brings the camera nearer than 32 shape sizes.
constexpr int32_t kSizesAway = 32;
// The death view leaves far outside views alone.
constexpr int32_t kFarOutside = 6499;
constexpr uint8_t kDeathFromCockpit[3] = {2, 4, 8};
constexpr uint8_t kDeathFromOutside[2] = {3, 4};

// The padlock's sectors and the head's reach.
constexpr int16_t kHighElevation = 6373;
constexpr int16_t kLowElevation = -6372;
constexpr int16_t kSideBearing = 5461;
constexpr uint16_t kHeadBackFrom = 0x6000;
constexpr uint16_t kHeadBackTo = 0xA000;
constexpr uint16_t kHeadHighest = angles::kQuarterTurn - 1;  // just short of straight up
constexpr int32_t kHeadClose = 909;
// The head turns by this much a timer tick.
constexpr int32_t kHeadStepPerTick = 0x100;

// The pass-by point: ahead of and beside the path, drifting along it.
constexpr int32_t kPassAhead = 4000;
constexpr int32_t kPassBeside = 600;
constexpr int32_t kPassAbove = 200;
constexpr int32_t kPassDrift = 8;  // units a tick
constexpr int32_t kPassReach = 8192;

// The smoothing's glide: the share of the difference taken a tick.
constexpr int32_t kGlideTicks = 8;
constexpr int32_t kGlideTicksFast = 4;
constexpr int32_t kGlideMinimum = 2;

// Search vectors are divided by 64 before they are turned.
constexpr unsigned kSearchShift = 6;
constexpr int kMaxRouteSteps = 4096;

int16_t Signed(uint16_t a) { return static_cast<int16_t>(a); }
uint16_t Neg(uint16_t a) { return wrap::U16(-static_cast<int32_t>(a)); }

Vector3 PositionOf(const Item* item) { return {item->x, item->y, item->z}; }

Vector3 Difference(const Vector3& to, const Vector3& from) {
    return {wrap::Sub32(to.x, from.x), wrap::Sub32(to.y, from.y), wrap::Sub32(to.z, from.z)};
}

int32_t Range(const Vector3& d) { return Maths::FastLength3D(d.x, d.y, d.z); }

// A direction of the given look heading and pitch, `length` long.
Vector3 Along(uint16_t heading, uint16_t pitch, int32_t length) {
    SinCosPair h = Maths::SinCos(heading), p = Maths::SinCos(pitch);
    int64_t flat = int64_t{length} * p.cos;  // 1.15
    return {static_cast<int32_t>(wrap::Sar64(flat * h.sin, 30)), static_cast<int32_t>(wrap::Sar64(int64_t{length} * p.sin, 15)),
            static_cast<int32_t>(wrap::Sar64(flat * h.cos, 30))};
}

// The item's attitude as its class has it.
void AnglesOf(const Item* item, uint16_t& h, uint16_t& p, uint16_t& r) {
    uint8_t code = item->TypeCode();
    h = code >= item_type::kHeadingItem ? static_cast<const HeadingItem*>(item)->heading : 0;
    p = code >= item_type::kPitchItem ? static_cast<const PitchItem*>(item)->pitch : 0;
    r = code >= item_type::kAttitudeItem ? static_cast<const AttitudeItem*>(item)->roll : 0;
}

// The world-to-item rotation (the inverse of the one its shape is drawn with).
Matrix3 IntoItemFrame(const Item* item) {
    uint16_t h, p, r;
    AnglesOf(item, h, p, r);
    return FixedMath::EyeMatrix(Neg(h), Neg(p), Neg(r));
}

Vector3 Turned(const Matrix3& m, Vector3 v) {
    FixedMath::RotateScaled(m, v);
    return v;
}

// The look direction of a vector as eye angles (negated heading and pitch).
void EyeAnglesOf(const Vector3& d, uint16_t& heading, uint16_t& pitch) {
    RangeAngles a = Maths::RangeHeadingPitch(d.x, d.y, d.z);
    heading = Neg(a.heading);
    pitch = Neg(a.pitch);
}

bool Restricted() { return (g_Settings.optionSetB & kRestrictedTargeting) != 0; }

// --- The camera routines ---------------------------------------------------------------

Vector3 FollowedPosition(const ViewSelector& v) { return ViewSelector::TargetPosition(v.followed); }

// The eye angles of a camera turned by its heading and pitch offsets from
// an item's attitude: the offsets turn about the item's own axes, so a look
// to the side from a banked aircraft is a look along its wing. Without
// offsets, and from a level item, the angles are exact (the product of the
// two rotations would round them a little).
void OffsetEye(uint16_t h, uint16_t p, uint16_t r, const CameraRecord& camera, uint16_t& eh, uint16_t& ep,
               uint16_t& er) {
    const uint16_t turn = Neg(wrap::U16(camera.heading)), tilt = Neg(wrap::U16(camera.pitch));
    Attitude look{h, p, r};
    if (p == 0 && r == 0) {
        // From a level item the turns simply add up.
        look = Attitude{wrap::Add16(h, turn), tilt, 0};
    } else if (turn != 0 || tilt != 0) {
        look = Attitude{turn, tilt, 0};
        FixedMath::CombineAttitudes(look, Attitude{h, p, r});
    }
    eh = Neg(look.heading);
    ep = Neg(look.pitch);
    er = Neg(look.roll);
}

void CockpitCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    uint16_t h, p, r, eh, ep, er;
    v.FollowedAngles(h, p, r);
    OffsetEye(h, p, r, v.camera, eh, ep, er);
    v.Place(FollowedPosition(v), eh, ep, er, 0);
}

void SightCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    uint16_t h, p, r;
    v.FollowedAngles(h, p, r);
    v.Place(FollowedPosition(v), Neg(h), Neg(p), Neg(r), 0);
}

void OrbitCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    uint16_t h, p, r;
    v.FollowedAngles(h, p, r);
    // Roll 0; an item whose class has no pitch is looked at from 20 degrees
    // above, the offsets turning the camera about the world's vertical.
    if (v.followed->TypeCode() < item_type::kPitchItem) {
        v.Place(FollowedPosition(v), wrap::Add16(Neg(h), v.camera.heading), wrap::Add16(kLevelItemPitch, v.camera.pitch),
                0, v.camera.distance);
        return;
    }
    uint16_t eh, ep, er;
    OffsetEye(h, p, 0, v.camera, eh, ep, er);
    v.Place(FollowedPosition(v), eh, ep, er, v.camera.distance);
}

// Looks along `d` from behind the followed item, turned by the offsets.
void LookAlong(ViewSelector& v, const Vector3& d) {
    uint16_t h, p;
    EyeAnglesOf(d, h, p);
    v.Place(FollowedPosition(v), wrap::Add16(h, v.camera.heading), wrap::Add16(p, v.camera.pitch), 0,
            v.camera.distance);
}

void ChaseCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    if (v.target == nullptr) return OrbitCamera(v);
    LookAlong(v, Difference(ViewSelector::TargetPosition(v.target), FollowedPosition(v)));
}

void ReverseCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    if (v.target == nullptr) return OrbitCamera(v);
    LookAlong(v, Difference(FollowedPosition(v), ViewSelector::TargetPosition(v.target)));
}

void FixedCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    v.Place(FollowedPosition(v), wrap::U16(v.camera.heading), wrap::U16(v.camera.pitch), 0, v.camera.distance);
}

// The followed item's direction of travel: its velocity, or its nose.
Vector3 TravelOf(const Item* item) {
    if (item->TypeCode() >= item_type::kMovingItem) {
        const auto* m = static_cast<const MovingItem*>(item);
        if (m->vx != 0 || m->vy != 0 || m->vz != 0) return {m->vx, m->vy, m->vz};
    }
    uint16_t h, p, r;
    AnglesOf(item, h, p, r);
    return Along(h, p, 0x4000);
}

void FlightPathCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    LookAlong(v, TravelOf(v.followed));
}

void PassByCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    Vector3 at = FollowedPosition(v);
    RangeAngles travel = Maths::RangeHeadingPitch(TravelOf(v.followed).x, TravelOf(v.followed).y, TravelOf(v.followed).z);
    if (!v.passPlaced) {
        Vector3 ahead = Along(travel.heading, travel.pitch, kPassAhead);
        Vector3 beside = Along(wrap::Add16(travel.heading, 0x4000), 0, kPassBeside);
        v.passPoint = {wrap::Add32(at.x, ahead.x + beside.x), wrap::Add32(at.y, ahead.y + kPassAbove),
                       wrap::Add32(at.z, ahead.z + beside.z)};
        v.passPlaced = true;
    } else {
        Vector3 drift = Along(travel.heading, travel.pitch, kPassDrift * v.ticks);
        v.passPoint = {wrap::Add32(v.passPoint.x, drift.x), wrap::Add32(v.passPoint.y, drift.y),
                       wrap::Add32(v.passPoint.z, drift.z)};
    }
    Vector3 look = Difference(at, v.passPoint);
    if (Range(look) > kPassReach) {
        v.InstallMode(ViewSelector::kFlightPathMode);
        return FlightPathCamera(v);
    }
    uint16_t h, p;
    EyeAnglesOf(look, h, p);
    v.Place(v.passPoint, h, p, 0, 0);
}

// One head angle towards its goal by at most `step`.
int16_t HeadToward(int16_t head, int16_t goal, int32_t step) {
    int32_t d = wrap::S16(goal - head);
    return wrap::S16(head + std::clamp(d, -step, step));
}

void PadlockCamera(ViewSelector& v) {
    if (v.followed == nullptr) return;
    if (v.target == nullptr) return CockpitCamera(v);
    Vector3 d = Turned(IntoItemFrame(v.followed),
                       Difference(ViewSelector::TargetPosition(v.target), FollowedPosition(v)));
    int16_t bearing = Signed(Maths::ArcTan(d.x, d.z));
    int16_t elevation = Signed(Maths::ArcTan(d.y, Maths::Length2D(d.x, d.z)));
    if (Restricted() && ViewSelector::PadlockSector(bearing, elevation) != 0) {
        v.target = nullptr;
        v.viewTarg = ViewSelector::kNoTarget;
        v.InstallMode(ViewSelector::kCockpitMode1);
        return CockpitCamera(v);
    }
    uint16_t ub = static_cast<uint16_t>(bearing), ue = static_cast<uint16_t>(elevation);
    bool reach = !(ub >= kHeadBackFrom && ub <= kHeadBackTo) && ue <= kHeadHighest;
    bool close = std::abs(wrap::S16(bearing - v.headBearing)) <= kHeadClose &&
                 std::abs(wrap::S16(elevation - v.headElevation)) <= kHeadClose;
    if (reach && !close) {
        int32_t step = std::max<int32_t>(v.ticks, 1) * kHeadStepPerTick;
        v.headBearing = HeadToward(v.headBearing, bearing, step);
        v.headElevation = HeadToward(v.headElevation, elevation, step);
    }
    uint16_t h, p, r;
    v.FollowedAngles(h, p, r);
    Vector3 look = Along(static_cast<uint16_t>(v.headBearing), static_cast<uint16_t>(v.headElevation), 0x4000);
    look = Turned(FixedMath::ObjectMatrix(h, p, r), look);
    uint16_t eh, ep;
    EyeAnglesOf(look, eh, ep);
    v.Place(FollowedPosition(v), eh, ep, Neg(r), 0);
}

constexpr ViewRoutine kCameraRoutines[ViewSelector::kModes] = {
    PadlockCamera, CockpitCamera, ChaseCamera,  OrbitCamera,      ReverseCamera,
    FixedCamera,   FixedCamera,   PassByCamera, FlightPathCamera, SightCamera,
};

// The cameras at the item itself take its angles at once (a gliding cockpit
// would lag the aircraft) and are not lifted off the ground; the outside
// cameras glide and keep above it.
bool AtTheItem(ViewRoutine routine) {
    return routine == PadlockCamera || routine == CockpitCamera || routine == SightCamera;
}

}  // namespace

// --- Construction and set-up ---------------------------------------------------------------

ViewSelector::ViewSelector() {
    SetTypeCode(item_type::kViewSelector);
    animData = nullptr;  // the view has no shape state
    shape = 0;
    x = y = z = 0;
    heading = pitch = roll = 0;
    vx = vy = vz = horizontalSpeed = speed = 0;
    movecode = 0;
    mobileLink = nullptr;
    for (ShapeItem* marker : {&killMarker, &partMarker}) {
        marker->shape = 0;
        marker->x = marker->y = marker->z = 0;
    }
    for (int n = 0; n < kPresets; ++n) presets[n] = {kViewPresets[n], kViewPresets[n]};
    preset = &presets[viewMode];
    camera = preset->now;
}

void ViewSelector::ResetView() {
    for (int n = 0; n < kPresets; ++n) presets[n] = {kViewPresets[n], kViewPresets[n]};
    target = nullptr;
    // The items the searches found last belong to the world being left:
    // the next flight's first search must not look at them.
    for (Item*& item : found) item = nullptr;
    shownGiver = nullptr;
    viewTarg = kNoTarget;
    SetDistanceLimits(kMinDistance, kMaxDistance);
    turnRateByte = kTurnRateBase;
    smoothing = 1;
    cameraMoves = 0;
    if (preset != nullptr) camera = preset->now;
}

void ViewSelector::AttachToPlayer(Aircraft* item) {
    ownItem = item;
    ResetView();
    killCountdown = 0;
    killShowing = false;
    killMarker.shape = 0;
    deathState = 0;
    pending.itemUid = 0;
    InstallMode(kCockpitMode1);
    viewTarg = kNoTarget;
}

void ViewSelector::InstallMode(uint8_t mode) {
    if (mode >= kModes) FatalLine(kWhere, kLineMode);
    viewMode = mode;
    preset = &presets[mode];
    camera = preset->now;
    followed = ownItem;
    cameraRoutine = kCameraRoutines[mode];
    if (mode <= kCockpitMode1) cockpitFlag = 1;
    if (mode == kChaseMode || mode == kOrbitMode || mode == kFlightPathMode) cockpitFlag = 0;
    if (mode == kCockpitMode1) g_FrameRenderer.RequestCompass();
    if (mode == kPassByMode) passPlaced = false;
    if (mode == kPadlockMode) headBearing = headElevation = 0;
}

void ViewSelector::SetView(const ViewRequest& request, uint16_t turnWord) {
    if (request.viewTarg >= kTargetKinds) FatalLine(kWhere, kLineTarget);
    killOption = request.killOption;
    turnRateByte = request.turnRateByte;
    smoothing = static_cast<uint8_t>(turnWord <= 2 ? turnWord : 1);
    SelectTarget(request.viewTarg, false);
    InstallMode(request.viewMode);
    preset->now.heading = preset->defaults.heading;
    preset->now.pitch = preset->defaults.pitch;
    preset->now.roll = preset->defaults.roll;
    if (request.itemUid != 0) {
        Item* item = BattleField::ItemByUID(request.itemUid);
        if (item == nullptr) FatalLine(kWhere, kLineTrackedItem);
        trackedItem = item->TypeCode() >= item_type::kShapeItem ? static_cast<ShapeItem*>(item) : nullptr;
        followed = item;
    }
    if (request.targetUid != 0) {
        Item* item = BattleField::ItemByUID(request.targetUid);
        if (item == nullptr) FatalLine(kWhere, kLineTrackedTarget);
        trackedTarget = item;
        target = item;
    }
    preset->now.heading = wrap::S16(preset->now.heading + request.heading);
    preset->now.pitch = wrap::S16(preset->now.pitch + request.pitch);
    int32_t nearest = 0;
    if (followed != nullptr && followed->TypeCode() >= item_type::kShapeItem) {
        int16_t number = static_cast<const ShapeItem*>(followed)->shape;
        if (number > 0) nearest = kSizesAway * g_ShapeManager.GetShape(number)->Radius();
    }
    preset->now.distance = std::max(request.distance, nearest);
    camera = preset->now;
}

void ViewSelector::SetTrackedShape(int16_t shapeNumber) {
    if (followed != nullptr && followed->TypeCode() >= item_type::kShapeItem)
        static_cast<ShapeItem*>(followed)->shape = shapeNumber;
}

void ViewSelector::SetDistanceLimits(int32_t minimum, int32_t maximum) {
    minDistance = minimum;
    maxDistance = maximum;
}

void ViewSelector::ResetCamera() {
    cameraMoves = 0;
    preset->now = preset->defaults;
    camera = preset->now;
}

void ViewSelector::OrbitTrackedItem() {
    for (int n = 0; n < kPresets; ++n) presets[n] = {kViewPresets[n], kViewPresets[n]};
    cameraMoves = 0;
    preset = &presets[kOrbitMode];
    camera = preset->now;
    cameraRoutine = OrbitCamera;
}

// --- The kill and death views ----------------------------------------------------------------

void ViewSelector::ShowKill(Item* destroyed) {
    if (killMarker.shape == kKillMarkerShape) return;  // one kill view at a time
    killMarker.x = destroyed->x;
    killMarker.y = destroyed->y;
    killMarker.z = destroyed->z;
    killMarker.shape = kKillMarkerShape;
    presets[kOutsidePreset].now = presets[kOutsidePreset].defaults;
    presets[kOutsidePreset].now.distance = kKillDistance;
    killCountdown = kKillCountdown;
    killShowing = false;
}

void ViewSelector::KillViewStep() {
    if (killMarker.shape != kKillMarkerShape) return;
    if ((killOption & 1) != 0 && !killShowing) {
        savedRequest = ViewRequest{viewTarg, viewMode, killOption, turnRateByte, 0, 0, preset->now.distance, 0, 0};
        killShowing = true;
        InstallMode(kOrbitMode);
        followed = &killMarker;
        preset = &presets[kOutsidePreset];
        camera = preset->now;
    }
    killCountdown -= ticks;
    if (killCountdown > 0) return;
    killCountdown = 0;
    killMarker.shape = 0;
    if (killShowing) {
        killShowing = false;
        SetView(savedRequest, smoothing);
    }
}

void ViewSelector::StartDeathView(int kind) {
    if (deathState != 0 || kind < 0 || kind > 2) return;
    if (IsCockpitView() || viewMode == kSightMode) {
        ResetView();
        InstallMode(kOrbitMode);
        deathState = kDeathFromCockpit[kind];
    } else {
        if (camera.distance > kFarOutside) return;
        InstallMode(kOrbitMode);
        if (kind == 2) return;
        deathState = kDeathFromOutside[kind];
        SetDistanceLimits(kMinDistance, kMaxDistance);
    }
    preset = &presets[kOutsidePreset];
    camera = preset->now;
}

// --- The per-frame step -----------------------------------------------------------------------

void ViewSelector::UpdateView() {
    // The streamer's set-up asks for the view while the eye stands at a
    // jump's new item: it stays there until the jump is done.
    if (jumping) return;
    PushBackFromEdge();
    CopyTicks();
    const Item* before = followed;
    KillViewStep();
    KeyStep();
    RunPendingRequest();
    FollowPlaceGiver();
    if (followed != before && followed != nullptr && before != nullptr) JumpTo(followed);
    RunCamera();
    if (target != nullptr) StoreRangeBearing();
    ComputeArrow();
}

void ViewSelector::UpdatePreview() {
    CopyTicks();
    ApplyZoom(cameraMoves);
    ApplyTurn(cameraMoves);
    RunCamera();
}

// Only a flight has a block window to move; the world ticks wait while
// the new window is read, as they do when a flight is set up.
void ViewSelector::JumpTo(const Item* item) {
    if (!g_LandscapeStreamer.HasWindow()) return;
    const Vector3 at = TargetPosition(item);
    x = at.x;
    y = at.y;
    z = at.z;
    const uint8_t paused = g_FrameTimer.pauseFlag;
    g_FrameTimer.pauseFlag = 1;
    jumping = true;
    g_LandscapeStreamer.Restart();
    jumping = false;
    g_FrameTimer.pauseFlag = paused;
}

void ViewSelector::PushBackFromEdge() {
    if (followed == nullptr) return;
    int32_t dx = 0, dz = 0;
    if (!EdgePushBack(followed, dx, dz)) return;
    ApplyPush(dx, dz);
}

// The streamer's correction that keeps a viewed item inside the map area.
bool ViewSelector::EdgePushBack(const Item* item, int32_t& dx, int32_t& dz) {
    return g_LandscapeStreamer.EdgePushBack(item, dx, dz);
}

// Moves the followed item; an item of the current grid that lands in
// another sector is moved to that sector's list, so the grid stays sound.
void ViewSelector::ApplyPush(int32_t dx, int32_t dz) {
    SectorGrid* grid = g_MovementLists.currentGrid;
    ShapeItem* linked = nullptr;
    int32_t before = SectorGrid::SectorOf(followed);
    if (grid != nullptr && followed->TypeCode() >= item_type::kShapeItem) {
        for (ShapeItem* item = grid->GetSector(before); item != nullptr; item = item->sectorLink)
            if (item == followed) linked = item;
    }
    followed->x = wrap::Add32(followed->x, dx);
    followed->z = wrap::Add32(followed->z, dz);
    if (linked == nullptr || SectorGrid::SectorOf(linked) == before) return;
    grid->RemoveFromSector(linked, before);
    grid->AddToSector(linked);
}

void ViewSelector::CopyTicks() {
    ticks = g_FrameTimer.frameTicks;
    turnRate = turnRateByte * kTurnRateUnit / kTurnRateBase;
}

void ViewSelector::RunPendingRequest() {
    if (pending.itemUid == 0) return;
    ViewRequest request = pending;
    pending.itemUid = 0;
    SetView(request, smoothing);
}

void ViewSelector::RunCamera() {
    if (cameraRoutine == nullptr) FatalLine(kWhere, kLineNoCamera);
    cameraRoutine(*this);
}

// --- Keys ------------------------------------------------------------------------------------------

void ViewSelector::KeyStep() {
    using namespace viewkeys;
    KeyboardHandler* keys = g_KeyboardHandler;
    const uint8_t oldMode = viewMode, oldTarg = viewTarg;
    bool acted = false, targetKey = false;
    int killSwitch = 0;
    searchFailed = searchMoved = false;
    if (keys != nullptr) {
        for (const ViewKey& k : kTargetKeys) {
            if (!keys->KeyHit(k.key)) continue;
            acted = targetKey = true;
            switch (k.action) {
                case kTarget: SelectTarget(k.param, viewTarg == k.param); break;
                case kAnew: SearchAnew(k.param); break;
                case kRestartRoute: RestartRoute(); break;
                case kEnemyToggle: SelectTarget(viewTarg == kEnemyTarget ? kNoTarget : kEnemyTarget, false); break;
                default: break;
            }
        }
        const ViewKey* chosen = nullptr;
        for (const ViewKey& k : kModeKeys)
            if (keys->KeyHit(k.key)) chosen = &k;
        if (chosen != nullptr) {
            acted = true;
            uint8_t mode = chosen->param;
            if (chosen->action == kModePair) mode = viewMode == chosen->param ? chosen->param + 1 : chosen->param;
            if (chosen->action == kModeCycle)
                mode = viewMode == 0 ? 2 : viewMode == 2 ? 0 : viewMode == 1 ? 3 : 1;
            InstallMode(mode);
        }
        for (const ViewKey& k : kOptionKeys) {
            if (!keys->KeyHit(k.key)) continue;
            acted = true;
            killOption ^= 1;
            killSwitch = (killOption & 1) != 0 ? 1 : -1;
        }
    }
    uint8_t moves = cameraMoves;
    if (deathState != 0) {
        moves |= kZoomOut | kTurnUp;
    } else if (keys != nullptr) {
        for (const ViewKey& k : kCameraKeys) {
            if (!keys->KeyDown(k.key)) continue;
            if (k.param == 0) ResetCamera();
            moves |= k.param;
        }
    }
    ApplyZoom(moves);
    ApplyTurn(moves);
    if (acted) SetNotice(targetKey, viewMode != oldMode || viewTarg != oldTarg, killSwitch);
}

// A target key that leaves the target as it was says so in an outside
// view too: "No cockpit in this view" answered a search that found the
// same aircraft again (Ctrl+F2 in the orbit view).
void ViewSelector::SetNotice(bool targetKey, bool modeOrTargetChanged, int killSwitch) {
    if (targetKey && viewMode >= kFixedModeA) notice = 4;
    else if (modeOrTargetChanged) notice = 1;
    else if (killSwitch > 0) notice = 2;
    else if (killSwitch < 0) notice = 3;
    else if (searchFailed) notice = 6;
    else if (cockpitFlag == 0 && !targetKey) notice = 7;
    else if (searchMoved) notice = 0;
    else notice = 5;
}

// --- Zoom and turn ---------------------------------------------------------------------------------

void ViewSelector::ApplyZoom(uint8_t moves) {
    if ((moves & (kZoomOut | kZoomIn)) != 0) {
        int32_t d = preset->now.distance;
        int64_t over = int64_t{d} - minDistance;
        int64_t step = 1;
        if (over > 0) {
            if ((moves & kFast) != 0) over *= kFastZoom;
            step = std::max<int64_t>((over * ticks + 2) >> kZoomShift, 1);
        }
        if (deathState != 0) step = std::max<int64_t>(step / deathState, 1);
        // Never a step of 0: the camera could not leave the minimum or reach it.
        int64_t next = d;
        if ((moves & kZoomOut) != 0) next += step;
        if ((moves & kZoomIn) != 0) next -= std::max<int64_t>(step / 2, 1);
        preset->now.distance = static_cast<int32_t>(std::clamp<int64_t>(next, minDistance, maxDistance));
    }
    camera.distance = preset->now.distance;
}

int32_t ViewSelector::TurnStep(uint8_t moves) const {
    int32_t step = ticks * turnRate / 10;
    if (step == 0) step = kIdleTurnStep;
    if ((moves & kFast) != 0) step *= kFastTurn;
    return step;
}

void ViewSelector::ApplyTurn(uint8_t moves) {
    if ((moves & (kPitchUp | kPitchDown | kTurnDown | kTurnUp)) != 0) {
        int32_t step = TurnStep(moves);
        if (viewMode >= kChaseMode && viewMode <= kFlightPathMode) step = -step;
        int32_t h = preset->now.heading, p = preset->now.pitch;
        if ((moves & kPitchUp) != 0) p += step;
        if ((moves & kPitchDown) != 0) p -= step;
        if ((moves & kTurnDown) != 0) h -= step;
        if ((moves & kTurnUp) != 0) h += step;
        // The death view circles freely; every other view keeps its limits.
        preset->now.heading = deathState != 0 ? wrap::S16(h) : static_cast<int16_t>(std::clamp(h, -kHeadingLimit, kHeadingLimit));
        preset->now.pitch = static_cast<int16_t>(std::clamp(p, kPitchLow, kPitchHigh));
    }
    camera.heading = preset->now.heading;
    camera.pitch = preset->now.pitch;
    camera.roll = preset->now.roll;
}

// --- Placement -------------------------------------------------------------------------------------

void ViewSelector::FollowedAngles(uint16_t& h, uint16_t& p, uint16_t& r) const { AnglesOf(followed, h, p, r); }

void ViewSelector::Place(const Vector3& at, uint16_t eyeHeading, uint16_t eyePitch, uint16_t eyeRoll,
                         int32_t distance) {
    wantedHeading = eyeHeading;
    wantedPitch = eyePitch;
    wantedRoll = eyeRoll;
    const bool inside = AtTheItem(cameraRoutine);
    if (inside) {
        heading = wantedHeading;
        pitch = wantedPitch;
        roll = wantedRoll;
    } else {
        Smooth();
    }
    TurnOver();
    Vector3 back = Along(Neg(heading), Neg(pitch), distance);
    x = wrap::Sub32(at.x, back.x);
    y = wrap::Sub32(at.y, back.y);
    z = wrap::Sub32(at.z, back.z);
    const int32_t ground = g_LandscapeRenderer.GroundHeight(x, y, z);
    const int32_t floor = wrap::Add32(ground, inside ? kEyeClearance : kGroundClearance);
    if (y < floor) y = floor;
}

namespace {

uint16_t Glide(uint16_t shown, uint16_t wanted, uint8_t kind, int32_t ticks) {
    int32_t d = wrap::S16(wanted - shown);
    if (kind == 0 || d == 0) return wanted;
    int32_t size = std::abs(d);
    int32_t move = kind == 1 ? size * std::min(ticks, kGlideTicks) / kGlideTicks
                             : size * std::min(ticks, kGlideTicksFast) / kGlideTicksFast + kGlideMinimum;
    if (move == 0 && ticks > 0) move = 1;
    move = std::min(move, size);
    return wrap::Add16(shown, d < 0 ? -move : move);
}

}  // namespace

void ViewSelector::Smooth() {
    heading = Glide(heading, wantedHeading, smoothing, ticks);
    pitch = Glide(pitch, wantedPitch, smoothing, ticks);
    roll = Glide(roll, wantedRoll, smoothing, ticks);
}

void ViewSelector::TurnOver() {
    int32_t p = Signed(pitch);
    if (p >= -0x4000 && p <= 0x4000) return;
    pitch = wrap::U16(-p - 0x8000);
    heading = wrap::Add16(heading, 0x8000);
    roll = wrap::Add16(roll, 0x8000);
}

int ViewSelector::PadlockSector(int16_t bearing, int16_t elevation) {
    int row = elevation >= kHighElevation ? 1 : elevation < kLowElevation ? 2 : 0;
    int column = bearing > kSideBearing ? 1 : bearing < -kSideBearing ? 2 : 0;
    return row * 3 + column;
}

void ViewSelector::ComputeArrow() {
    arrow = 0;
    if (target == nullptr) return;
    Vector3 d = Turned(FixedMath::EyeMatrix(heading, pitch, roll), Difference(TargetPosition(target), PositionOf(this)));
    if (d.z > 0 && std::abs(int64_t{d.x}) <= d.z && std::abs(int64_t{d.y}) <= d.z) return;
    uint16_t around = Maths::ArcTan(d.x, d.y);  // clockwise from straight up
    arrow = static_cast<uint8_t>((wrap::Add16(around, 0x1000) >> 13) + 1);
}

// --- Targets -----------------------------------------------------------------------------------------

Vector3 ViewSelector::TargetPosition(const Item* item) {
    Vector3 at = PositionOf(item);
    if (item->TypeCode() != item_type::kWaypoint) return at;
    const Item* reference = static_cast<const Waypoint*>(item)->reference;
    if (reference == nullptr) return at;
    return {wrap::Add32(at.x, reference->x), wrap::Add32(at.y, reference->y), wrap::Add32(at.z, reference->z)};
}

uint8_t ViewSelector::OwnSide() const { return ownItem != nullptr ? ownItem->Side() : 1; }

void ViewSelector::StoreRangeBearing() {
    const Item* from = ownItem != nullptr ? static_cast<const Item*>(ownItem) : this;
    Vector3 d = Difference(TargetPosition(target), PositionOf(from));
    RangeAngles a = Maths::RangeHeadingPitch(d.x, d.y, d.z);
    targetRange = a.range;
    targetBearing = a.heading;
}

void ViewSelector::SelectTarget(uint8_t kind, bool again) {
    if (kind >= kTargetKinds) FatalLine(kWhere, kLineTarget);
    if (kind == kNoTarget) {
        viewTarg = kNoTarget;
        target = nullptr;
        return;
    }
    Item* before = found[kind];
    Item* chosen = before;
    if (again || before == nullptr || before->Destroyed()) {
        switch (kind) {
            case kEnemyTarget: chosen = NearestAircraft(OwnSide() == 2 ? 1 : 2, before); break;
            case kFriendTarget:
                // The friend shown before is down: the aircraft the place
                // is taken from now (its successor) comes first again.
                chosen = shownGiver = before == nullptr || before->Destroyed() ? PlaceGiver() : nullptr;
                if (chosen == nullptr) chosen = NearestAircraft(OwnSide(), before);
                break;
            case kObjectiveTarget: chosen = NextObjective(before); break;
            case kRouteTarget: chosen = NextWaypoint(); break;
            default: chosen = NextSubject(); break;
        }
    }
    if (chosen == nullptr) {
        searchFailed = true;
        return;
    }
    found[kind] = chosen;
    Item* shown = chosen;
    if (kind == kObjectiveTarget) shown = ObjectiveView(chosen);
    // A composite's part is shown through the one part marker: another
    // objective moves the marker, and the target has moved all the same.
    searchMoved = shown != target || chosen != before;
    target = shown;
    viewTarg = kind;
    StoreRangeBearing();
}

void ViewSelector::SearchAnew(uint8_t kind) {
    Item* const was = found[kind];
    Item* const shown = target;
    found[kind] = nullptr;
    SelectTarget(kind, false);
    // The same target found again has not moved on.
    if (!searchFailed) searchMoved = target != shown || found[kind] != was;
}

void ViewSelector::RestartRoute() {
    found[kRouteTarget] = nullptr;
    SelectTarget(kRouteTarget, false);
}

// The aircraft the player's place in its flight is taken from, first of
// the friends: a player who keeps a slot sees whom to follow (the nearest
// friend is often its own wingman behind it). None when the own aircraft
// keeps no slot, or the aircraft is down or out of view.
Item* ViewSelector::PlaceGiver() {
    const Aircraft* own = ownItem;
    if (own == nullptr || !KeepsSlot(own)) return nullptr;
    auto* giver = const_cast<AttitudeItem*>(SlotReference(own));
    if (giver == own || giver == followed || giver->Destroyed()) return nullptr;
    return Range(Difference(PositionOf(giver), PositionOf(own))) < viewRange ? giver : nullptr;
}

// The friend shown as the aircraft the player's place is taken from gives
// way to the one it is taken from now (the leader lost, a new one leads):
// the view stayed on the lost leader as it fell, 5,000-10,800 ft off, for
// the rest of the flight, the place 200-1,700 ft from the player.
void ViewSelector::FollowPlaceGiver() {
    if (viewTarg != kFriendTarget || target == nullptr || target != shownGiver) return;
    Item* giver = PlaceGiver();
    if (giver == nullptr || giver == target) return;
    found[kFriendTarget] = target = shownGiver = giver;
}

// Aircraft that the own aircraft follows within 45 degrees of their flight
// direction: the own aircraft lies behind them.
static bool FollowedByOwn(const Item* own, const Item* candidate) {
    if (own == nullptr) return true;
    Vector3 d = Difference(PositionOf(candidate), PositionOf(own));
    d = {wrap::Sar32(d.x, kSearchShift), wrap::Sar32(d.y, kSearchShift), wrap::Sar32(d.z, kSearchShift)};
    d = FixedMath::Transform(IntoItemFrame(candidate), d);
    return d.z > 0 && std::abs(d.y) <= d.z && std::abs(d.x) <= d.z;
}

Item* ViewSelector::NearestAircraft(uint8_t side, const Item* beyond) {
    const Item* from = ownItem != nullptr ? static_cast<const Item*>(ownItem) : this;
    const int32_t past = beyond != nullptr ? Range(Difference(PositionOf(beyond), PositionOf(from))) : -1;
    MobileItem* best = nullptr;
    int32_t bestRange = 0;
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        if (m == followed || m->Destroyed() || m->Side() != side) continue;
        int32_t range = Range(Difference(PositionOf(m), PositionOf(from)));
        if (range >= viewRange || range <= past) continue;
        if (Restricted() && !FollowedByOwn(ownItem, m)) continue;
        if (best == nullptr || range < bestRange) {
            best = m;
            bestRange = range;
        }
    }
    // Past the farthest, the search starts again from the nearest.
    if (best == nullptr && beyond != nullptr) return NearestAircraft(side, nullptr);
    return best;
}

// A route objective's live part: for a ground unit its first vehicle
// still standing, for a composite the marker on a live part.
Item* ViewSelector::ObjectiveView(Item* objective) {
    if (objective->TypeCode() == item_type::kGroundItem) {
        int steps = 0;
        for (FormationItem* f = static_cast<FormationItem*>(objective); f != nullptr && steps < kMaxRouteSteps;
             f = f->nextWingman, ++steps)
            if (f->RepairCount() == 0 && !f->Destroyed()) return f;
        return objective;
    }
    auto* item = static_cast<ShapeItem*>(objective);
    ShapeHold hold;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() != kShapeComposite) return objective;
    int32_t dx, dy, dz;
    if (!g_ShapeInterpreter.LivePartOffset(item, 0, dx, dy, dz)) return objective;
    partMarker.x = wrap::Add32(item->x, dx);
    partMarker.y = wrap::Add32(item->y, dy);
    partMarker.z = wrap::Add32(item->z, dz);
    return &partMarker;
}

static bool LiveObjective(Item* item) {
    if (item->Destroyed() || item->TypeCode() < item_type::kShapeItem) return false;
    int32_t x, y, z;
    return g_ShapeInterpreter.LivePartOffset(static_cast<ShapeItem*>(item), 0, x, y, z);
}

// The objectives in the order the route comes to them, from the current
// point on: what the route is about next (a raid's target) comes before
// the home field its last points lie over, however near home is. Pressed
// again, the next one along the route; after the last, the first again.
Item* ViewSelector::NextObjective(const Item* beyond) {
    if (ownItem == nullptr) return nullptr;
    Item* first = nullptr;
    bool passed = beyond == nullptr;
    int steps = 0;
    for (Waypoint* w = ownItem->waypoint; w != nullptr && steps < kMaxRouteSteps; w = w->next, ++steps) {
        Item* item = w->reference;
        if (item == nullptr || !LiveObjective(item)) continue;
        if (first == nullptr) first = item;
        if (item == beyond) {
            passed = true;
            continue;
        }
        if (passed) return item;
    }
    return first;
}

Item* ViewSelector::NextWaypoint() {
    if (ownItem == nullptr) return nullptr;
    Item* last = found[kRouteTarget];
    if (ownItem->waypoint == nullptr) return ownItem->leader;  // no route: the leader
    if (last == nullptr || last->TypeCode() != item_type::kWaypoint) return ownItem->waypoint;
    auto* w = static_cast<Waypoint*>(last);
    if (w->next != nullptr) return w->next;
    int steps = 0;
    while (w->previous != nullptr && steps++ < kMaxRouteSteps) w = w->previous;
    return w;
}

Item* ViewSelector::NextSubject() {
    for (int tries = 0; tries < kMessageSlots; ++tries) {
        messageCursor = (messageCursor + 1) % kMessageSlots;
        MessageSlot& slot = g_BattleField.messages[messageCursor];
        if (slot.messageClass != 0 && slot.subject != nullptr) return slot.subject;
    }
    return nullptr;
}
