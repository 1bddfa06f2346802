#pragma once
// Attributes hold textures and video drivers by declaration only: the texture type comes with the texture
// manager, which fills in these links when it starts. Until then no texture can exist, and a driver given to
// an attribute set is only carried along.

namespace ostrel
{
namespace video
{
class ITexture;
class IVideoDriver;

// Reference hooks of boost::intrusive_ptr<ITexture>, usable where ITexture is incomplete.
void intrusive_ptr_add_ref(const ITexture* texture);
void intrusive_ptr_release(const ITexture* texture);
} // namespace video

namespace io
{
struct SAttributeVideoLinks
{
    void (*grabTexture)(const video::ITexture* texture);
    void (*dropTexture)(const video::ITexture* texture);
    // The name every texture carries (its path or registered key); never null.
    const char* (*getTextureName)(const video::ITexture* texture);
    void (*grabDriver)(video::IVideoDriver* driver);
    void (*dropDriver)(video::IVideoDriver* driver);
    // The texture that the driver's texture manager answers for a path: the one registered under it, or the
    // one it loads read-only through the file system, or null. The answer carries one reference for the
    // caller.
    video::ITexture* (*getTexture)(video::IVideoDriver* driver, const char* path);
};

// Installs the links (copied); null removes them. Every entry must be set.
void setAttributeVideoLinks(const SAttributeVideoLinks* links);
// The installed links, or null.
const SAttributeVideoLinks* getAttributeVideoLinks();

// Driver references through the links; do nothing without links or for null.
void grabVideoDriver(video::IVideoDriver* driver);
void dropVideoDriver(video::IVideoDriver* driver);
} // namespace io
} // namespace ostrel
