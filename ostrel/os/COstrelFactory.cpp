/*
 * Creates the file system, scene manager and GUI environment for the device through one
 * process-wide factory object. getInstance falls back to a function-local default factory when no
 * instance has been set, and from then on returns whatever s_instance points at.
 */
#include "ostrel/COstrelFactory.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/scene/CSceneManager.h"

namespace ostrel
{
COstrelFactory* COstrelFactory::s_instance = nullptr;

COstrelFactory* COstrelFactory::getInstance()
{
    if (!s_instance)
    {
        static COstrelFactory defaultFactory;
        s_instance = &defaultFactory;
    }
    return s_instance;
}

boost::intrusive_ptr<io::IFileSystem> COstrelFactory::createFileSystem()
{
    return boost::intrusive_ptr<io::IFileSystem>(new io::CFileSystem());
}

scene::CSceneManager*
COstrelFactory::createSceneManager(video::IVideoDriver* driver,
                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                   gui::ICursorControl* cursorControl, gui::IGUIEnvironment* gui)
{
    // The scene manager gets the given driver, file system, cursor and GUI, with null as its
    // fourth argument.
    return new scene::CSceneManager(driver, fileSystem, cursorControl, nullptr, gui);
}

gui::IGUIEnvironment*
COstrelFactory::createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                     video::IVideoDriver* driver, IOSOperator* osOperator)
{
    return new gui::CGUIEnvironment(fileSystem, driver, osOperator);
}
} // namespace ostrel
