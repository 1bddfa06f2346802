#include "ostrel/video/CMaterialRendererManager.h"

namespace ostrel
{
namespace video
{
struct CMaterialRendererManager::SCreationState
{
};

CMaterialRendererManager::CMaterialRendererManager(IVideoDriver* driver)
    : Driver(driver), CreationState(nullptr), PendingId(0xffff), BuiltInTypesBuilt(false)
{
    for (u16& id : BuiltInIds)
        id = 0xffff;
}

CMaterialRendererManager::~CMaterialRendererManager()
{
    delete CreationState;
}
} // namespace video
} // namespace ostrel
