#pragma once
// Stand-in for the editor's value controls not built yet, under the real
// names and constructors: the file chooser (the line edit with slider,
// engine/editor/UIControlLineEditWithSlider.h, comes with this header to
// its includers). It keeps its construction arguments, binds like a line
// edit and draws its value as one line; it has not the real composite's
// parts on screen or its input. The editor controls subsystem replaces
// this file.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIControlSlider.h"

#include <cstdint>

// Draws the text (by default the control's value) as one line in the
// skin's font; the least forms' only drawing.
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size);
void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size, const UniString& text);
// The least forms' size pass: one line of a few glyphs.
bool PrecalculateValueLineSize(CUIControl& control);

// A path edit with a browse button that opens the file dialog under the
// root folder; the console variable named by historyVariable keeps the
// paths chosen.
class CUIControlFileChooser : public CUIControl
{
public:
    CUIControlFileChooser(const String& historyVariable, const String& root, bool, bool, const String& filter, bool,
                          bool, bool);

    const char* GetClassName() const override { return "CUIControlFileChooser"; }
    String GetControlType() override { return String(); }
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    String m_historyVariable;
    String m_root;
    String m_filter;
};
