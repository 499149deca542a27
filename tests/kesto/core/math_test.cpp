/*
 * Tests Matrix4 in three ways. Composing translation, Euler rotation and scale; reading Euler
 * angles back from a rotation; and checking that the inverse undoes a composed transform.
 */
#include "kesto/math.h"

#include <gtest/gtest.h>

using kesto::Matrix4;
using kesto::Vector3f;

namespace {
void expect_near(Vector3f a, Vector3f b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Math, ComposePutsTranslationInFourthColumn) {
    // Translation (10,20,30), a quarter turn about z only, and a uniform scale of 2.
    Matrix4 m = Matrix4::compose({10, 20, 30}, {0, 0, kesto::kPi / 2}, {2, 2, 2});
    EXPECT_FLOAT_EQ(m.m[0][3], 10);
    EXPECT_FLOAT_EQ(m.m[1][3], 20);
    EXPECT_FLOAT_EQ(m.m[2][3], 30);
    // A quarter turn about z then scale 2: (1,0,0) goes to (0,2,0) before translation.
    expect_near(m.transform_point({1, 0, 0}), {10, 22, 30});
}

TEST(Math, EulerAnglesReadBack) {
    // Every case keeps its middle angle between -pi/2 and pi/2, and one case is all zeros.
    const Vector3f cases[] = {{0.3f, 0.2f, -0.7f}, {-1.0f, 0.5f, 2.0f}, {0, 0, 0}, {0.1f, -1.2f, 0.4f}};
    for (Vector3f r : cases) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << "," << r.z);
        expect_near(kesto::euler_from_matrix(Matrix4::rotation_euler(r)), r);
    }
}

TEST(Math, InverseUndoesTransform) {
    Matrix4 m = Matrix4::compose({5, -3, 2}, {0.4f, 0.1f, 1.3f}, {2, 3, 0.5f});
    Vector3f p{1.5f, -2.0f, 7.0f};
    // The tolerance is looser than the default 1e-5 because the point passes through two
    // transforms with scales up to 3.
    expect_near(m.inverse().transform_point(m.transform_point(p)), p, 1e-4f);
}
