// Fixed-point matrices, rotation and projection.
#include "3d/fixmath.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "3d/polyren.h"
#include "H/wrap.h"
#include "general/maths.h"
#include "graphics/wrapper.h"

// The shared instance whose scale Project, ProjectVertex and ProjectCorner read; scale stays
// kPerspectiveNumerator / 640 = 16384 until SetPerspective or SetPerspectiveWidth changes it.
FixedMath g_FixedMath;

namespace {

constexpr int kFixedShift = 15;
// Half of 2^15, added before the 15-bit shift so that Transform rounds to the nearest unit instead
// of downwards.
constexpr int32_t kRound15 = 0x4000;
constexpr int kPointShift = 16;             // 16.16 points
constexpr int kFitBit = 14;                 // highest bit of a value that fits 15 bits
// A component at or above this is shifted down first, so each 1.15 element times component stays
// small.
constexpr uint32_t kRotateLimit = 0x7FFF;
constexpr int64_t kIntegerLimit = 0x7FFF;
constexpr int kProjectShift = 8;            // x >> 8 over the depth: 2^23 / 2^15
constexpr double kProjectNumerator = 8388608.0;  // 2^23
constexpr int64_t kCornerFloatLimit = 0x8000;

// Product of two 1.15 values.
int32_t P(int32_t a, int32_t b) { return wrap::Sar32(a * b, kFixedShift); }

int16_t E(int32_t v) { return wrap::S16(v); }

// Index of the highest set bit, e.g. 15 for 0x8000; every caller passes a nonzero value.
int HighestBit(uint64_t v) { return 63 - std::countl_zero(v); }

// For a rotation the transpose is the inverse.
Matrix3 Transposed(const Matrix3& a) {
    const int16_t* m = a.m;
    return {{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
}

// Nearest integer of a floating result, clamped to the 32-bit range first
// (converting a value outside it has no defined result).
int32_t ToInt(double v) {
    // A NaN fails this comparison and also gives INT32_MIN.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(std::nearbyint(v));
}

// The floating path: a depth whose whole units times S vanish.
void ProjectFloating(int32_t x, int32_t y, int32_t z, int32_t scale, int32_t& sx, int32_t& sy) {
    // Both 16.16 scalings cancel. At the default S of 16384, a point at x = 65536 and depth 2
    // units gets f = 2^23 / 2^31 = 1/256, so sx = 256, the same result the whole path gives.
    double f = kProjectNumerator / (static_cast<double>(wrap::Abs32(z)) * scale);
    sx = ToInt(f * x);
    sy = ToInt(-(f * y));
}

void ProjectWhole(int32_t x, int32_t y, int64_t product, int32_t& sx, int32_t& sy) {
    // d is never 0 here: callers only come with a positive product of at least 0x8000 or a
    // negative one, and an arithmetic shift of a negative value stays at -1 or below.
    int64_t d = wrap::Sar64(product, kFixedShift);
    if (d < 0) d = -d;
    sx = static_cast<int32_t>(wrap::Sar32(x, kProjectShift) / d);
    sy = static_cast<int32_t>(-(wrap::Sar32(y, kProjectShift) / d));
}

}  // namespace

// --- Matrices ---------------------------------------------------------------------

Matrix3 FixedMath::EyeMatrix(uint16_t h, uint16_t p, uint16_t r) {
    SinCosPair H = Maths::SinCos(h), Pt = Maths::SinCos(p), R = Maths::SinCos(r);
    int32_t sh = H.sin, ch = H.cos, sp = Pt.sin, cp = Pt.cos, sr = R.sin, cr = R.cos;
    // Each element is built from products P, each rounded down by its shift, so an element can
    // miss the exact value by a few units.
    return {{E(P(ch, cr) - P(sp, P(sh, sr))), E(P(cp, sr)), E(P(sh, cr) + P(sp, P(sr, ch))),
             E(-(P(sr, ch) + P(sp, P(sh, cr)))), E(P(cp, cr)), E(P(sp, P(ch, cr)) - P(sh, sr)),
             E(-P(cp, sh)), E(-sp), E(P(cp, ch))}};
}

// SweepTest uses this inverse to turn a contact found in the target's frame back onto world axes.
Matrix3 FixedMath::EyeMatrixTransposed(uint16_t h, uint16_t p, uint16_t r) {
    return Transposed(EyeMatrix(h, p, r));
}

Matrix3 FixedMath::ObjectMatrix(uint16_t h, uint16_t p, uint16_t r) {
    SinCosPair H = Maths::SinCos(h), Pt = Maths::SinCos(p), R = Maths::SinCos(r);
    int32_t sh = H.sin, ch = H.cos, sp = Pt.sin, cp = Pt.cos, sr = R.sin, cr = R.cos;
    return {{E(P(ch, cr) + P(sr, P(sp, sh))), E(P(sr, ch) - P(P(sp, sh), cr)), E(P(cp, sh)),
             E(-P(sr, cp)), E(P(cp, cr)), E(sp),
             E(P(P(sr, ch), sp) - P(sh, cr)), E(-P(P(sp, ch), cr) - P(sr, sh)), E(P(cp, ch))}};
}

Matrix3 FixedMath::HeadingMatrix(uint16_t a) {
    SinCosPair t = Maths::SinCos(a);
    return {{t.cos, 0, t.sin, 0, kOne, 0, E(-t.sin), 0, t.cos}};
}

Matrix3 FixedMath::PitchMatrix(uint16_t a) {
    // The angle is negated before its sine and cosine are taken.
    SinCosPair t = Maths::SinCos(wrap::U16(-a));
    return {{kOne, 0, 0, 0, t.cos, E(-t.sin), 0, t.sin, t.cos}};
}

Matrix3 FixedMath::RollMatrix(uint16_t a) {
    SinCosPair t = Maths::SinCos(wrap::U16(-a));
    return {{t.cos, E(-t.sin), 0, t.sin, t.cos, 0, 0, 0, kOne}};
}

void FixedMath::MatrixMultiply(Matrix3& m, const Matrix3& n) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int64_t sum = 0;
            // Element [i][j] sums n's row i against m's column j, giving n x m; each product fits
            // in int before the 64-bit sum.
            for (int k = 0; k < 3; ++k) sum += n.m[i * 3 + k] * m.m[k * 3 + j];
            // The shift truncates, so scale slowly shrinks: kOne x kOne comes out 32766, not
            // 32767.
            r.m[i * 3 + j] = E(static_cast<int32_t>(wrap::Sar64(sum, kFixedShift)));
        }
    m = r;
}

// --- Rotation ---------------------------------------------------------------------

Vector3 FixedMath::Transform(const Matrix3& m, const Vector3& v) {
    int32_t out[3];
    for (int row = 0; row < 3; ++row) {
        const int16_t* e = &m.m[row * 3];
        // With elements up to 32767, components up to about 21845 keep this sum within 32 bits.
        int32_t sum = wrap::Add32(wrap::Add32(wrap::Mul32(e[0], v.x), wrap::Mul32(e[1], v.y)),
                                  wrap::Add32(wrap::Mul32(e[2], v.z), kRound15));
        out[row] = wrap::Sar32(sum, kFixedShift);
    }
    return {out[0], out[1], out[2]};
}

int32_t FixedMath::RotateScaled(const Matrix3& m, Vector3& v) {
    // Pre-shift so that every product fits.
    uint32_t largest = std::max({wrap::Abs32(v.x), wrap::Abs32(v.y), wrap::Abs32(v.z)});
    // For example a largest component of 0x10000 has bit 16, so s1 = 2 and it becomes 0x4000.
    int s1 = largest >= kRotateLimit ? HighestBit(largest) - kFitBit : 0;
    int64_t in[3] = {wrap::Sar32(v.x, s1), wrap::Sar32(v.y, s1), wrap::Sar32(v.z, s1)};
    // Doubled 1.15 sums are 16.16.
    int64_t sum[3];
    uint64_t widest = 0;
    for (int row = 0; row < 3; ++row) {
        const int16_t* e = &m.m[row * 3];
        // Doubling turns a 1.15 product into 16.16.
        sum[row] = (e[0] * in[0] + e[1] * in[1] + e[2] * in[2]) * 2;
        int64_t whole = wrap::Sar64(sum[row], kPointShift);
        widest = std::max(widest, static_cast<uint64_t>(whole < 0 ? -whole : whole));
    }
    // The second shift brings the whole-unit part of the largest row within 15 bits as well.
    int s2 = widest > kIntegerLimit ? HighestBit(widest) - kFitBit : 0;
    v = {static_cast<int32_t>(wrap::Sar64(sum[0], s2)), static_cast<int32_t>(wrap::Sar64(sum[1], s2)),
         static_cast<int32_t>(wrap::Sar64(sum[2], s2))};
    // For example (0x10000, 0, 0) through the identity gives s1 = 2 and s2 = 0, x = 1073709056,
    // and 1073709056 x 4 / 65536 = 65534, the input less the rounding of kOne.
    return s1 + s2;
}

int32_t FixedMath::NormaliseVector(Vector3& v) {
    uint32_t largest = std::max({wrap::Abs32(v.x), wrap::Abs32(v.y), wrap::Abs32(v.z)});
    if (largest == 0) return 0;
    int bit = HighestBit(largest);
    // A zero vector, or one whose largest component is below 0x4000, is left as it is with a shift
    // of 0.
    if (bit < kFitBit) return 0;
    int shift = bit - kFitBit;
    v = {wrap::Sar32(v.x, shift), wrap::Sar32(v.y, shift), wrap::Sar32(v.z, shift)};
    return shift;
}

// --- Projection -------------------------------------------------------------------

void FixedMath::SetPerspective(const Window& window) { SetPerspectiveWidth(window.Width); }

// A window without width keeps the scale it had.
void FixedMath::SetPerspectiveWidth(int32_t width) {
    // Integer division: a width of 640 gives 16384 and 320 gives 32768.
    if (width > 0) scale = kPerspectiveNumerator / width;
}

void FixedMath::Project(int32_t x, int32_t y, int32_t z, int32_t& screenX, int32_t& screenY) const {
    if (z == 0) return;
    // The whole-unit depth times S; while it is at least 0x8000 the integer path has a nonzero
    // divisor. Any point behind the eye gives a negative product and takes the integer path with
    // the depth made positive.
    int64_t product = static_cast<int64_t>(wrap::Sar32(z, kPointShift)) * scale;
    if (wrap::Sar64(product, kFixedShift) != 0) ProjectWhole(x, y, product, screenX, screenY);
    else ProjectFloating(x, y, z, scale, screenX, screenY);
}

void FixedMath::ProjectVertex(PolyVertex& v) const { Project(v.x, v.y, v.z, v.screenX, v.screenY); }

// A depth of 0 would divide by zero on the floating path: the position is
// left as it was, as in the other forms.
void FixedMath::ProjectCorner(int32_t x, int32_t y, int32_t z, int32_t& screenX, int32_t& screenY) const {
    if (z == 0) return;
    int64_t product = static_cast<int64_t>(wrap::Sar32(z, kPointShift)) * scale;
    // Because product >> 15 is 0 exactly when product lies in 0..0x7FFF, this chooses the same
    // path as Project for every product.
    if (product >= 0 && product < kCornerFloatLimit) ProjectFloating(x, y, z, scale, screenX, screenY);
    else ProjectWhole(x, y, product, screenX, screenY);
}

// In 64 bits: vertices just in front of the eye project millions of pixels
// out, where 32-bit products would overflow.
bool FixedMath::ScreenCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    // Screen coordinates can reach about 2^31, so each difference needs 33 bits and each product
    // up to 66.
    __int128 a = static_cast<__int128>(int64_t{by} - ay) * (int64_t{bx} - cx);
    __int128 b = static_cast<__int128>(int64_t{by} - cy) * (int64_t{bx} - ax);
    // A zero cross product, from collinear or coincident points, counts as wound the drawn way.
    return a - b >= 0;
}

// --- Angles -----------------------------------------------------------------------

void FixedMath::CombineAttitudes(Attitude& attitude, const Attitude& offset) {
    Matrix3 m = ObjectMatrix(attitude.heading, attitude.pitch, attitude.roll);
    // m becomes offset x attitude.
    MatrixMultiply(m, ObjectMatrix(offset.heading, offset.pitch, offset.roll));
    Vector3 v = Transform(m, {0, 0, kOne});
    // The heading comes from the rotated forward axis; undoing that heading leaves the pitch in
    // its y and z.
    uint16_t heading = Maths::ArcTanFine(v.x, v.z);
    Matrix3 unHead = HeadingMatrix(wrap::U16(-heading));
    v = Transform(unHead, v);
    uint16_t pitch = Maths::ArcTanFine(v.y, v.z);
    Vector3 u = Transform(m, {0, kOne, 0});
    // The up axis, with heading and pitch both undone, leaves only the roll in its x and y.
    u = Transform(PitchMatrix(wrap::U16(-pitch)), Transform(unHead, u));
    attitude = {heading, pitch, Maths::ArcTanFine(u.x, u.y)};
}

void FixedMath::ScaleByFactors(int32_t value, const int16_t factors[3], int32_t shift, int32_t out[3]) {
    int32_t halvings = 0;
    // For example 100000 is halved twice to 25000, so halvings = 2.
    while (value > INT16_MAX || value < INT16_MIN) {
        value = wrap::Sar32(value, 1);
        ++halvings;
    }
    int32_t back = shift - halvings;
    for (int i = 0; i < 3; ++i) {
        int32_t product = value * factors[i];  // at most 2^30: -32768 x -32768
        int32_t doubled = wrap::Shl32(product, 1);
        // The doubled value is kept unless doubling flipped the sign, which only -32768 x -32768
        // does.
        if ((doubled < 0) == (product < 0)) product = doubled;
        // A shift at or below the halvings leaves the product unshifted; it is never shifted left.
        out[i] = back > 0 ? wrap::Sar32(product, static_cast<unsigned>(back)) : product;
    }
}
