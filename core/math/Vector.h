#pragma once
// Vec2, Vec3 and Vec4: the engine's vectors of 32-bit floats, plain value types
// whose layouts (x, y[, z[, w]] with no padding) are read by file formats,
// serializers and the script bindings.
//
// A Vec4 also serves as a plane (a, b, c, d): a point p has the signed value
// a·p.x + b·p.y + c·p.z + d (PlaneValue).

#include <cmath>

// Below this length a direction counts as degenerate; Normalized() then gives
// (1, 0[, 0]) instead of dividing by almost nothing.
inline constexpr float kDegenerateLength = 1e-7f;

// The largest float; starting value of minimum searches and the empty box.
inline constexpr float kFloatMax = 3.4028235e38f;

struct Vec2
{
    float x, y;

    Vec2() = default;
    constexpr Vec2(float x_, float y_)
        : x(x_)
        , y(y_)
    {
    }

    static const Vec2 ZERO; // (0, 0)
    static const Vec2 ONE;  // (1, 1)
    static const Vec2 EX;   // (1, 0)
    static const Vec2 EY;   // (0, 1)

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }

    float LengthSq() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSq()); }
    // Unit vector; (1, 0) when the length is kDegenerateLength or less.
    Vec2 Normalized() const
    {
        const float len = Length();
        return len > kDegenerateLength ? *this / len : Vec2(1.0f, 0.0f);
    }
};

struct Vec3
{
    float x, y, z;

    Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }

    static const Vec3 ZERO; // (0, 0, 0)
    static const Vec3 ONE;  // (1, 1, 1)
    static const Vec3 EX;   // (1, 0, 0)
    static const Vec3 EY;   // (0, 1, 0)
    static const Vec3 EZ;   // (0, 0, 1)

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    float LengthSq() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSq()); }
    // Unit vector; (1, 0, 0) when the length is kDegenerateLength or less.
    Vec3 Normalized() const
    {
        const float len = Length();
        return len > kDegenerateLength ? *this / len : Vec3(1.0f, 0.0f, 0.0f);
    }
};

struct Vec4
{
    float x, y, z, w;

    Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    constexpr Vec4(const Vec3& v, float w_)
        : x(v.x)
        , y(v.y)
        , z(v.z)
        , w(w_)
    {
    }

    static const Vec4 ZERO;   // (0, 0, 0, 0)
    static const Vec4 ZERO_W; // (0, 0, 0, 1)
    static const Vec4 ONE;    // (1, 1, 1, 1)
    // The axis constants carry w = 1, not 0.
    static const Vec4 EX; // (1, 0, 0, 1)
    static const Vec4 EY; // (0, 1, 0, 1)
    static const Vec4 EZ; // (0, 0, 1, 1)

    constexpr Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vec4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vec4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    constexpr Vec3 Xyz() const { return {x, y, z}; }
    // Signed value of a point against this vector taken as a plane.
    constexpr float PlaneValue(const Vec3& p) const { return x * p.x + y * p.y + z * p.z + w; }
};

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ONE{1.0f, 1.0f};
inline constexpr Vec2 Vec2::EX{1.0f, 0.0f};
inline constexpr Vec2 Vec2::EY{0.0f, 1.0f};

inline constexpr Vec3 Vec3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::ONE{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Vec3::EX{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::EY{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Vec3::EZ{0.0f, 0.0f, 1.0f};

inline constexpr Vec4 Vec4::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vec4 Vec4::ZERO_W{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec4 Vec4::ONE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 Vec4::EX{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec4 Vec4::EY{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Vec4 Vec4::EZ{0.0f, 0.0f, 1.0f, 1.0f};

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16, "vectors are packed floats");

constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
constexpr Vec4 operator*(float s, const Vec4& v) { return v * s; }

constexpr float Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr float Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The 2D cross product U.x·V.y − U.y·V.x: positive when V turns left of U (y up).
constexpr float Cross(const Vec2& u, const Vec2& v) { return u.x * v.y - u.y * v.x; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Component-wise minimum, maximum and product.
constexpr Vec3 Min(const Vec3& a, const Vec3& b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
constexpr Vec3 Max(const Vec3& a, const Vec3& b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}
constexpr Vec3 Mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
