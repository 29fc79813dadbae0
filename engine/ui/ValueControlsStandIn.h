#pragma once
// Stand-in for the value controls not built yet, under the real names and
// constructors: the colour circle and the colour swatch. Each holds its
// value, answers its identity and focus rule and takes itself apart as the
// real control does (Destroy, owned members in declaration order); nothing
// is drawn beyond the value as one line, and no input is handled beyond the
// base control's. The controls subsystem replaces this file.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CUIControlColorPicker;
class CUIWindow;

// Draws the text (by default the control's value) as one line in the
// skin's font; the least forms' only drawing.
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size);
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size, const UniString& text);
// The least forms' size pass: one line of a few glyphs.
bool PrecalculateValueLineSize(CUIControl& control);

// A colour with an intensity; the swatch's initial colour.
struct ColorHDR
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    float intensity = 1.0f;

    static const ColorHDR Black;
};

class CUIControlColorCircle : public CUIControl
{
public:
    CUIControlColorCircle();

    const char* GetClassName() const override { return "CUIControlColorCircle"; }
    String GetControlType() override;
};

class CUIControlColor : public CUIControl, public CUIWindowObserver, public CUIItemObserver
{
public:
    // width -1 sizes the swatch from the font.
    CUIControlColor(bool alpha, bool hdr, const ColorHDR& colour, int width);

    // Forgets the dialog's window, picker and buttons; the window is not
    // destroyed and the base teardown does not run.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlColor"; }
    String GetControlType() override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    using CUIControl::Bind;
    // Shows and writes an outside colour: red, green, blue (and alpha).
    void Bind(Vec3* colour);
    void Bind(Vec4* colour);

    Ptr<CUIWindow> m_dialogWindow;
    Ptr<CUIControlColorPicker> m_picker;
    Ptr<CUIControlButton> m_cancelButton;
    Ptr<CUIControlButton> m_okButton;
    Vec3* m_boundVec3 = nullptr; // not owned
    Vec4* m_boundVec4 = nullptr; // not owned
    bool m_alpha;
    bool m_hdr;
    int32_t m_widthChars;
    ColorHDR m_colour;
};
