#pragma once
// Every animator class of the engine, for the factories that create them by type.
#include "ostrel/scene/CSceneNodeAnimatorCameraFPS.h"
#include "ostrel/scene/CSceneNodeAnimatorCameraMaya.h"
#include "ostrel/scene/CSceneNodeAnimatorCollisionResponse.h"
#include "ostrel/scene/CSceneNodeAnimatorDelete.h"
#include "ostrel/scene/CSceneNodeAnimatorFlyCircle.h"
#include "ostrel/scene/CSceneNodeAnimatorFlyStraight.h"
#include "ostrel/scene/CSceneNodeAnimatorFollowSpline.h"
#include "ostrel/scene/CSceneNodeAnimatorRotation.h"
#include "ostrel/scene/CSceneNodeAnimatorTexture.h"
