/*
 * Checks the 3x3 float matrix: its identity default, row-by-row storage, product and comparison.
 * The other tests lean on the shared identity constant and on elementwise equality. The product
 * cases also fix the operand order, since m n and n m have different results.
 */
#include "foundation/Matrix.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

const Matrix3 identity(1, 0, 0, 0, 1, 0, 0, 0, 1);

} // namespace

TEST(Matrix3, DefaultIsTheIdentity)
{
    EXPECT_EQ(Matrix3(), identity);
    Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    m.setIdentity();
    EXPECT_EQ(m, identity);
}

TEST(Matrix3, ElementsAreStoredRowByRow)
{
    Matrix3 m;
    m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(m(0, 2), 3);
    EXPECT_EQ(m(1, 0), 4);
    EXPECT_EQ(m(2, 1), 8);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(m.data()[k], static_cast<float>(k + 1));
    m(2, 0) = -1;
    EXPECT_EQ(m.data()[6], -1);
}

TEST(Matrix3, ProductSumsRowTimesColumn)
{
    struct Case {
        const char* what;
        Matrix3 a, b, product;
    };
    const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix3 n(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // The first element of m n is 1*9 + 2*6 + 3*3 = 30, that of n m is 9*1 + 8*4 + 7*7 = 90.
    const Case cases[] = {
        {"identity left", identity, m, m},
        {"identity right", m, identity, m},
        {"m n", m, n, Matrix3(30, 24, 18, 84, 69, 54, 138, 114, 90)},
        {"n m", n, m, Matrix3(90, 114, 138, 54, 69, 84, 18, 24, 30)},
        // A scale then a translation, stored as the painters store them.
        {"scale translate", Matrix3(2, 0, 0, 0, 2, 0, 0, 0, 1), Matrix3(1, 0, 0, 0, 1, 0, 10, 0, 1),
         Matrix3(2, 0, 0, 0, 2, 0, 10, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a * c.b, c.product);
    }
}

TEST(Matrix3, EqualityComparesFloats)
{
    EXPECT_EQ(Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0), Matrix3(-0.0f, 0, 0, 0, 0, 0, 0, 0, 0));
    Matrix3 other = identity;
    other(1, 2) = 1e-7f;
    EXPECT_NE(other, identity);
    Matrix3 nan = identity;
    nan(0, 0) = std::numeric_limits<float>::quiet_NaN();
    // NaN equals nothing, not even itself, so a comparison by bytes or by address would fail here.
    EXPECT_NE(nan, nan);
}
