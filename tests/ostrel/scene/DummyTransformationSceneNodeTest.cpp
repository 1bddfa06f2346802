/*
 * Checks a scene node that only holds a relative transformation matrix. It covers the node's fresh
 * state and how a set matrix splits into position, rotation and scale. It also checks that the
 * node's own relative transformation matches the matrix set, that a clone keeps ID and matrix, and
 * that the scene manager builds one from the name "dummyTransformation".
 */
#include "ostrel/scene/CDummyTransformationSceneNode.h"
#include "SceneTestDoubles.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// Compares each quaternion component within 1e-6, since rotations taken from a matrix come out as
// rounded floats.
void expectQuaternion(const core::quaternion& q, f32 x, f32 y, f32 z, f32 w)
{
    EXPECT_NEAR(q.X, x, 1e-6f);
    EXPECT_NEAR(q.Y, y, 1e-6f);
    EXPECT_NEAR(q.Z, z, 1e-6f);
    EXPECT_NEAR(q.W, w, 1e-6f);
}
} // namespace

TEST(DummyTransformation, MatrixDecomposesIntoPositionRotationAndScale)
{
    CDummyTransformationSceneNode* node = new CDummyTransformationSceneNode(7);
    EXPECT_TRUE(node->getRelativeTransformationMatrix().isIdentity());
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(node->getType(), ESNT_DUMMY_TRANSFORMATION);
    EXPECT_EQ(node->getAutomaticCulling(), static_cast<u32>(EAC_OFF));

    core::matrix4 translation;
    translation.setTranslation(vector3df(5, 0, -2));
    node->setRelativeTransformationMatrix(translation);
    EXPECT_EQ(node->getPosition(), vector3df(5, 0, -2));
    expectQuaternion(node->getRotation(), 0, 0, 0, 1);
    EXPECT_EQ(node->getScale(), vector3df(1, 1, 1));

    core::matrix4 scale;
    scale.setScale(vector3df(2, 2, 2));
    node->setRelativeTransformationMatrix(scale);
    EXPECT_TRUE(node->getScale().equals(vector3df(2, 2, 2)));
    expectQuaternion(node->getRotation(), 0, 0, 0, 1);

    // 180 degrees about x: the trace is -1, the second branch.
    core::matrix4 flip;
    flip[5] = -1.f;
    flip[10] = -1.f;
    // Elements 5 and 10 were written directly, so the matrix is marked as not identity; it now
    // holds diag(1, -1, -1).
    flip.setDefinitelyIdentityMatrix(false);
    node->setRelativeTransformationMatrix(flip);
    // A half turn about x gives the quaternion (1, 0, 0, 0), and the stored matrix comes back
    // exactly as set.
    expectQuaternion(node->getRotation(), 1, 0, 0, 0);
    EXPECT_EQ(node->getRelativeTransformationMatrix(), flip);

    // 90 degrees about y with a translation: the node's own relative matrix agrees with the one set.
    core::matrix4 turn;
    turn.setRotationDegrees(vector3df(0, 90, 0));
    turn.setTranslation(vector3df(1, 2, 3));
    node->setRelativeTransformationMatrix(turn);
    const core::matrix4& rebuilt = node->getRelativeTransformation();
    // Compared element by element within 1e-5, since the 90 degree rotation leaves float rounding
    // in the entries.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(rebuilt[i], turn[i], 1e-5f) << i;

    // The clone keeps ID 7 and the exact matrix; clone and original are each released with drop.
    ISceneNode* copy = node->clone();
    EXPECT_EQ(copy->getID(), 7);
    EXPECT_EQ(static_cast<CDummyTransformationSceneNode*>(copy)->getRelativeTransformationMatrix(), turn);
    copy->drop();
    node->drop();
}

TEST(DummyTransformation, TheFactoryMakesOneByName)
{
    tessim_test::RecordingDriver driver;
    // The scene manager runs against a recording driver with every other service null.
    CSceneManager* smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr);
    ISceneNode* node = smgr->addSceneNode("dummyTransformation", smgr->getRootNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), ESNT_DUMMY_TRANSFORMATION);
    EXPECT_EQ(node->getParent(), smgr->getRootNode());
    smgr->drop();
}
