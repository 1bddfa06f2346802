/*
 * Holds a light's colours, attenuation, range, cone angles, falloff, type and shadow flag,
 * together with a transformation source, and moves the settings to and from IAttributes. allocate
 * makes a reference-counted light and sets up its transformation in one of two ways. Either the
 * light owns an identity matrix, or it hands its transformation slot to the caller to fill. clone
 * copies every setting except the transformation, which it sets up again from its own source
 * argument.
 */
#include "ostrel/video/CLight.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/videoEnumNames.h"

namespace ostrel
{
namespace video
{
// The count starts at 0, and the intrusive_ptr in allocate takes the first reference. The defaults
// are a point light with black ambient, white diffuse and white specular, and constant attenuation
// (1, 0, 0).
CLight::CLight()
    : IReferenceCounted(0), AmbientColor(0.0f, 0.0f, 0.0f, 1.0f), DiffuseColor(1.0f, 1.0f, 1.0f, 1.0f),
      SpecularColor(1.0f, 1.0f, 1.0f, 1.0f), Attenuation(1.0f, 0.0f, 0.0f), Radius(100.0f),
      InnerConeAngle(0.0f), OuterConeAngle(45.0f), Falloff(2.0f), Type(ELT_POINT),
      CastShadows(true), Transformation{nullptr, 0}
{
}

CLight::~CLight()
{
    // Only a matrix the light created itself is deleted. An external slot belongs to whoever
    // received it from setUpTransformation.
    if (!Transformation.External) delete Transformation.Matrix;
}

// With a source pointer, the matrix stays null, the slot is marked external, and the caller gets
// its address to fill. Without one, the light owns a new identity matrix.
void CLight::setUpTransformation(STransformationSource** source)
{
    if (source)
    {
        Transformation.Matrix = nullptr;
        Transformation.External = 1;
        *source = &Transformation;
    }
    else
    {
        Transformation.Matrix = new core::matrix4();
        Transformation.Matrix->makeIdentity();
        Transformation.External = 0;
    }
}

boost::intrusive_ptr<CLight> CLight::allocate(STransformationSource** source)
{
    boost::intrusive_ptr<CLight> light(new CLight());
    light->setUpTransformation(source);
    return light;
}

boost::intrusive_ptr<CLight> CLight::clone(STransformationSource** source) const
{
    boost::intrusive_ptr<CLight> light = allocate(source);
    light->Type = Type;
    light->AmbientColor = AmbientColor;
    light->DiffuseColor = DiffuseColor;
    light->SpecularColor = SpecularColor;
    light->Attenuation = Attenuation;
    light->Radius = Radius;
    light->InnerConeAngle = InnerConeAngle;
    light->OuterConeAngle = OuterConeAngle;
    light->Falloff = Falloff;
    light->CastShadows = CastShadows;
    return light;
}

void CLight::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    // The type is stored by its name from the E_LIGHT_TYPE string list.
    out->addEnum("Type", static_cast<s32>(Type), getStrings<E_LIGHT_TYPE>(), false);
    out->addColorf("AmbientColor", AmbientColor, false);
    out->addColorf("DiffuseColor", DiffuseColor, false);
    out->addColorf("SpecularColor", SpecularColor, false);
    out->addVector3d("Attenuation", Attenuation, false);
    out->addFloat("Radius", Radius, false);
    out->addFloat("InnerConeAngle", InnerConeAngle, false);
    out->addFloat("OuterConeAngle", OuterConeAngle, false);
    out->addFloat("Falloff", Falloff, false);
    out->addBool("CastShadows", CastShadows, false);
}

void CLight::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in) return;
    // A type name that is not a light type (a damaged or hand-written file) would give the driver a type it
    // cannot draw; the light keeps its type instead.
    const s32 type = in->getEnum("Type", getStrings<E_LIGHT_TYPE>());
    if (type >= 0 && type < ELT_COUNT)
        Type = static_cast<u16>(type);
    else
        os::Printer::log("Light attributes name no light type; the type stays", ELL_WARNING);
    // All settings after the type are taken as read, with no range checks.
    AmbientColor = in->getColorf("AmbientColor");
    DiffuseColor = in->getColorf("DiffuseColor");
    SpecularColor = in->getColorf("SpecularColor");
    Attenuation = in->getVector3d("Attenuation");
    Radius = in->getFloat("Radius");
    InnerConeAngle = in->getFloat("InnerConeAngle");
    OuterConeAngle = in->getFloat("OuterConeAngle");
    Falloff = in->getFloat("Falloff");
    CastShadows = in->getBool("CastShadows");
}
} // namespace video
} // namespace ostrel
