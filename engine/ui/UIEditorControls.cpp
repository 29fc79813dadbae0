// The toolkit's plain stand-ins for the editor controls, answered until the
// editor library installs its own.
#include "engine/ui/UIEditorControls.h"

#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
// Implements the editor control interface with the toolkit's own means and installs that as the
// service's initial value, so UIEditorControls() has something to return from the start. Ranged
// numbers and file names become a bare line edit, while the other calls return null or a constant
// or do nothing. Callers must therefore be ready for null controls.
class CPlainEditorControls final : public IUIEditorControls
{
public:
    // The number alone, shown as the slider's edit would show it.
    Ptr<CUIControl> LineEditWithSlider(CUIControl::EValueType type, float value, float, float, bool, int width,
                                       int decimals, bool readOnly) override
    {
        Ptr<CUIControl> edit(new CUIControlLineEdit(type, width, decimals));
        // The cast drops the fraction, so 2.9 is shown as 2.
        if (type == CUIControl::VALUE_TYPE_INT)
            edit->SetValue(int32_t(value));
        else
            edit->SetValue(value);
        edit->SetReadOnly(readOnly);
        return edit;
    }
    // Null even for an edit made by LineEditWithSlider above.
    CUIControlLineEdit* LineEditOf(CUIControl&) override { return nullptr; }
    CUIControlSlider* SliderOf(CUIControl&) override { return nullptr; }
    Ptr<CUIControl> Vector(int, int, bool, int, bool, bool, const Vec2*) override { return Ptr<CUIControl>(); }
    void BindVector(CUIControl&, Vec2*) override {}
    void BindVector(CUIControl&, Vec3*) override {}
    void BindVector(CUIControl&, Vec4*) override {}
    Ptr<CUIControl> FileChooser(String, String, bool, bool, String, bool, bool, bool) override
    {
        return Ptr<CUIControl>(new CUIControlLineEdit(UniString(), -1));
    }
    Ptr<CUIControl> ColorPicker(bool, bool, const ColorHDR&) override { return Ptr<CUIControl>(); }
    float ColorPickerIntensity(const CUIControl&) const override { return 1.0f; }
    // No dialog opens and the observer gets no call, so a caller must not wait for an answer.
    void ChooseValue(Ptr<CUIWindow>, const UniString&, const UniString&, CUIControl::EValueType, float, float, float,
                     CUIDialogObserver*, Ptr<CUIWindowSkin>) override
    {
    }
    void ChooseColor(Ptr<CUIWindow>, const UniString&, const ColorHDR&, bool, bool, CUIDialogObserver*) override {}
};

CPlainEditorControls GPlainEditorControls;
} // namespace

// constinit requires constant initialisation, so the service is set before any dynamic initialiser
// runs.
constinit TInstalledService<IUIEditorControls> GUIEditorControls{GPlainEditorControls};
