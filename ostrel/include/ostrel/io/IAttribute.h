#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/line2d.h"
#include "ostrel/core/line3d.h"
#include "ostrel/core/plane3d.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/quaternion.h"
#include "ostrel/core/rect.h"
#include "ostrel/core/triangle3d.h"
#include "ostrel/core/vector2d.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/core/vector4d.h"
#include "ostrel/io/EAttributes.h"
#include "ostrel/io/SAttributeVideoLinks.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace io
{
typedef core::vector<core::stringw> SStringWArray;
typedef core::vector<core::stringc> SStringArray;

// One named, typed value of an attribute set. Every value type has a class; each answers the value types it
// can convert to and from, and the rest keep the fixed values below. The wide text is the form stored in XML.
class IAttribute : public IReferenceCounted
{
public:
    IAttribute(const char* name, bool flag) : Name(name ? name : ""), Flag(flag) {}

    const core::stringc& getName() const { return Name; }
    bool getFlag() const { return Flag; }

    virtual s32 getInt() const { return 0; }
    virtual f32 getFloat() const { return 0.0f; }
    virtual video::SColorf getColorf() const { return video::SColorf(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual video::SColor getColor() const { return video::SColor(255, 255, 255, 255); }
    // The wide text narrowed.
    virtual core::stringc getString() const;
    virtual core::stringw getStringW() const { return core::stringw(); }
    virtual SStringWArray getArray() const { return SStringWArray(); }
    virtual bool getBool() const { return false; }
    virtual void getBinary(void* out, s32 maxLength) const
    {
        (void)out;
        (void)maxLength;
    }
    virtual core::vector3df getVector3d() const { return core::vector3df(0, 0, 0); }
    virtual core::vector4df getVector4d() const { return core::vector4df(0, 0, 0, 0); }
    virtual core::position2di getPosition() const { return core::position2di(0, 0); }
    virtual core::recti getRect() const { return core::recti(0, 0, 0, 0); }
    virtual core::quaternion getQuaternion() const { return core::quaternion(0, 0, 0, 1); }
    virtual core::matrix4 getMatrix() const { return core::matrix4(); }
    virtual core::triangle3df getTriangle() const;
    virtual core::vector2df getVector2d() const { return core::vector2df(0, 0); }
    virtual core::vector2di getVector2di() const { return core::vector2di(0, 0); }
    virtual core::line2df getLine2d() const { return core::line2df(0, 0, 1, 1); }
    virtual core::line2di getLine2di() const { return core::line2di(0, 0, 1, 1); }
    virtual core::line3df getLine3d() const { return core::line3df(0, 0, 0, 1, 1, 1); }
    virtual core::line3di getLine3di() const { return core::line3di(0, 0, 0, 1, 1, 1); }
    virtual core::dimension2di getDimension2d() const { return core::dimension2di(0, 0); }
    virtual core::aabbox3df getBBox() const { return core::aabbox3df(-1, -1, -1, 1, 1, 1); }
    virtual core::plane3df getPlane() const;
    virtual boost::intrusive_ptr<video::ITexture> getTexture() const;
    virtual const char* getEnum() const { return nullptr; }
    virtual void* getUserPointer() const { return nullptr; }

    virtual void setInt(s32) {}
    virtual void setFloat(f32) {}
    virtual void setString(const char*) {}
    // Narrows the text and hands it to the 8-bit form.
    virtual void setString(const wchar_t* text);
    virtual void setArray(SStringWArray) {}
    virtual void setColor(video::SColorf) {}
    virtual void setColor(video::SColor) {}
    virtual void setBool(bool) {}
    virtual void setBinary(void*, s32) {}
    virtual void setVector3d(const core::vector3df&) {}
    virtual void setVector4d(const core::vector4df&) {}
    virtual void setPosition(core::position2di) {}
    virtual void setRect(core::recti) {}
    virtual void setQuaternion(core::quaternion) {}
    virtual void setMatrix(core::matrix4) {}
    virtual void setTriangle(core::triangle3df) {}
    virtual void setVector2d(core::vector2df) {}
    virtual void setVector2d(core::vector2di) {}
    virtual void setLine2d(core::line2df) {}
    virtual void setLine2d(core::line2di) {}
    virtual void setLine3d(core::line3df) {}
    virtual void setLine3d(core::line3di) {}
    virtual void setDimension2d(core::dimension2di) {}
    virtual void setBBox(core::aabbox3df) {}
    virtual void setPlane(core::plane3df) {}
    virtual void setUserPointer(void*) {}
    virtual void setEnum(const char*, const char* const*) {}
    virtual void setTexture(boost::intrusive_ptr<video::ITexture>) {}

    virtual E_ATTRIBUTE_TYPE getType() const = 0;
    virtual const wchar_t* getTypeString() const = 0;

protected:
    core::stringc Name;
    bool Flag;
};

// Text rules shared by every attribute class.
namespace attr
{
// Keeps the low 8 bits of each wide character.
core::stringc narrow(const wchar_t* text);
core::stringc narrow(const core::stringw& text);
// Takes each byte as a signed number.
core::stringw widen(const char* text);
core::stringw widen(const core::stringc& text);
// "%d".
core::stringc intText(s32 value);
core::stringw intTextW(s32 value);
// What an output string stream with default settings writes for a float ("%g").
core::stringc floatText(f32 value);
// Float to int toward zero; beyond the int range it saturates, NaN gives 0.
s32 truncateToInt(f32 value);
// Copies text into target (targetSize bytes or characters), cut to fit and terminated; answers the text's
// length.
size_t copyBounded(const char* text, size_t length, char* target, size_t targetSize);
size_t copyBounded(const wchar_t* text, size_t length, wchar_t* target, size_t targetSize);
} // namespace attr
} // namespace io
} // namespace ostrel
