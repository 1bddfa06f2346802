#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// A dialog that lists the file system's working directory, enters folders and reports the file picked.
class IGUIFileOpenDialog : public IGUIElement
{
public:
    IGUIFileOpenDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_FILE_OPEN_DIALOG, environment, parent, id, rectangle)
    {
    }

    // The full name of the picked file; empty while none is picked.
    virtual const wchar_t* getFileName() const = 0;
};
} // namespace gui
} // namespace ostrel
