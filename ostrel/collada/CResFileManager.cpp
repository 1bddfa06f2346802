#include "ostrel/collada/CResFileManager.h"

namespace ostrel
{
namespace collada
{
CResFileManager* CResFileManager::Inst = nullptr;

CResFileManager::CResFileManager(IDevice* device) : Device(device), AutoUnload(true)
{
    Inst = this;
}

CResFileManager::~CResFileManager()
{
    if (Inst == this) Inst = nullptr;
}
} // namespace collada
} // namespace ostrel
