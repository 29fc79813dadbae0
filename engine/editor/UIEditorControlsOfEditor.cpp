/*
 * Gives the UI toolkit access to the editor's own controls and dialogs through the
 * IUIEditorControls interface, so that toolkit code need not know their classes. The creating
 * calls return a new control as a plain CUIControl pointer. The calls that later bind or query
 * such a control take it back as a CUIControl reference and find the real class with a
 * dynamic_cast, so a control of another kind gives a neutral result instead of an error. The
 * dialog calls forward to CUIDialogs. The object holds no state, and all callers share one
 * instance.
 */
#include "engine/editor/UIEditorControlsOfEditor.h"

#include "engine/editor/UIControlColorPicker.h"
#include "engine/editor/UIControlFileChooser.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/editor/UIControlVector.h"
#include "engine/editor/UIDialogColor.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIEditorControls.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
class CEditorUIControls final : public IUIEditorControls
{
public:
    Ptr<CUIControl> LineEditWithSlider(CUIControl::EValueType type, float value, float minimum, float maximum,
                                       bool vertical, int width, int decimals, bool readOnly) override
    {
        return Ptr<CUIControl>(
            new CUIControlLineEditWithSlider(type, value, minimum, maximum, vertical, width, decimals, readOnly));
    }
    // Returns null for any control that is not the composite. The composite owns the edit, so the
    // raw pointer must not be kept longer than the composite lives.
    CUIControlLineEdit* LineEditOf(CUIControl& control) override
    {
        auto* composite = dynamic_cast<CUIControlLineEditWithSlider*>(&control);
        return composite ? composite->m_lineEdit.Get() : nullptr;
    }
    // Follows the same rules as LineEditOf, for the slider half of the composite.
    CUIControlSlider* SliderOf(CUIControl& control) override
    {
        auto* composite = dynamic_cast<CUIControlLineEditWithSlider*>(&control);
        return composite ? composite->m_slider.Get() : nullptr;
    }
    Ptr<CUIControl> Vector(int count, int width, bool vertical, int decimals, bool copyPaste, bool sliders,
                           const Vec2* ranges) override
    {
        return Ptr<CUIControl>(new CUIControlVector(count, width, vertical, decimals, copyPaste, sliders, ranges));
    }
    // The three overloads differ only in the vector's type and share the template below.
    void BindVector(CUIControl& control, Vec2* vector) override { Bind(control, vector); }
    void BindVector(CUIControl& control, Vec3* vector) override { Bind(control, vector); }
    void BindVector(CUIControl& control, Vec4* vector) override { Bind(control, vector); }
    Ptr<CUIControl> FileChooser(String historyVariable, String root, bool lockDirectories, bool hideLockedPart,
                                String mask, bool allowNewName, bool clearButton, bool openButton) override
    {
        return Ptr<CUIControl>(new CUIControlFileChooser(historyVariable, root, lockDirectories, hideLockedPart, mask,
                                                         allowNewName, clearButton, openButton));
    }
    Ptr<CUIControl> ColorPicker(bool alpha, bool hdr, const ColorHDR& colour) override
    {
        return Ptr<CUIControl>(new CUIControlColorPicker(alpha, hdr, colour));
    }
    // A control that is not a colour picker gives 1, which leaves a colour unscaled when a caller
    // multiplies by it.
    float ColorPickerIntensity(const CUIControl& picker) const override
    {
        const auto* colourPicker = dynamic_cast<const CUIControlColorPicker*>(&picker);
        return colourPicker ? colourPicker->m_intensity : 1.0f;
    }
    void ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                     CUIControl::EValueType type, float value, float minimum, float maximum,
                     CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin) override
    {
        // The returned pointer is dropped on purpose: the forms manager holds the dialog, and the
        // answer comes through the observer. Passing -1 for both bounds gives a plain line edit
        // without a slider.
        CUIDialogs::ChooseValue(parent, caption, label, type, value, minimum, maximum, observer, skin);
    }
    void ChooseColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour, bool alphaRow,
                     bool intensityRow, CUIDialogObserver* observer) override
    {
        CUIDialogs::ChooseColor(parent, caption, colour, alphaRow, intensityRow, observer);
    }

private:
    // Picks the CUIControlVector::Bind overload that fits the vector's type. Any other control is
    // left unbound without a message, so a caller that passes the wrong control sees no error.
    template <class TVector>
    static void Bind(CUIControl& control, TVector* vector)
    {
        if (auto* edit = dynamic_cast<CUIControlVector*>(&control))
            edit->Bind(vector);
    }
};
} // namespace

IUIEditorControls& EditorUIControls()
{
    // Built at the first call and kept until the program ends, so the reference can be stored, and
    // calling this during start-up does not depend on the order in which globals are constructed.
    static CEditorUIControls controls;
    return controls;
}
