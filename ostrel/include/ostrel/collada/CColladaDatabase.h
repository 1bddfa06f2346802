#pragma once
// A handle on one loaded scene file and the factory that builds engine objects from its records. Every
// object built from a file keeps a copy, so the file stays loaded while anything built from it lives.
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/res/File.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
class CMaterialRendererManager;
} // namespace video
namespace collada
{
class CResFile;

class CColladaDatabase
{
public:
    // Record categories of find, searched in this order.
    enum E_CATEGORY : u32
    {
        EC_ANIMATION = 1,
        EC_ANIMATION_CLIP = 2,
        EC_IMAGE = 4,
        EC_EFFECT = 8,
        EC_MATERIAL = 16,
        EC_GEOMETRY = 32,
        EC_CONTROLLER = 64,
        EC_VISUAL_SCENE = 128
    };

    CColladaDatabase() : File(nullptr), Factory(nullptr) {}
    // The file through the cache (loaded on a miss); no file when it cannot be had.
    CColladaDatabase(const char* fileName, CColladaFactory* factory);
    explicit CColladaDatabase(CResFile* file, CColladaFactory* factory = nullptr);
    // A copy always takes its own reference, which the destructor releases.
    CColladaDatabase(const CColladaDatabase& other);
    CColladaDatabase& operator=(const CColladaDatabase& other);
    // Releases the file; when the cache unloads unused files and only the cache still holds it, the
    // file is unloaded.
    ~CColladaDatabase();

    CResFile* getFile() const { return File; }
    CColladaFactory* getFactory() const { return Factory; }
    res::Ref getRoot() const;
    const char* getVersion() const;
    // The i-th animation, geometry or controller record; null for an index at or past the count.
    res::Ref getAnimation(u32 i) const;
    res::Ref getGeometry(u32 i) const;
    res::Ref getController(u32 i) const;
    // The first record whose id equals `id` among the categories set in `categories` (searched in the
    // order of E_CATEGORY); `categories` becomes the one found. Null, `categories` unchanged, when none.
    res::Ref find(const char* id, u32& categories) const;

    // The renderer of the effect of that id, built by the factory; null when the file lacks it or the
    // driver has no profile for it.
    CColladaFactory::RendererPtr constructEffect(video::IVideoDriver* driver, const char* name,
                                                 CRootSceneNode* root) const;

    // Builds the driver's built-in material types from the effects of a default-effects file; false
    // when the file cannot be had. Installed as the material system's reader by the file manager.
    static bool readBuiltInTypes(video::CMaterialRendererManager& manager, const char* fileName);

    // The factory of the engine's own classes.
    static CColladaFactory DefaultFactory;

private:
    void release();

    CResFile* File;
    CColladaFactory* Factory;
};
} // namespace collada
} // namespace ostrel
