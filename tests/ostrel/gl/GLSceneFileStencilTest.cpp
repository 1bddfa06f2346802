// The stencil state of a scene file's pass records reaches GL: a pass that marks the stencil buffer, one
// that draws only where it is marked and one without stencil test, built from effect records, drawn on Mesa.
#include "../collada/SceneFileWriter.h"
#include "GLDriverFixture.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/GLCalls.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Flags A: stencil function at bit 10, operations at 13 (fail), 16 (depth fail), 19 (depth pass); flags B:
// bit 24 stencil test. Function 7 always, 2 equal; operation 2 replace, 3 increment.
const char* const StencilEffects = R"(
s = SceneFile()
s.add_effect_record('Mark', [('T', [dict(flags_a=(7 << 10) | (3 << 16) | (2 << 19), flags_b=1 << 24,
                                         stencil_ref=1, stencil_mask=0x7F)])])
s.add_effect_record('OnlyMarked', [('T', [dict(flags_a=2 << 10, flags_b=1 << 24, stencil_ref=1)])])
s.add_effect_record('Plain', [('T', [dict()])])
save('stencil.bdae', s.tobytes())
)";

class GLSceneFileStencil : public tessim_test::GLDriverFixture
{
protected:
    void TearDown() override
    {
        if (driver) driver->setMaterial(nullptr);
        GLDriverFixture::TearDown();
    }
    boost::intrusive_ptr<CMaterial> coloured(const collada::CColladaDatabase& db, const char* effect,
                                             SColor c)
    {
        boost::intrusive_ptr<CMaterialRenderer> renderer = db.constructEffect(driver, effect, nullptr);
        if (!renderer) return nullptr;
        boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer);
        const u16 diffuse = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
        if (diffuse == 0xffff || !material->setParameter(diffuse, 0, c)) return nullptr;
        return material;
    }
    void quad(f32 x0, f32 y0, f32 x1, f32 y1)
    {
        f32 positions[4][3] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        S3DVertexComponentArrays arrays;
        arrays.Position.set(EVAT_FLOAT, positions, 12);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
    }
};
} // namespace

TEST_F(GLSceneFileStencil, PassesSetTheStencilState)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(scene_file_test::runWriter(dir, StencilEffects));
    collada::CColladaDatabase db(dir.file("stencil.bdae").c_str(),
                                 &collada::CColladaDatabase::DefaultFactory);
    ASSERT_TRUE(db.getFile());
    boost::intrusive_ptr<CMaterial> mark = coloured(db, "Mark", SColor(255, 255, 0, 0));
    boost::intrusive_ptr<CMaterial> onlyMarked = coloured(db, "OnlyMarked", SColor(255, 0, 255, 0));
    boost::intrusive_ptr<CMaterial> plain = coloured(db, "Plain", SColor(255, 0, 0, 255));
    ASSERT_TRUE(mark && onlyMarked && plain);
    const detail::renderpass::SRenderState& state = mark->getTechniqueRef().Passes[0].RenderState;
    EXPECT_TRUE(state.getStencilTest());
    EXPECT_EQ(state.getStencilFunc(), 7u);
    EXPECT_EQ(state.getStencilDepthPass(), 2u);
    EXPECT_EQ(state.getStencilRef(), 1u);
    EXPECT_EQ(state.getStencilMask(), 0x7Fu);

    // The view, like the device's, has no stencil buffer: GL's own state shows what each pass set (the
    // reference it would clamp to the stencil bits there are).
    struct SStencil
    {
        GLboolean On;
        GLint Func, Mask, Fail, DepthFail, DepthPass;
    };
    const auto current = []
    {
        SStencil s{};
        s.On = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_FUNC, &s.Func);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.Mask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.Fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.DepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.DepthPass);
        return s;
    };
    beginPixels();
    driver->setMaterial(mark);
    quad(10, 10, 100, 100);
    SStencil s = current();
    EXPECT_TRUE(s.On);
    EXPECT_EQ(s.Func, GL_ALWAYS);
    EXPECT_EQ(s.Mask, 0x7F);
    EXPECT_EQ(s.Fail, GL_KEEP);
    EXPECT_EQ(s.DepthFail, GL_INCR);
    EXPECT_EQ(s.DepthPass, GL_REPLACE);
    driver->setMaterial(onlyMarked);
    quad(0, 0, 320, 480);
    s = current();
    EXPECT_TRUE(s.On);
    EXPECT_EQ(s.Func, GL_EQUAL);
    EXPECT_EQ(s.Mask, 0xFF);
    EXPECT_EQ(s.DepthPass, GL_KEEP);
    driver->setMaterial(plain);
    quad(0, 0, 320, 480);
    EXPECT_FALSE(current().On);
    driver->setMaterial(nullptr);
    driver->endScene();
}
