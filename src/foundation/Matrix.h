#pragma once

#include <array>

// A 3x3 float matrix in row-major order: row i, column j is element 3i + j. The default is
// the identity. The painters hand the nine floats to OpenGL unchanged.
class Matrix3
{
public:
    Matrix3() { setIdentity(); }
    // Nine values taken row by row, so "m = {...}" assigns a whole matrix.
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m_values{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }

    void setIdentity() { *this = Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1); }

    float operator()(int row, int column) const { return m_values[3 * row + column]; }
    float& operator()(int row, int column) { return m_values[3 * row + column]; }
    const float* data() const { return m_values.data(); }

    // Element by element as floats: 0 equals -0, and a NaN equals nothing.
    bool operator==(const Matrix3& other) const { return m_values == other.m_values; }

private:
    std::array<float, 9> m_values;
};

// Each element is summed over k = 0, 1, 2 in that order.
inline Matrix3 operator*(const Matrix3& a, const Matrix3& b)
{
    Matrix3 product;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += a(i, k) * b(k, j);
            product(i, j) = sum;
        }
    }
    return product;
}
