#pragma once
// Stand-in for the editor controls and dialogs until they are built, under
// the real names: the font step the layouts use to fit a label, the least
// question dialog (one button per answer, the first answer reported once,
// then the dialog destroyed through DestroyLater), the value dialog's
// fields with the setters the builders use, and the least colour picker (a
// colour wheel over its whole area, UIColorPickerStandIn.cpp). Only the
// picker draws. The editor controls subsystem replaces this file and keeps
// the short Question forms and the value dialog's setters
// (UIDialogsStandIn.cpp).
//
// Thread-safety: main thread (reads console variables).

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CUIWindowSkin;

// The UI font name (ui_font, an underscore and a size) for the given font's
// size minus step; empty when that size lies below smallest or
// ui_font_size_min, above largest or ui_font_size_max, or when the font
// carries no size.
String GetSmallerFont(const String& font, int smallest, int largest, int step);

// Hears a dialog's answer.
class CUIDialogObserver
{
public:
    virtual void OnDialogAnswer(int dialogId, int answer) = 0;
    virtual ~CUIDialogObserver() = default;
};

// A modal dialog: counted in CUIDialogs::m_dialogsActive from its
// construction to its first answer.
class CUIDialogContainer : public CUIContainer, public CUIItemObserver
{
public:
    explicit CUIDialogContainer(CUIDialogObserver* observer);

    const char* GetClassName() const override { return "CUIDialogContainer"; }
    // With exactly two answers, Escape (27) or key 183 answers 1.
    bool OnKeyEvent(int key, bool down) override;
    // A click on an answer button answers with its index.
    void OnControlClicked(Ptr<CUIControl> control) override;

    // Only the first call counts: the observer hears it and the dialog goes.
    void Answer(int answer);

    int32_t m_dialogId = -1;
    CUIDialogObserver* m_observer;  // not owned
    TDynArray<UniString> m_answers; // the non-empty answers, in order
    TDynArray<Ptr<CUIControlButton>> m_buttons;
    bool m_answered = false;
};

class CUIDialogQuestion : public CUIDialogContainer
{
public:
    CUIDialogQuestion(Ptr<CUIItem> parent, const UniString& caption, const UniString& message, const UniString& answer1,
                      const UniString& answer2, const UniString& answer3, CUIDialogObserver* observer,
                      Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem);

    const char* GetClassName() const override { return "CUIDialogQuestion"; }

    UniString m_caption;
    UniString m_message;
    Ptr<CUIWindowSkin> m_skin;
    Ptr<CUIItem> m_extraItem;
};

// The value dialog's share that the builders touch.
class CUIDialogValue : public CUIDialogContainer
{
public:
    explicit CUIDialogValue(CUIDialogObserver* observer = nullptr)
        : CUIDialogContainer(observer)
    {
    }

    const char* GetClassName() const override { return "CUIDialogValue"; }

    // Line edits only.
    void SetTextAllowedChars(const UniString& allowedChars);
    // Line edits only: a new length cuts the text without a value notice.
    void SetTextMaxLength(int maxLength);
    // Refusing an empty value makes the first button read-only while the
    // text is empty.
    void AllowEmptyValue(bool allow);

    Ptr<CUIControl> m_valueControl;
    Ptr<CUIControlButton> m_firstButton; // the confirming one; may be null
    bool m_allowEmpty = true;
    bool m_valueValid = true; // Enter accepts the value only while set
};

class CUIDialogs
{
public:
    static Ptr<CUIDialogQuestion> Question(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                           const UniString& answer1, const UniString& answer2, const UniString& answer3,
                                           CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                           Ptr<CUIItem> extraItem);
    // The one-answer question: Escape does not answer.
    static Ptr<CUIDialogQuestion> Question(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                           const UniString& answer1, CUIDialogObserver* observer,
                                           Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem);
    // The two-answer question: Escape answers 1.
    static Ptr<CUIDialogQuestion> Question(Ptr<CUIItem> parent, const UniString& caption, const UniString& message,
                                           const UniString& answer1, const UniString& answer2,
                                           CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                           Ptr<CUIItem> extraItem);

    static inline int32_t m_dialogsActive = 0;
};

// The colour picker of the editor dialogs, least form: an unsigned control
// whose value is the packed colour, with the HDR intensity beside it, over
// one colour wheel that fills its area. The wheel is kept in step with the
// value through SetColorHSL; every pick on it updates the value first and
// then tells the observers (OnControlValueChanged). Alpha and intensity are
// carried, not edited.
class CUIControlColorPicker : public CUIControl, public CUIItemObserver
{
public:
    CUIControlColorPicker(bool alpha, bool hdr, const ColorHDR& colour);

    // Destroys the wheel too.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColorPicker"; }
    String GetControlType() override;
    // Presses and drags go to the wheel.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    // The wheel's size hints.
    bool PrecalculateSize() override;
    bool Precalculate(const Vec2& size) override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    // A pick on the wheel.
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    unsigned Value() const { return m_uintValue ? *m_uintValue : 0u; }

    bool m_alpha;
    bool m_hdr;
    float m_intensity; // 1 unless hdr
    Ptr<CUIControlColorCircle> m_circle;

private:
    bool m_syncing = false; // the wheel is being set from the value
};
