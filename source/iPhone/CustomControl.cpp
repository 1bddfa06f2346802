/*
 * Implements the native edit box behind menu text entry. The base control keeps the active and
 * edit state, two frames and a UTF-8 value buffer, and the edit box owns a platform text field
 * that it adds to and removes from the shell. Activation registers the field and writes the
 * control's length limit into the global that the GL view checks. The view's delegate callbacks
 * find the control through the field's tag and call BeginEdit or EndEdit, which move the field
 * between the edit frame and the normal frame. Text is copied out of the field into fixed UTF-8
 * and UTF-16 buffers only when asked for.
 */
#include "iPhone/CustomControl.h"
#include "iPhone/EAGLView.h"
#include "platform/Platform.h"
#include <cstring>

// Holds until the first SetActive(true) overwrites it with that control's own limit.
int g_nEditBoxTextLengthMax = 50;

namespace
{
platform::Shell* TheShell()
{
    platform::Platform* p = platform::Platform::current();
    return p ? &p->shell() : nullptr;
}
} // namespace

CCustomControl::CCustomControl(Type type, int orientation)
    : m_eType(type), m_frame{0, 0, 0, 0}, m_editFrame{0, 0, 0, 0}, m_nOrientation(orientation),
      m_bActive(false), m_bEditMode(false), m_nInputTextLengthMax(15)
{
    // Zeroed so that an edit box whose field has never held text returns an empty string from
    // GetValue.
    std::memset(m_value, 0, sizeof m_value);
}

CCustomControl::~CCustomControl() = default;

void CCustomControl::BeginEdit()
{
    // Edit mode is set before the field moves, so an orientation change during editing keeps the
    // edit frame.
    m_bEditMode = true;
    BecomeFirstResponder();
}

void CCustomControl::EndEdit()
{
    m_bEditMode = false;
    ResignFirstResponder();
    // Runs after the field has resigned and only when a callback was set.
    if (m_onReturn) m_onReturn();
}

void CCustomControl::SetActive(bool b)
{
    // Repeating the same state does nothing, so the field is never added to the shell twice.
    if (b == m_bActive) return;
    m_bActive = b;
    if (b)
    {
        RegisterControl();
        // The most recently activated control's limit wins; deactivating a control does not
        // restore the earlier value.
        g_nEditBoxTextLengthMax = m_nInputTextLengthMax;
    }
    else
        UnRegisterControl();
}

void CCustomControl::SetFrame(int x, int y, int w, int h)
{
    m_frame[0] = x, m_frame[1] = y, m_frame[2] = w, m_frame[3] = h;
}

void CCustomControl::SetEditFrame(int x, int y, int w, int h)
{
    m_editFrame[0] = x, m_editFrame[1] = y, m_editFrame[2] = w, m_editFrame[3] = h;
}

const char* CCustomControl::GetValue()
{
    // Static, so the returned pointer stays valid after the call.
    static const char empty[1] = {0};
    return empty;
}

CCustomControl* ControlOfField(const platform::TextField& field)
{
    // Reads back the pointer that Initialize stored in the tag; a tag of 0 gives null, which
    // callers test.
    return reinterpret_cast<CCustomControl*>(field.tag);
}

CCustomEditBox::CCustomEditBox(int orientation) : CCustomControl(TYPE_EDITBOX, orientation), m_pField(nullptr)
{
    std::memset(m_text, 0, sizeof m_text);
    // Runs while m_frame is still all zero, so the field has zero size until RegisterControl calls
    // UpdateFrame.
    Initialize();
}

CCustomEditBox::~CCustomEditBox()
{
    // The shell drops the field before it is deleted, so it keeps no pointer to freed memory.
    if (platform::Shell* shell = TheShell()) shell->removeTextField(m_pField);
    delete m_pField;
}

void CCustomEditBox::Initialize()
{
    m_pField = new platform::TextField;
    m_pField->bounds = {0, 0, m_frame[2], m_frame[3]};
    // Cast to the base first, so ControlOfField's cast back to CCustomControl* lands on the same
    // subobject.
    m_pField->tag = reinterpret_cast<intptr_t>(static_cast<CCustomControl*>(this));
    // The qualified call skips the override and gives the base's empty string.
    m_pField->setText(platform::utf8ToUtf16(CCustomControl::GetValue()));
    // This may still be null if the view does not exist yet; RegisterControl fills it in.
    m_pField->delegate = g_pEAGLView;
}

void CCustomEditBox::RegisterControl()
{
    UpdateFrame();
    // The view may have been made after the field: it is the delegate from now on.
    if (!m_pField->delegate) m_pField->delegate = g_pEAGLView;
    if (platform::Shell* shell = TheShell()) shell->addTextField(m_pField);
}

void CCustomEditBox::UnRegisterControl()
{
    if (platform::Shell* shell = TheShell()) shell->removeTextField(m_pField);
}

void CCustomEditBox::BecomeFirstResponder()
{
    if (!m_pField) return;
    UpdateEditFrame();
    if (platform::Shell* shell = TheShell()) shell->becomeFirstResponder(m_pField);
}

void CCustomEditBox::ResignFirstResponder()
{
    if (!m_pField) return;
    UpdateFrame();
    if (platform::Shell* shell = TheShell()) shell->resignFirstResponder(m_pField);
}

void CCustomEditBox::UpdateFrame()
{
    // Centre and size as the phone's view sets them: the centre at the integer halves.
    const int cx = m_frame[0] + m_frame[2] / 2, cy = m_frame[1] + m_frame[3] / 2;
    // Example: x 10 and w 7 give cx 13 and a left edge of 13 - 3 = 10.
    m_pField->bounds = {cx - m_frame[2] / 2, cy - m_frame[3] / 2, m_frame[2], m_frame[3]};
}

void CCustomEditBox::UpdateEditFrame()
{
    const int cx = m_editFrame[0] + m_editFrame[2] / 2, cy = m_editFrame[1] + m_editFrame[3] / 2;
    m_pField->bounds = {cx - m_editFrame[2] / 2, cy - m_editFrame[3] / 2, m_editFrame[2], m_editFrame[3]};
}

void CCustomEditBox::UpdateOrientation(int o)
{
    if (o == m_nOrientation) return;
    m_nOrientation = o;
    // Picks the frame that matches the current mode.
    if (m_bEditMode)
        UpdateEditFrame();
    else
        UpdateFrame();
}

void CCustomEditBox::SetSecureMode(bool b)
{
    if (m_pField) m_pField->secure = b;
}

const char* CCustomEditBox::GetValue()
{
    // When the field is empty, m_value keeps the last value it copied.
    if (m_pField && !m_pField->text().empty())
    {
        // At most 126 bytes and a terminator, never cutting a UTF-8 sequence in two.
        const std::string utf8 = m_pField->utf8Text();
        size_t n = utf8.size() < 126 ? utf8.size() : 126;
        // Example: if byte 126 of a long string is a continuation byte, n steps back to that
        // character's lead byte, so the partial character is dropped.
        while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(m_value, utf8.data(), n);
        m_value[n] = 0;
    }
    return m_value;
}

unsigned short* CCustomEditBox::GetText()
{
    if (m_pField && !m_pField->text().empty())
    {
        // Bounded to the buffer: a field never holds more than its limit, but the copy does not rely on it.
        const std::u16string& t = m_pField->text();
        // With TEXT_SIZE at 130, at most 129 units are copied, leaving room for the terminator.
        const size_t n = t.size() < TEXT_SIZE - 1 ? t.size() : TEXT_SIZE - 1;
        for (size_t i = 0; i < n; ++i)
            m_text[i] = t[i];
        m_text[n] = 0;
    }
    return m_text;
}

void CCustomEditBox::SetText(const unsigned short* s)
{
    if (!s) return;
    size_t n = 0;
    // Stops at the terminator or at 129 units, so longer input is cut.
    while (s[n] && n < TEXT_SIZE - 1)
        ++n;
    std::memcpy(m_text, s, n * sizeof(unsigned short));
    m_text[n] = 0;
    // The field receives the cut copy, so the field and m_text hold the same text.
    if (m_pField) m_pField->setText(std::u16string(reinterpret_cast<const char16_t*>(m_text), n));
}
