/*
 * Default animator builder: a scene-node animator over the database and its clips record.
 */
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/CSceneNodeAnimator.h"

namespace ostrel
{
namespace collada
{
CSceneNodeAnimator* CColladaFactory::createAnimator(const CColladaDatabase& database, const res::Ref& clips)
{
    return new CSceneNodeAnimator(database, clips);
}
} // namespace collada
} // namespace ostrel
