/*
 * Builds a renderable light node from a light record: it takes the record's id text as UID and
 * derives one colour from four colour bytes and an intensity float. The kind word then chooses the
 * light type and which colour slots get that colour, and point and spot lights read attenuation
 * and cone values from a separate parameter block. The light is recalculated once, at the end.
 */
#include "ostrel/collada/CLightSceneNode.h"

namespace ostrel
{
namespace collada
{
CLightSceneNode::CLightSceneNode(const CColladaDatabase& database, const res::Ref& light)
    : scene::CLightSceneNode(false), UID(""), Database(database), Record(light)
{
    // A record without id text leaves UID as the empty string.
    if (const char* id = light.textAt(0)) UID = id;
    // A record shorter than 24 bytes keeps the base light's defaults, and no recalculation is done
    // for it.
    if (!light.has(0, 24)) return;
    // Each byte is scaled by intensity/255; for example, byte 255 at intensity 1.0 gives 1.0, and
    // byte 128 at intensity 2.0 gives about 1.004.
    const f32 scale = light.f32At(16) / 255.0f;
    const video::SColorf c(light.u8At(12) * scale, light.u8At(13) * scale, light.u8At(14) * scale,
                           light.u8At(15) * scale);
    video::CLight& data = getLightData();
    data.SpecularColor = c;
    const res::Ref parameters = light.refAt(20);
    const u32 kind = light.u32At(8);
    // A parameter block that ends early reads as zeros instead of past the file.
    auto attenuation = [&]()
    { return core::vector3df(parameters.f32At(0), parameters.f32At(4), parameters.f32At(8)); };
    switch (kind)
    {
    case 0:
        data.setType(video::ELT_AMBIENT);
        data.AmbientColor = c;
        data.DiffuseColor = video::SColorf(0, 0, 0, 0);
        data.SpecularColor = video::SColorf(0, 0, 0, 0);
        break;
    case 1:
        data.setType(video::ELT_POINT);
        data.DiffuseColor = c;
        data.Attenuation = attenuation();
        break;
    case 2:
        data.setType(video::ELT_SPOT);
        data.DiffuseColor = c;
        data.Attenuation = attenuation();
        data.OuterConeAngle = parameters.f32At(12);
        data.Falloff = parameters.f32At(16);
        break;
    case 3:
        data.setType(video::ELT_DIRECTIONAL);
        data.DiffuseColor = c;
        break;
    // Any other kind keeps the base type and diffuse colour; only the specular colour set above
    // changes.
    default:
        break;
    }
    // Runs after every branch so the derived light state matches the type and colours just set.
    doLightRecalc();
}
} // namespace collada
} // namespace ostrel
