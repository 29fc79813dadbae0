#pragma once
// IUIEditorControls: the editor controls and dialogs (engine/editor, above
// the toolkit) that the toolkit's own controls build: the property grid's
// ranged numbers, vectors and file names, the console variables' number
// edits, the colour swatch's picker and the gradient bar's dialogs. The
// editor library installs them (engine/editor/UIEditorControlsOfEditor.h);
// until then the toolkit builds plain controls: a line edit for a ranged
// number or a file name, no vector edit, no picker and no dialog (null).
//
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

class CUIControlLineEdit;
class CUIControlSlider;
class CUIDialogObserver;
class CUIWindow;
class CUIWindowSkin;
class ColorHDR;

class IUIEditorControls
{
public:
    // A line edit with a slider beside it (or below it, vertical) over
    // [minimum, maximum]; width and decimals -1 are the edit's own choice.
    virtual Ptr<CUIControl> LineEditWithSlider(CUIControl::EValueType type, float value, float minimum, float maximum,
                                               bool vertical, int width, int decimals, bool readOnly) = 0;
    // The parts of a control LineEditWithSlider made, null for another one.
    virtual CUIControlLineEdit* LineEditOf(CUIControl& control) = 0;
    virtual CUIControlSlider* SliderOf(CUIControl& control) = 0;
    // A vector edit of count components, sliders over ranges (count of them)
    // when asked, and its binding to a vector of that many components
    // (nothing for another control).
    virtual Ptr<CUIControl> Vector(int count, int width, bool vertical, int decimals, bool copyPaste, bool sliders,
                                   const Vec2* ranges) = 0;
    virtual void BindVector(CUIControl& control, Vec2* vector) = 0;
    virtual void BindVector(CUIControl& control, Vec3* vector) = 0;
    virtual void BindVector(CUIControl& control, Vec4* vector) = 0;
    // A file chooser under root with its history in the named console
    // variable.
    virtual Ptr<CUIControl> FileChooser(String historyVariable, String root, bool lockDirectories, bool hideLockedPart,
                                        String mask, bool allowNewName, bool clearButton, bool openButton) = 0;
    // A full colour picker and the intensity it holds.
    virtual Ptr<CUIControl> ColorPicker(bool alpha, bool hdr, const ColorHDR& colour) = 0;
    virtual float ColorPickerIntensity(const CUIControl& picker) const = 0;
    // The value dialog asking for a number and the colour dialog
    // (CUIDialogs::ChooseValue and CUIDialogs::ChooseColor).
    virtual void ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                             CUIControl::EValueType type, float value, float minimum, float maximum,
                             CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin) = 0;
    virtual void ChooseColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour, bool alphaRow,
                             bool intensityRow, CUIDialogObserver* observer) = 0;

protected:
    ~IUIEditorControls() = default;
};

extern constinit TInstalledService<IUIEditorControls> GUIEditorControls;
inline IUIEditorControls& UIEditorControls() { return GUIEditorControls.Get(); }
