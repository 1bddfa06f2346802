/*
 * Replaces drawing with recording: each 2D rectangle, each indexed quad and each transform the kit
 * asks for is appended to a vector, each material set is counted, and the texture of the current
 * material is noted at draw time. KitFixture makes a device, puts a RecordingDriver into the
 * registry singleton beside a new Graphics, and mounts a scratch folder, so tests can paint
 * through the kit and then assert on rects, quads and transforms. SheetWriter turns tables of
 * modules, frames and animations into the bytes of a sheet that tests load or write to the scratch
 * folder.
 */
#pragma once
// The 2D kit over a driver that records what it is asked to draw: a registry with a null device, a
// recording driver whose textures are real texture objects without GL, the paint object, and a scratch
// folder mounted in the device's file system for sheets and fonts. Also a small writer of sheet bytes
// that spells out the file layout field by field.
#include "ASprite.h"
#include "AnimObject2D.h"
#include "CGLFont.h"
#include "Graphics.h"
#include "Root.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CGLTexture.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CNullDriver.h"
#include "ostrel/video/S3DVertex.h"
#include <GLES/gl.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit_test
{
// Everything it records stays until clear() is called.
class RecordingDriver : public ostrel::video::CNullDriver
{
public:
    // One 2D rectangle call: destination, source, the four corner colours, whether a clip
    // rectangle was passed and a copy of it (an empty rectangle when none was), and the texture in
    // effect, held as a raw pointer without a reference.
    struct SRectDraw
    {
        ostrel::core::rect<ostrel::s32> dest, source;
        ostrel::video::SColor colours[4];
        bool clipped;
        ostrel::core::rect<ostrel::s32> clip;
        ostrel::video::ITexture* texture;
    };
    // The first four vertices and six 16-bit indices, copied out of the caller's buffers so they
    // stay readable after the call returns.
    struct SQuadDraw
    {
        ostrel::video::S3DVertex v[4];
        ostrel::u16 indices[6];
        ostrel::video::ITexture* texture;
    };

    // Fixed-function shaders as the GL driver makes them, so that the sprite material has its texture.
    explicit RecordingDriver(ostrel::IDevice* device)
        : CNullDriver(device), fixed(new ostrel::video::CFixedGLShaderManager(this))
    {
        // The base class's own manager is kept and put back in the destructor before fixed is
        // deleted.
        nullManager = ShaderManager;
        ShaderManager = fixed;
    }
    ~RecordingDriver() override
    {
        // Renderers hold shaders that point into the fixed manager's states.
        getMaterialRendererManager().clear();
        // Renderers are cleared first, then the base's manager is restored, and only then is the
        // fixed manager deleted.
        ShaderManager = nullManager;
        delete fixed;
    }
    // Reports the OpenGL ES type in place of the null driver's own.
    ostrel::u32 getDriverType() const override { return ostrel::video::EDTB_OPENGL_ES; }

    boost::intrusive_ptr<ostrel::video::ITexture> createTexture(ostrel::video::IImage* image,
                                                                const char* name) override
    {
        return boost::intrusive_ptr<ostrel::video::ITexture>(
            new ostrel::video::CGLTexture(name, image, GL_RGBA, nullptr));
    }
    // The material is kept so boundTexture can read its texture at later draw calls; materialSets
    // counts every call, the same material set twice included.
    void setMaterial(const boost::intrusive_ptr<ostrel::video::CMaterial>& material) override
    {
        current = material;
        ++materialSets;
    }
    void setTransform(ostrel::video::E_TRANSFORMATION_STATE state,
                      const ostrel::core::CMatrix4<ostrel::f32>& m) override
    {
        // Appended in call order, the state with each matrix.
        transforms.push_back(std::make_pair(state, m));
    }
    void draw2DRectangle(const ostrel::core::rect<ostrel::s32>& d, const ostrel::core::rect<ostrel::s32>& s,
                         const ostrel::video::SColor* c, const ostrel::core::rect<ostrel::s32>* clip) override
    {
        // c must point to four colours, as all four are read. A null clip is recorded as clipped
        // false with an empty rectangle.
        SRectDraw draw = {d,
                          s,
                          {c[0], c[1], c[2], c[3]},
                          clip != nullptr,
                          clip ? *clip : ostrel::core::rect<ostrel::s32>(),
                          boundTexture()};
        rects.push_back(draw);
    }
    void drawVertexPrimitiveList(const void* vertices, const void* indices, ostrel::u32, ostrel::u32 count,
                                 ostrel::u32 primitives, ostrel::video::E_VERTEX_TYPE type,
                                 ostrel::video::E_PRIMITIVE_TYPE primitiveType,
                                 ostrel::video::E_INDEX_TYPE indexType,
                                 ostrel::video::IDriverBinding**) override
    {
        // Only quads drawn as two 16-bit-indexed triangles over four standard vertices are
        // expected; another shape fails the test but is still recorded.
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(primitives, 2u);
        EXPECT_EQ(type, ostrel::video::EVT_STANDARD);
        EXPECT_EQ(primitiveType, ostrel::video::EPT_TRIANGLES);
        EXPECT_EQ(indexType, ostrel::video::EIT_16BIT);
        SQuadDraw q;
        for (int i = 0; i < 4; ++i)
            q.v[i] = static_cast<const ostrel::video::S3DVertex*>(vertices)[i];
        for (int i = 0; i < 6; ++i)
            q.indices[i] = static_cast<const ostrel::u16*>(indices)[i];
        q.texture = boundTexture();
        quads.push_back(q);
    }
    // The first texture of the current material.
    ostrel::video::ITexture* boundTexture() const
    {
        // Null before any material is set; otherwise the material's first texture parameter, found
        // through its renderer. The local pointer lets go of its reference on return, so the
        // result is a raw pointer.
        if (!current) return nullptr;
        boost::intrusive_ptr<ostrel::video::ITexture> t;
        current->getParameter(current->getMaterialRenderer()->getParameterID(ostrel::video::ESPT_TEXTURE, 0),
                              0, t);
        return t.get();
    }
    // materialSets and the current material are left as they are.
    void clear()
    {
        rects.clear();
        quads.clear();
        transforms.clear();
    }

    ostrel::video::CFixedGLShaderManager* fixed;
    ostrel::video::IShaderManager* nullManager;
    boost::intrusive_ptr<ostrel::video::CMaterial> current;
    int materialSets = 0;
    std::vector<SRectDraw> rects;
    std::vector<SQuadDraw> quads;
    std::vector<std::pair<ostrel::video::E_TRANSFORMATION_STATE, ostrel::core::CMatrix4<ostrel::f32>>>
        transforms;
};

class KitFixture : public ::testing::Test
{
protected:
    // The engine's log is cleared once the device exists, and the recording driver is made on that
    // device before the folder is mounted and the registry is filled as in the GL fixture.
    void SetUp() override
    {
        ostrel::SCreationParameters p;
        p.DriverKind = 0;
        device = ostrel::createDeviceEx(p);
        ASSERT_NE(device, nullptr);
        // The engine's own start-up messages (its GUI has no built-in font) are not the kit's.
        log.messages.clear();
        // Reference-counted: TearDown releases it with drop.
        driver = new RecordingDriver(device);
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(dir.path().c_str(), true, true));
        root = new Root();
        Root::msSingleton = root;
        root->m_pDevice = device;
        root->m_pVideoDriver = driver;
        root->m_pTextureManager = &driver->getTextureManager();
        graphics = new Graphics();
        root->m_pGraphics = graphics;
    }
    // Same order as the GL fixture: fonts, texts, paint object, shared materials, singleton and
    // registry go before the driver and device.
    void TearDown() override
    {
        root->FreeFont();
        root->FreeText();
        delete graphics;
        ASprite::ReleaseSharedMaterial();
        CGLFont::ReleaseSharedMaterial();
        Root::msSingleton = nullptr;
        delete root;
        // Lets go of the driver's reference to the last material before the driver is dropped.
        driver->current.reset();
        driver->drop();
        device->drop();
    }

    // A texture of that size registered under `name`, every pixel opaque white.
    boost::intrusive_ptr<ostrel::video::ITexture> addTexture(const char* name, int w, int h)
    {
        // For example addTexture("a.tga", 4, 2) registers a 4x2 image; the image is dropped after
        // registration.
        ostrel::video::CImage* image = new ostrel::video::CImage(
            ostrel::video::ECF_R8G8B8A8, ostrel::core::dimension2d<ostrel::s32>(w, h));
        image->fill(ostrel::video::SColor(255, 255, 255, 255));
        boost::intrusive_ptr<ostrel::video::ITexture> t =
            driver->getTextureManager().addTexture(name, image, false);
        image->drop();
        return t;
    }
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(tessim_test::writeAll(dir.file(name), bytes.data(), bytes.size()));
    }

    // Declared first, so destroyed last, after the log.
    tessim_test::TempDir dir;
    tessim_test::RecordingLogger log;
    ostrel::IDevice* device = nullptr;
    RecordingDriver* driver = nullptr;
    Root* root = nullptr;
    Graphics* graphics = nullptr;
};

// Writes a sheet field by field: header, then modules, frames, frame modules, animations and animation
// frames in this order, each table where the previous one ends.
struct SheetWriter
{
    // Written as a 0x7777 filler and then x, y, w, h in 16 bits each: 10 bytes per module.
    struct Module
    {
        int x, y, w, h;
    };
    // Written as module, dx, dy in 16 bits, a 0x44 filler byte and the low byte of flags: 8 bytes
    // each.
    struct FModule
    {
        int module, dx, dy, flags;
    };
    // Written as the module count, a 0x5555 filler, the four bounds and the index of the first
    // frame module in 32 bits each, then six 0x33 bytes: 30 bytes per frame.
    struct Frame
    {
        int left, top, right, bottom;
        std::vector<FModule> modules;
    };
    // Written as frame, ticks, dx, dy in 16 bits and flags in one byte: 9 bytes each.
    struct AFrame
    {
        int frame, ticks, dx, dy, flags;
    };
    std::vector<Module> modules;
    std::vector<Frame> frames;
    std::vector<std::vector<AFrame>> anims;

    // Little-endian and cut to 16 bits: 0x1234 gives 34 12, and -1 gives FF FF.
    static void put16(std::vector<unsigned char>& b, int v)
    {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    }
    // Little-endian, low byte first, cut to 32 bits.
    static void put32(std::vector<unsigned char>& b, std::int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    // Overwrites four bytes already in place; used only for header words below 56.
    static void set32(std::vector<unsigned char>& b, size_t at, std::int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }

    std::vector<unsigned char> bytes() const
    {
        // Written header words: the animation count at 20, then the offsets of the module, frame,
        // frame-module, animation and animation-frame tables at 32, 40, 44, 48 and 52. With 2
        // modules, frames of 1 and 2 modules, and one animation of one frame, the offsets are 56,
        // 76, 136, 160 and 172, and the sheet is 181 bytes.
        std::vector<unsigned char> b(56, 0xEE); // unread header words may hold anything
        set32(b, 20, static_cast<std::int64_t>(anims.size()));
        set32(b, 32, static_cast<std::int64_t>(b.size()));
        for (const Module& m : modules)
        {
            put16(b, 0x7777);
            put16(b, m.x);
            put16(b, m.y);
            put16(b, m.w);
            put16(b, m.h);
        }
        set32(b, 40, static_cast<std::int64_t>(b.size()));
        // Running index of each frame's first frame module: frames of 1 and 2 modules get 0 and 1.
        int first = 0;
        for (const Frame& f : frames)
        {
            put16(b, static_cast<int>(f.modules.size()));
            put16(b, 0x5555);
            put32(b, f.left);
            put32(b, f.top);
            put32(b, f.right);
            put32(b, f.bottom);
            put32(b, first);
            for (int i = 0; i < 6; ++i)
                b.push_back(0x33);
            first += static_cast<int>(f.modules.size());
        }
        set32(b, 44, static_cast<std::int64_t>(b.size()));
        // Written frame by frame, in the same order the first indices above were counted.
        for (const Frame& f : frames)
            for (const FModule& fm : f.modules)
            {
                put16(b, fm.module);
                put16(b, fm.dx);
                put16(b, fm.dy);
                b.push_back(0x44);
                b.push_back(static_cast<unsigned char>(fm.flags));
            }
        set32(b, 48, static_cast<std::int64_t>(b.size()));
        // Each animation entry is its frame count, its first index in the animation-frame table
        // and eight 0x22 bytes: 12 bytes each.
        int firstAFrame = 0;
        for (const std::vector<AFrame>& a : anims)
        {
            put16(b, static_cast<int>(a.size()));
            put16(b, firstAFrame);
            for (int i = 0; i < 8; ++i)
                b.push_back(0x22);
            firstAFrame += static_cast<int>(a.size());
        }
        set32(b, 52, static_cast<std::int64_t>(b.size()));
        for (const std::vector<AFrame>& a : anims)
            for (const AFrame& af : a)
            {
                put16(b, af.frame);
                put16(b, af.ticks);
                put16(b, af.dx);
                put16(b, af.dy);
                b.push_back(static_cast<unsigned char>(af.flags));
            }
        return b;
    }
};
} // namespace kit_test
