#pragma once
// Drawing written scene files on Mesa: a file read into an image of its own (outside the scene-file
// cache), a one-pass fixed-function material showing a texture, flat-coloured textures, a frame of the
// scene manager's scene captured, and its pixels held against colours and golden pictures.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IImageWriter.h"
#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessim_test
{
class GLSceneFileDrawFixture : public GLDriverFixture
{
protected:
    void TearDown() override
    {
        if (driver) driver->setMaterial(nullptr);
        renderer = nullptr;
        GLDriverFixture::TearDown();
    }

    // A database on the file `name` of `dir`; without a file when the image is refused.
    static ostrel::collada::CColladaDatabase openUncached(const TempDir& dir, const char* name)
    {
        std::ifstream in(dir.file(name), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        ostrel::io::IReadFile* read = ostrel::io::createMemoryReadFile(
            bytes.data(), static_cast<ostrel::s32>(bytes.size()), name, false);
        ostrel::collada::CResFile* file = new ostrel::collada::CResFile(name, read, false, nullptr);
        read->drop();
        ostrel::collada::CColladaDatabase db;
        if (file->isLoaded()) db = ostrel::collada::CColladaDatabase(file);
        file->drop();
        return db;
    }

    // A material of a renderer made on the first call (one pass, Gouraud shading, one texture unit
    // modulated by the diffuse colour), showing `texture` under white; null when it cannot be had.
    boost::intrusive_ptr<ostrel::video::CMaterial>
    textured(const boost::intrusive_ptr<ostrel::video::ITexture>& texture)
    {
        using namespace ostrel::video;
        ostrel::video::CMaterialRendererManager& m = driver->getMaterialRendererManager();
        if (!renderer)
        {
            SFixedGLShaderVertexState vertex;
            vertex.setShadeModel(1);
            SFixedGLShaderFragmentState fragment;
            fragment.setActiveUnitCount(1);
            CFixedGLShaderManager* shaders = static_cast<CFixedGLShaderManager*>(driver->getShaderManager());
            boost::intrusive_ptr<const IShader> shader = shaders->createShader("", vertex, fragment);
            if (!shader || !m.beginMaterialRenderer("SceneFileTextured", true) ||
                !m.beginTechnique("T", true))
                return nullptr;
            const detail::renderpass::SRenderState state(0x18000010u, 0x00180000u, 0, 1.f, 1.f, 0.f, 1.f,
                                                         1.f);
            if (!m.addRenderPass(shader, 0xffffffffu, state)) return nullptr;
            m.endTechnique(true, 0);
            renderer = m.get(m.endMaterialRenderer());
            if (!renderer) return nullptr;
        }
        boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer);
        const ostrel::u16 tex = renderer->getParameterID(ESPT_TEXTURE, 0);
        const ostrel::u16 diffuse = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
        if (tex == 0xffff || !material->setParameter(tex, 0, texture)) return nullptr;
        if (diffuse != 0xffff) material->setParameter(diffuse, 0, SColor(255, 255, 255, 255));
        return material;
    }

    // A square texture of `size` texels, the left half `left` and the right half `right`.
    boost::intrusive_ptr<ostrel::video::ITexture>
    halvesTexture(const char* name, ostrel::s32 size, ostrel::video::SColor left, ostrel::video::SColor right)
    {
        using namespace ostrel::video;
        CImage* image = new CImage(ECF_A8R8G8B8, ostrel::core::dimension2d<ostrel::s32>(size, size));
        for (ostrel::s32 y = 0; y < size; ++y)
            for (ostrel::s32 x = 0; x < size; ++x)
                image->setPixel(x, y, x < size / 2 ? left : right);
        boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, name);
        image->drop();
        return texture;
    }

    // Clears to opaque black, moves the scene manager's clock on by `elapsedMs`, animates and draws its
    // scene as one frame and returns the frame (the caller drops it; null when it cannot be read back).
    ostrel::video::IImage* drawFrame(ostrel::f32 elapsedMs = 0.f)
    {
        ostrel::scene::CSceneManager* smgr = device->getSceneManager();
        driver->setClearColorImpl(ostrel::video::SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        smgr->update(elapsedMs, false);
        smgr->drawAll();
        driver->endScene();
        return driver->createScreenShot();
    }

    // Whether every channel of `c` is within `tolerance` of (r, g, b).
    static bool near(ostrel::video::SColor c, ostrel::u32 r, ostrel::u32 g, ostrel::u32 b,
                     ostrel::u32 tolerance = 24)
    {
        const auto d = [](ostrel::u32 a, ostrel::u32 e) { return a > e ? a - e : e - a; };
        return d(c.getRed(), r) <= tolerance && d(c.getGreen(), g) <= tolerance &&
               d(c.getBlue(), b) <= tolerance;
    }

    // The largest difference of a colour channel between `shot` and the golden picture tests/golden/`name`
    // (TESSIM_UPDATE_GOLDEN=1 writes `shot` as the picture first, to be checked by eye); -1, with a
    // failure, when the picture is missing or of another size.
    int goldenDifference(ostrel::video::IImage* shot, const char* name)
    {
        using namespace ostrel;
        const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/" + name;
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(golden.c_str());
            EXPECT_NE(out, nullptr) << golden;
            if (out)
            {
                video::IImageWriter* png = video::createImageWriterPNG();
                EXPECT_TRUE(png->writeImage(out, shot));
                png->drop();
                out->drop();
            }
        }
        video::IImage* reference = driver->getTextureManager().createImageFromFile(golden.c_str());
        if (!reference)
        {
            ADD_FAILURE() << "no golden picture " << golden;
            return -1;
        }
        int worst = -1;
        if (reference->getDimension() != shot->getDimension())
            ADD_FAILURE() << golden << " is of another size";
        else
            for (s32 y = 0; y < shot->getDimension().Height; ++y)
                for (s32 x = 0; x < shot->getDimension().Width; ++x)
                {
                    const video::SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
                    worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                }
        reference->drop();
        return worst;
    }

    boost::intrusive_ptr<ostrel::video::CMaterialRenderer> renderer;
};
} // namespace tessim_test
