/*
 * Checks CLight: its defaults, whether it owns its transformation or reads one supplied from
 * outside, cloning, and writing and reading its ten attributes through an attribute set and an XML
 * file. A light allocated with a source pointer hands out its STransformationSource, and
 * getTransformation follows whatever matrix is placed there; without one, the light owns an
 * identity matrix. serializeAttributes and deserializeAttributes are tested as inverses.
 * Deserializing a set that lacks values falls back to the set's defaults while keeping a valid
 * type.
 */
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IXMLWriter.h"
#include "ostrel/video/CLight.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Compares every serialized field; colours are compared channel by channel, with index 0, 1 or 2
// for ambient, diffuse or specular in the failure message. The transformation is not compared.
void expectSameValues(const CLight& a, const CLight& b)
{
    EXPECT_EQ(a.Type, b.Type);
    const SColorf* ca[] = {&a.AmbientColor, &a.DiffuseColor, &a.SpecularColor};
    const SColorf* cb[] = {&b.AmbientColor, &b.DiffuseColor, &b.SpecularColor};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ca[i]->r, cb[i]->r) << i;
        EXPECT_EQ(ca[i]->g, cb[i]->g) << i;
        EXPECT_EQ(ca[i]->b, cb[i]->b) << i;
        EXPECT_EQ(ca[i]->a, cb[i]->a) << i;
    }
    EXPECT_EQ(a.Attenuation, b.Attenuation);
    EXPECT_EQ(a.Radius, b.Radius);
    EXPECT_EQ(a.InnerConeAngle, b.InnerConeAngle);
    EXPECT_EQ(a.OuterConeAngle, b.OuterConeAngle);
    EXPECT_EQ(a.Falloff, b.Falloff);
    EXPECT_EQ(a.CastShadows, b.CastShadows);
}

// Every value differs from the defaults checked below, so a round trip that fell back to defaults
// would fail.
boost::intrusive_ptr<CLight> makeSpot()
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    light->setType(ELT_SPOT);
    light->AmbientColor = SColorf(0.1f, 0.2f, 0.3f, 0.4f);
    light->DiffuseColor = SColorf(0.5f, 0.25f, 0.125f, 1.0f);
    light->SpecularColor = SColorf(1.0f, 0.0f, 0.5f, 0.75f);
    light->Attenuation = core::vector3df(0.5f, 0.01f, 0.001f);
    light->Radius = 250.5f;
    light->InnerConeAngle = 10.0f;
    light->OuterConeAngle = 30.0f;
    light->Falloff = 1.5f;
    light->CastShadows = false;
    return light;
}

TEST(Light, DefaultsAndOwnedTransformation)
{
    // A null source pointer makes the light own an identity transformation, with External 0.
    boost::intrusive_ptr<CLight> light = CLight::allocate(nullptr);
    EXPECT_EQ(light->getReferenceCount(), 1);
    EXPECT_EQ(light->getType(), ELT_POINT);
    const struct
    {
        const SColorf& colour;
        float r, g, b, a;
    } colours[] = {{light->AmbientColor, 0, 0, 0, 1},
                   {light->DiffuseColor, 1, 1, 1, 1},
                   {light->SpecularColor, 1, 1, 1, 1}};
    for (const auto& c : colours)
    {
        EXPECT_EQ(c.colour.r, c.r);
        EXPECT_EQ(c.colour.g, c.g);
        EXPECT_EQ(c.colour.b, c.b);
        EXPECT_EQ(c.colour.a, c.a);
    }
    EXPECT_EQ(light->Attenuation, core::vector3df(1, 0, 0));
    EXPECT_EQ(light->Radius, 100.0f);
    EXPECT_EQ(light->InnerConeAngle, 0.0f);
    EXPECT_EQ(light->OuterConeAngle, 45.0f);
    EXPECT_EQ(light->Falloff, 2.0f);
    EXPECT_TRUE(light->CastShadows);
    ASSERT_NE(light->getTransformation(), nullptr);
    EXPECT_TRUE(light->getTransformation()->isIdentity());
    EXPECT_EQ(light->getTransformationSource().External, 0);
}

TEST(Light, TransformationFromOutside)
{
    // Passing &source makes allocate point it at the light's own source and set External to 1; the
    // transformation stays null until a matrix is assigned.
    STransformationSource* source = nullptr;
    boost::intrusive_ptr<CLight> light = CLight::allocate(&source);
    ASSERT_EQ(source, &light->getTransformationSource());
    EXPECT_EQ(light->getTransformation(), nullptr);
    EXPECT_EQ(source->External, 1);
    core::matrix4 nodeTransform;
    // The marker 5 shows that getTransformation reads through to the node's matrix.
    nodeTransform[12] = 5;
    source->Matrix = &nodeTransform;
    EXPECT_EQ((*light->getTransformation())[12], 5.0f);

    // A clone without a source owns a fresh identity; the original keeps the node's matrix.
    light->Radius = 7;
    boost::intrusive_ptr<CLight> copy = light->clone();
    EXPECT_EQ(copy->Radius, 7.0f);
    ASSERT_NE(copy->getTransformation(), nullptr);
    EXPECT_NE(copy->getTransformation(), &nodeTransform);
    EXPECT_TRUE(copy->getTransformation()->isIdentity());
    light.reset(); // the node's matrix is not freed by the light
    EXPECT_EQ(nodeTransform[12], 5.0f);
}

TEST(Light, AttributesRoundTripThroughASetAndXml)
{
    boost::intrusive_ptr<CLight> light = makeSpot();
    io::CAttributes* attributes = new io::CAttributes();
    light->serializeAttributes(attributes, nullptr);

    const char* const names[] = {"Type",        "AmbientColor", "DiffuseColor",   "SpecularColor",
                                 "Attenuation", "Radius",       "InnerConeAngle", "OuterConeAngle",
                                 "Falloff",     "CastShadows"};
    const io::E_ATTRIBUTE_TYPE types[] = {io::EAT_ENUM,     io::EAT_COLORF, io::EAT_COLORF, io::EAT_COLORF,
                                          io::EAT_VECTOR3D, io::EAT_FLOAT,  io::EAT_FLOAT,  io::EAT_FLOAT,
                                          io::EAT_FLOAT,    io::EAT_BOOL};
    // serializeAttributes writes exactly ten attributes in this order, with the type as an enum
    // named by the light type, such as Spot.
    ASSERT_EQ(attributes->getAttributeCount(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_STREQ(attributes->getAttributeName(i), names[i]);
        EXPECT_EQ(attributes->getAttributeType(i), types[i]) << names[i];
    }
    EXPECT_STREQ(attributes->getEnum("Type"), "Spot");

    boost::intrusive_ptr<CLight> direct = CLight::allocate();
    // A fresh default light deserialized from the set must match the original in every compared
    // field.
    direct->deserializeAttributes(attributes, nullptr);
    expectSameValues(*light, *direct);

    // Through the XML form, with the type written by name.
    light->setType(ELT_DIRECTIONAL);
    attributes->clear();
    light->serializeAttributes(attributes);
    tessim_test::TempDir dir;
    boost::intrusive_ptr<io::IFileSystem> fs = io::createFileSystem();
    const std::string path = dir.file("light.xml");
    io::IXMLWriter* writer = fs->createXMLWriter(path.c_str());
    ASSERT_NE(writer, nullptr);
    io::CXMLAttributesWriter(writer, true).write(attributes);
    writer->drop();
    const std::vector<unsigned char> bytes = tessim_test::readAll(path);
    std::wstring text;
    // The XML file is read as 4-byte little-endian code units, one wchar_t each; a trailing
    // partial unit is ignored.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        text.push_back(
            static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24));
    EXPECT_NE(text.find(L"<enum name=\"Type\" value=\"Directional\" />"), std::wstring::npos);

    io::IXMLReader* reader = fs->createXMLReader(path.c_str());
    ASSERT_NE(reader, nullptr);
    // Skips nodes until the first element, so the attribute reader starts at an element.
    while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
    {
    }
    io::CAttributes* loaded = new io::CAttributes();
    EXPECT_TRUE(io::CXMLAttributesReader(reader, true).read(loaded));
    reader->drop();
    boost::intrusive_ptr<CLight> fromXml = CLight::allocate();
    // Both the values and the Directional type survive the XML round trip.
    fromXml->deserializeAttributes(loaded);
    expectSameValues(*light, *fromXml);
    EXPECT_EQ(fromXml->getType(), ELT_DIRECTIONAL);
    loaded->drop();
    attributes->drop();
}

TEST(Light, MissingAttributesGiveTheSetDefaults)
{
    boost::intrusive_ptr<CLight> light = makeSpot();
    io::CAttributes* attributes = new io::CAttributes();
    // Only Type is present, and its value names no light type.
    attributes->addEnum("Type", "Lamp", nullptr); // not a light type
    tessim_test::RecordingLogger logger;
    light->deserializeAttributes(attributes);
    EXPECT_EQ(light->getType(), ELT_SPOT); // kept rather than an undrawable type
    EXPECT_TRUE(logger.hasLevel(ELL_WARNING));
    // Absent attributes take the set's defaults rather than the light's or makeSpot's values:
    // ambient alpha 1, diffuse red 0, zero attenuation and radius, and no shadows.
    EXPECT_EQ(light->AmbientColor.a, 1.0f);
    EXPECT_EQ(light->DiffuseColor.r, 0.0f);
    EXPECT_EQ(light->Attenuation, core::vector3df(0, 0, 0));
    EXPECT_EQ(light->Radius, 0.0f);
    EXPECT_FALSE(light->CastShadows);
    attributes->drop();
}
} // namespace
