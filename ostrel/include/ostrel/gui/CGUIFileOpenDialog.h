#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/gui/IGUIFileOpenDialog.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace io
{
class CFileList;
class IFileSystem;
} // namespace io
namespace gui
{
class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

class CGUIFileOpenDialog : public IGUIFileOpenDialog
{
public:
    // 350 x 250, centred in the parent, which must be given; lists the working directory at once.
    CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    ~CGUIFileOpenDialog() override;

    const wchar_t* getFileName() const override { return FileName.c_str(); }
    bool onEvent(const SEvent& event) override;
    void draw() override;

    IGUIButton* getOKButton() const { return OKButton; }
    IGUIButton* getCancelButton() const { return CancelButton; }
    IGUIButton* getCloseButton() const { return CloseButton; }
    IGUIListBox* getFileBox() const { return FileBox; }
    IGUIStaticText* getFileNameText() const { return FileNameText; }
    bool isDragging() const { return Dragging; }

private:
    // The working directory's entries into the list, its path into the line above it.
    void fillListBox();
    bool toParent(const SEvent& event);
    // Tells the parent and leaves the tree.
    bool finish(EGUI_EVENT_TYPE kind);

    core::position2d<s32> DragStart;
    core::stringw FileName;
    bool Dragging;
    IGUIButton* CloseButton;
    IGUIButton* OKButton;
    IGUIButton* CancelButton;
    IGUIListBox* FileBox;
    IGUIStaticText* FileNameText;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    io::CFileList* FileList;
};
} // namespace gui
} // namespace ostrel
