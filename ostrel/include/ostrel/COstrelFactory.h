#pragma once
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IOSOperator;
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace io
{
class IFileSystem;
}
namespace scene
{
class CSceneManager;
}
namespace video
{
class IVideoDriver;
}

// Makes the device's file system, scene manager and GUI environment. An application that wants
// other implementations stores its own factory in s_instance before the device is created.
class COstrelFactory
{
public:
    virtual ~COstrelFactory() {}

    // The factory in use; a default one, made once, when none was stored.
    static COstrelFactory* getInstance();
    static COstrelFactory* s_instance;

    // The returned pointer holds the only reference.
    virtual boost::intrusive_ptr<io::IFileSystem> createFileSystem();
    // The caller owns the returned reference.
    virtual scene::CSceneManager* createSceneManager(video::IVideoDriver* driver,
                                                     const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                                     gui::ICursorControl* cursorControl,
                                                     gui::IGUIEnvironment* gui);
    // The caller owns the returned reference.
    virtual gui::IGUIEnvironment*
    createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, video::IVideoDriver* driver,
                         IOSOperator* osOperator);
};
} // namespace ostrel
