#include "ostrel/ps/PSManager.h"
#include "ostrel/ps/PModels.h"
#include "ostrel/ps/PRenderDataBillboardModel.h"

namespace ostrel
{
namespace ps
{
namespace
{
// The composed system: the template and the nine models over one context, in this order.
class Mixin : public IParticleSystem,
              public PGenerationModel,
              public PSizeModel,
              public PColorModel,
              public PEmitterModel,
              public PMotionModel,
              public PForcesModel,
              public PSpinModel,
              public PLifeModel,
              public PRenderDataBillboardModel
{
};
} // namespace

IParticleSystem* PSManager::createParticleSystem()
{
    return new Mixin();
}

PRenderDataBillboardModel* PSManager::getRenderData(IParticleSystem* system)
{
    return dynamic_cast<PRenderDataBillboardModel*>(system);
}

PSManager& PSManager::instance()
{
    static PSManager manager;
    return manager;
}
} // namespace ps
} // namespace ostrel
