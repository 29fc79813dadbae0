#pragma once
// CGameMenuOptionsControls: the controls page, the window of
// "options/controls": the attack-as-use switch, the mouse rows, the
// gamepad rows and the two ways to the sub-pages, the key bindings page
// (the first button of the bar) and the gamepad layout page (a row button).
// The gamepad rows and the layout button follow the pad every frame:
// read-only while none is connected. Opening a sub-page confirms and
// closes this page first; coming back focuses the button that opened it.
//
// PrintText draws one upper-case line of menu text at a point, in the menu
// skin's font made smaller until the line fits a quarter of the viewport
// height; the gamepad layout page labels its picture with it.
//
// Thread-safety: main thread only.

#include "engine/menus/GameMenuOptionsBase.h"

class CGameMenuOptionsControls : public CGameMenuOptionsBase
{
public:
    // Built, shown and focused.
    CGameMenuOptionsControls();
    ~CGameMenuOptionsControls() override;

    void Destroy() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    // The pad rows and the layout button read-only when no pad is connected.
    void FollowGamepad();

    Ptr<CUIControlButton> m_keysButton;
    Ptr<CUIControlButton> m_padLayoutButton;
};

// position: font renderer coordinates (y upward); leftAligned false ends
// the text at position.x. The line hangs half the skin font's height below
// position.y, also when a smaller font is used.
void PrintText(UniString text, unsigned colour, Vec2 position, bool leftAligned);

// PrintText in two steps, for a caller that prints the same text again:
// the upper-case line, its font and its offsets, then their drawing.
struct SMenuPrintedText
{
    UniString m_upper; // empty: nothing is drawn
    String m_font;
    float m_offsetX = 0.0f; // added to position.x
    float m_offsetY = 0.0f; // added to position.y
};
SMenuPrintedText PreparePrintText(const UniString& text, bool leftAligned);
void PrintPreparedText(const SMenuPrintedText& text, unsigned colour, Vec2 position);

// A row of the controls pages: caption key, instant, no companion.
void AddInstantVar(CGameMenuOptionsBase& page, CVar& var, const char* key);
