#pragma once
// Native text-entry overlays: a single-line text field laid over the GL view where a menu needs the player
// to type (profile name, online login and password). The platform's text field does the editing; the GL
// view is its delegate, limits its length and tells the control when editing begins and ends.
#include "platform/Shell.h"
#include <functional>

// The most characters the active field grows to by typing or pasting; activating a control sets it.
extern int g_nEditBoxTextLengthMax;

class CCustomControl
{
public:
    enum Type
    {
        TYPE_EDITBOX = 0
    };
    enum
    {
        VALUE_SIZE = 129
    };

    CCustomControl(Type type, int orientation);
    virtual ~CCustomControl();
    CCustomControl(const CCustomControl&) = delete;
    CCustomControl& operator=(const CCustomControl&) = delete;

    virtual void RegisterControl() {}
    virtual void UnRegisterControl() {}
    virtual void ResignFirstResponder() {}
    virtual void BecomeFirstResponder() {}
    virtual void BeginEdit();
    virtual void EndEdit();
    virtual bool IsActive() const { return m_bActive; }
    virtual void SetActive(bool b);
    virtual void SetFrame(int x, int y, int w, int h);
    virtual void SetEditFrame(int x, int y, int w, int h);
    virtual void SetValue(const char*) {}
    virtual const char* GetValue();
    virtual void UpdateOrientation(int o) = 0;

    void SetInputTextLengthMax(int n) { m_nInputTextLengthMax = n; }
    int GetInputTextLengthMax() const { return m_nInputTextLengthMax; }
    bool IsEditMode() const { return m_bEditMode; }

    Type m_eType;
    int m_frame[4];
    int m_editFrame[4];
    int m_nOrientation;
    bool m_bActive;
    bool m_bEditMode;
    // Called when Return ends the edit (the menu goes on as its command button would).
    std::function<void()> m_onReturn;
    int m_nInputTextLengthMax;
    char m_value[VALUE_SIZE];
};

class CCustomEditBox : public CCustomControl
{
public:
    enum
    {
        TEXT_SIZE = 130
    };

    explicit CCustomEditBox(int orientation);
    ~CCustomEditBox() override;

    void RegisterControl() override;
    void UnRegisterControl() override;
    void ResignFirstResponder() override;
    void BecomeFirstResponder() override;
    const char* GetValue() override;
    void UpdateOrientation(int o) override;

    void SetSecureMode(bool b);
    bool IsSecureMode() const { return m_pField && m_pField->secure; }
    // The field's text as UTF-16 (the buffer keeps the last text when the field is empty).
    unsigned short* GetText();
    void SetText(const unsigned short* s);
    void UpdateFrame();
    void UpdateEditFrame();

    platform::TextField* Field() { return m_pField; }

    unsigned short m_text[TEXT_SIZE];

private:
    void Initialize();
    platform::TextField* m_pField;
};

// The control of a native field (the field's tag), or null.
CCustomControl* ControlOfField(const platform::TextField& field);
