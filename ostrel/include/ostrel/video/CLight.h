#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/video/ELightTypes.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace io

namespace video
{
// The matrix that places a light: its own, or one that belongs to someone else (a light scene node's absolute
// transformation), which the owner must keep alive while the light is in use.
struct STransformationSource
{
    core::matrix4* Matrix;
    // 1 when the matrix belongs to someone else, 0 when the light owns it.
    u8 External;
};

// The data of one light. Held through boost::intrusive_ptr.
class CLight : public IReferenceCounted
{
public:
    // A point light with the default colours and cone. With a source, the light's transformation belongs to
    // the caller: the matrix pointer stays null and *source receives the light's transformation source,
    // through which the caller sets it. Without one the light owns an identity matrix.
    static boost::intrusive_ptr<CLight> allocate(STransformationSource** source = nullptr);
    // A new light with this one's values; its transformation is set up as by allocate.
    boost::intrusive_ptr<CLight> clone(STransformationSource** source = nullptr) const;

    // Writes and reads Type (by name), the colours, Attenuation, Radius, the cone angles, Falloff and
    // CastShadows. The transformation is not part of it; the options are not consulted.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr);

    E_LIGHT_TYPE getType() const { return static_cast<E_LIGHT_TYPE>(Type); }
    void setType(E_LIGHT_TYPE type) { Type = static_cast<u16>(type); }
    // The placing matrix; null while an outside owner has not set it.
    const core::matrix4* getTransformation() const { return Transformation.Matrix; }
    const STransformationSource& getTransformationSource() const { return Transformation; }

    SColorf AmbientColor;
    SColorf DiffuseColor;
    SColorf SpecularColor;
    core::vector3df Attenuation;
    f32 Radius;
    f32 InnerConeAngle;
    f32 OuterConeAngle;
    f32 Falloff;
    // The light's E_LIGHT_TYPE in 16 bits.
    u16 Type;
    bool CastShadows;

private:
    CLight();
    ~CLight() override;
    void setUpTransformation(STransformationSource** source);

    STransformationSource Transformation;
};
} // namespace video
} // namespace ostrel
