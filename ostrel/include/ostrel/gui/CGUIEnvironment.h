#pragma once
#include "ostrel/gui/IGUIEnvironment.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IOSOperator;
namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
namespace gui
{
// The GUI environment the device makes. It holds the file system, the driver and the OS
// information for the elements, skin and fonts built on it.
class CGUIEnvironment : public IGUIEnvironment
{
public:
    CGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, video::IVideoDriver* driver,
                    IOSOperator* osOperator);
    ~CGUIEnvironment() override;

    void setUserEventReceiver(IEventReceiver* receiver) override { UserReceiver = receiver; }
    IEventReceiver* getUserEventReceiver() const { return UserReceiver; }
    IGUIFont* getFont(const c8*) override { return nullptr; }
    IGUIFont* getBuiltInFont() const override { return nullptr; }

    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    video::IVideoDriver* getVideoDriver() const { return Driver; }
    IOSOperator* getOSOperator() const { return Operator; }

private:
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    video::IVideoDriver* Driver;
    IOSOperator* Operator;
    IEventReceiver* UserReceiver;
};
} // namespace gui
} // namespace ostrel
