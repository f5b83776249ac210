#pragma once
// A 4x4 float matrix for placing things in the world and projecting them: column vectors
// (p' = M * p), stored column-major so `data()` can be handed to OpenGL as it is. Element
// (row, col) is m[col * 4 + row].

#include "core/Quaternion.h"
#include "core/Vector3.h"

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static const Matrix4x4 identity;

    float operator()(int row, int col) const { return m[col * 4 + row]; }
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    const float* data() const { return m; }

    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 s);
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s);
    // OpenGL-style projection for an eye looking down -Z: depth maps to -1 (near) .. 1 (far).
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    // With the perspective divide.
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine only (the bottom row is taken to be 0 0 0 1).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;

    Matrix4x4 transpose() const;
    float determinant() const;
    // The inverse, or all zeros for a singular matrix.
    Matrix4x4 inverse() const;

    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    bool operator==(const Matrix4x4&) const = default;
};

inline const Matrix4x4 Matrix4x4::identity{};
