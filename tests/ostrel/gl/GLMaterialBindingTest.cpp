// Materials of the material system bound to the OpenGL ES driver on Mesa: which material changes
// end a batch, and the texture matrices and lights a material binds.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
class GLMaterialBinding : public tessim_test::GLDriverFixture
{
protected:
    // The bound material is released before the base teardown. driver is checked because it may be
    // null when setup failed.
    void TearDown() override
    {
        if (driver) driver->setMaterial(nullptr);
        GLDriverFixture::TearDown();
    }
    // Returns SColor(0) when no screenshot could be taken.
    SColor pixel(s32 x, s32 y)
    {
        IImage* shot = driver->createScreenShot();
        const SColor c = shot ? shot->getPixel(x, y) : SColor(0);
        if (shot) shot->drop();
        return c;
    }
    // The number of draw calls made since the recorder started, which is one per batch sent.
    u32 draws(const gl::CCallRecorder& calls) const
    {
        return calls.count("glDrawElements") + calls.count("glDrawArrays");
    }
    // A one-pass renderer of the given shader states whose parameters (lights included, up to
    // `lights`) are all the material's own.
    boost::intrusive_ptr<CMaterial> materialOf(const char* name, const SFixedGLShaderVertexState& vertex,
                                               const SFixedGLShaderFragmentState& fragment, u32 lights)
    {
        // The cast assumes the driver's shader manager is the fixed-function GL one. Each step
        // that fails makes this return null.
        CFixedGLShaderManager* shaders = static_cast<CFixedGLShaderManager*>(driver->getShaderManager());
        boost::intrusive_ptr<const IShader> shader = shaders->createShader("", vertex, fragment);
        if (!shader) return nullptr;
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        if (!m.beginMaterialRenderer(name, true) || !m.beginTechnique("T", true)) return nullptr;
        const detail::renderpass::SRenderState state(0x18000010u, 0x00180000u, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
        if (!m.addRenderPass(shader, 0xffffffffu, state)) return nullptr;
        // lights is passed on to endTechnique, so the technique can take up to that many light
        // parameters of the material.
        m.endTechnique(true, lights);
        // endMaterialRenderer's result is looked up in the manager. Only a renderer that is found
        // gets a material instance.
        boost::intrusive_ptr<CMaterialRenderer> renderer = m.get(m.endMaterialRenderer());
        return renderer ? CMaterial::allocate(renderer) : nullptr;
    }
    template <class T> static bool set(CMaterial& material, E_SHADER_PARAMETER_TYPE type, const T& value)
    {
        // Looks up the first parameter of the type. 0xffff means the renderer has no such
        // parameter, and then nothing is set and the result is false.
        const u16 id = material.getMaterialRenderer()->getParameterID(type, 0);
        return id != 0xffff && material.setParameter(id, 0, value);
    }

};

// Compares red, green and blue by absolute difference; alpha is ignored. For example, (240,10,0)
// is near (255,0,0) because 15 and 10 are both within 20.
bool near(SColor c, u32 r, u32 g, u32 b, u32 tolerance = 20)
{
    const auto d = [](u32 a, u32 e) { return a > e ? a - e : e - a; };
    return d(c.getRed(), r) <= tolerance && d(c.getGreen(), g) <= tolerance && d(c.getBlue(), b) <= tolerance;
}
} // namespace

// Materials equal in state and values continue the pending batch; one with another value, or
// the bound one after a change of its values, sends the batch first.
TEST_F(GLMaterialBinding, OnlyANonEquivalentMaterialEndsTheBatch)
{
    CMaterialRendererManager& m = driver->getMaterialRendererManager();
    // a and b get the same blue diffuse colour, and c gets yellow. All three share the same
    // material type.
    boost::intrusive_ptr<CMaterial> a = m.createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
    boost::intrusive_ptr<CMaterial> b = m.createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
    boost::intrusive_ptr<CMaterial> c = m.createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(set(*a, ESPT_DIFFUSE_COLOR, SColor(255, 0, 0, 255)));
    ASSERT_TRUE(set(*b, ESPT_DIFFUSE_COLOR, SColor(255, 0, 0, 255)));
    ASSERT_TRUE(set(*c, ESPT_DIFFUSE_COLOR, SColor(255, 255, 255, 0)));

    // Three 40-pixel quads stand side by side at x from 10, 60 and 110. Each position is three
    // floats, which gives the stride of 12.
    f32 positions[3][4][3] = {{{10, 10, 0}, {10, 50, 0}, {50, 50, 0}, {50, 10, 0}},
                              {{60, 10, 0}, {60, 50, 0}, {100, 50, 0}, {100, 10, 0}},
                              {{110, 10, 0}, {110, 50, 0}, {150, 50, 0}, {150, 10, 0}}};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    // Draws quad i as four vertices and two triangles from the shared index list.
    const auto quad = [&](u32 i)
    {
        S3DVertexComponentArrays arrays;
        arrays.Position.set(EVAT_FLOAT, positions[i], 12);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
    };
    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    // The recorder starts after the scene begins, so it counts only the batches sent from here on.
    gl::CCallRecorder calls;
    driver->setMaterial(a);
    quad(0);
    driver->setMaterial(b);
    quad(1);
    driver->setMaterial(b);
    // b only has to be equivalent to a, not the same object, for both quads to wait in one batch.
    EXPECT_EQ(draws(calls), 0u) << "equivalent materials share the batch";
    driver->setMaterial(c);
    // Switching to c's other colour sends quads 0 and 1 together as one draw.
    EXPECT_EQ(draws(calls), 1u) << "another diffuse colour sends the batch";
    quad(2);
    driver->setMaterial(c);
    EXPECT_EQ(draws(calls), 1u);
    // A changed value of the bound material: what was drawn before keeps the old value.
    ASSERT_TRUE(set(*c, ESPT_DIFFUSE_COLOR, SColor(255, 0, 255, 0)));
    // Setting a value on the bound material sends the pending quad 2 at once, so it is drawn in
    // yellow.
    EXPECT_EQ(draws(calls), 2u);
    driver->endScene2D();
    driver->endScene();
    EXPECT_TRUE(near(pixel(30, 30), 0, 0, 255));
    EXPECT_TRUE(near(pixel(80, 30), 0, 0, 255));
    EXPECT_TRUE(near(pixel(130, 30), 255, 255, 0));

    // The same changed material committed again sends its new value.
    beginPixels();
    // Committing c again binds its new green value.
    driver->setMaterial(c);
    quad(2);
    driver->endScene();
    EXPECT_TRUE(near(pixel(130, 30), 0, 255, 0));
    // The low bit of HashDirty must be clear after the commit.
    EXPECT_EQ(c->getState().HashDirty & 1u, 0u) << "the commit brings the hash word up to date";
}

// A material's texture matrix shifts the texture, per stage, and a material without one draws
// with the identity again.
TEST_F(GLMaterialBinding, TextureMatrixOfTheMaterialMovesTheTexture)
{
    // An 8 by 8 texture whose columns 0 to 3 are red and 4 to 7 are green.
    CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(8, 8));
    for (s32 y = 0; y < 8; ++y)
        for (s32 x = 0; x < 8; ++x)
            image->setPixel(x, y, x < 4 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0));
    boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, "halves");
    image->drop();
    ASSERT_TRUE(texture);
    SFixedGLShaderVertexState vertex;
    vertex.setShadeModel(1);
    SFixedGLShaderFragmentState fragment;
    fragment.setActiveUnitCount(1);
    // The material has one texture unit and no lights.
    boost::intrusive_ptr<CMaterial> material = materialOf("Shifted", vertex, fragment, 0);
    ASSERT_TRUE(material);
    ASSERT_TRUE(set(*material, ESPT_TEXTURE, texture));
    ASSERT_TRUE(set(*material, ESPT_DIFFUSE_COLOR, SColor(255, 255, 255, 255)));

    // u runs from 0 to 0.5 across the quad from x 20 to 200. At the sampled pixel (110,110) u is
    // about 0.25, which is in the red half.
    struct SVertex
    {
        f32 X, Y, Z;
        SColor C;
        f32 U, V;
    } vertices[4] = {{20, 20, 0, SColor(255, 255, 255, 255), 0.f, 0.f},
                     {20, 200, 0, SColor(255, 255, 255, 255), 0.f, 1.f},
                     {200, 200, 0, SColor(255, 255, 255, 255), 0.5f, 1.f},
                     {200, 20, 0, SColor(255, 255, 255, 255), 0.5f, 0.f}};
    S3DVertexComponentArrays arrays;
    arrays.Position.set(EVAT_FLOAT, &vertices[0].X, sizeof(SVertex));
    arrays.Color.set(EVAT_UBYTE, &vertices[0].C, sizeof(SVertex));
    arrays.TexCoord[0].set(EVAT_FLOAT, &vertices[0].U, sizeof(SVertex));
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    // Draws the quad as one frame with the material bound and returns the colour at its centre.
    const auto draw = [&]()
    {
        beginPixels();
        driver->setMaterial(material);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
        driver->endScene();
        return pixel(110, 110);
    };
    EXPECT_TRUE(near(draw(), 255, 0, 0)) << "u 0 to 0.5 shows the left half";

    // The 2D affine map carries its translation in the third column.
    core::matrix4 shift;
    // This is element 8 of the 4 by 4 matrix. A shift of 0.5 moves the centre's u from 0.25 to
    // 0.75, which is in the green half.
    shift[8] = 0.5f;
    ASSERT_TRUE(set(*material, ESPT_TEXTURE_MATRIX, shift));
    EXPECT_TRUE(near(draw(), 0, 255, 0)) << "shifted by half the width";

    // The matrix loaded for the last draw is read back from GL. The check shows the 2D translation
    // ends up at element 12 of the texture matrix.
    driver->setMaterial(nullptr);
    glMatrixMode(GL_TEXTURE);
    GLfloat loaded[16];
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(loaded[12], 0.5f);

    // Batched in 2D mode the same matrix is applied on the CPU and must shift the same way.
    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    driver->setMaterial(material);
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                    nullptr);
    driver->endScene2D();
    driver->endScene();
    EXPECT_TRUE(near(pixel(110, 110), 0, 255, 0)) << "batched draws shift by the same translation";
    driver->setMaterial(nullptr);

    // An identity matrix takes the shift away again, so the centre is back at u 0.25, which is
    // red.
    ASSERT_TRUE(set(*material, ESPT_TEXTURE_MATRIX, core::matrix4()));
    EXPECT_TRUE(near(draw(), 255, 0, 0)) << "the identity is loaded again";
}

// A light the material binds lights its slot instead of the scene's dynamic light; without a
// light value the slot takes the dynamic light.
TEST_F(GLMaterialBinding, LightOfTheMaterialLightsTheTriangle)
{
    SFixedGLShaderVertexState vertex;
    vertex.setShadeModel(1);
    vertex.setLightCount(1);
    SFixedGLShaderFragmentState fragment;
    // The shader has one light, and the technique lets the material supply one light value.
    boost::intrusive_ptr<CMaterial> material = materialOf("OwnLight", vertex, fragment, 1);
    ASSERT_TRUE(material);
    ASSERT_NE(material->getMaterialRenderer()->getParameterID(ESPT_LIGHT, 0), 0xffff);
    ASSERT_TRUE(set(*material, ESPT_DIFFUSE_COLOR, SColor(255, 255, 255, 255)));
    // Black ambient leaves only the diffuse term, so the pixel shows the light's colour.
    ASSERT_TRUE(set(*material, ESPT_AMBIENT_COLOR, SColor(255, 0, 0, 0)));

    // Places the light at (100,100,1000), in front of the +z normals. The light's transformation
    // is written through a const_cast of its getter.
    const auto lightOf = [](SColorf colour)
    {
        boost::intrusive_ptr<CLight> light = CLight::allocate();
        light->DiffuseColor = colour;
        light->AmbientColor = SColorf(0.f, 0.f, 0.f, 1.f);
        core::matrix4 place;
        place.setTranslation(core::vector3df(100.f, 100.f, 1000.f));
        *const_cast<core::matrix4*>(light->getTransformation()) = place;
        return light;
    };
    driver->deleteAllDynamicLights();
    // The scene's dynamic light is red, and the material's light is green.
    driver->addDynamicLight(lightOf(SColorf(1.f, 0.f, 0.f, 1.f)));

    struct SVertex
    {
        f32 X, Y, Z;
        f32 NX, NY, NZ;
    } vertices[3] = {{20, 20, 0, 0, 0, 1}, {300, 20, 0, 0, 0, 1}, {20, 300, 0, 0, 0, 1}};
    S3DVertexComponentArrays arrays;
    arrays.Position.set(EVAT_FLOAT, &vertices[0].X, sizeof(SVertex));
    arrays.Normal.set(EVAT_FLOAT, &vertices[0].NX, sizeof(SVertex));
    const u16 indices[3] = {0, 1, 2};
    const auto draw = [&]()
    {
        beginPixels();
        driver->setMaterial(material);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
        driver->endScene();
        driver->setMaterial(nullptr);
        return pixel(60, 60);
    };
    ASSERT_TRUE(set(*material, ESPT_LIGHT, boost::intrusive_ptr<CLight>(lightOf(SColorf(0.f, 1.f, 0.f, 1.f)))));
    EXPECT_TRUE(near(draw(), 0, 255, 0)) << "the material's green light, not the scene's red one";
    // An empty light pointer clears the value, so the slot falls back to the dynamic red light.
    ASSERT_TRUE(set(*material, ESPT_LIGHT, boost::intrusive_ptr<CLight>()));
    EXPECT_TRUE(near(draw(), 255, 0, 0)) << "no light value: the dynamic light";
    // Removes the scene light so later tests start without it.
    driver->deleteAllDynamicLights();
}

// A shader asking for simple sphere mapping takes its texture coordinates from the normals:
// normals towards +x read the right half of the texture whatever coordinates the vertices hold.
// Without normals it logs and draws with the given coordinates.
TEST_F(GLMaterialBinding, SoftwareSphereMapFollowsTheNormals)
{
    // Captures log messages so the missing-normals warning can be checked.
    tessim_test::RecordingLogger log;
    CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(8, 8));
    for (s32 y = 0; y < 8; ++y)
        for (s32 x = 0; x < 8; ++x)
            image->setPixel(x, y, x < 4 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0));
    boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, "halves");
    image->drop();
    ASSERT_TRUE(texture);
    SFixedGLShaderVertexState vertex;
    vertex.setShadeModel(1);
    vertex.setTexGen(ETGT_SIMPLE_SPHERE_MAP);
    SFixedGLShaderFragmentState fragment;
    fragment.setActiveUnitCount(1);
    boost::intrusive_ptr<CMaterial> material = materialOf("SphereMapped", vertex, fragment, 0);
    ASSERT_TRUE(material);
    ASSERT_TRUE(set(*material, ESPT_TEXTURE, texture));
    ASSERT_TRUE(set(*material, ESPT_DIFFUSE_COLOR, SColor(255, 255, 255, 255)));

    // Each normal (0.6, 0, 0.8) has length 1. The stored coordinates (0.2, 0.2) would read the red
    // half.
    struct SVertex
    {
        f32 X, Y, Z;
        SColor C;
        f32 NX, NY, NZ;
        f32 U, V;
    } vertices[3] = {{20, 20, 0, SColor(255, 255, 255, 255), 0.6f, 0.f, 0.8f, 0.2f, 0.2f},
                     {300, 20, 0, SColor(255, 255, 255, 255), 0.6f, 0.f, 0.8f, 0.2f, 0.2f},
                     {20, 300, 0, SColor(255, 255, 255, 255), 0.6f, 0.f, 0.8f, 0.2f, 0.2f}};
    const u16 indices[3] = {0, 1, 2};
    const auto draw = [&](bool normals)
    {
        S3DVertexComponentArrays arrays;
        arrays.Position.set(EVAT_FLOAT, &vertices[0].X, sizeof(SVertex));
        arrays.Color.set(EVAT_UBYTE, &vertices[0].C, sizeof(SVertex));
        if (normals) arrays.Normal.set(EVAT_FLOAT, &vertices[0].NX, sizeof(SVertex));
        arrays.TexCoord[0].set(EVAT_FLOAT, &vertices[0].U, sizeof(SVertex));
        beginPixels();
        driver->setMaterial(material);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 3, 1, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
        driver->endScene();
        driver->setMaterial(nullptr);
        return pixel(60, 60);
    };
    // u = 0.5 + 0.5 * 0.6 = 0.8 lies at or past 0.5, which is in the green half of the texture.
    EXPECT_TRUE(near(draw(true), 0, 255, 0)) << "u = 0.5 + 0.5 * 0.6";
    // Texture unit 0 of the driver's shadow state must record sphere-map generation.
    EXPECT_EQ(driver->getShadowState().Units[0].TexGenMode, ETGT_SIMPLE_SPHERE_MAP);
    EXPECT_FALSE(log.contains("tex gen"));
    // Without normals the stored u of 0.2 is used, so the sample is red and a message is logged.
    const SColor without = draw(false);
    EXPECT_TRUE(near(without, 255, 0, 0)) << without.getRed() << " " << without.getGreen() << " " << without.getBlue();
    EXPECT_TRUE(log.contains("requesting sphere map tex gen with no normals"));
}
