/*
 * Loads a version-2 effect file into engine scene nodes and keeps them for positioning, scaling
 * and the finished test. LoadEffect reads a 12-byte header, then top-level records through a
 * Reader that turns the first short read or over-cap count into a failure. Scene-file records
 * build a node through the replaceable builder, and emitter records build a tree of emitters with
 * their particle description, affectors and children. Each emitter enters m_emitters as soon as it
 * exists, so Clear can undo a refused load. m_scale keeps the last mean scale so that SetScale
 * applies only the change.
 */
#include "EffectImpl.h"
#include "IAffector.h"
#include "IEmitter.h"
#include "ParticleDesc.h"
#include "ostrel/IDevice.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/CSceneManager.h"
#include <algorithm>
#include <cstring>

using namespace ostrel;

namespace
{
// Scene-file records use this builder. It starts as BuildSceneFile and can be replaced, or set to
// null, through SetSceneFileBuilder.
EffectImpl::SceneFileBuilder s_sceneFileBuilder = &EffectImpl::BuildSceneFile;
}

scene::ISceneNode* EffectImpl::BuildSceneFile(video::IVideoDriver* driver, const char* fileName,
                                              collada::CColladaFactory* factory)
{
    return collada::CColladaDatabase::constructScene(driver, fileName, factory);
}

void EffectImpl::SetSceneFileBuilder(SceneFileBuilder builder)
{
    s_sceneFileBuilder = builder;
}
EffectImpl::SceneFileBuilder EffectImpl::GetSceneFileBuilder()
{
    return s_sceneFileBuilder;
}

// Little-endian fields, one after the other; the first read past the end marks the whole read
// failed, and nothing read after that counts.
class EffectImpl::Reader
{
public:
    // Emitters counts every emitter read from this file, children included, against MAX_EMITTERS.
    explicit Reader(io::IReadFile& file) : File(file), Failed(false), Emitters(0) {}

    bool ok() const { return !Failed; }
    // Only the first failure is logged; later calls just keep the flag set.
    void fail(const char* why)
    {
        if (!Failed) os::Printer::log(why, File.getFileName(), ELL_ERROR);
        Failed = true;
    }

    bool bytes(void* out, u32 n)
    {
        if (Failed) return false;
        // A zero-length read always succeeds, and a short read fails the whole reader.
        if (n && File.read(out, n) != static_cast<s32>(n))
        {
            fail("Effect file ends inside a record");
            return false;
        }
        return true;
    }
    s32 i32()
    {
        u8 b[4] = {0, 0, 0, 0};
        // A failed read returns 0. Otherwise the bytes combine low byte first, so 01 02 00 00
        // gives 513.
        if (!bytes(b, 4)) return 0;
        return static_cast<s32>(static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) |
                                (static_cast<u32>(b[2]) << 16) | (static_cast<u32>(b[3]) << 24));
    }
    float f32v()
    {
        // The four bytes are taken as a float's bit pattern; a failed read gives 0.0.
        const u32 bits = static_cast<u32>(i32());
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    // A count: negative ones read as none; one past the cap refuses the file.
    s32 count(s32 cap, const char* what)
    {
        const s32 n = i32();
        // Zero also reads as none. With cap 64, a count of 65 fails the reader while -3 gives 0.
        if (n <= 0) return 0;
        if (n > cap)
        {
            fail(what);
            return 0;
        }
        return n;
    }
    // An int32 byte count n, then n bytes holding the text and its NUL. A text longer than the
    // buffer is cut to size - 1 bytes and the rest skipped.
    void string(char* buffer, s32 size)
    {
        // Emptying the buffer first means every early return leaves a valid empty text.
        buffer[0] = 0;
        const s32 n = i32();
        if (!ok()) return;
        if (n < 0)
        {
            fail("Effect file holds a negative text length");
            return;
        }
        if (n == 0) return;
        // When the text fits, n bytes land and are ended at n; the last buffer byte is forced to 0
        // as well.
        if (n < size)
        {
            if (bytes(buffer, static_cast<u32>(n))) buffer[n] = 0;
            buffer[size - 1] = 0;
            return;
        }
        // When the text is too long, size 512 and n 600 read 512 bytes, end the text at byte 511
        // and skip the other 88.
        if (!bytes(buffer, static_cast<u32>(size))) return;
        buffer[size - 1] = 0;
        const s32 rest = n - size;
        // The position check keeps the relative skip inside the file before seek is called.
        if (File.getPos() > File.getSize() - rest || !File.seek(rest, true))
            fail("Effect file ends inside a text");
    }
    template <class T> void track(CKeyData<T>& track)
    {
        // Keys go through addKeyData, so they merge into the track's existing keys, and a repeated
        // frame keeps the last value read.
        const s32 keys = count(MAX_KEYS, "Effect file track holds too many keys");
        for (s32 i = 0; i < keys && ok(); ++i)
        {
            typename CKeyData<T>::_keyData k;
            k.frame = i32();
            value(k.value);
            // A key whose read failed is dropped.
            if (ok()) track.addKeyData(k);
        }
    }

    io::IReadFile& File;
    bool Failed;
    s32 Emitters;

private:
    // The value's type sets a key's size: one word for float or int, three for a vector.
    void value(float& v) { v = f32v(); }
    void value(s32& v) { v = i32(); }
    void value(core::vector3df& v)
    {
        v.X = f32v();
        v.Y = f32v();
        v.Z = f32v();
    }
};

// m_scale starts at 1, so the first SetScale scales emitters by the full mean.
EffectImpl::EffectImpl() : m_scale(1.f), m_releaseWhenFinished(0), m_name(nullptr) {}

EffectImpl::~EffectImpl()
{
    Clear();
}

void EffectImpl::Clear()
{
    // Scene-file roots leave the scene and the builder's reference is dropped. Emitters in m_nodes
    // are left to the loop below, which reaches each emitter once because all of them are in
    // m_emitters.
    for (scene::ISceneNode* node : m_nodes)
        if (node->getType() == scene::ESNT_COLLADA_ROOT)
        {
            node->remove();
            node->drop();
        }
    m_nodes.clear();
    for (IEmitter* emitter : m_emitters)
    {
        emitter->remove();
        emitter->drop();
    }
    m_emitters.clear();
    delete[] m_name;
    m_name = nullptr;
}

void EffectImpl::SetName(const char* name)
{
    // The old name is freed first, so a null name leaves the effect nameless.
    delete[] m_name;
    m_name = nullptr;
    if (!name) return;
    const size_t n = std::strlen(name);
    m_name = new char[n + 1];
    std::memcpy(m_name, name, n + 1);
}

void EffectImpl::AddNode(scene::ISceneNode* node)
{
    if (node) m_nodes.push_back(node);
}

bool EffectImpl::LoadEffect(const char* fileName)
{
    IDevice* device = EfflibGetOstrelDevice();
    io::IFileSystem* files = device ? device->getFileSystem().get() : nullptr;
    // A missing device, file system, name or file fails the load before the current effect is
    // touched.
    io::IReadFile* file = files && fileName ? files->createAndOpenFile(fileName) : nullptr;
    if (!file) return false;
    const bool loaded = LoadEffect(file);
    file->drop();
    // The path given here replaces the name that the file-based overload set.
    if (loaded) SetName(fileName);
    return loaded;
}

bool EffectImpl::LoadEffect(io::IReadFile* file)
{
    if (!file) return false;
    // Loading starts from nothing, so a refused file also leaves the earlier effect gone.
    Clear();
    // A file too short for the header keeps the preset fields it does not reach.
    u8 header[12] = {'b', 'e', 'f', 'f', 2, 0, 0, 0, 0, 0, 0, 0};
    const s32 got = file->read(header, sizeof(header));
    (void)got;
    // Only the version word is tested. An empty file keeps the preset version 2 and a node count
    // of 0, and loads as an empty effect.
    const s32 version = static_cast<s32>(header[4] | (header[5] << 8) | (header[6] << 16) |
                                         (static_cast<u32>(header[7]) << 24));
    if (version != 2) return false;
    s32 nodes = static_cast<s32>(header[8] | (header[9] << 8) | (header[10] << 16) |
                                 (static_cast<u32>(header[11]) << 24));
    // A negative count passes this test, and the loop below then reads no records.
    if (nodes > MAX_NODES)
    {
        os::Printer::log("Effect file holds too many nodes", file->getFileName(), ELL_ERROR);
        return false;
    }

    IDevice* device = EfflibGetOstrelDevice();
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    scene::CSceneManager* smgr = device ? device->getSceneManager() : nullptr;
    scene::ISceneNode* root = smgr ? smgr->getRootNode() : nullptr;
    scene::ISceneNode* lastScene = nullptr;
    Reader in(*file);
    // Each record starts with a kind word: nonzero names a scene file, and zero starts an emitter
    // record.
    for (s32 i = 0; i < nodes && in.ok(); ++i)
    {
        const s32 kind = in.i32();
        if (!in.ok()) break;
        if (kind != 0)
        {
            char name[NAME_BUFFER];
            in.string(name, NAME_BUFFER);
            if (!in.ok()) break;
            scene::ISceneNode* built = nullptr;
            // Without a builder the name is still consumed, so the next record is read in step.
            if (!s_sceneFileBuilder)
                os::Printer::log("Effect names a scene file, but no scene-file reader is installed", name,
                                 ELL_WARNING);
            else
            {
                built = s_sceneFileBuilder(driver, name, EfflibGetColladaFactory());
                if (!built)
                    os::Printer::log("Effect goes on without a scene file that could not be built", name,
                                     ELL_ERROR);
            }
            if (built && root) root->addChild(built);
            // The latest scene-file record decides where later emitters may attach. One that
            // failed to build leaves them on the scene root.
            lastScene = built;
            AddNode(built);
        }
        else
        {
            IEmitter* emitter = LoadEmitter(in, lastScene, 0);
            // Only emitters still on the scene root join m_nodes. One hung under a scene-file node
            // moves with that node instead.
            if (emitter && root && emitter->getParent() == root) AddNode(emitter);
        }
    }
    // Any failure undoes the whole load, including nodes already built.
    if (!in.ok())
    {
        Clear();
        return false;
    }
    SetName(file->getFileName());
    return true;
}

IEmitter* EffectImpl::LoadEmitter(Reader& in, scene::ISceneNode* attachmentScene, int depth)
{
    // depth is 0 at top level, so at most nine levels of emitter records are read.
    if (depth > MAX_CHILD_DEPTH)
    {
        in.fail("Effect file nests child emitters too deep");
        return nullptr;
    }
    if (++in.Emitters > MAX_EMITTERS)
    {
        in.fail("Effect file holds too many emitters");
        return nullptr;
    }
    char uid[UID_BUFFER];
    in.string(uid, UID_BUFFER);
    // The child count comes before the emitter's own body, and the children themselves follow the
    // affectors.
    const s32 children = in.count(MAX_EMITTERS, "Effect file holds too many child emitters");
    if (!in.ok()) return nullptr;

    IEmitter* emitter = new IEmitter(this);
    // Owned from here on, so that a refused file leaves nothing behind.
    m_emitters.push_back(emitter);
    // The emitter moves under the node with that UID in the latest scene file; without a match it
    // stays on the scene root where its constructor put it.
    if (attachmentScene && uid[0])
        if (scene::ISceneNode* node = attachmentScene->getSceneNodeFromUID(uid)) node->addChild(emitter);

    // Eleven words come in fixed order. A short read leaves zeros here, and the later ok() checks
    // catch it.
    s32 block[11];
    for (s32& word : block)
        word = in.i32();
    emitter->m_shape = block[0];
    emitter->m_faceCamera = block[1] > 0;
    // Word 2 is a bit set: bit 0 is local space and bit 1 is rotated velocity.
    emitter->m_localSpace = (block[2] & 1) != 0;
    emitter->m_rotateVelocity = (block[2] & 2) != 0;
    emitter->m_word3 = block[3];
    emitter->m_life = block[4];
    emitter->m_delay = block[5];
    emitter->m_interval = block[6];
    emitter->m_word7 = block[7];
    emitter->m_endWithEmitter = block[8] > 0;
    emitter->m_speedRandom = block[9];
    emitter->m_directionalSpeedRandom = block[10];
    in.track(emitter->radiusX);
    in.track(emitter->radiusY);
    in.track(emitter->radiusZ);
    in.track(emitter->radiusRandom);
    in.track(emitter->rotationX);
    in.track(emitter->rotationY);
    in.track(emitter->rotationZ);
    in.track(emitter->offsetX);
    in.track(emitter->offsetY);
    in.track(emitter->offsetZ);
    in.track(emitter->emitCount);
    in.track(emitter->speed);
    in.track(emitter->directionalSpeed);
    in.track(emitter->spreadAngle);
    in.track(emitter->direction);
    // On failure the emitter stays in m_emitters for Clear to release.
    if (!LoadParticleDef(in, *emitter)) return nullptr;

    const s32 affectors = in.count(MAX_AFFECTORS, "Effect file holds too many affectors");
    // An affector that fails stops this emitter, and its children are not read.
    for (s32 i = 0; i < affectors && in.ok(); ++i)
        if (!LoadAffector(in, *emitter)) return nullptr;

    for (s32 i = 0; i < children && in.ok(); ++i)
    {
        // Children get no attachment scene; they hang under this emitter.
        IEmitter* child = LoadEmitter(in, nullptr, depth + 1);
        if (child) emitter->addChild(child);
    }
    // Children were appended first; the list order is "each when its record, children included, is read".
    std::vector<IEmitter*>::iterator self = std::find(m_emitters.begin(), m_emitters.end(), emitter);
    // For example, parent P with child C was pushed as P, C and ends as C, P, so ProcessScale and
    // Clear reach a child before its parent.
    if (self != m_emitters.end())
    {
        m_emitters.erase(self);
        m_emitters.push_back(emitter);
    }
    return in.ok() ? emitter : nullptr;
}

bool EffectImpl::LoadParticleDef(Reader& in, IEmitter& emitter)
{
    ParticleDesc& desc = emitter.GetDesc();
    s32 block[16];
    for (s32& word : block)
        word = in.i32();
    if (!in.ok()) return false;
    // Words 5 to 10 hold three pairs, each a float bit pattern followed by an int.
    auto asFloat = [](s32 word)
    {
        float f;
        std::memcpy(&f, &word, sizeof(f));
        return f;
    };
    desc.m_particleType = block[0];
    desc.m_life = block[1];
    desc.m_lifeRandom = block[2];
    desc.m_sizeRandom = block[3];
    desc.m_sizeRandomShared = block[4] > 0;
    desc.m_angle[0] = {asFloat(block[5]), block[6]};
    desc.m_angle[1] = {asFloat(block[7]), block[8]};
    desc.m_angle[2] = {asFloat(block[9]), block[10]};
    desc.m_spinRandom[0] = block[11];
    desc.m_spinRandom[1] = block[12];
    desc.m_spinRandom[2] = block[13];
    desc.m_reserved14 = block[14];
    desc.SetBlendType(block[15]);
    char texture[NAME_BUFFER];
    in.string(texture, NAME_BUFFER);
    if (!in.ok()) return false;
    desc.SetTextureName(texture);
    in.track(desc.red);
    in.track(desc.green);
    in.track(desc.blue);
    in.track(desc.alpha);
    in.track(desc.width);
    in.track(desc.height);
    in.track(desc.spinX);
    in.track(desc.spinY);
    in.track(desc.spinZ);
    in.track(desc.widthScale);
    in.track(desc.heightScale);
    return in.ok();
}

bool EffectImpl::LoadAffector(Reader& in, IEmitter& emitter)
{
    // The affector's param word comes before its type.
    const s32 param = in.i32();
    const s32 type = in.i32();
    if (!in.ok()) return false;
    // Any other type adds nothing and reads no tracks, so its bytes are read as whatever follows.
    if (type == 0)
    {
        AffectorGravity* gravity = new AffectorGravity(param);
        // The emitter owns the affector before its tracks are read, so the emitter's destructor
        // deletes it even when that read fails.
        emitter.AddAffector(gravity);
        in.track(gravity->strength);
        in.track(gravity->gravityDirection);
    }
    else if (type == 1)
    {
        AffectorAcc* acc = new AffectorAcc(param);
        emitter.AddAffector(acc);
        in.track(acc->factor);
    }
    return in.ok();
}

void EffectImpl::SetPosition(const core::vector3df& position)
{
    // Only m_nodes are moved; emitters under scene-file nodes or other emitters follow their
    // parents.
    for (scene::ISceneNode* node : m_nodes)
        node->setPosition(position);
}

void EffectImpl::SetScale(const core::vector3df& v)
{
    for (scene::ISceneNode* node : m_nodes)
        if (node->getType() == scene::ESNT_COLLADA_ROOT) node->setScale(v);
    const u32 thirdBits = 0x3EAAAAAA; // 0.33333331, a hair under a third
    float third;
    std::memcpy(&third, &thirdBits, sizeof(third));
    // The mean of the three components becomes the effect's uniform scale, so (1, 2, 3) gives
    // about 2.
    const float m = (v.X + v.Y + v.Z) * third;
    // A zero or unchanged mean changes nothing. A change scales the tracks by the ratio, so going
    // from 2 to 3 scales by 1.5.
    if (m == 0.f || m == m_scale) return;
    ProcessScale(m / m_scale);
    m_scale = m;
}

void EffectImpl::ProcessScale(float factor)
{
    for (IEmitter* emitter : m_emitters)
    {
        // Size lives in the tracks, and each emitter's node scale is held at 1.
        emitter->Scale(factor);
        emitter->setScale(core::vector3df(1, 1, 1));
    }
}

bool EffectImpl::IsFinished()
{
    // Only emitters in m_nodes are asked. An effect with none counts as finished, and an emitter
    // with life -1 never finishes.
    for (scene::ISceneNode* node : m_nodes)
        if (node->getType() == scene::ESNT_EFFECT_EMITTER && !static_cast<IEmitter*>(node)->IsFinished())
            return false;
    return true;
}
