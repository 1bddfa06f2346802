#pragma once
#include "ostrel/scene/ICameraSceneNode.h"

namespace ostrel
{
namespace scene
{
// A look-at camera with a perspective or orthographic projection. Every registration rebuilds the
// view matrix for the driver's 3D orientation and the view frustum that culling tests against.
class CCameraSceneNode : public ICameraSceneNode
{
public:
    CCameraSceneNode(s32 id = -1, const core::vector3df& position = core::vector3df(0, 0, 0),
                     const core::vector3df& lookAt = core::vector3df(0, 0, 100));
    ~CCameraSceneNode() override {}

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return ViewArea.getBoundingBox(); }
    void remove() override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_CAMERA; }
    void onChangedSceneManager() override;

    void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) override;
    const core::matrix4& getProjectionMatrix() const override
    {
        return ViewArea.Matrices[SViewFrustum::EM_PROJECTION];
    }
    const core::matrix4& getViewMatrix() const override { return ViewArea.Matrices[SViewFrustum::EM_VIEW]; }
    bool onEvent(const SEvent& event) override;
    void setTarget(const core::vector3df& target) override { Target = target; }
    const core::vector3df& getTarget() const override { return Target; }
    void setUpVector(const core::vector3df& up) override { UpVector = up; }
    const core::vector3df& getUpVector() const override { return UpVector; }
    f32 getNearValue() const override { return ZNear; }
    f32 getFarValue() const override { return ZFar; }
    f32 getAspectRatio() const override { return Aspect; }
    f32 getFOV() const override { return Fovy; }
    void setNearValue(f32 value) override;
    void setFarValue(f32 value) override;
    void setAspectRatio(f32 value) override;
    void setFOV(f32 value) override;
    const SViewFrustum* getViewFrustum() const override { return &ViewArea; }
    void setInputReceiverEnabled(bool enabled) override { InputReceiverEnabled = enabled; }
    bool isInputReceiverEnabled() const override { return InputReceiverEnabled; }

    virtual void setMAG(f32 magnification);
    virtual void recalculateProjectionMatrix();
    void recalculateViewArea();
    f32 getMAG() const { return Magnification; }

protected:
    core::vector3df Target;
    core::vector3df UpVector;
    // Half the height of the orthographic view volume. It starts at 1 so that an orthographic
    // projection made before any setMAG is still finite.
    f32 Magnification;
    f32 Fovy;
    f32 Aspect;
    f32 ZNear;
    f32 ZFar;
    SViewFrustum ViewArea;
    bool InputReceiverEnabled;
};
} // namespace scene
} // namespace ostrel
