// Fixed-point 3D maths: rotation matrices from heading, pitch and roll,
// matrix products, rotation of vectors with and without automatic scaling,
// perspective projection, the screen-space winding test and the angles of
// a combined rotation. Everything is integer arithmetic except the
// projection of points very close to the eye plane.
#pragma once
#include <cstdint>

struct Window;
struct PolyVertex;

// Nine 1.15 elements (32767 = 1.0), row-major.
struct Matrix3 {
    int16_t m[9];
};

struct Vector3 {
    int32_t x;
    int32_t y;  // up
    int32_t z;
};

struct Attitude {
    uint16_t heading;
    uint16_t pitch;
    uint16_t roll;
};

class FixedMath {
public:
    static constexpr int16_t kOne = 32767;
    static constexpr int32_t kPerspectiveNumerator = 10485760;

    static Matrix3 EyeMatrix(uint16_t h, uint16_t p, uint16_t r);
    static Matrix3 EyeMatrixTransposed(uint16_t h, uint16_t p, uint16_t r);
    static Matrix3 ObjectMatrix(uint16_t h, uint16_t p, uint16_t r);
    static Matrix3 HeadingMatrix(uint16_t a);
    static Matrix3 PitchMatrix(uint16_t a);
    static Matrix3 RollMatrix(uint16_t a);
    // m becomes n x m.
    static void MatrixMultiply(Matrix3& m, const Matrix3& n);
    // Rounded rotation; the products wrap at 32 bits, so callers keep the
    // vector small.
    static Vector3 Transform(const Matrix3& m, const Vector3& v);
    // Rotates v in place into 16.16 fixed point and returns the exponent e:
    // the true rotated vector is v x 2^e / 65536.
    static int32_t RotateScaled(const Matrix3& m, Vector3& v);
    // Shifts v right until its largest component fits 15 bits; returns the shift.
    static int32_t NormaliseVector(Vector3& v);

    // The projection scale S from the window's width in pixels.
    void SetPerspective(const Window& window);
    void SetPerspectiveWidth(int32_t width);
    // Screen position of an eye-space point (16.16 at a shared exponent);
    // a point at z = 0 leaves the screen position as it was.
    void Project(int32_t x, int32_t y, int32_t z, int32_t& screenX, int32_t& screenY) const;
    void ProjectVertex(PolyVertex& v) const;
    // The landscape's form: takes the floating path whenever the whole-unit
    // depth times S is below 0x8000.
    void ProjectCorner(int32_t x, int32_t y, int32_t z, int32_t& screenX, int32_t& screenY) const;

    // True when the screen triangle A, B, C winds the drawn way round.
    static bool ScreenCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy);

    // The attitude of ObjectMatrix(offset) x ObjectMatrix(attitude).
    static void CombineAttitudes(Attitude& attitude, const Attitude& offset);

    // The landscape's scaling: value brought within 15 bits by halving,
    // times three 1.15 factors, doubled back where that keeps the sign, and
    // shifted right by `shift` less the halvings when that is positive.
    static void ScaleByFactors(int32_t value, const int16_t factors[3], int32_t shift, int32_t out[3]);

    int32_t scale = kPerspectiveNumerator / 640;  // S
};

extern FixedMath g_FixedMath;
