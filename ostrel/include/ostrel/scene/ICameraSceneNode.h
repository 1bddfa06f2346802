/*
 * Declares the camera interface: a scene node that also receives input events, holds projection
 * and view matrices and a view frustum, and aims at a target with an up vector. IsOrthogonal
 * starts false in the constructor and isOrthogonal returns it unless overridden, so an
 * implementation must update it, for example from setProjectionMatrix's flag, for the answer to
 * change.
 */
#pragma once
#include "ostrel/IEventReceiver.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/scene/SViewFrustum.h"

namespace ostrel
{
namespace scene
{
// The node through which the scene is seen.
class ICameraSceneNode : public ISceneNode, public IEventReceiver
{
public:
    ICameraSceneNode(s32 id, const core::vector3df& position, const core::quaternion& rotation,
                     const core::vector3df& scale)
        : ISceneNode(id, position, rotation, scale), IsOrthogonal(false)
    {
    }

    virtual void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) = 0;
    virtual const core::matrix4& getProjectionMatrix() const = 0;
    virtual const core::matrix4& getViewMatrix() const = 0;
    // Redeclared pure, so every concrete camera has to handle input itself.
    bool onEvent(const SEvent& event) override = 0;
    virtual void setTarget(const core::vector3df& target) = 0;
    virtual const core::vector3df& getTarget() const = 0;
    // Both overloads return null here, and a camera without a target node keeps that answer.
    virtual ISceneNode* getTargetNode() const { return nullptr; }
    virtual ISceneNode* getTargetNode() { return nullptr; }
    virtual void setUpVector(const core::vector3df& up) = 0;
    virtual const core::vector3df& getUpVector() const = 0;
    virtual f32 getNearValue() const = 0;
    virtual f32 getFarValue() const = 0;
    virtual f32 getAspectRatio() const = 0;
    virtual f32 getFOV() const = 0;
    virtual void setNearValue(f32 value) = 0;
    virtual void setFarValue(f32 value) = 0;
    virtual void setAspectRatio(f32 value) = 0;
    virtual void setFOV(f32 value) = 0;
    virtual const SViewFrustum* getViewFrustum() const = 0;
    virtual void setInputReceiverEnabled(bool enabled) = 0;
    virtual bool isInputReceiverEnabled() const = 0;
    virtual bool isOrthogonal() const { return IsOrthogonal; }

protected:
    bool IsOrthogonal;
};
} // namespace scene
} // namespace ostrel
