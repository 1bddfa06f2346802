/*
 * Null shaders keep only an id, a name and a hash value equal to the id. A named shader gets its
 * hash at construction. An unnamed shader marks its hash dirty and copies the id into it the first
 * time the hash or size is asked for. The manager gives out one shader per name, reusing the
 * registered one when the name is already known, and its driver pointers stay null until
 * initDriver is called.
 */
#include "ostrel/video/CNullShader.h"
#include "ostrel/video/CNullDriver.h"
#include "ostrel/video/CNullShaderManager.h"

namespace ostrel
{
namespace video
{
// An unnamed shader has id 0; its hash is taken from the id on first use.
CNullShader::CNullShader(CNullDriver* driver)
    : IShader(), HashValue(0), HashDirty(true), ShaderSize(0), Driver(driver)
{
}

// A null name is stored as an empty string.
CNullShader::CNullShader(u16 id, const char* name, CNullDriver* driver)
    : IShader(id, name ? name : ""), HashValue(id), HashDirty(false), ShaderSize(0), Driver(driver)
{
}

// Copies Id into HashValue only once, the first time it runs after the hash is marked dirty.
// Because it is a const method, the members it writes must be declared mutable.
void CNullShader::refreshHash() const
{
    if (HashDirty)
    {
        HashValue = Id;
        HashDirty = false;
    }
}

u32 CNullShader::getHashValue() const
{
    refreshHash();
    return HashValue;
}

u32 CNullShader::getShaderSize() const
{
    refreshHash();
    return ShaderSize;
}

void CNullShader::serializeAttributes(io::IAttributes* out) const
{
    IShader::serializeAttributes(out);
}

// Loading may replace Id, so the hash is set again from the new id.
void CNullShader::deserializeAttributes(io::IAttributes* in)
{
    IShader::deserializeAttributes(in);
    HashValue = Id;
    HashDirty = false;
}

// Shaders created before initDriver is called are handed a null driver pointer.
CNullShaderManager::CNullShaderManager() : IShaderManager(nullptr), NullDriver(nullptr) {}

void CNullShaderManager::initDriver(CNullDriver* driver)
{
    NullDriver = driver;
    Driver = driver;
}

// A null name gives an empty pointer, and a known name returns the shader already registered. A
// new name takes the next free id. Passing false to the intrusive_ptr adopts the reference from
// new without adding another one.
boost::intrusive_ptr<IShader> CNullShaderManager::createShader(const char* name)
{
    if (!name) return boost::intrusive_ptr<IShader>();
    const u16 id = getId(name);
    if (id == InvalidID)
    {
        boost::intrusive_ptr<IShader> shader(new CNullShader(getNextFreeId(), name, NullDriver), false);
        insert(shader->getName(), shader, false);
        return shader;
    }
    return get(id);
}

// Ignores the name, so the shader has id 0 and is never inserted into the manager.
boost::intrusive_ptr<IShader> CNullShaderManager::createEmptyShader(const char* /*name*/)
{
    return boost::intrusive_ptr<IShader>(new CNullShader(NullDriver), false);
}
} // namespace video
} // namespace ostrel
