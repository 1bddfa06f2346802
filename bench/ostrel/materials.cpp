// Figures for the material system: what the batcher and the scene pay per draw (hash words,
// comparisons, unchanged rewrites), interning a fixed-function shader, building a renderer and
// making a material of a built-in type.
#include "ostrel/OstrelInit.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CNullDriver.h"
#include <chrono>
#include <cstdio>

namespace
{
// Times the whole loop as one block, so the clock is read only twice, and prints the mean per
// call, lambda call included.
template <class F> void measure(const char* name, int iterations, F&& body)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        body(i);
    const auto end = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - start).count() / iterations;
    std::printf("%-52s %10.1f ns/op\n", name, ns);
}

// Results are added into this volatile so the measured calls cannot be dropped as unused.
volatile unsigned g_sink;

// The null driver with the fixed-function shader manager and a GL-like light and unit count.
class FixedDriver : public ostrel::video::CNullDriver
{
public:
    // Swaps the base class's ShaderManager for the fixed-function manager and keeps the previous
    // one in Original.
    FixedDriver() : CNullDriver(nullptr), Fixed(new ostrel::video::CFixedGLShaderManager(this))
    {
        Original = ShaderManager;
        ShaderManager = Fixed;
    }
    // Renderers are cleared while Fixed still exists, then the base class's manager is put back
    // before Fixed is deleted, so the CNullDriver destructor runs with the pointer it set.
    ~FixedDriver() override
    {
        getMaterialRendererManager().clear();
        ShaderManager = Original;
        delete Fixed;
    }
    ostrel::u32 getMaxLightCount() const override { return 8; }
    ostrel::u32 getMaxUserClipPlanes() const override { return 6; }

    ostrel::video::CFixedGLShaderManager* Fixed;
    ostrel::video::IShaderManager* Original;
};
} // namespace

int main()
{
    using namespace ostrel;
    using namespace ostrel::video;
    // The driver lives in the inner block, so its destructor runs before ostrel::exit.
    ostrel::init();
    {
        FixedDriver driver;
        CMaterialRendererManager& m = driver.getMaterialRendererManager();
        const int n = 1000000;

        // The built-in types are built in code here (no scene-file reader): time the first request.
        const auto t0 = std::chrono::steady_clock::now();
        // Timed once, because only the first request builds the renderers.
        const u16 imageType =
            m.createMaterialRenderer(EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH);
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("%-52s %10.1f us\n", "first built-in request (13 renderers in code)",
                    std::chrono::duration<double, std::micro>(t1 - t0).count());

        SFixedGLShaderVertexState v;
        v.setShadeModel(ESM_SMOOTH);
        v.setLightCount(2);
        SFixedGLShaderFragmentState f;
        f.setActiveUnitCount(2);
        // The same vertex and fragment states on every call, so each call after the first gets
        // back the interned shader.
        measure("createShader of known states (interned)", n,
                [&](int) { g_sink = g_sink + driver.Fixed->createShader("", v, f)->getId(); });

        const auto lit = driver.Fixed->createShader("", v, f);
        int serial = 0;
        measure("build a renderer (lit, 2 units, auto binding)", 20000,
                [&](int)
                {
                    char name[32];
                    // A new name on each iteration ("R0", "R1" up to "R19999"), so every pass
                    // builds a new renderer.
                    std::snprintf(name, sizeof(name), "R%d", serial++);
                    m.beginMaterialRenderer(name, true);
                    m.beginTechnique("T", true);
                    m.addRenderPass(lit, 0xffffffffu, detail::renderpass::SRenderState());
                    m.endTechnique(true, 2);
                    g_sink = g_sink + m.endMaterialRenderer();
                });

        // Two materials of the same type; compare and areParametersEqual are measured after a's
        // colour has been changed.
        const auto a = CMaterial::allocate(m.get(imageType));
        const auto b = CMaterial::allocate(m.get(imageType));
        const u16 color = a->getMaterialRenderer()->getParameterID(ESPT_DIFFUSE_COLOR);
        measure("material of a built-in type", n,
                [&](int)
                { g_sink = g_sink + m.createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND)->getTechnique(); });
        measure("unchanged colour rewrite", n,
                [&](int) { g_sink = g_sink + a->setParameter(color, 0, SColor(0xffffffffu)); });
        measure("changed colour write + hash word update", n,
                [&](int i)
                {
                    // i goes into the low 24 bits with alpha 0xff, so each write differs from the
                    // previous one; 999,999 is below 16,777,215, so alpha stays 0xff.
                    a->setParameter(color, 0, SColor(0xff000000u | static_cast<u32>(i)));
                    g_sink = g_sink + a->getUpdatedHashCode(0);
                });
        measure("compare (1 pass)", n, [&](int) { g_sink = g_sink + a->compare(1, *b); });
        measure("areParametersEqual (1 pass)", n,
                [&](int) { g_sink = g_sink + a->areParametersEqual(1, *b); });
    }
    ostrel::exit();
    return 0;
}
