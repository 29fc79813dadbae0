#pragma once
// CGameMenuOptionsControlsPad: the gamepad layout page, the window of
// "options/controls/pad": a picture of the pad with the action of each
// control written beside it (CPadLayout) and the three layout choices,
// buttons, triggers and sticks, default or left-handed. The choices are
// written at once and read-only while no pad is connected; the picture
// follows them on the next frame.
//
// CPadLayout: the picture, the image "pad_layout" at most 35% of the
// window height (fixed when made), in the menu skin's "Primary" colour,
// with 18 labels around it whose texts each layout variable at 1 swaps
// between the columns. The labels are placed by the control's rectangle,
// not by the image, every frame; their texts are looked up again when a
// layout variable, the localised texts, the menu font or the output height
// changed.
//
// Thread-safety: main thread only.

#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/ui/UIControlLabel.h"

class CPadLayout : public CUIControlLabel
{
public:
    // Of the window height when the picture is made.
    static constexpr float ImageHeightFraction = 0.35f;

    CPadLayout();
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // The texts of the 18 labels for the current variables, the right
    // column from top to bottom, then the left one.
    struct SLabel
    {
        UniString m_text;
        float m_factor;
        bool m_right;
    };
    static void Labels(SLabel (&out)[18]);

private:
    // The labels as printed, kept while the layout variables, the texts,
    // the menu font, the output height and the fonts are the same.
    struct SPrepared
    {
        int m_variables[3] = {-1, -1, -1};
        uint32_t m_textsRevision = 0;
        String m_font;
        uint32_t m_outputHeight = 0;
        uint32_t m_fontsGeneration = 0;
        bool m_valid = false;
        SMenuPrintedText m_texts[18];
        SLabel m_labels[18];
    };
    // Brings m_prepared up to date.
    void Prepare();

    SPrepared m_prepared;
};

class CGameMenuOptionsControlsPad : public CGameMenuOptionsBase
{
public:
    // Built, shown and focused.
    CGameMenuOptionsControlsPad();
    ~CGameMenuOptionsControlsPad() override;

    void Destroy() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    Ptr<CUIControlLabel> m_padLayout;
};
