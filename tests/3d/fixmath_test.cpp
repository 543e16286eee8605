// Fixed-point matrices, rotation and projection against double-precision
// references.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "3d/fixmath.h"
#include "3d/polyren.h"
#include "H/wrap.h"
#include "general/maths.h"

namespace fixmath_test {

constexpr double kPi = 3.14159265358979323846;
double Rad(uint16_t a) { return a * 2.0 * kPi / 65536.0; }

using Mat = std::array<double, 9>;

Mat Mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

// The object's axes in the world: heading about y (0 along +z, a quarter
// turn along +x), then pitch up, then roll.
Mat ObjectReference(uint16_t h, uint16_t p, uint16_t r) {
    double sh = std::sin(Rad(h)), ch = std::cos(Rad(h));
    double sp = std::sin(Rad(p)), cp = std::cos(Rad(p));
    double sr = std::sin(Rad(r)), cr = std::cos(Rad(r));
    Mat H = {ch, 0, sh, 0, 1, 0, -sh, 0, ch};
    Mat P = {1, 0, 0, 0, cp, sp, 0, -sp, cp};
    Mat R = {cr, sr, 0, -sr, cr, 0, 0, 0, 1};
    return Mul(Mul(H, P), R);
}

// The eye matrix takes world directions into the eye's frame.
Mat EyeReference(uint16_t h, uint16_t p, uint16_t r) {
    double sh = std::sin(Rad(h)), ch = std::cos(Rad(h));
    double sp = std::sin(Rad(p)), cp = std::cos(Rad(p));
    double sr = std::sin(Rad(r)), cr = std::cos(Rad(r));
    return {ch * cr - sp * sh * sr, cp * sr, sh * cr + sp * sr * ch,
            -(sr * ch + sp * sh * cr), cp * cr, sp * ch * cr - sh * sr,
            -cp * sh, -sp, cp * ch};
}

void ExpectNear(const Matrix3& m, const Mat& ref, int tolerance, const char* what, int h, int p, int r) {
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], ref[i] * 32767.0, tolerance) << what << " element " << i << " at " << h << "," << p
                                                        << "," << r;
}

const uint16_t kAngles[] = {0, 0x0800, 0x1555, 0x3000, 0x4000, 0x6543, 0x8000, 0xA000, 0xC000, 0xF123};

TEST(FixedMathTest, AttitudeMatricesAreRotations) {
    for (uint16_t h : kAngles)
        for (uint16_t p : kAngles)
            for (uint16_t r : kAngles) {
                Matrix3 object = FixedMath::ObjectMatrix(h, p, r);
                ExpectNear(object, ObjectReference(h, p, r), 8, "object", h, p, r);
                Matrix3 eye = FixedMath::EyeMatrix(h, p, r);
                Mat eyeRef = EyeReference(h, p, r);
                ExpectNear(eye, eyeRef, 8, "eye", h, p, r);
                // The eye matrix is a rotation: its transpose is its inverse.
                Mat prod{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        for (int k = 0; k < 3; ++k) prod[i * 3 + j] += eyeRef[i * 3 + k] * eyeRef[j * 3 + k];
                for (int i = 0; i < 9; ++i) ASSERT_NEAR(prod[i], i % 4 == 0 ? 1.0 : 0.0, 1e-9);
                Matrix3 t = FixedMath::EyeMatrixTransposed(h, p, r);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) EXPECT_EQ(t.m[i * 3 + j], eye.m[j * 3 + i]);
            }
}

TEST(FixedMathTest, SingleAxisMatrices) {
    for (uint16_t a : kAngles) {
        SinCosPair t = Maths::SinCos(a);
        SinCosPair n = Maths::SinCos(static_cast<uint16_t>(-a));
        Matrix3 h = FixedMath::HeadingMatrix(a);
        Matrix3 p = FixedMath::PitchMatrix(a);
        Matrix3 r = FixedMath::RollMatrix(a);
        const int16_t hw[9] = {t.cos, 0, t.sin, 0, 32767, 0, static_cast<int16_t>(-t.sin), 0, t.cos};
        const int16_t pw[9] = {32767, 0, 0, 0, n.cos, static_cast<int16_t>(-n.sin), 0, n.sin, n.cos};
        const int16_t rw[9] = {n.cos, static_cast<int16_t>(-n.sin), 0, n.sin, n.cos, 0, 0, 0, 32767};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(h.m[i], hw[i]) << a;
            EXPECT_EQ(p.m[i], pw[i]) << a;
            EXPECT_EQ(r.m[i], rw[i]) << a;
        }
        // The heading matrix turns +z towards +x.
        Vector3 v = FixedMath::Transform(h, {0, 0, 10000});
        EXPECT_NEAR(v.x, 10000 * std::sin(Rad(a)), 2);
        EXPECT_NEAR(v.z, 10000 * std::cos(Rad(a)), 2);
    }
}

TEST(FixedMathTest, MatrixMultiplyPutsTheSecondFirst) {
    for (uint16_t a : kAngles)
        for (uint16_t b : kAngles) {
            Matrix3 m = FixedMath::ObjectMatrix(a, b, 0);
            Matrix3 n = FixedMath::ObjectMatrix(b, 0, a);
            FixedMath::MatrixMultiply(m, n);
            Mat ref = Mul(ObjectReference(b, 0, a), ObjectReference(a, b, 0));
            ExpectNear(m, ref, 12, "product", a, b, 0);
        }
}

TEST(FixedMathTest, RotateScaledExamples) {
    Matrix3 identity = {{32767, 0, 0, 0, 32767, 0, 0, 0, 32767}};
    struct Case {
        Vector3 in;
        int32_t e;
        Vector3 out;
    } const cases[] = {
        {{32766, 0, 0}, 0, {2147287044, 0, 0}},
        {{0x10000, 0, 0}, 2, {1073709056, 0, 0}},
        {{0, -32766, 0}, 0, {0, -2147287044, 0}},
        // The largest magnitude, taken unsigned.
        {{INT32_MIN, 0, 0}, 17, {-16384 * 32767 * 2, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 v = c.in;
        EXPECT_EQ(FixedMath::RotateScaled(identity, v), c.e) << c.in.x;
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
    }
    // A sum whose integer part passes 15 bits is scaled once more.
    Matrix3 sum = {{32767, 32767, 32767, 0, 0, 0, 0, 0, 0}};
    Vector3 v = {32000, 32000, 32000};
    int32_t e = FixedMath::RotateScaled(sum, v);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(v.x, static_cast<int32_t>((int64_t{32767} * 96000 * 2) >> 2));
    // Any vector: the result times 2^e / 65536 is the rotated vector.
    Matrix3 m = FixedMath::ObjectMatrix(0x1234, 0x0567, 0x89AB);
    Mat ref = ObjectReference(0x1234, 0x0567, 0x89AB);
    for (int32_t scale : {1, 100, 30000, 1 << 20, 1 << 28}) {
        Vector3 in = {scale, -scale / 2, scale / 3};
        Vector3 out = in;
        int32_t ex = FixedMath::RotateScaled(m, out);
        double want = ref[0] * in.x + ref[1] * in.y + ref[2] * in.z;
        EXPECT_NEAR(out.x * std::ldexp(1.0, ex) / 65536.0, want, std::abs(want) * 1e-3 + 2.0 * (1 << ex));
        EXPECT_LE(std::abs(out.x >> 16), 0x7FFF);
    }
}

TEST(FixedMathTest, NormaliseVectorFitsFifteenBits) {
    struct Case {
        Vector3 in;
        int32_t shift;
        Vector3 out;
    } const cases[] = {
        {{100, -200, 300}, 0, {100, -200, 300}},
        {{0x4000, 0, 0}, 0, {0x4000, 0, 0}},
        {{0x8000, 0, -1}, 1, {0x4000, 0, -1}},
        {{INT32_MIN, 4, 0}, 17, {-16384, 0, 0}},
        {{0, 0, INT32_MAX}, 16, {0, 0, 32767}},
    };
    for (const Case& c : cases) {
        Vector3 v = c.in;
        EXPECT_EQ(FixedMath::NormaliseVector(v), c.shift);
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
    }
}

TEST(FixedMathTest, Projection) {
    FixedMath fm;
    fm.SetPerspectiveWidth(640);
    EXPECT_EQ(fm.scale, 16384);
    int32_t sx = 0, sy = 0;
    // x = z lands 512 pixels right of the origin; y points down.
    fm.Project(100 << 16, 50 << 16, 100 << 16, sx, sy);
    EXPECT_EQ(sx, 512);
    EXPECT_EQ(sy, -256);
    // z = 0 leaves the position.
    sx = 77;
    sy = -88;
    fm.Project(5 << 16, 5 << 16, 0, sx, sy);
    EXPECT_EQ(sx, 77);
    EXPECT_EQ(sy, -88);
    // Less than two whole units deep: the whole-unit divisor is 0 and the
    // floating path gives x x 2^23 / (|z| x S).
    fm.Project(1 << 16, -(1 << 15), 3 << 15, sx, sy);
    EXPECT_EQ(sx, static_cast<int32_t>(std::nearbyint(65536.0 * 8388608.0 / (98304.0 * 16384))));
    EXPECT_EQ(sy, static_cast<int32_t>(std::nearbyint(32768.0 * 8388608.0 / (98304.0 * 16384))));
    // Far out of range: clamped, not undefined.
    fm.Project(INT32_MAX, INT32_MIN, 1, sx, sy);
    EXPECT_EQ(sx, INT32_MAX);
    EXPECT_EQ(sy, INT32_MAX);
    // Behind the eye the depth's magnitude is used.
    fm.Project(100 << 16, 0, -(100 << 16), sx, sy);
    EXPECT_EQ(sx, 512);
    // A narrow window makes S large: the depth product needs 64 bits.
    fm.SetPerspectiveWidth(1);
    EXPECT_EQ(fm.scale, 10485760);
    fm.Project(30000 << 16, 0, 30000 << 16, sx, sy);
    EXPECT_EQ(sx, (30000 << 8) / ((int64_t{30000} * 10485760) >> 15));
    // A window without width keeps the scale.
    fm.SetPerspectiveWidth(0);
    EXPECT_EQ(fm.scale, 10485760);

    // The rasteriser's vertex and the landscape's form.
    fm.SetPerspectiveWidth(640);
    PolyVertex v{};
    v.x = 10 << 16;
    v.y = 10 << 16;
    v.z = 20 << 16;
    fm.ProjectVertex(v);
    EXPECT_EQ(v.screenX, 256);
    EXPECT_EQ(v.screenY, -256);
    fm.ProjectCorner(10 << 16, 10 << 16, 20 << 16, sx, sy);
    EXPECT_EQ(sx, 256);
    // Negative whole depth: the landscape's form divides (by 1 here).
    fm.ProjectCorner(1 << 16, 0, -(1 << 15), sx, sy);
    EXPECT_EQ(sx, 256);
    fm.ProjectCorner(1 << 16, 0, 1 << 15, sx, sy);
    EXPECT_EQ(sx, 1024);
    sx = 3;
    fm.ProjectCorner(1 << 16, 0, 0, sx, sy);
    EXPECT_EQ(sx, 3);
}

TEST(FixedMathTest, ScreenCrossWinding) {
    struct Case {
        int32_t ax, ay, bx, by, cx, cy;
        bool drawn;
    } const cases[] = {
        {0, 0, 10, 0, 10, 10, true},
        {0, 0, 10, 10, 10, 0, false},
        {0, 0, 5, 5, 10, 10, true},  // collinear
        // Near 2^24 and beyond: 32-bit products would overflow.
        {-(1 << 24), -(1 << 24), 1 << 24, -(1 << 24), 1 << 24, 1 << 24, true},
        {-(1 << 24), -(1 << 24), 1 << 24, 1 << 24, 1 << 24, -(1 << 24), false},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, true},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedMath::ScreenCross(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), c.drawn) << c.ax << " " << c.bx;
}

// EyeMatrix(-h, -p, -r) is the transpose of ObjectMatrix(h, p, r): it turns
// the world into the frame in which an item's shape is drawn, as the hit
// test and the target search need. EyeMatrix(h, p, r) is that only when
// the item is not turned at all.
TEST(FixedMathTest, TheNegatedEyeMatrixTurnsTheWorldIntoAnItemsFrame) {
    const uint16_t pitches[] = {0, 0x0800, 0x1800, 0xE000, 0xF400};
    for (uint16_t h : kAngles)
        for (uint16_t p : pitches)
            for (uint16_t r : kAngles) {
                const Matrix3 into = FixedMath::EyeMatrix(wrap::U16(-h), wrap::U16(-p), wrap::U16(-r));
                const Matrix3 drawn = FixedMath::ObjectMatrix(h, p, r);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        EXPECT_NEAR(into.m[i * 3 + j], drawn.m[j * 3 + i], 8) << h << " " << p << " " << r;
            }
    const Matrix3 plain = FixedMath::EyeMatrix(0x3000, 0, 0);
    const Matrix3 drawn = FixedMath::ObjectMatrix(0x3000, 0, 0);
    EXPECT_GT(std::abs(plain.m[2] - drawn.m[6]), 30000);  // the sine's sign turned round
}

int AngleDiff(uint16_t a, uint16_t b) { return std::abs(static_cast<int16_t>(static_cast<uint16_t>(a - b))); }

TEST(FixedMathTest, CombineAttitudes) {
    const uint16_t pitches[] = {0, 0x0800, 0x1800, 0xE000, 0xF400};
    for (uint16_t h : kAngles)
        for (uint16_t p : pitches)
            for (uint16_t r : kAngles) {
                Attitude a = {h, p, r};
                FixedMath::CombineAttitudes(a, {0, 0, 0});
                EXPECT_LE(AngleDiff(a.heading, h), 24) << h << " " << p << " " << r;
                EXPECT_LE(AngleDiff(a.pitch, p), 24) << h << " " << p << " " << r;
                EXPECT_LE(AngleDiff(a.roll, r), 40) << h << " " << p << " " << r;
            }
    // Against the double-precision product.
    const Attitude offsets[] = {{0x2000, 0, 0}, {0, 0x1000, 0}, {0x8000, 0x0800, 0x4000}, {0xC000, 0xF000, 0x1234}};
    for (const Attitude& o : offsets)
        for (uint16_t h : kAngles) {
            Attitude a = {h, 0x0600, 0x3000};
            FixedMath::CombineAttitudes(a, o);
            Mat want = Mul(ObjectReference(o.heading, o.pitch, o.roll), ObjectReference(h, 0x0600, 0x3000));
            Mat got = ObjectReference(a.heading, a.pitch, a.roll);
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 0.005) << h << " element " << i;
        }
}

TEST(FixedMathTest, ScaleByFactors) {
    const int16_t f[3] = {16384, -32767, 1};
    int32_t out[3];
    FixedMath::ScaleByFactors(1000, f, 4, out);
    EXPECT_EQ(out[0], (1000 * 16384 * 2) >> 4);
    EXPECT_EQ(out[1], (1000 * -32767 * 2) >> 4);
    EXPECT_EQ(out[2], 2000 >> 4);
    // Halved twice to fit: 100000 -> 25000; the shift loses the halvings.
    FixedMath::ScaleByFactors(100000, f, 3, out);
    EXPECT_EQ(out[0], (25000 * 16384 * 2) >> 1);
    // Shift used up by the halvings: no shift at all.
    FixedMath::ScaleByFactors(100000, f, 2, out);
    EXPECT_EQ(out[0], 25000 * 16384 * 2);
    // The one product that doubling would turn over keeps its value.
    const int16_t big[3] = {-32768, 32767, 0};
    FixedMath::ScaleByFactors(-32768, big, 0, out);
    EXPECT_EQ(out[0], 1 << 30);
    EXPECT_EQ(out[1], -32768 * 32767 * 2);
    FixedMath::ScaleByFactors(INT32_MIN, big, 16, out);
    EXPECT_EQ(out[0], 1 << 30);  // 16 halvings: -32768, no shift left
}

}  // namespace
