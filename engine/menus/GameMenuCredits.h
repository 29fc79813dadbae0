#pragma once
// CGameMenuCredits: the window of "credits". The localised text "credits"
// becomes one row per line: "[H1]", "[H2]" and "[H3]" headings, "[IMG] name"
// pictures, "left # right" two-column lines and blank lines. The window
// draws nothing of its own: each frame after drawing it only changes the
// labels' alpha and the list's scroll position.
//
// Parameter 0, ordinary credits: a bordered window with a Back button and
// the credits music; rows fade in one after another (1 s a row, 0.5 s
// once the list scrolls), the list scrolls 0.75 s a line, holds 5 s, fades
// out, stays empty 2 s and starts over. A text that fits its view is
// revealed and then stays.
// Any other parameter, final credits: a band 0.6 of the viewport high
// without border, caption or buttons, rows right-aligned; each line fades
// in between 80 % and 22.2 % of the screen height and out above that;
// pictures stay at full colour. It starts over at once after its hold.
//
// Nothing moves until the event "start", one second of engine time after
// construction. The music category is paused from construction to
// Destroy.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"

class CGameMenuCredits : public CGameMenu
{
public:
    static constexpr unsigned White = 0xFFFFFFFFu;
    static constexpr unsigned Grey = 0xFF909090u;
    // Scroll time of one text line.
    static constexpr float LineTime = 0.75f;
    // Alignment of the ordinary rows (centred) and the final ones (right).
    static constexpr int OrdinaryRowAlign = 0x802;
    static constexpr int FinalRowAlign = 0x804;
    static constexpr float FinalBandHeight = 0.6f;

    // One row: one label, or a two-column row with its two labels.
    class CItem
    {
    public:
        CItem(Ptr<CUIControlLabel> label, unsigned color);
        CItem(Ptr<CUIItem> item, Ptr<CUIControlLabel> label, unsigned color, Ptr<CUIControlLabel> label2,
              unsigned color2);
        CItem(const CItem& other) = default;
        CItem& operator=(const CItem& other) = default;
        ~CItem();

        unsigned m_color = 0;          // the first label at full visibility
        unsigned m_color2 = 0;         // the second label's; only with a second label
        Ptr<CUIControlLabel> m_label;  // the only label, or the right column
        Ptr<CUIControlLabel> m_label2; // the left column, or null
        Ptr<CUIItem> m_item;           // what the list holds
        float m_time = 0.0f;           // final credits: the fade timer, 0 ... 0.5
    };

    // 0: ordinary credits; anything else: final credits. Built, shown and
    // focused.
    explicit CGameMenuCredits(int final);
    ~CGameMenuCredits() override;

    // Resumes the music category and stops the credits music.
    void Destroy() override;
    // Draws, then advances the animation.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool OnCharEvent(int character) override;
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    // "start" lets the animation run.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The colour with its alpha scaled by a: 0 for a <= 0, unchanged for
    // a >= 1.
    static unsigned ScaleAlpha(unsigned color, float a);

    Ptr<CUIContainerOrder> m_list;
    float m_elapsed = 0.0f;   // the scroll clock
    float m_itemTime = 0.0f;  // ordinary credits: the reveal timer of row m_next
    float m_duration = 0.0f;  // LineTime x the number of text lines
    TDynArray<CItem> m_items; // row i of the list
    int m_next = 0;           // the next row to reveal; -1 once all are (ordinary)
    bool m_started = false;
    bool m_scrolling = false; // ordinary credits: the reveal met a row out of view
    int m_final = 0;
    TSet<int> m_shown;         // final credits: revealed rows still animated
    float m_bandHeight = 0.0f; // final credits: the band's share of the viewport height

private:
    void AddRow(const CItem& row, int align);
    // carried: the colour the line before left.
    void AddLine(const UniString& line, int align, unsigned& carried);
    bool ShowsImage(const CItem& row) const;
    bool IsVisible(const CItem& row) const;
    bool IsPartlyVisible(const CItem& row) const;
    void SetRowColors(CItem& row, unsigned color, unsigned color2);
    void Scale(CItem& row, float a);
    void Full(CItem& row) { SetRowColors(row, row.m_color, row.m_color2); }
    void Clear(CItem& row) { SetRowColors(row, 0, 0); }
    // Images at full colour, text cleared.
    void ResetFinalRows();
    void SetScroll(float fraction);
    void RenderOrdinary(float dt);
    void RenderFinal(float dt);
};
