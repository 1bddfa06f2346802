#pragma once
#include "ostrel/core/vector3d.h"
#include <vector>

class IAffector;
class IEmitter;
namespace ostrel
{
namespace collada
{
class CColladaFactory;
}
namespace io
{
class IReadFile;
}
namespace scene
{
class ISceneNode;
}
namespace video
{
class IVideoDriver;
}
} // namespace ostrel

// One ".beff" effect file brought to life in the engine scene: scene-file roots and trees of
// emitters under the scene root (or under a named node of a scene file of the same effect).
//
// The reader refuses a file that ends inside a record or holds counts past these caps (nothing
// of a refused file stays in the scene):
class EffectImpl
{
public:
    enum
    {
        MAX_NODES = 256,     // top-level records of a file
        MAX_EMITTERS = 64,   // emitters of a file, children included
        MAX_CHILD_DEPTH = 8, // nesting of child emitter records
        MAX_KEYS = 1024,     // keys of one track
        MAX_AFFECTORS = 32,  // affectors of one emitter
        NAME_BUFFER = 512,   // file and texture names keep at most 511 bytes
        UID_BUFFER = 256     // attachment UIDs keep at most 255 bytes
    };

    // Builds a scene file into a root node (type "daer") with one reference for the caller, or null.
    // By default the engine's scene-file database builds it, with its animator on the root; a program
    // (or a test) may put another in its place. Without one, scene-file records are skipped.
    typedef ostrel::scene::ISceneNode* (*SceneFileBuilder)(ostrel::video::IVideoDriver* driver,
                                                           const char* fileName,
                                                           ostrel::collada::CColladaFactory* factory);
    static void SetSceneFileBuilder(SceneFileBuilder builder);
    static SceneFileBuilder GetSceneFileBuilder();
    // The default: CColladaDatabase::constructScene with the given factory.
    static ostrel::scene::ISceneNode* BuildSceneFile(ostrel::video::IVideoDriver* driver,
                                                     const char* fileName,
                                                     ostrel::collada::CColladaFactory* factory);

    EffectImpl();
    virtual ~EffectImpl();
    EffectImpl(const EffectImpl&) = delete;
    EffectImpl& operator=(const EffectImpl&) = delete;

    bool LoadEffect(const char* fileName);
    // Reads an effect from an open file (the name is kept as the effect's name).
    bool LoadEffect(ostrel::io::IReadFile* file);
    void SetPosition(const ostrel::core::vector3df& position);
    void SetScale(const ostrel::core::vector3df& scale);
    void SetScale(float scale) { m_scale = scale; }
    // The game's forms of the two above.
    virtual void SetPosition(float x, float y, float z) { SetPosition(ostrel::core::vector3df(x, y, z)); }
    virtual void SetScale(float x, float y, float z) { SetScale(ostrel::core::vector3df(x, y, z)); }
    bool IsFinished();
    const char* GetName() const { return m_name; }

    float m_scale;
    std::vector<ostrel::scene::ISceneNode*> m_nodes;
    std::vector<IEmitter*> m_emitters;
    unsigned char m_releaseWhenFinished;
    char* m_name;

private:
    class Reader;
    IEmitter* LoadEmitter(Reader& in, ostrel::scene::ISceneNode* attachmentScene, int depth);
    bool LoadParticleDef(Reader& in, IEmitter& emitter);
    bool LoadAffector(Reader& in, IEmitter& emitter);
    void AddNode(ostrel::scene::ISceneNode* node);
    void SetName(const char* name);
    void ProcessScale(float factor);
    void Clear();
};
