#include "ostrel/scene/CSceneManager.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace scene
{
CSceneManager::CSceneManager(video::IVideoDriver* driver,
                             const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                             gui::ICursorControl* cursorControl, IMeshCache* meshCache,
                             gui::IGUIEnvironment* gui)
    : Driver(driver), FileSystem(fileSystem), CursorControl(cursorControl), GUIEnvironment(gui),
      MeshCache(meshCache), CurrentRenderedNode(nullptr), CurrentRenderedNodeUserData(nullptr),
      CurrentRenderedNodeValue(0)
{
    if (Driver) Driver->grab();
    if (CursorControl) CursorControl->grab();
    if (GUIEnvironment) GUIEnvironment->grab();
}

CSceneManager::~CSceneManager()
{
    if (GUIEnvironment) GUIEnvironment->drop();
    if (CursorControl) CursorControl->drop();
    if (Driver) Driver->drop();
}

ISceneNode* CSceneManager::getCurrentRenderedNode(void** userData, int* value) const
{
    if (CurrentRenderedNode)
    {
        if (userData) *userData = CurrentRenderedNodeUserData;
        if (value) *value = CurrentRenderedNodeValue;
    }
    return CurrentRenderedNode;
}
} // namespace scene
} // namespace ostrel
