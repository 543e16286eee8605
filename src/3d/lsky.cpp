// The landscape renderer's sky: the cloud pass of the frame (the fade
// near the layer, the rings of the underside and the tops), the drawing of
// a cloud cell, the horizon bands and the ground horizon, and the screen
// tints.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/landloc.h"
#include "3d/landscap.h"
#include "3d/polyren.h"
#include "H/angles.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "H/settings.h"
#include "H/wrap.h"

using namespace landrun;

namespace {

// The cloud layer.
constexpr int32_t kTopsRaise = 6666;      // the tops lie this far above the base, plus the relief
// The fade level is 16 less the distance in steps of 256: 1000 units from the layer gives 1000 >>
// 8 = 3 and a level of 13, and anything at or beyond 4096 leaves it at 0.
constexpr int32_t kFadeReach = 4096;      // the display fades within this of the layer
constexpr uint8_t kInsideFade = 11;
// Bits of the settings' detail set C: textured cloud cells, and the ground horizon quad under the
// layer.
constexpr uint8_t kDetailTexturedClouds = 0x08;
constexpr uint8_t kDetailGroundHorizon = 0x04;
constexpr int kCloudTexture = 12;
constexpr int kHorizonTexture = 13;
// The cloud colour fills the cells inside the layer and the untextured unhazed cells; the haze
// colour fills fully hazed cells and every horizon band drawn from outside the layer.
constexpr uint8_t kCloudColour = 208;
constexpr uint8_t kCloudHazeColour = 223;
constexpr int16_t kCloudShades = 16;
// The fill mode swapped in for every flat quad and band.
constexpr int16_t kFlatFill = 4;

// The horizon.
constexpr int32_t kBandStep = 1820;       // about 10 degrees
using angles::kQuarterTurn;
constexpr int32_t kBandReachBelow = 0x2000;  // 45 degrees below the line of sight
// Each 33333 units of eye altitude moves one entry further along kDropAltitudes.
constexpr int32_t kDropStep = 33333;
constexpr int32_t kDropAltitudes[] = {0, 0, 0, 0, -4096, -4096, -5376, -8192, -9472, -9472, -13568};
// The hills' tops: from this altitude up the ground horizon shows only its first texel.
constexpr int32_t kGroundHorizonTop = 66667;
// The texel spans the ground horizon image takes across and up.
constexpr int16_t kHorizonTexelsAcross = 255;
constexpr int16_t kHorizonTexelsUp = 127;
constexpr int16_t kTexWord = 0x7FFF;      // texture places are the low 15 bits

// The screen tints.
constexpr int16_t kTintFull = 512;
// The player's condition at or above this raises the first tint counter; below it the counter
// falls.
constexpr int32_t kConditionLow = 56;
constexpr uint16_t kOptionTintA = 0x40;   // option set B, bit 6
constexpr uint16_t kOptionTintC = 0x80;   // bit 7

// A texture place from a point's key word.
int16_t Texel(int32_t key) { return static_cast<int16_t>(key & kTexWord); }

// A quadrilateral in one colour, as two triangles.
void DrawFlatQuad(const CornerPoint* const c[4], uint8_t colour) {
    // Triangles 0-1-2 and 0-2-3 share the 0-2 diagonal, so the four corners must come in order
    // round the quad.
    const CornerPoint* const triangles[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
    for (const auto& t : triangles) {
        g_PolygonRenderer.BeginFlat(colour);
        for (const CornerPoint* v : t) g_PolygonRenderer.AddCorner(*v);
        g_PolygonRenderer.DrawPolygon();
    }
}

}  // namespace

// --- The cloud layer ---------------------------------------------------------------------

void LandscapeRenderer::DrawCloudLayer() {
    // Cleared each frame and set only when the eye is inside the layer; DrawCloudCell and
    // DrawHorizon read it.
    insideCloud = 0;
    texturedClouds = g_Settings.detailSetC & kDetailTexturedClouds;
    uint8_t fade = 0;
    // Taken before any ring is drawn and only while not paused, as ScreenTints also steps its
    // counters; when it tints, the window's fade level is left alone below.
    const bool tint = g_FrameTimer.pauseFlag == 0 && ScreenTints();
    if (eyeY <= cloudBase) {
        const int32_t below = cloudBase - eyeY;
        if (below < kFadeReach) fade = static_cast<uint8_t>(16 - (below >> 8));
        DrawCloudRings(false);
    } else {
        const int32_t base = cloudBase;
        // The base is raised for a while so that CloudTopUnder and the top rings see the tops'
        // height; both branches put it back before DrawHorizon, which compares against the base.
        cloudBase = wrap::Add32(base, kTopsRaise);
        const int32_t top = CloudTopUnder(eyeX, eyeY, eyeZ);
        // Between the base and the tops the eye is inside: the tops are drawn, then the underside
        // at the restored base, with flat fill and no texture.
        if (eyeY < top) {
            DrawCloudRings(true);
            cloudBase = base;
            DrawCloudRings(false);
            fade = kInsideFade;
            texturedClouds = 0;
            insideCloud = 1;
        } else {
            // Worked in 64 bits, as the eye and the tops may lie far apart.
            const int64_t above = int64_t{eyeY} - top;
            if (above < kFadeReach) fade = static_cast<uint8_t>(16 - (above >> 8));
            DrawCloudRings(true);
        }
        cloudBase = base;
    }
    fadeLevel = fade;
    // The swap leaves the window's previous level in fade, which is not used after.
    if (!tint && window != nullptr) window->SwapFadeLevel(&fade);
    DrawHorizon();
}

void LandscapeRenderer::DrawCloudUnderCell(DrawNode* node) { DrawCloudCell(node); }
void LandscapeRenderer::DrawCloudTopCell(DrawNode* node) { DrawCloudCell(node); }

// The haze limits are swapped for the cloud ones here and swapped back at the end; the early
// return comes before the swap, so the pairs stay matched.
void LandscapeRenderer::DrawCloudCell(DrawNode* node) {
    CornerPoint* const* c = node->corners;
    if (c[0] == nullptr || window == nullptr) return;
    std::swap(hazeStart, cloudHazeStart);
    std::swap(hazeEnd, cloudHazeEnd);
    // The nearest corner depth only sets the subdivision count of textured cells.
    const int32_t nearest = ProjectCellCorners(c);
    // Corners with any haze and corners at full haze choose the path: flat fill inside or when all
    // four are full, per-corner shading when some are hazed, else texture or plain colour.
    int hazedCorners = 0, fullCorners = 0;
    for (int k = 0; k < 4; ++k) {
        if (c[k]->haze > 0) ++hazedCorners;
        if (c[k]->haze >= kHazeFull) ++fullCorners;
    }
    // Culling is off so that the underside from below and the tops from above both draw.
    const bool culling = g_PolygonRenderer.SetBackFaceCulling(false);
    const int16_t fill = FillLevel();
    const CornerPoint* triangles[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
    if (insideCloud != 0 || fullCorners == 4) {
        int16_t mode = kFlatFill;
        // Each SwapFillMode is paired: the first puts the mode in and keeps the old one in mode,
        // the second puts that back.
        window->SwapFillMode(&mode);
        DrawFlatQuad(c, insideCloud != 0 ? kCloudColour : kCloudHazeColour);
        window->SwapFillMode(&mode);
    } else if (hazedCorners > 0) {
        // The fill level picks the mode as a power of two: level 2 gives mode 4.
        int16_t mode = static_cast<int16_t>(1 << fill);
        window->SwapFillMode(&mode);
        // Under the layer the hazed underside ends where its haze does: the
        // rasteriser cuts it there (the haze end is swapped in above).
        const int32_t farLimit = g_PolygonRenderer.farLimit;
        // The previous far limit is kept and restored after the two triangles.
        if (eyeY < cloudBase) g_PolygonRenderer.farLimit = hazeEnd;
        for (const auto& t : triangles) {
            if (texturedClouds != 0) {
                g_PolygonRenderer.BeginTexturedShaded(kCloudTexture, PolygonRenderer::kLandscapeRange);
                for (const CornerPoint* v : t)
                    g_PolygonRenderer.AddCornerTexturedShaded(*v, Texel(v->xKey), Texel(v->zKey),
                                                              static_cast<int16_t>(std::max<int16_t>(v->haze, 0)));
            } else {
                g_PolygonRenderer.BeginShaded(kCloudColour, kCloudShades);
                for (const CornerPoint* v : t)
                    g_PolygonRenderer.AddCornerShaded(*v, static_cast<int16_t>(std::max<int16_t>(v->haze, 0)));
            }
            g_PolygonRenderer.DrawPolygon();
        }
        g_PolygonRenderer.farLimit = farLimit;
        window->SwapFillMode(&mode);
    } else {
        int16_t mode = fill >= 1 ? 2 : 1;
        window->SwapFillMode(&mode);
        // With untextured clouds, or no image from the cache, the cell falls back to a flat quad
        // in the cloud colour.
        const uint8_t* texture = texturedClouds != 0 ? g_ImageMapCache.GetImageMap(kCloudTexture, 0) : nullptr;
        if (texture != nullptr) {
            cellImage = texture;
            auto corner = [&](const CornerPoint* p) { return TexCorner{*p, Texel(p->xKey), Texel(p->zKey)}; };
            const int k = Subdivisions(eyeHeight, nearest);
            // Exact clipping is forced for the textured triangles and its previous setting
            // restored.
            const bool exact = g_PolygonRenderer.exactClip;
            g_PolygonRenderer.SetExactClipping(true);
            DrawTexturedTriangle(corner(c[0]), corner(c[1]), corner(c[2]), k);
            DrawTexturedTriangle(corner(c[0]), corner(c[2]), corner(c[3]), k);
            g_PolygonRenderer.SetExactClipping(exact);
        } else {
            DrawFlatQuad(c, kCloudColour);
        }
        window->SwapFillMode(&mode);
    }
    g_PolygonRenderer.SetBackFaceCulling(culling);
    std::swap(hazeStart, cloudHazeStart);
    std::swap(hazeEnd, cloudHazeEnd);
}

// --- The horizon ------------------------------------------------------------------------------

int32_t LandscapeRenderer::DropAltitude(int32_t eyeAltitude) {
    // Negative altitudes use the first entry and the index stops at the last: 150000 gives step 4
    // and -4096, 400000 gives step 12, held to 10, and -13568.
    const int32_t step = std::max(0, eyeAltitude / kDropStep);
    const int last = static_cast<int>(std::size(kDropAltitudes)) - 1;
    return kDropAltitudes[std::min(step, last)];
}

uint16_t LandscapeRenderer::ViewPitch() const {
    // Without a view matrix the view counts as level.
    if (viewMatrix == nullptr) return 0;
    const int16_t* m = viewMatrix->m;
    return Maths::RangeHeadingPitchFine(m[6], m[7], m[8]).pitch;
}

// Flat bands on a vertical circle of the far distance around the eye, ahead
// of it; below the cloud base they fill the sky between the farthest ground
// and the base, above it the view over the tops.
void LandscapeRenderer::DrawHorizon() {
    const SinCosPair h = Maths::SinCos(eyeHeading);
    // Ahead and to the right, as the eye matrix's rows have them.
    const int64_t fx = -h.sin, fz = h.cos;
    const int64_t rx = h.cos, rz = h.sin;
    // Read as signed, so a pitch past half a turn counts as looking down.
    const int32_t pitch = static_cast<int16_t>(ViewPitch());
    int32_t from = pitch - kBandReachBelow;
    // Rounded down to a multiple of the band step, negatives included: pitch 0 gives -8192,
    // -((8192 + 1819) / 1820) = -5 and so -9100.
    from = (from >= 0 ? from / kBandStep : -((-from + kBandStep - 1) / kBandStep)) * kBandStep;
    // The first band never starts below straight down.
    from = std::max(from, -kQuarterTurn);
    const bool below = eyeY <= cloudBase;

    // An edge: its height above the eye and its distance ahead.
    auto edgeAt = [](int32_t angle, int32_t& up, int32_t& ahead) {
        const SinCosPair a = Maths::SinCos(static_cast<uint16_t>(angle));
        up = static_cast<int32_t>((int64_t{kFar} * a.sin) >> 15);
        ahead = static_cast<int32_t>((int64_t{kFar} * a.cos) >> 15);
    };
    auto drawBand = [&](int32_t lowUp, int32_t lowAhead, int32_t highUp, int32_t highAhead, uint8_t colour) {
        int32_t offsets[4][3];
        const int32_t ups[4] = {lowUp, highUp, highUp, lowUp};
        const int32_t aheads[4] = {lowAhead, highAhead, highAhead, lowAhead};
        // Each band spans kFar to either side; its corners run low-left, high-left, high-right,
        // low-right.
        const int32_t sides[4] = {-kFar, -kFar, kFar, kFar};
        for (int k = 0; k < 4; ++k) {
            offsets[k][0] = static_cast<int32_t>((int64_t{aheads[k]} * fx + int64_t{sides[k]} * rx) >> 15);
            offsets[k][1] = ups[k];
            offsets[k][2] = static_cast<int32_t>((int64_t{aheads[k]} * fz + int64_t{sides[k]} * rz) >> 15);
        }
        if (window == nullptr) return;
        // One shift fits all four offsets into the view's range.
        const int32_t shift = ViewShift(offsets, 4);
        CornerPoint p[4];
        for (int k = 0; k < 4; ++k) {
            ToView(offsets[k][0], offsets[k][1], offsets[k][2], shift, p[k]);
            ProjectCorner(p[k]);
            p[k].projected = 1;
        }
        int16_t mode = kFlatFill;
        window->SwapFillMode(&mode);
        const bool culling = g_PolygonRenderer.SetBackFaceCulling(false);
        const CornerPoint* const corners[4] = {&p[0], &p[1], &p[2], &p[3]};
        DrawFlatQuad(corners, colour);
        g_PolygonRenderer.SetBackFaceCulling(culling);
        window->SwapFillMode(&mode);
    };

    const uint8_t colour = insideCloud != 0 ? kCloudColour : kCloudHazeColour;
    int32_t lowUp = 0, lowAhead = 0;
    edgeAt(from, lowUp, lowAhead);
    for (int32_t angle = from; angle < kQuarterTurn; angle += kBandStep) {
        // The last band is cut short at straight up.
        const int32_t next = std::min(angle + kBandStep, kQuarterTurn);
        int32_t highUp = 0, highAhead = 0;
        edgeAt(next, highUp, highAhead);
        const int64_t lowAltitude = int64_t{lowUp} + eyeY, highAltitude = int64_t{highUp} + eyeY;
        // Above the layer only bands whose upper edge reaches the base are drawn.
        if (!below) {
            if (highAltitude >= cloudBase) drawBand(lowUp, lowAhead, highUp, highAhead, colour);
        } else if (lowAltitude <= cloudBase && highAltitude > lowestAltitude) {
            int32_t bandLow = lowUp;
            // A band whose lower edge is at or under altitude 0 is stretched down to the drop
            // altitude for the eye's height, held within 32 bits.
            if (lowAltitude <= 0) bandLow = Clamp32(int64_t{DropAltitude(eyeY)} - eyeY);
            drawBand(bandLow, lowAhead, highUp, highAhead, colour);
        }
        // The upper edge becomes the next band's lower one, so each edge is worked out once.
        lowUp = highUp;
        lowAhead = highAhead;
    }

    // The ground horizon: the far hills, standing where the haze takes the
    // country (the ground reach) between the lowest ground drawn and the
    // hills' tops. From above them the country beyond the reach is seen up
    // to the horizon at the eye's level, in the plain colour of the far
    // country (the image's first texel): no sky shows below the horizon.
    if (!below || (g_Settings.detailSetC & kDetailGroundHorizon) == 0 || tree == nullptr) return;
    // The corners come from TakePoints, not the stack, as the inserted node keeps pointers to
    // them.
    CornerPoint* p = TakePoints(4);
    if (p == nullptr) return;
    const int32_t reach = std::max(kFar, groundReach);
    // The bottom is the lower of the lowest ground and the hills' tops; the top is the eye's level
    // when above the hills, else the tops, both relative to the eye.
    const int32_t bottom = Clamp32(int64_t{std::min(lowestAltitude, kGroundHorizonTop)} - eyeY);
    const int32_t top = Clamp32(int64_t{std::max(eyeY, kGroundHorizonTop)} - eyeY);
    int32_t offsets[4][3];
    const int32_t ups[4] = {bottom, top, top, bottom};  // south-west, north-west, north-east, south-east as seen
    const int32_t sides[4] = {-reach, -reach, reach, reach};
    for (int k = 0; k < 4; ++k) {
        offsets[k][0] = static_cast<int32_t>((int64_t{reach} * fx + int64_t{sides[k]} * rx) >> 15);
        offsets[k][1] = ups[k];
        offsets[k][2] = static_cast<int32_t>((int64_t{reach} * fz + int64_t{sides[k]} * rz) >> 15);
    }
    const int32_t shift = ViewShift(offsets, 4);
    const bool overHills = eyeY >= kGroundHorizonTop;
    // The image moves with the heading: 0x4000 gives a start of 256. Over the hills every corner
    // takes texel 0.
    const int16_t u0 = overHills ? int16_t{0} : static_cast<int16_t>(eyeHeading >> 6);
    const int16_t across = overHills ? int16_t{0} : kHorizonTexelsAcross;
    const int16_t up = overHills ? int16_t{0} : kHorizonTexelsUp;
    const int16_t us[4] = {u0, u0, static_cast<int16_t>(u0 + across), static_cast<int16_t>(u0 + across)};
    const int16_t vs[4] = {0, up, up, 0};
    // A haze of 0 makes DrawHorizonNode use the plain textured path.
    const int32_t haze = 0;
    int32_t depth = INT32_MIN;
    for (int k = 0; k < 4; ++k) {
        p[k] = CornerPoint{};
        ToView(offsets[k][0], offsets[k][1], offsets[k][2], shift, p[k]);
        p[k].xKey = us[k];
        p[k].zKey = vs[k];
        p[k].haze = static_cast<int16_t>(haze);
        // The node sorts by its farthest corner.
        depth = std::max(depth, p[k].z);
    }
    CornerPoint* const corners[4] = {&p[0], &p[1], &p[2], &p[3]};
    InsertNode(drawnode::kHorizon, depth, shift, corners, nullptr);
}

void LandscapeRenderer::DrawHorizonNode(DrawNode* node) {
    CornerPoint* const* c = node->corners;
    if (c[0] == nullptr || window == nullptr) return;
    for (int k = 0; k < 4; ++k) {
        // The ground horizon corners were cleared and left unprojected when inserted; they are
        // projected here once.
        if (c[k]->projected != 0) continue;
        ProjectCorner(*c[k]);
        c[k]->projected = 1;
    }
    const int16_t fill = FillLevel();
    int16_t mode = static_cast<int16_t>(1 << fill);
    window->SwapFillMode(&mode);
    const bool culling = g_PolygonRenderer.SetBackFaceCulling(false);
    // Corner 0's haze alone decides whether the quad is shaded.
    const bool hazed = c[0]->haze != 0;
    const CornerPoint* triangles[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
    for (const auto& t : triangles) {
        if (hazed) {
            g_PolygonRenderer.BeginTexturedShaded(kHorizonTexture, PolygonRenderer::kLandscapeRange);
            for (const CornerPoint* v : t)
                g_PolygonRenderer.AddCornerTexturedShaded(*v, Texel(v->xKey), Texel(v->zKey), v->haze);
        } else {
            g_PolygonRenderer.BeginTextured(kHorizonTexture);
            for (const CornerPoint* v : t) g_PolygonRenderer.AddCornerTextured(*v, Texel(v->xKey), Texel(v->zKey));
        }
        g_PolygonRenderer.DrawPolygon();
    }
    g_PolygonRenderer.SetBackFaceCulling(culling);
    window->SwapFillMode(&mode);
}

// --- The screen tints -----------------------------------------------------------------------

bool LandscapeRenderer::ScreenTints() {
    int16_t& a = tintCounters[0];
    int16_t& b = tintCounters[1];
    int16_t& c = tintCounters[2];
    // Each step moves a counter by one, held between 0 and 512.
    auto step = [](int16_t& v, bool up) { v = static_cast<int16_t>(std::clamp<int32_t>(v + (up ? 1 : -1), 0, kTintFull)); };
    if (inputs.player) {
        step(a, inputs.playerCondition >= kConditionLow);
        // The second counter moves only once the first has fallen to 0: it rises while the
        // player's tint flag is set and drops to 0 at once otherwise.
        if (a == 0) {
            if (inputs.playerTintFlag != 0) step(b, true);
            else b = 0;
        }
    }
    // The third counter is zeroed while the second is active, else it follows being in cloud.
    if (b != 0) c = 0;
    else step(c, inputs.inCloud != 0);
    tintMode = -1;
    // With all three at 0 there is no tint, and DrawCloudLayer swaps its fade level in instead.
    if (a == 0 && b == 0 && c == 0) return false;
    int32_t mode = -1;
    uint8_t level = 0;
    const uint16_t options = g_Settings.optionSetB;
    // The counters take priority in order; the first and third also need their option bits. Levels
    // stop at 255 though counters reach 512, so a counter of 300 still tints fully.
    if (a != 0 && (options & kOptionTintA) != 0) {
        mode = 0;
        level = static_cast<uint8_t>(std::min<int16_t>(a, 255));
    } else if (b != 0) {
        mode = 1;
        level = static_cast<uint8_t>(std::min<int16_t>(b, 255));
    } else if (c != 0 && (options & kOptionTintC) != 0) {
        mode = 2;
        level = static_cast<uint8_t>(std::min<int16_t>(c, 255));
    }
    tintMode = static_cast<int8_t>(mode);
    if (mode >= 0 && window != nullptr) {
        window->SelectTint(mode);
        window->SwapTintLevel(&level);
    }
    // Any non-zero counter returns true, even when no mode was selected.
    return true;
}
