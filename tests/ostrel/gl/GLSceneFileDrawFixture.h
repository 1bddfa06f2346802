#pragma once
// Drawing written scene files on Mesa: a file read into an image of its own (outside the scene-file
// cache), a one-pass fixed-function material showing a texture, flat-coloured textures, and a frame of the
// scene manager's scene captured.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include <boost/intrusive_ptr.hpp>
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

    // Clears to opaque black, updates and draws the scene manager's scene as one frame and returns the
    // frame (the caller drops it; null when it cannot be read back).
    ostrel::video::IImage* drawFrame()
    {
        ostrel::scene::CSceneManager* smgr = device->getSceneManager();
        driver->setClearColorImpl(ostrel::video::SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        smgr->update(0.f);
        smgr->drawAll();
        driver->endScene();
        return driver->createScreenShot();
    }

    boost::intrusive_ptr<ostrel::video::CMaterialRenderer> renderer;
};
} // namespace tessim_test
