// The view object: the camera of the 3D view, itself an item (type code 9)
// whose position and angles are the eye the frame renderer draws from.
// Each frame it reads the flight keys, chooses what it looks at (its
// target, 0-5) and how (its mode, 0-9), and runs the camera routine of the
// mode, which places the camera relative to the item it follows. It also
// shows destroyed enemies for a short time (the kill view) and goes outside
// when the player's aircraft is shot down or crashes (the death view).
// There is one view object for the whole program.
#pragma once
#include <cstdint>

#include "3d/fixmath.h"
#include "3d/items.h"

class ViewSelector;

// The camera routines and mode routines of the views. Routines are plain
// functions of the view, so a test may install its own camera.
using ViewRoutine = void (*)(ViewSelector&);

// A camera record: distance and the offsets turned on top of the item's
// angles (eye angles, as the view holds its own).
struct CameraRecord {
    int32_t distance = 0;
    int16_t heading = 0;
    int16_t pitch = 0;
    int16_t roll = 0;
};

// A preset: what is in use and what a reset restores.
struct CameraPreset {
    CameraRecord now;
    CameraRecord defaults;
};

// What a view switch asks for. The first four bytes are the request word;
// the distance and offsets are added to the mode's preset, and a non-zero
// item UID makes the view follow that item.
struct ViewRequest {
    uint8_t viewTarg = 0;
    uint8_t viewMode = 0;
    uint8_t killOption = 0;     // bit 0: show kills
    uint8_t turnRateByte = 50;
    uint16_t itemUid = 0;
    uint16_t targetUid = 0;
    int32_t distance = 0;
    int16_t heading = 0;
    int16_t pitch = 0;
};

class ViewSelector : public MobileItem {
public:
    // Modes.
    static constexpr uint8_t kPadlockMode = 0;
    static constexpr uint8_t kCockpitMode0 = 0;
    static constexpr uint8_t kCockpitMode1 = 1;
    static constexpr uint8_t kChaseMode = 2;
    static constexpr uint8_t kOrbitMode = 3;
    static constexpr uint8_t kReverseMode = 4;
    static constexpr uint8_t kFixedModeA = 5;
    static constexpr uint8_t kFixedModeB = 6;
    static constexpr uint8_t kPassByMode = 7;
    static constexpr uint8_t kFlightPathMode = 8;
    static constexpr uint8_t kSightMode = 9;
    static constexpr int kModes = 10;
    // Presets: one per mode, then the outside preset of the kill and death views.
    static constexpr int kOutsidePreset = kModes;
    static constexpr int kPresets = kModes + 1;
    // Targets.
    static constexpr uint8_t kNoTarget = 0;
    static constexpr uint8_t kEnemyTarget = 1;
    static constexpr uint8_t kFriendTarget = 2;
    static constexpr uint8_t kObjectiveTarget = 3;
    static constexpr uint8_t kRouteTarget = 4;
    static constexpr uint8_t kSubjectTarget = 5;
    static constexpr int kTargetKinds = 6;
    // Camera move bits.
    static constexpr uint8_t kZoomOut = 0x01;
    static constexpr uint8_t kZoomIn = 0x02;
    static constexpr uint8_t kPitchUp = 0x04;
    static constexpr uint8_t kPitchDown = 0x08;
    static constexpr uint8_t kTurnDown = 0x10;
    static constexpr uint8_t kTurnUp = 0x20;
    static constexpr uint8_t kFast = 0x80;
    // Limits and ranges.
    static constexpr int32_t kMinDistance = 160;
    static constexpr int32_t kMaxDistance = 0x30000;
    static constexpr int32_t kViewRange = 436864;
    static constexpr int16_t kKillMarkerShape = 191;
    static constexpr int32_t kKillDistance = 12500;
    static constexpr int32_t kKillCountdown = 1000;

    ViewSelector();
    ViewSelector(const ViewSelector&) = delete;
    ViewSelector& operator=(const ViewSelector&) = delete;

    // --- The interface --------------------------------------------------------------
    void AttachToPlayer(Aircraft* item);
    void SetView(const ViewRequest& request, uint16_t turnWord);
    void UpdateView();
    void UpdatePreview();
    bool IsCockpitView() const { return viewMode == kCockpitMode0 || viewMode == kCockpitMode1; }
    Aircraft* GetOwnItem() const { return ownItem; }
    void SetTrackedShape(int16_t shapeNumber);
    void SetDistanceLimits(int32_t minimum, int32_t maximum);
    void ResetCamera();
    void SetCameraMoves(uint8_t bits) { cameraMoves |= bits; }
    void ClearCameraMoves(uint8_t bits) { cameraMoves &= static_cast<uint8_t>(~bits); }
    void OrbitTrackedItem();
    void ShowKill(Item* destroyed);
    void StartDeathView(int kind);

    // --- Steps of the update (named for the tests) ---------------------------------
    void PushBackFromEdge();
    static bool EdgePushBack(const Item* item, int32_t& dx, int32_t& dz);
    void ApplyPush(int32_t dx, int32_t dz);
    void CopyTicks();
    void KillViewStep();
    void KeyStep();
    void SetNotice(bool targetKey, bool modeOrTargetChanged, int killSwitch);
    void RunPendingRequest();
    void RunCamera();
    void ComputeArrow();
    // A view that jumps to another item has the landscape streamer read its
    // block window around that item.
    void JumpTo(const Item* item);

    // --- Targets ------------------------------------------------------------------------
    void SelectTarget(uint8_t kind, bool again);
    void SearchAnew(uint8_t kind);
    void RestartRoute();
    Item* NearestAircraft(uint8_t side, const Item* beyond);
    Item* PlaceGiver();
    void FollowPlaceGiver();
    Item* NextObjective(const Item* beyond);
    Item* ObjectiveView(Item* objective);
    Item* NextWaypoint();
    Item* NextSubject();
    void StoreRangeBearing();
    uint8_t OwnSide() const;
    // The world position of a target (route points stand relative to their item).
    static Vector3 TargetPosition(const Item* item);

    // --- Modes and the camera ---------------------------------------------------------
    void InstallMode(uint8_t mode);
    void ResetView();
    void ApplyZoom(uint8_t moves);
    int32_t TurnStep(uint8_t moves) const;
    void ApplyTurn(uint8_t moves);
    // Common placement: eye angles wanted, the camera at `distance` behind
    // the look direction from `at`, smoothing and the turn-over.
    void Place(const Vector3& at, uint16_t eyeHeading, uint16_t eyePitch, uint16_t eyeRoll, int32_t distance);
    void Smooth();
    void TurnOver();
    void FollowedAngles(uint16_t& h, uint16_t& p, uint16_t& r) const;
    static int PadlockSector(int16_t bearing, int16_t elevation);

    // --- Fields ---------------------------------------------------------------------------
    Aircraft* ownItem = nullptr;       // the player's aircraft
    Item* followed = nullptr;          // what the camera is attached to
    Item* target = nullptr;            // what the camera looks at
    Item* found[kTargetKinds] = {};    // the item found last by each search
    Item* shownGiver = nullptr;        // the friend shown as the aircraft the player's place is taken from
    int32_t messageCursor = 0;         // the slot the last subject came from
    bool searchFailed = false;         // the last search found nothing
    bool searchMoved = false;          // the last search moved to another target
    ShapeItem killMarker;              // shape 191 while a kill view is shown
    ShapeItem partMarker;              // on the live part of a composite objective
    int32_t killCountdown = 0;
    bool killShowing = false;          // the kill view has taken the camera
    ViewRequest savedRequest;          // the request word the kill view restores
    uint8_t deathState = 0;            // 0; 2, 4, 8 from a cockpit; 3, 4 from outside
    uint8_t cockpitFlag = 0;
    CameraPreset presets[kPresets];
    CameraPreset* preset = nullptr;
    CameraRecord camera;
    uint8_t cameraMoves = 0;
    int32_t minDistance = kMinDistance;
    int32_t maxDistance = kMaxDistance;
    int32_t viewRange = kViewRange;
    int32_t ticks = 0;                 // the frame's timer ticks
    int32_t turnRate = 655;
    uint16_t wantedHeading = 0;
    uint16_t wantedPitch = 0;
    uint16_t wantedRoll = 0;
    uint8_t smoothing = 1;             // 0 jump, 1 and 2 glide
    // The request word.
    uint8_t viewTarg = kNoTarget;
    uint8_t viewMode = kChaseMode;     // no cockpit until a player is attached
    uint8_t killOption = 0;
    uint8_t turnRateByte = 50;
    uint8_t notice = 0;                // read and cleared by the flight sheet
    int32_t targetRange = 0;
    uint16_t targetBearing = 0;
    ViewRequest pending;               // runs when its item UID is not 0
    ShapeItem* trackedItem = nullptr;  // the two items a view request follows
    Item* trackedTarget = nullptr;
    ViewRoutine modeRoutine = nullptr;
    ViewRoutine cameraRoutine = nullptr;
    // The padlock's head, in the aircraft's frame.
    int16_t headBearing = 0;
    int16_t headElevation = 0;
    // The pass-by point and whether it has been placed.
    Vector3 passPoint{};
    bool passPlaced = false;
    // Set while the streamer reads the window around a jump's new eye.
    bool jumping = false;
    // What the flight screens read besides.
    uint8_t arrow = 0;                 // 0 none; 1-8 the target's octant, clockwise from up
    uint8_t effectFlags = 0;           // bit 0 cleared when a flight ends
    int16_t flightValues[2] = {};      // written by the flight model
};

extern ViewSelector g_ViewSelector;
