#pragma once
#include "ostrel/IObject.h"
#include "ostrel/IReferenceCounted.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
namespace scene
{
class IMeshCache;
class ISceneNode;

// The scene graph's manager. It holds the services the scene draws and loads with.
class CSceneManager : public virtual IReferenceCounted, public IObject
{
public:
    CSceneManager(video::IVideoDriver* driver, const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                  gui::ICursorControl* cursorControl, IMeshCache* meshCache, gui::IGUIEnvironment* gui);
    ~CSceneManager() override;

    // The node being drawn during drawAll, null outside it; also its user data and value.
    ISceneNode* getCurrentRenderedNode(void** userData = nullptr, int* value = nullptr) const;

    video::IVideoDriver* getVideoDriver() const { return Driver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    gui::ICursorControl* getCursorControl() const { return CursorControl; }
    gui::IGUIEnvironment* getGUIEnvironment() const { return GUIEnvironment; }
    IMeshCache* getMeshCache() const { return MeshCache; }

protected:
    video::IVideoDriver* Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    gui::ICursorControl* CursorControl;
    gui::IGUIEnvironment* GUIEnvironment;
    IMeshCache* MeshCache;
    ISceneNode* CurrentRenderedNode;
    void* CurrentRenderedNodeUserData;
    int CurrentRenderedNodeValue;
};
} // namespace scene
} // namespace ostrel
