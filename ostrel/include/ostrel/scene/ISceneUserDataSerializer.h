#pragma once

namespace ostrel
{
namespace io
{
class IAttributes;
}
namespace scene
{
class ISceneNode;

// The caller's own data stored with the nodes of a scene description file. Not counted: the scene
// manager uses it only during one save or load.
class ISceneUserDataSerializer
{
public:
    virtual ~ISceneUserDataSerializer() {}

    // A node's element has been read completely.
    virtual void onNodeLoaded(ISceneNode* node) = 0;
    // One attribute block of a node's user data.
    virtual void onUserDataLoaded(ISceneNode* node, io::IAttributes* userData) = 0;
    // The data to store for a node, or null; the scene manager releases the set after writing it.
    virtual io::IAttributes* getUserDataToSave(ISceneNode* node) = 0;
};
} // namespace scene
} // namespace ostrel
