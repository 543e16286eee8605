// The frame renderer: draws one 3D frame into a window. It updates the
// view, sets up the eye, chooses and loads the time-of-day palette, collects
// the visible items of the 3 x 3 sectors around the eye into the draw tree,
// lets the landscape renderer add its nodes, adds the sun, flushes the tree
// far to near and draws the own aircraft's cockpit over the result. It
// polls the world tick at fixed points of the frame, so that world ticks
// stay due every 30 ms however long the frame takes.
#pragma once
#include <cstdint>

#include "3d/fixmath.h"

class DrawTree;
class SectorGrid;
class ShapeItem;
class AttitudeItem;
class ViewSelector;
struct DrawNode;
struct LandWorkBuffer;
struct Window;

class FrameRenderer {
public:
    static constexpr int32_t kShapeNodes = 1024;
    static constexpr int32_t kLandscapeNodes = 800;
    static constexpr int32_t kItemRange = 400000;
    static constexpr int16_t kSunShape = 126;
    static constexpr uint8_t kFlashBit = 0x01;

    // The palette minute's special values.
    static constexpr int32_t kRebuild = -1;
    static constexpr int32_t kFixedNext = -2;
    static constexpr int32_t kFixedHeld = -3;

    // --- 3D drawing on and off -------------------------------------------------------------
    void Start3D();
    void Stop3D();

    // --- Frames ------------------------------------------------------------------------------
    void RenderFrame(Window* target, SectorGrid* grid, ViewSelector* view);
    // Items only, for the mission set-up's preview.
    void RenderItemsFrame(Window* target, SectorGrid* grid, ViewSelector* view);

    void ResetPalette(bool fixed);
    void RequestCompass() { compassRequest = 1; }
    // 0 at or below lo, 255 at or above hi, else (v - lo) x 256 / (hi - lo).
    static int32_t DepthFade(int32_t v, int32_t lo, int32_t hi);

    // --- The frame's passes (public for the tests) ----------------------------------------
    void TimeOfDayPalette(uint32_t time);
    void DrawItems(ViewSelector* view, bool cockpitView);
    void DrawSingleItem(ShapeItem* item);
    void DrawCompositeItem(ShapeItem* item);
    void DrawOwnAircraft(ViewSelector* view, bool mask);
    void DrawSun();
    void Flush();

    Window* window = nullptr;
    DrawTree* tree = nullptr;
    int32_t eyeX = 0;
    int32_t eyeY = 0;
    int32_t eyeZ = 0;
    uint16_t eyeHeading = 0;
    uint16_t eyePitch = 0;
    uint16_t eyeRoll = 0;
    int32_t paletteStep = -1;
    int32_t palettePhase = 0;
    int32_t paletteMinute = -1;
    uint8_t aboveCloud = 0;
    // The eye is inside the cloud layer (above the base, below the tops):
    // set each frame before the landscape; the cloud tint reads it.
    uint8_t inCloud = 0;
    uint8_t compassRequest = 0;
    uint8_t boundingBoxes = 0;
    uint8_t flags = 0;  // bit 0: the flash
    const uint8_t* paletteImageMap = nullptr;
    SectorGrid* grid = nullptr;
    // The eye matrix and its transpose, valid within a frame.
    Matrix3 eye{};
    Matrix3 eyeT{};

    // The tint of the palette being built: night shows colour 255.
    uint8_t night = 0;
    // The polygon rasteriser's blend table, filled again at the next frame.
    const uint8_t* blendTable = nullptr;
    // The landscape's work buffer and its record.
    LandWorkBuffer* work = nullptr;
    // The sun of the frame lives until the flush has drawn it.
    ShapeItem* sunItem = nullptr;

    // A frame's set-up: the window, the rasteriser and the eye.
    void SetUpEye(Window* target, SectorGrid* newGrid, ViewSelector* view);
    void FreeEye();

private:
    // Culls one shape at a world position and queues its node.
    void QueueShape(ShapeItem* item, int16_t shape, int32_t px, int32_t py, int32_t pz, int32_t radius,
                    int32_t partSlice);
    void SettleOnce(ShapeItem* item);
    bool BuildPalette(uint8_t* out);
};

extern FrameRenderer g_FrameRenderer;
