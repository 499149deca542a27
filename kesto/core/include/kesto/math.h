#pragma once
// Math types shared by every module.
//
// Vectors of float (scene and physics) and of int (pixel positions).
// Matrix4 is row-major and acts on column vectors, with the translation in
// the fourth column: m[row][col], so the translation is m[0][3], m[1][3],
// m[2][3]. Angles are radians. Euler rotation is R = Rz(z) * Ry(-y) * Rx(x).

#include <array>
#include <cmath>

namespace kesto {

template <class T> struct Vector2 {
    T x{}, y{};
    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(T s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(T s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    constexpr T dot(Vector2 o) const { return x * o.x + y * o.y; }
    constexpr T length_squared() const { return x * x + y * y; }
    T length() const { return static_cast<T>(std::sqrt(length_squared())); }
};

template <class T> struct Vector3 {
    T x{}, y{}, z{};
    constexpr Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(T s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr T dot(Vector3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3 cross(Vector3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr T length_squared() const { return dot(*this); }
    T length() const { return static_cast<T>(std::sqrt(length_squared())); }
};

template <class T> struct Vector4 {
    T x{}, y{}, z{}, w{};
    constexpr bool operator==(const Vector4&) const = default;
};

using Vector2f = Vector2<float>;
using Vector2i = Vector2<int>;
using Vector3f = Vector3<float>;
using Vector3i = Vector3<int>;
using Vector4f = Vector4<float>;

// Integer rectangle as atlas files write it: left, top, width, height.
struct Recti {
    int left = 0, top = 0, width = 0, height = 0;
    constexpr bool operator==(const Recti&) const = default;
};

// Float rectangle: left, bottom, width, height (field and screen areas).
struct Rectf {
    float left = 0, bottom = 0, width = 0, height = 0;
    constexpr float right() const { return left + width; }
    constexpr float top() const { return bottom + height; }
    constexpr bool contains(Vector2f p) const {
        return p.x >= left && p.x <= right() && p.y >= bottom && p.y <= top();
    }
    constexpr bool operator==(const Rectf&) const = default;
};

struct Matrix4 {
    std::array<std::array<float, 4>, 4> m{};

    static constexpr Matrix4 identity() {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1.0f;
        return r;
    }
    static constexpr Matrix4 translation(Vector3f t) {
        Matrix4 r = identity();
        r.m[0][3] = t.x;
        r.m[1][3] = t.y;
        r.m[2][3] = t.z;
        return r;
    }
    static constexpr Matrix4 scaling(Vector3f s) {
        Matrix4 r;
        r.m[0][0] = s.x;
        r.m[1][1] = s.y;
        r.m[2][2] = s.z;
        r.m[3][3] = 1.0f;
        return r;
    }
    static Matrix4 rotation_x(float a);
    static Matrix4 rotation_y(float a);
    static Matrix4 rotation_z(float a);
    // Rz(r.z) * Ry(-r.y) * Rx(r.x): the scene graph's Euler convention.
    static Matrix4 rotation_euler(Vector3f r);
    // R * S with the translation written into the fourth column.
    static Matrix4 compose(Vector3f position, Vector3f rotation, Vector3f scale);

    constexpr Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[i][k] * o.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
    // Applies the matrix to the point (x, y, z, 1).
    constexpr Vector3f transform_point(Vector3f p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    // Applies only the 3x3 part (directions).
    constexpr Vector3f transform_vector(Vector3f v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    constexpr Vector3f get_translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    // General 4x4 inverse; a singular matrix yields the identity.
    Matrix4 inverse() const;
    constexpr bool operator==(const Matrix4&) const = default;
};

// Euler angles read back from a rotation (or rotation-scale with unit scale):
// y = asin(m[2][0]), x = atan2(m[2][1], m[2][2]), z = atan2(m[1][0], m[0][0]);
// at |y| >= 1.5707963, pi is added to x and z.
Vector3f euler_from_matrix(const Matrix4& m);

constexpr float kPi = 3.14159265358979323846f;

} // namespace kesto
