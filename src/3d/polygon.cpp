// The polygon rasteriser.
#include "3d/polyren.h"

#include <algorithm>
#include <cstring>

#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/lstream.h"
#include "H/wrap.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "graphics/spanfill.h"

PolygonRenderer g_PolygonRenderer;

namespace {

constexpr char kLocation[] = "C:graphics\\polygon.cpp";
// Adding a vertex to a polygon that holds 32 already.
constexpr int kLineAddPoint = 441;
constexpr int kLineAddShadedPoint = 487;
constexpr int kLineAddTexturedPoint = 534;
constexpr int kLineAddCorner = 582;
constexpr int kLineAddCornerTextured = 628;
constexpr int kLineAddCornerTexturedShaded = 675;
constexpr int kLineAddCornerShaded = 772;
// A textured and shaded landscape polygon with a colour range but -1.
constexpr int kLineRangeCount = 314;
// More than 32 vertices out of a clip: the near clip's three paths (an
// inside vertex, a crossing out, a crossing in), the far clip's three.
constexpr int kLineNearInside = 1159;
constexpr int kLineNearLeaving = 1223;
constexpr int kLineNearEntering = 1295;
constexpr int kLineFarInside = 1379;
constexpr int kLineFarLeaving = 1437;
constexpr int kLineFarEntering = 1509;
// The screen clip's overflow (a line of this module's own).
constexpr int kLineScreenClip = 3240;
// A vertex taken at the pool's end: by a polygon's own vertices (a shape
// that draws a polygon again, or adds to it after its drawing, without a
// new start) or by clipping.
constexpr int kLinePoolEnd = 3247;
// Tile 2 too short to be the blend table (a line of this module's own).
constexpr int kLineBlendTile = 3260;

constexpr int kBlendTile = 2;
constexpr uint32_t kBlendBytes = 65536;
constexpr int32_t kOneUnit = 0x10000;
constexpr int kShadeShift = 12;
constexpr int kCoordShift = 16;
constexpr int kMaxExponent = 31;
constexpr int kMaxHalvings = 40;
constexpr int16_t kMaskFillMode = 4;
constexpr int32_t kOcclusionUnit = 4;  // columns an occlusion table entry stands for
constexpr uint8_t kLandscapeRangeColour = 16;
constexpr int32_t kLandscapeRangeCount = 16;

// While a shape is drawn its file is in hand: a list or a pool that runs
// out is that file's fault, and the report names it.
constexpr char kTooManyVertices[] = "a polygon of its code has more than 32 vertices";
constexpr char kTooManyClipped[] = "a polygon of its code has more than 32 vertices once clipped";
constexpr char kPoolUsedUp[] =
    "its polygons take more than the rasteriser's 64 vertices (a polygon drawn again, or added to after its "
    "drawing, without a new start)";

void CheckPool(int32_t next) {
    if (next >= PolygonRenderer::kPoolSize) RefuseFileInHand(kLocation, kLinePoolEnd, kPoolUsedUp);
}

int32_t Clamp31(int32_t e) { return std::clamp(e, 0, kMaxExponent); }

// a + (b - a) x num / den, exact for any 32-bit ends (den > 0, 0 <= num <= den).
int32_t Lerp(int32_t a, int32_t b, int64_t num, int64_t den) {
    __int128 d = static_cast<__int128>(static_cast<int64_t>(b) - a) * num / den;
    return static_cast<int32_t>(a + static_cast<int64_t>(d));
}

int32_t Mid(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1); }

int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteI32(uint8_t* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

// --- Clipping -------------------------------------------------------------------------

enum class Plane { Near, Far, Top, Bottom, Left, Right };

struct Clip {
    PolygonRenderer& r;
    Plane plane;
    int64_t limit;
    // Lines for more than 32 vertices out: inside vertex, leaving, entering.
    int lineInside, lineLeaving, lineEntering;

    int64_t Distance(const PolyVertex* v) const {
        switch (plane) {
            case Plane::Near: return static_cast<int64_t>(v->z) - limit;
            case Plane::Far: return limit - v->z;
            case Plane::Top: return static_cast<int64_t>(v->screenY) - limit;
            case Plane::Bottom: return limit - v->screenY;
            case Plane::Left: return static_cast<int64_t>(v->screenX) - limit;
            case Plane::Right: return limit - v->screenX;
        }
        return 0;
    }
    bool Depth() const { return plane == Plane::Near || plane == Plane::Far; }
    bool Vertical() const { return plane == Plane::Top || plane == Plane::Bottom; }

    PolyVertex* TakeFromPool() const {
        CheckPool(r.poolNext);
        return &r.pool[r.poolNext++];
    }

    // Every value of the vertex at a fraction num / den of the way from a to b.
    static void Between(PolyVertex* n, const PolyVertex* a, const PolyVertex* b, int64_t num, int64_t den) {
        n->x = Lerp(a->x, b->x, num, den);
        n->y = Lerp(a->y, b->y, num, den);
        n->z = Lerp(a->z, b->z, num, den);
        n->screenX = Lerp(a->screenX, b->screenX, num, den);
        n->screenY = Lerp(a->screenY, b->screenY, num, den);
        n->u = Lerp(a->u, b->u, num, den);
        n->v = Lerp(a->v, b->v, num, den);
        n->shade = Lerp(a->shade, b->shade, num, den);
        n->exponent = a->exponent;
    }

    static void Halfway(PolyVertex* n, const PolyVertex* a, const PolyVertex* b) {
        n->x = Mid(a->x, b->x);
        n->y = Mid(a->y, b->y);
        n->z = Mid(a->z, b->z);
        n->screenX = Mid(a->screenX, b->screenX);
        n->screenY = Mid(a->screenY, b->screenY);
        n->u = Mid(a->u, b->u);
        n->v = Mid(a->v, b->v);
        n->shade = Mid(a->shade, b->shade);
        n->exponent = a->exponent;
    }

    void OnLine(PolyVertex* n) const {
        int32_t l = static_cast<int32_t>(limit);
        switch (plane) {
            case Plane::Near:
            case Plane::Far: n->z = l; break;
            case Plane::Top:
            case Plane::Bottom: n->screenY = l; break;
            case Plane::Left:
            case Plane::Right: n->screenX = l; break;
        }
    }

    // The crossing of the edge from `in` (inside) to `out` (outside).
    PolyVertex* Crossing(const PolyVertex* in, const PolyVertex* out) const {
        PolyVertex* n = TakeFromPool();
        int64_t dIn = Distance(in), dOut = Distance(out);
        if (Depth()) {
            Between(n, in, out, dIn, dIn - dOut);
            OnLine(n);
            g_FixedMath.ProjectVertex(*n);
        } else if (r.exactClip) {
            Halve(n, in, out);
        } else {
            Between(n, in, out, dIn, dIn - dOut);
            OnLine(n);
        }
        return n;
    }

    // Halves the edge in eye space until the midpoint projects onto the
    // line; a bounded number of halvings, so a projection that steps over
    // the line ends with the last midpoint.
    void Halve(PolyVertex* n, const PolyVertex* in, const PolyVertex* out) const {
        PolyVertex a = *in, b = *out;
        for (int i = 0; i < kMaxHalvings; ++i) {
            PolyVertex before = *n;
            Halfway(n, &a, &b);
            g_FixedMath.ProjectVertex(*n);
            int64_t d = Distance(n);
            if (d == 0) break;
            if (i > 0 && n->x == before.x && n->y == before.y && n->z == before.z) break;
            if (d > 0) a = *n;
            else b = *n;
        }
        OnLine(n);
    }

    // Sutherland-Hodgman against the plane.
    int32_t Run(PolyVertex** in, int32_t n, PolyVertex** out) const {
        int32_t m = 0;
        auto emit = [&](PolyVertex* v, int line) {
            if (m >= PolygonRenderer::kMaxVertices) RefuseFileInHand(kLocation, line, kTooManyClipped);
            out[m++] = v;
        };
        for (int32_t i = 0; i < n; ++i) {
            PolyVertex* a = in[i];
            PolyVertex* b = in[(i + 1) % n];
            bool aIn = Distance(a) >= 0, bIn = Distance(b) >= 0;
            if (aIn) emit(a, lineInside);
            if (aIn && !bIn) emit(Crossing(a, b), lineLeaving);
            if (!aIn && bIn) emit(Crossing(b, a), lineEntering);
        }
        out[m] = nullptr;
        return m;
    }
};

}  // namespace

// --- Set-up -------------------------------------------------------------------------------

void PolygonRenderer::Attach(Window* target) {
    window = target;
    clipX0 = target->Left;
    clipX1 = target->Right;
    clipY0 = target->Top;
    clipY1 = target->Bottom;
}

void PolygonRenderer::RestoreFillMode() {
    if (!fillModeSwapped) return;
    window->SwapFillMode(&savedFillMode);
    fillModeSwapped = false;
}

void PolygonRenderer::BeginCommon(uint8_t newMode, int32_t kind) {
    count = 0;
    vertices[0] = nullptr;
    poolNext = 0;
    nearClip = farClip = false;
    mode = newMode;
    switch (newMode) {
        case kFlat:
            walker = &PolygonRenderer::WalkPolygon<false, false>;
            rowWalker = &PolygonRenderer::WalkRow<false, false>;
            break;
        case kShaded:
            walker = &PolygonRenderer::WalkPolygon<true, false>;
            rowWalker = &PolygonRenderer::WalkRow<true, false>;
            break;
        case kTextured:
        case kTexturedSeeThrough:
            walker = &PolygonRenderer::WalkPolygon<false, true>;
            rowWalker = &PolygonRenderer::WalkRow<false, true>;
            break;
        default:
            walker = &PolygonRenderer::WalkPolygon<true, true>;
            rowWalker = &PolygonRenderer::WalkRow<true, true>;
            break;
    }
    filler = window->SpanFiller(kind);
}

void PolygonRenderer::BeginFlat(uint8_t c) {
    RestoreFillMode();
    colour = c;
    window->SetColour(c);
    // The cockpit mask: drawn in four-pixel units, the unit of the
    // occlusion table; the window's own mode comes back after the draw.
    if (c == kMaskColour) {
        savedFillMode = kMaskFillMode;
        window->SwapFillMode(&savedFillMode);
        fillModeSwapped = true;
    }
    BeginCommon(kFlat, kFlat);
}

void PolygonRenderer::BeginShaded(uint8_t c, int16_t range) {
    RestoreFillMode();
    colour = c;
    rangeCount = range;
    window->SetColourRange(c, range);
    BeginCommon(kShaded, kShaded);
}

// A map number of 0 or below selects the see-through texture.
void PolygonRenderer::BeginTextured(int16_t m) {
    RestoreFillMode();
    imageMap = m;
    window->SetTextureImageMap(wrap::Abs32(m));
    uint8_t newMode = m > 0 ? kTextured : kTexturedSeeThrough;
    BeginCommon(newMode, newMode);
}

void PolygonRenderer::BeginTexturedImage(const uint8_t* image) {
    RestoreFillMode();
    window->SetTexture(image);
    BeginCommon(kTextured, kTextured);
}

void PolygonRenderer::BeginTexturedShaded(int16_t m, int16_t range) {
    RestoreFillMode();
    if (range != kLandscapeRange) FatalLine(kLocation, kLineRangeCount);
    imageMap = m;
    rangeCount = range;
    window->SetTextureImageMap(wrap::Abs32(m));
    BeginCommon(kTexturedShaded, kTexturedShaded);
}

void PolygonRenderer::BeginTexturedShadedImage(const uint8_t* image) {
    RestoreFillMode();
    window->SetColourRange(kLandscapeRangeColour, kLandscapeRangeCount);
    window->SetTexture(image);
    BeginCommon(kTexturedShaded, kTexturedShaded);
}

// --- Vertices -------------------------------------------------------------------------------

PolyVertex* PolygonRenderer::Take(int line) {
    if (count >= kMaxVertices) RefuseFileInHand(kLocation, line, kTooManyVertices);
    CheckPool(poolNext);
    PolyVertex* v = &pool[poolNext++];
    vertices[count++] = v;
    vertices[count] = nullptr;
    return v;
}

// A plain vertex has shade and texture values of 0.
void PolygonRenderer::Store(PolyVertex* v, int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy, int32_t e) {
    *v = PolyVertex{x, y, z, sx, sy, 0, 0, 0, static_cast<uint16_t>(e)};
    int32_t shift = Clamp31(e);
    if (z < (kOneUnit >> std::min(shift, kCoordShift + 1))) nearClip = true;
    if (farLimit != 0 && ((static_cast<int64_t>(z) << shift) >> kCoordShift) > farLimit) farClip = true;
}

void PolygonRenderer::AddVertex(const ShapePoint& p) {
    Store(Take(kLineAddPoint), p.x, p.y, p.z, p.screenX, p.screenY, p.exponent);
}

void PolygonRenderer::AddShadedVertex(const ShapePoint& p, int16_t shade) {
    PolyVertex* v = Take(kLineAddShadedPoint);
    Store(v, p.x, p.y, p.z, p.screenX, p.screenY, p.exponent);
    v->shade = wrap::Shl32(shade, kShadeShift);
}

void PolygonRenderer::AddTexturedVertex(const ShapePoint& p, int16_t u, int16_t v) {
    PolyVertex* n = Take(kLineAddTexturedPoint);
    Store(n, p.x, p.y, p.z, p.screenX, p.screenY, p.exponent);
    n->u = wrap::Shl32(u, kCoordShift);
    n->v = wrap::Shl32(v, kCoordShift);
}

void PolygonRenderer::AddCorner(const CornerPoint& c) {
    Store(Take(kLineAddCorner), c.x, c.y, c.z, c.screenX, c.screenY, c.shift);
}

void PolygonRenderer::AddCornerTextured(const CornerPoint& c, int16_t u, int16_t v) {
    PolyVertex* n = Take(kLineAddCornerTextured);
    Store(n, c.x, c.y, c.z, c.screenX, c.screenY, c.shift);
    n->u = wrap::Shl32(u, kCoordShift);
    n->v = wrap::Shl32(v, kCoordShift);
}

void PolygonRenderer::AddCornerTexturedShaded(const CornerPoint& c, int16_t u, int16_t v, int16_t shade) {
    PolyVertex* n = Take(kLineAddCornerTexturedShaded);
    Store(n, c.x, c.y, c.z, c.screenX, c.screenY, c.shift);
    n->u = wrap::Shl32(u, kCoordShift);
    n->v = wrap::Shl32(v, kCoordShift);
    n->shade = wrap::Shl32(shade, kShadeShift);
}

void PolygonRenderer::AddCornerShaded(const CornerPoint& c, int16_t shade) {
    PolyVertex* n = Take(kLineAddCornerShaded);
    Store(n, c.x, c.y, c.z, c.screenX, c.screenY, c.shift);
    n->shade = wrap::Shl32(shade, kShadeShift);
}

bool PolygonRenderer::SetBackFaceCulling(bool on) {
    bool previous = backFaceCulling;
    backFaceCulling = on;
    return previous;
}

void PolygonRenderer::OffsetTextureRows(int32_t rows) {
    for (int32_t i = 0; i < count; ++i)
        vertices[i]->v = wrap::Add32(vertices[i]->v, wrap::Shl32(rows, kCoordShift));
}

// --- Drawing --------------------------------------------------------------------------------

void PolygonRenderer::CommonExponent() {
    int32_t e = 0;
    for (int32_t i = 0; i < count; ++i) e = std::max(e, Clamp31(vertices[i]->exponent));
    for (int32_t i = 0; i < count; ++i) {
        PolyVertex* v = vertices[i];
        auto shift = static_cast<unsigned>(e - Clamp31(v->exponent));
        v->x = wrap::Sar32(v->x, shift);
        v->y = wrap::Sar32(v->y, shift);
        v->z = wrap::Sar32(v->z, shift);
        v->exponent = static_cast<uint16_t>(e);
    }
    nearLimit = kOneUnit >> std::min(e, kCoordShift + 1);
    int64_t far = e <= kCoordShift ? static_cast<int64_t>(farLimit) << (kCoordShift - e)
                                   : static_cast<int64_t>(farLimit) >> (e - kCoordShift);
    farAtExponent = static_cast<int32_t>(std::min<int64_t>(far, INT32_MAX));
}

// Hidden behind the cockpit: every pixel the polygon covers lies below the
// open area, where the overlay draws. The mask is drawn in four-pixel
// units, up to three pixels wider than the overlay on either side, and the
// table keeps one entry a unit: a polygon is hidden only when its rows lie
// below the open area of every column it spans and of two units beside
// them, so the strip at the mask's edges that the overlay leaves open is
// drawn. Its top row alone counts: a vertex's row at the bottom clip line
// is never drawn.
bool PolygonRenderer::Hidden(PolyVertex** list, int32_t n) const {
    int32_t left = list[0]->screenX, right = left, top = list[0]->screenY;
    for (int32_t i = 1; i < n; ++i) {
        left = std::min(left, list[i]->screenX);
        right = std::max(right, list[i]->screenX);
        top = std::min(top, list[i]->screenY);
    }
    constexpr int32_t kBeside = 2 * kOcclusionUnit;
    const int32_t from = std::clamp(left - clipX0 - kBeside, 0, occlusionColumns - 1);
    const int32_t to = std::clamp(right - clipX0 + kBeside, 0, occlusionColumns - 1);
    for (int32_t column = from & ~(kOcclusionUnit - 1); column <= to; column += kOcclusionUnit)
        if (top <= ReadI32(occlusion + column * 8 + 4)) return false;
    return true;
}

void PolygonRenderer::DrawPolygon() {
    // A texture that is not loaded leaves the window without one: nothing to draw from.
    bool textured = mode != kFlat && mode != kShaded;
    if (count >= 3 && !(textured && window->texture == nullptr)) {
        CommonExponent();
        PolyVertex* scratch[kListSize];
        PolyVertex** list = vertices;
        PolyVertex** spare[2] = {clipped, scratch};
        int turn = 0;
        int32_t n = count;
        auto stage = [&](Plane plane, int64_t limit, int inside, int leaving, int entering) {
            PolyVertex** out = spare[turn];
            turn ^= 1;
            n = Clip{*this, plane, limit, inside, leaving, entering}.Run(list, n, out);
            list = out;
            return n >= 3;
        };
        bool drawn = true;
        if (nearClip) drawn = stage(Plane::Near, nearLimit, kLineNearInside, kLineNearLeaving, kLineNearEntering);
        if (drawn && backFaceCulling)
            drawn = FixedMath::ScreenCross(list[0]->screenX, list[0]->screenY, list[1]->screenX, list[1]->screenY,
                                           list[2]->screenX, list[2]->screenY);
        if (drawn && farClip && farLimit != 0)
            drawn = stage(Plane::Far, farAtExponent, kLineFarInside, kLineFarLeaving, kLineFarEntering);
        // The walker leaves a polygon's bottom row out, so the bottom clip
        // line is the row below the rectangle: the rectangle's last row is
        // still drawn.
        const int64_t bottom = static_cast<int64_t>(clipY1) + 1;
        bool outside = false;
        for (int32_t i = 0; drawn && i < n; ++i) {
            const PolyVertex* v = list[i];
            if (v->screenX < clipX0 || v->screenX > clipX1 || v->screenY < clipY0 || v->screenY > bottom)
                outside = true;
        }
        if (drawn && outside) {
            drawn = stage(Plane::Top, clipY0, kLineScreenClip, kLineScreenClip, kLineScreenClip) &&
                    stage(Plane::Bottom, bottom, kLineScreenClip, kLineScreenClip, kLineScreenClip) &&
                    stage(Plane::Left, clipX0, kLineScreenClip, kLineScreenClip, kLineScreenClip) &&
                    stage(Plane::Right, clipX1, kLineScreenClip, kLineScreenClip, kLineScreenClip);
            // An exact crossing of a later plane may fall a pixel off an
            // earlier one: every vertex stays in the rectangle.
            for (int32_t i = 0; drawn && i < n; ++i) {
                list[i]->screenX = std::clamp<int32_t>(list[i]->screenX, clipX0, clipX1);
                list[i]->screenY = static_cast<int32_t>(std::clamp<int64_t>(list[i]->screenY, clipY0, bottom));
            }
        }
        if (drawn && occlusion != nullptr && occlusionColumns > 0 && !(mode == kFlat && colour == kMaskColour))
            drawn = !Hidden(list, n);
        if (drawn && clipX0 <= clipX1 && clipY0 <= clipY1) {
            int32_t top = list[0]->screenY, low = top;
            for (int32_t i = 1; i < n; ++i) {
                top = std::min(top, list[i]->screenY);
                low = std::max(low, list[i]->screenY);
            }
            if (top == low) (this->*rowWalker)(list, n);
            else (this->*walker)(list, n);
        }
    }
    RestoreFillMode();
}

// --- Edge walking ---------------------------------------------------------------------------

namespace {

// One side of the polygon: a chain of vertices followed from the top
// vertex in one direction.
struct Chain {
    PolyVertex** list;
    int32_t n;
    int32_t dir;
    int32_t at;         // index of the edge's lower vertex
    int32_t left;       // vertices of the chain not yet taken
    const PolyVertex* upper;
    const PolyVertex* lower;
    int64_t x, dx;      // 16.16
    int64_t u, du, v, dv, s, ds;

    int32_t Next(int32_t i) const { return (i + dir + n) % n; }

    // Moves to the edge that covers row y; false when the chain has ended.
    bool Cover(int32_t y) {
        if (lower->screenY > y) return true;
        while (lower->screenY <= y) {
            if (left <= 0) return false;
            upper = lower;
            at = Next(at);
            lower = list[at];
            --left;
        }
        int64_t dy = static_cast<int64_t>(lower->screenY) - upper->screenY;
        int64_t rows = static_cast<int64_t>(y) - upper->screenY;
        dx = ((static_cast<int64_t>(lower->screenX) - upper->screenX) << 16) / dy;
        x = (static_cast<int64_t>(upper->screenX) << 16) + rows * dx;
        du = (static_cast<int64_t>(lower->u) - upper->u) / dy;
        dv = (static_cast<int64_t>(lower->v) - upper->v) / dy;
        ds = (static_cast<int64_t>(lower->shade) - upper->shade) / dy;
        u = upper->u + rows * du;
        v = upper->v + rows * dv;
        s = upper->shade + rows * ds;
        return true;
    }

    void Start(PolyVertex** l, int32_t count, int32_t direction, int32_t from, int32_t y) {
        list = l;
        n = count;
        dir = direction;
        at = from;
        upper = lower = list[from];
        left = count;
        Cover(y);
    }
};

SpanEdge EdgeOf(const Chain& c, int32_t x, int32_t row) {
    return {x, row, static_cast<int32_t>(c.u), static_cast<int32_t>(c.v), static_cast<int32_t>(c.s)};
}

}  // namespace

template <bool Shade, bool Texture>
void PolygonRenderer::WalkPolygon(PolyVertex** list, int32_t n) {
    int32_t topIndex = 0, bottom = list[0]->screenY;
    for (int32_t i = 1; i < n; ++i) {
        if (list[i]->screenY < list[topIndex]->screenY) topIndex = i;
        bottom = std::max(bottom, list[i]->screenY);
    }
    const int32_t top = list[topIndex]->screenY;
    // Skip the runs of vertices on the top row in each direction.
    int32_t fwd = topIndex, back = topIndex;
    for (int32_t k = 0; k < n && list[(fwd + 1) % n]->screenY == top; ++k) fwd = (fwd + 1) % n;
    for (int32_t k = 0; k < n && list[(back + n - 1) % n]->screenY == top; ++k) back = (back + n - 1) % n;
    Chain a, b;
    a.Start(list, n, 1, fwd, top);
    b.Start(list, n, -1, back, top);
    // Which chain is on the left: by where they start, or by their first
    // edges when they start together.
    bool aLeft;
    if (list[fwd]->screenX != list[back]->screenX) {
        aLeft = list[fwd]->screenX < list[back]->screenX;
    } else {
        const PolyVertex* o = list[fwd];
        const PolyVertex* pa = a.lower;
        const PolyVertex* pb = b.lower;
        int64_t ax = static_cast<int64_t>(pa->screenX) - o->screenX, ay = static_cast<int64_t>(pa->screenY) - o->screenY;
        int64_t bx = static_cast<int64_t>(pb->screenX) - o->screenX, by = static_cast<int64_t>(pb->screenY) - o->screenY;
        aLeft = ax * by < bx * ay;
    }
    Chain& l = aLeft ? a : b;
    Chain& r = aLeft ? b : a;
    uint8_t* row = window->DrawBase + static_cast<intptr_t>(top) * window->Pitch;
    for (int32_t y = top; y < bottom; ++y) {
        if (!l.Cover(y) || !r.Cover(y)) break;
        SpanEdge le = EdgeOf(l, static_cast<int32_t>(l.x), y);
        SpanEdge re = EdgeOf(r, static_cast<int32_t>(r.x), y);
        filler(row, &le, &re);
        row += window->Pitch;
        // The edges never cross.
        int64_t lx = l.x, rx = r.x;
        l.x = std::min(l.x + l.dx, rx);
        r.x = std::max(r.x + r.dx, lx);
        if constexpr (Texture) {
            l.u += l.du, l.v += l.dv, r.u += r.du, r.v += r.dv;
        }
        if constexpr (Shade) {
            l.s += l.ds, r.s += r.ds;
        }
    }
}

// A polygon on one row: from its leftmost to its rightmost vertex.
template <bool Shade, bool Texture>
void PolygonRenderer::WalkRow(PolyVertex** list, int32_t n) {
    const int32_t y = list[0]->screenY;
    if (y < clipY0 || y > clipY1) return;
    const PolyVertex* lo = list[0];
    const PolyVertex* hi = list[0];
    for (int32_t i = 1; i < n; ++i) {
        if (list[i]->screenX < lo->screenX) lo = list[i];
        if (list[i]->screenX > hi->screenX) hi = list[i];
    }
    SpanEdge le = {wrap::Shl32(lo->screenX, kCoordShift), y, lo->u, lo->v, lo->shade};
    SpanEdge re = {wrap::Shl32(hi->screenX, kCoordShift), y, hi->u, hi->v, hi->shade};
    filler(window->DrawBase + static_cast<intptr_t>(y) * window->Pitch, &le, &re);
}

// --- The occlusion table ------------------------------------------------------------------

void PolygonRenderer::BuildOcclusionTable(int32_t a, int32_t b, int32_t c) {
    int32_t columns = clipX1 - clipX0 + 1;
    if (window == nullptr || columns <= 0 || clipY1 < clipY0) return;
    uint32_t need = static_cast<uint32_t>(columns) * 8;
    if (buffer == nullptr || bufferSize < need) {
        FreeBuffer();
        buffer = new uint8_t[need];
        bufferSize = need;
        occlusionFilled = false;
    }
    if (occlusionFilled && occlusionColumns == columns && occlusionKey[0] == a && occlusionKey[1] == b &&
        occlusionKey[2] == c)
        return;
    occlusionKey[0] = a;
    occlusionKey[1] = b;
    occlusionKey[2] = c;
    occlusionColumns = columns;
    occlusionFilled = true;
    auto pixel = [this](int32_t x, int32_t y) { return window->DrawBase[static_cast<intptr_t>(y) * window->Pitch + x]; };
    for (int32_t col = 0; col < columns; col += kOcclusionUnit) {
        int32_t x = clipX0 + col;
        int32_t top = clipY0, low = clipY1;
        while (top < clipY1 && pixel(x, top) == kMaskColour) ++top;
        while (low > clipY0 && pixel(x, low) == kMaskColour) --low;
        for (int32_t k = col; k < std::min(col + kOcclusionUnit, columns); ++k) {
            WriteI32(buffer + k * 8, top);
            WriteI32(buffer + k * 8 + 4, low);
        }
    }
}

void PolygonRenderer::UseOcclusionTable(bool on) { occlusion = on && occlusionFilled ? buffer : nullptr; }

void PolygonRenderer::FreeBuffer() {
    delete[] buffer;
    buffer = nullptr;
    bufferSize = 0;
    occlusion = nullptr;
    occlusionFilled = false;
}

// --- The blend table ------------------------------------------------------------------------

void PolygonRenderer::EnsureBlendTable(const uint8_t*& slot) {
    if (slot != nullptr) return;
    const uint8_t* table = g_LandscapeStreamer.LoadTile(kBlendTile);
    if (table == nullptr || g_LandscapeStreamer.TileBytes(kBlendTile) < kBlendBytes)
        FatalLine(kLocation, kLineBlendTile);
    SetBlendTable(table);
    slot = table;
}
