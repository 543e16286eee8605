// The polygon rasteriser: turns a convex polygon of eye-space vertices and
// their projections into rows of pixels in a window. It clips against the
// near plane, an optional far limit and the window's rectangle, culls back
// faces, skips polygons hidden behind the cockpit's occlusion table, and
// walks the left and right edges from the top row down, handing each row to
// the window's span filler.
//
// Its work buffer (the occlusion table) is freed first by a change of
// display resolution, since it is sized for the old screen. The game links
// the world's rasteriser; the install program links its own, which holds
// nothing.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"

struct ShapePoint;

// A vertex of the polygon being drawn.
struct PolyVertex {
    int32_t x;        // eye space, 16.16 scaled by 2^exponent
    int32_t y;
    int32_t z;
    int32_t screenX;  // whole pixels from the window's origin
    int32_t screenY;
    int32_t u;        // 16.16 texels
    int32_t v;
    int32_t shade;    // the caller's value << 12
    uint16_t exponent;
};

// A corner point of the landscape's work buffer: shared by the cells around
// it and projected once per frame.
struct CornerPoint {
    int32_t xKey;       // position >> 9
    int32_t zKey;
    int32_t x;          // view space, scaled by 2^shift
    int32_t y;
    int32_t z;
    int16_t shift;
    uint8_t projected;
    int16_t haze;
    int32_t screenX;    // the projection's
    int32_t screenY;
    int32_t spare;
};

class PolygonRenderer {
public:
    // The range count of BeginTexturedShaded that selects the landscape's colour range.
    static constexpr int16_t kLandscapeRange = -1;

    static constexpr int kPoolSize = 64;
    static constexpr int kMaxVertices = 32;
    static constexpr int kListSize = 34;
    static constexpr uint8_t kMaskColour = 254;

    // Modes: what the walkers interpolate and which span filler draws.
    enum Mode : uint8_t { kFlat = 0, kShaded = 1, kTextured = 3, kTexturedSeeThrough = 4, kTexturedShaded = 6 };

    void Attach(Window* target);

    void BeginFlat(uint8_t colour);
    void BeginShaded(uint8_t colour, int16_t rangeCount);
    void BeginTextured(int16_t imageMap);
    // The landscape's forms.
    void BeginTexturedImage(const uint8_t* image);
    void BeginTexturedShaded(int16_t imageMap, int16_t rangeCount);
    void BeginTexturedShadedImage(const uint8_t* image);

    void AddVertex(const ShapePoint& p);
    void AddShadedVertex(const ShapePoint& p, int16_t shade);
    void AddTexturedVertex(const ShapePoint& p, int16_t u, int16_t v);
    void AddCorner(const CornerPoint& c);
    void AddCornerTextured(const CornerPoint& c, int16_t u, int16_t v);
    void AddCornerTexturedShaded(const CornerPoint& c, int16_t u, int16_t v, int16_t shade);
    void AddCornerShaded(const CornerPoint& c, int16_t shade);

    void DrawPolygon();

    // Returns the previous setting.
    bool SetBackFaceCulling(bool on);
    void SetExactClipping(bool on) { exactClip = on; }
    void OffsetTextureRows(int32_t rows);

    // Fills the occlusion table from the cockpit mask in the window, unless
    // the three values are those of the last fill.
    void BuildOcclusionTable(int32_t a, int32_t b, int32_t c);
    // Puts the table in use or takes it out of use.
    void UseOcclusionTable(bool on);

    // Installs landscape tile 2 as the blend table when the slot is empty.
    void EnsureBlendTable(const uint8_t*& slot);

    // Frees the work buffer and clears its pointer and size.
    void FreeBuffer();

    uint8_t* buffer = nullptr;         // the occlusion-table allocation
    uint32_t bufferSize = 0;
    const uint8_t* occlusion = nullptr;  // in use: per column, top and bottom limit (i32)
    SpanFill filler = nullptr;
    void (PolygonRenderer::*walker)(PolyVertex** list, int32_t n) = nullptr;
    void (PolygonRenderer::*rowWalker)(PolyVertex** list, int32_t n) = nullptr;
    int32_t poolNext = 0;
    PolyVertex* vertices[kListSize] = {};
    PolyVertex* clipped[kListSize] = {};
    Window* window = nullptr;
    int32_t clipX0 = 0;
    int32_t clipX1 = -1;
    int32_t clipY0 = 0;
    int32_t clipY1 = -1;
    int32_t nearLimit = 0x10000;
    int32_t farLimit = 0;       // whole units; 0 = none
    int32_t farAtExponent = 0;
    int32_t count = 0;
    PolyVertex pool[kPoolSize] = {};
    uint8_t colour = 0;
    int16_t rangeCount = 0;
    int16_t imageMap = 0;
    uint8_t mode = kFlat;
    bool nearClip = false;
    bool backFaceCulling = true;
    bool farClip = false;
    bool exactClip = false;
    // Set by the landscape for its hazed cells while the eye is high (at
    // least 66666 units up); the fill itself does not depend on it.
    bool highEye = false;

    // The occlusion table's last fill.
    int32_t occlusionKey[3] = {};
    int32_t occlusionColumns = 0;
    bool occlusionFilled = false;
    // The fill mode a colour-254 polygon put aside.
    int16_t savedFillMode = 0;
    bool fillModeSwapped = false;

private:
    PolyVertex* Take(int line);
    void Store(PolyVertex* v, int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy, int32_t e);
    void BeginCommon(uint8_t newMode, int32_t kind);
    void RestoreFillMode();
    void CommonExponent();
    bool Hidden(PolyVertex** list, int32_t n) const;
    template <bool Shade, bool Texture>
    void WalkPolygon(PolyVertex** list, int32_t n);
    template <bool Shade, bool Texture>
    void WalkRow(PolyVertex** list, int32_t n);

    friend struct PolygonClipper;
};

extern PolygonRenderer g_PolygonRenderer;
