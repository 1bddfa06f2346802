// Tracks that animate materials, on the GL driver's own materials: parameters of floats and colours,
// the texture matrix from a texture transform, and an image-file list switching a material's texture.
#include "../gl/GLDriverFixture.h"
#include "SceneFileWriter.h"
#include "ostrel/collada/CColladaAnimationTrackMaterial.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/CNullShader.h"
#include "ostrel/video/CTextureManager.h"
#include <boost/intrusive_ptr.hpp>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;
using namespace ostrel::collada::animation_track;

namespace
{
// Each track keys two values at times 0 and 100, and the last argument names the material
// parameter it drives. The texture transforms give keyed channels over a default record, and the
// image list switches between three files at 0, 100 and 200.
const char* const Materials = R"(
from tessim_data.scene_anim import *
s = SceneFile()
add_track(s, 'col3', 'm', MATERIAL_PARAMETER, [0, 100], [(255, 0, 0), (0, 0, 255)], element=UBYTE, sub='c')
add_track(s, 'col4', 'm', MATERIAL_PARAMETER, [0, 100], [(0, 0, 0, 0), (100, 200, 50, 10)], element=UBYTE, sub='c')
add_track(s, 'f1', 'm', MATERIAL_PARAMETER, [0, 100], [1.0, 3.0], sub='f')
add_track(s, 'f2', 'm', MATERIAL_PARAMETER, [0, 100], [(1, 2), (3, 4)], sub='f2')
add_track(s, 'f3', 'm', MATERIAL_PARAMETER, [0, 100], [(1, 2, 3), (3, 4, 5)], sub='f3')
add_track(s, 'f4', 'm', MATERIAL_PARAMETER, [0, 100], [(1, 2, 3, 4), (3, 4, 5, 6)], sub='f4')
add_texture_transform(s, 'tex', 'm', 'mat', [(OFFSET_U_C, [0, 10], [0.5, 0.25]),
                                              (ROTATION_C, [0, 100], [0.0, 90.0])],
                      default=(0.0, 0.0, 0.0, 2.0, 1.0))
add_texture_transform(s, 'still', 'm', 'mat', [], default=(0.0, 0.0, 0.0, 1.0, 1.0))
s.add_image_list('frames', ['a.png', 'b.png', 'c.png'], times=[0, 100, 200])
save('materials.bdae', s.tobytes())
)";

const video::detail::renderpass::SRenderState State(0x08ff0076, 0x00090007, 0, 1.f, 1.f, 0.f, 1.f, 1.f);

class GLAnimationTrackMaterial : public tessim_test::GLDriverFixture
{
protected:
    void SetUp() override
    {
        GLDriverFixture::SetUp();
        // If the base setup failed there may be no driver, so the images and the database are
        // skipped.
        if (HasFatalFailure()) return;
        // Each entry is "file:colour", split at the colon into a file name in dir and a colour for
        // the image tool.
        for (const char* entry : {"a.png:red", "b.png:lime", "c.png:blue"})
        {
            const std::string s(entry);
            const std::string name = s.substr(0, s.find(':')), colour = s.substr(s.find(':') + 1);
            // Runs the external convert command to write a 4 × 4 image of one colour. A non-zero
            // exit status fails the setup before the scene file is written.
            ASSERT_EQ(std::system(("convert -size 4x4 xc:" + colour + " " + dir.file(name.c_str())).c_str()),
                      0);
        }
        ASSERT_TRUE(scene_file_test::runWriter(dir, Materials));
        // The scene file is written after the PNGs, so the files named by the image list already
        // exist in dir when it is opened.
        database = CColladaDatabase(dir.file("materials.bdae").c_str(), &CColladaDatabase::DefaultFactory);
        ASSERT_NE(database.getFile(), nullptr);
    }
    void TearDown() override
    {
        // The database is emptied before the driver's teardown, so the tracks and textures it
        // holds are released first.
        database = CColladaDatabase();
        GLDriverFixture::TearDown();
    }

    SAnimation animation(const char* id) const
    {
        u32 categories = CColladaDatabase::EC_ANIMATION;
        return database.find(id, categories);
    }
    boost::intrusive_ptr<CAnimationTrack> track(const char* id) const
    {
        // false adopts the reference that constructAnimation returns, without adding a second one,
        // so the track is freed with the pointer.
        return boost::intrusive_ptr<CAnimationTrack>(database.constructAnimation(animation(id)), false);
    }

    // A material whose renderer has parameters of every value type the material families set.
    boost::intrusive_ptr<video::CMaterial> valueMaterial()
    {
        using namespace video;
        struct SParam
        {
            const char* name;
            E_SHADER_PARAMETER_VALUE_TYPE type;
            u32 arraySize;
        };
        // f3 is a two-element float3 array and fa a three-element float array; the array cases in
        // the first test rely on these sizes.
        const SParam params[] = {{"c", ESPVT_COLOR, 1},   {"f", ESPVT_FLOAT, 1},   {"f2", ESPVT_FLOAT2, 1},
                                 {"f3", ESPVT_FLOAT3, 2}, {"f4", ESPVT_FLOAT4, 1}, {"fa", ESPVT_FLOAT, 3}};
        boost::intrusive_ptr<CNullShader> shader(new CNullShader(7, "values", nullptr), false);
        // Six definitions in stage 0, one per row of params, each a constant with its own offset.
        SShaderParameterDef* defs = shader->allocateParameters(ESS_STAGE_0, 6);
        for (u16 i = 0; i < 6; ++i)
        {
            defs[i].Name = core::SSharedString(params[i].name);
            defs[i].Type = ESPT_CONSTANT;
            defs[i].ValueType = static_cast<u16>(params[i].type);
            defs[i].ArraySize = params[i].arraySize;
            defs[i].Offset = i;
        }
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        // The manager needs this order: begin the renderer, begin a technique, add passes, end the
        // technique, then end the renderer. The last step returns the ID used to fetch the
        // renderer.
        EXPECT_TRUE(m.beginMaterialRenderer("AnimatedValues", true));
        EXPECT_TRUE(m.beginTechnique("T", true));
        EXPECT_TRUE(m.addRenderPass(shader, 0xffffffffu, State));
        EXPECT_TRUE(m.endTechnique(true, 0));
        const u16 id = m.endMaterialRenderer();
        return CMaterial::allocate(m.get(id));
    }

    tessim_test::TempDir dir;
    CColladaDatabase database;
};

u16 parameter(const video::CMaterial& material, const char* name)
{
    return material.getMaterialRenderer()->getParameterID(name);
}

// The float elements of parameter `name`, read as stored.
std::vector<f32> floatsOf(const video::CMaterial& material, const char* name, u32 count)
{
    // The material's definition gives the offset of the parameter's values. count floats are
    // copied from there, so count must not exceed the parameter's total floats.
    const video::SShaderParameterDef* def = material.getParameterDef(parameter(material, name));
    std::vector<f32> out(count);
    std::memcpy(out.data(), material.getValues() + def->Offset, 4 * count);
    return out;
}
} // namespace

TEST_F(GLAnimationTrackMaterial, ParametersTakeFloatsAndColours)
{
    boost::intrusive_ptr<video::CMaterial> material = valueMaterial();
    ASSERT_TRUE(material);
    // Each call builds a fresh track and an applicator record naming the parameter by both name
    // and ID, then applies the track's value at time t.
    auto apply = [&](const char* anim, s32 t, const char* name)
    {
        const CMaterialApplicatorInfo info(name, parameter(*material, name));
        ASSERT_NE(info.ParameterId, 0xffff) << name;
        auto object = track(anim);
        ASSERT_TRUE(object) << anim;
        object->applyValue(t, material.get(), &info, true);
    };
    // A three-byte colour at r = 0.5 truncates each channel and is opaque.
    apply("col3", 50, "c");
    video::SColor colour;
    ASSERT_TRUE(material->getParameter(parameter(*material, "c"), 0, colour));
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}),
              (std::vector<int>{127, 0, 127, 255}));
    // Halfway from (0, 0, 0, 0) to (100, 200, 50, 10) gives (50, 100, 25, 5), alpha included.
    apply("col4", 50, "c");
    ASSERT_TRUE(material->getParameter(parameter(*material, "c"), 0, colour));
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{50, 100, 25, 5}));

    // At t = 50 the float runs from 1 to 3 and gives 2.
    apply("f1", 50, "f");
    EXPECT_EQ(floatsOf(*material, "f", 1), (std::vector<f32>{2.f}));
    // At t = 25: 1 + 0.25 × (3 − 1) = 1.5 and 2 + 0.25 × (4 − 2) = 2.5.
    apply("f2", 25, "f2");
    EXPECT_EQ(floatsOf(*material, "f2", 2), (std::vector<f32>{1.5f, 2.5f}));
    // At the last key the stored values come out exactly.
    apply("f4", 100, "f4");
    EXPECT_EQ(floatsOf(*material, "f4", 4), (std::vector<f32>{3.f, 4.f, 5.f, 6.f}));
    // An array parameter: element 0 is set, element 1 keeps its value.
    const std::vector<f32> second = floatsOf(*material, "f3", 6);
    apply("f3", 0, "f3");
    std::vector<f32> expected = {1.f, 2.f, 3.f, second[3], second[4], second[5]};
    EXPECT_EQ(floatsOf(*material, "f3", 6), expected);
    // Two floats onto a float array take its first two elements.
    apply("f2", 100, "fa");
    EXPECT_EQ(floatsOf(*material, "fa", 2), (std::vector<f32>{3.f, 4.f}));

    // A parameter of another type, or no applicator record, changes nothing.
    const std::vector<f32> before = floatsOf(*material, "f4", 4);
    // A float2 track applied onto a float4 parameter, then an apply with no applicator record.
    // Neither may change the stored floats.
    apply("f2", 0, "f4");
    track("f4")->applyValue(0, material.get(), nullptr, true);
    EXPECT_EQ(floatsOf(*material, "f4", 4), before);

    // Blends: one value is copied, several summed by weight.
    f32 pairs[4] = {1.f, 2.f, 3.f, 4.f};
    f32 out[2] = {};
    const f32 alone = 0.25f, weights[2] = {0.25f, 0.75f};
    // With one value, the weight 0.25 is not applied: the pair (1, 2) is copied as it is.
    CMaterialFloat2Ex::getInstance().getBlendedValue(pairs, &alone, 1, out);
    EXPECT_EQ((std::vector<f32>{out[0], out[1]}), (std::vector<f32>{1.f, 2.f}));
    // 0.25 × (1, 2) + 0.75 × (3, 4) = (0.25 + 2.25, 0.5 + 3) = (2.5, 3.5).
    CMaterialFloat2Ex::getInstance().getBlendedValue(pairs, weights, 2, out);
    EXPECT_EQ((std::vector<f32>{out[0], out[1]}), (std::vector<f32>{2.5f, 3.5f}));
    // A weighted get leaves the buffer as it was.
    track("f1")->getValue(50, out, 0.5f, true);
    // out[0] still holds 2.5 from the blend above, although the track's value at t = 50 is 2.
    EXPECT_EQ(out[0], 2.5f);
}

TEST_F(GLAnimationTrackMaterial, TextureTransformsSetTheTextureMatrix)
{
    boost::intrusive_ptr<video::CMaterial> material =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_TEXTURED_BLEND);
    ASSERT_TRUE(material);
    // Materials of this type carry a "Texture Matrix0" parameter, which the transform track
    // writes.
    const CMaterialApplicatorInfo info("Texture Matrix0", parameter(*material, "Texture Matrix0"));
    ASSERT_NE(info.ParameterId, 0xffff);

    // Without channels the default record stands: no turn, unit scales.
    STextureTransform record;
    // The shared instance reads a record directly from the animation found by ID. With no channels
    // it returns the default (0, 0, 0, 1, 1).
    CTextureTransformEx::s_Instance.getValue(animation("still"), 10, &record, true);
    const core::matrix4 still = CTextureTransformEx::getMatrix(record);
    const f32 expectStill[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(still[i], expectStill[i]) << i;

    // The first channel is past its last key, the second halfway: only the second interpolates.
    auto tex = track("tex");
    ASSERT_TRUE(tex);
    // OFFSET_U has keys at 0 and 10 only, so at t = 50 it holds its last value, 0.25. Rotation
    // runs from 0 to 90 over 0 to 100, giving 45. ScaleU is not keyed and keeps the default's 2.
    tex->getValue(50, &record, true);
    EXPECT_FLOAT_EQ(record.OffsetU, 0.25f);
    EXPECT_FLOAT_EQ(record.Rotation, 45.f);
    EXPECT_FLOAT_EQ(record.ScaleU, 2.f);
    // At 90 degrees with unit scales: the turn about the texture's centre.
    const STextureTransform quarter = {0.f, 0.f, 90.f, 1.f, 1.f};
    // The turn about the centre (0.5, 0.5) at 90 degrees: m[0] = cos ≈ 0, m[1] = sin = 1, m[4] =
    // −sin = −1. The translation is u: 0.5 − (0 × 0.5 − 1 × 0.5) = 1 and v: 0.5 − (1 × 0.5 + 0 ×
    // 0.5) = 0, giving m[8] and m[9].
    const core::matrix4 m = CTextureTransformEx::getMatrix(quarter);
    EXPECT_NEAR(m[0], 0.f, 1e-5f);
    EXPECT_NE(m[0], 0.f) << "the angle's constant is not quite pi";
    EXPECT_FLOAT_EQ(m[1], 1.f);
    EXPECT_FLOAT_EQ(m[4], -1.f);
    EXPECT_NEAR(m[8], 1.f, 1e-5f);
    EXPECT_NEAR(m[9], 0.f, 1e-5f);
    EXPECT_FALSE(m.isIdentity());

    // Applied, the material's matrix is the record's.
    tex->applyValue(100, material.get(), &info, true);
    core::matrix4 applied;
    ASSERT_TRUE(material->getParameter(info.ParameterId, 0, applied));
    const core::matrix4 wanted = CTextureTransformEx::getMatrix({0.25f, 0.f, 90.f, 2.f, 1.f});
    for (u32 i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(applied[i], wanted[i]) << i;

    // Blend: from (0, 0, 0, 1, 1), each record weighted in place and added.
    STextureTransform one[1] = {{2.f, 0.f, 0.f, 1.f, 1.f}};
    const f32 whole = 1.f, half = 0.5f;
    STextureTransform blended;
    // Weight 1: (0, 0, 0, 1, 1) + (2, 0, 0, 1, 1) gives offset 2 and both scales 2.
    tex->getBlendedValue(one, &whole, 1, &blended);
    EXPECT_EQ((std::vector<f32>{blended.OffsetU, blended.ScaleU, blended.ScaleV}),
              (std::vector<f32>{2.f, 2.f, 2.f}));
    // The blend writes the weighted record back into one, so it is set afresh before each case.
    one[0] = {2.f, 0.f, 0.f, 1.f, 1.f};
    // Weight 0.5 turns the record into (1, 0, 0, 0.5, 0.5). Added to the start, this gives offset
    // 1 and ScaleU 1.5, and the halved record stays in one.
    tex->getBlendedValue(one, &half, 1, &blended);
    EXPECT_EQ((std::vector<f32>{blended.OffsetU, blended.ScaleU}), (std::vector<f32>{1.f, 1.5f}));
    EXPECT_EQ((std::vector<f32>{one[0].OffsetU, one[0].ScaleU}), (std::vector<f32>{1.f, 0.5f}));
}

TEST_F(GLAnimationTrackMaterial, ImageListsSwitchTheTexturesOfTheirMaterials)
{
    // The chain of refs leads to the record written by add_image_list. The cast and the cycle
    // length below confirm it is that list.
    const res::Ref list = database.getRoot().arrayAt(52).element(0, 20).refAt(16).at(4);
    boost::intrusive_ptr<CAnimationTrack> track(database.constructAnimation(list), false);
    ASSERT_TRUE(track);
    auto* frames = dynamic_cast<CImageFileList*>(track.get());
    ASSERT_NE(frames, nullptr);
    // The last key time, 200, is the cycle length.
    EXPECT_EQ(frames->getCycleLength(), 200);
    video::ITexture* textures[3] = {frames->getTexture(0), frames->getTexture(1), frames->getTexture(2)};
    for (video::ITexture* t : textures)
        ASSERT_NE(t, nullptr);

    boost::intrusive_ptr<CRootSceneNode> root(new CRootSceneNode(database), false);
    boost::intrusive_ptr<video::CMaterial> material =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_TEXTURED_BLEND);
    const u16 texture0 = parameter(*material, "Texture0");
    // Registers the material and its Texture0 parameter with the root. A track applied to the root
    // then switches the texture of this material.
    root->addIFLAnimation(list, material, texture0);
    auto shown = [&]()
    {
        video::detail::TexturePtr t;
        material->getParameter(texture0, 0, t);
        return t.get();
    };
    // The animator's path: never interpolated, not cycled.
    const std::pair<s32, int> path[] = {{-50, 0}, {0, 0}, {150, 1}, {200, 2}, {250, 2}};
    for (const auto& p : path)
    {
        track->applyValue(p.first, root.get(), nullptr, true);
        EXPECT_EQ(shown(), textures[p.second]) << p.first;
    }
    // The list's own get repeats with the cycle length: 250 is 50 into the second round.
    video::detail::TexturePtr value;
    // 250 wraps to 250 − 200 = 50, which lies in the first frame's span.
    frames->getValue(250, &value);
    EXPECT_EQ(value.get(), textures[0]);
    frames->getValue(150, &value);
    EXPECT_EQ(value.get(), textures[1]);
    // The track's get with the last argument true gives the unwrapped result, the last frame, as
    // on the apply path.
    track->getValue(250, &value, true);
    EXPECT_EQ(value.get(), textures[2]);
    // A raw blend into the root is refused rather than written over it.
    track->applyBlendedValue(&value, nullptr, 1, root.get(), nullptr);
    // Re-applying time 0 shows the first frame, so the root's registration still works after the
    // refused blend.
    track->applyValue(0, root.get(), nullptr, true);
    EXPECT_EQ(shown(), textures[0]);
}
