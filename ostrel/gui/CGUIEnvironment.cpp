#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/IOSOperator.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace gui
{
CGUIEnvironment::CGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                 video::IVideoDriver* driver, IOSOperator* osOperator)
    : FileSystem(fileSystem), Driver(driver), Operator(osOperator), UserReceiver(nullptr)
{
    if (Driver) Driver->grab();
    if (Operator) Operator->grab();
}

CGUIEnvironment::~CGUIEnvironment()
{
    if (Operator) Operator->drop();
    if (Driver) Driver->drop();
}
} // namespace gui
} // namespace ostrel
