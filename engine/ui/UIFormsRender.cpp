// The forms manager's frame: closed animated windows finished, the windows
// drawn in their order (modal ones last; an animated window by its animation,
// at its turn), one kept focused, the bar of
// minimised windows, the hint, the debug line and the context menus; and
// the hint's request, prepared at once.
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/shell/System.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowAnimations.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruText.h"
#include "game/GlobalNames.h"

#include <cmath>
#include <string>

namespace Draw = UIFormsDrawing;

namespace
{
constexpr float HintFade = 0.2f;
// An at-pointer hint goes when the pointer moves this far (|dx| + |dy|).
constexpr float HintLeave = 6.0f;
// A repeated request this close keeps the hint's start.
constexpr float HintKeep = 2.0f;
// Captions of the minimised bar: this many characters or more are cut.
constexpr int MinimizedCut = 16;
// Twelve characters plus the three dots make 15, so a cut caption is always shorter than the
// shortest one that gets cut.
constexpr int MinimizedKeep = 12;
const String GenericFont("generic");

} // namespace

// The menus' skin comes first and the manager's default second. The result can still be null, so
// both callers test it.
Ptr<CUIWindowSkin> CUIFormsManager::HintSkin()
{
    Ptr<CUIWindowSkin> skin = UIMenus().Skin();
    return skin ? skin : m_defaultSkin;
}

bool CUIFormsManager::Render()
{
    // An inactive manager returns before the closing pass, so windows that are closing stay as
    // they are until it is active again.
    if (!m_active)
        return false;
    IUIWindowAnimations& animations = UIWindowAnimations();
    for (TWindowSet::iterator it(m_windows); !it.IsEnd(); ++it)
    {
        // An id of -1 marks a window without an animation. Such windows, and those not closing,
        // are no concern of this loop.
        if ((*it)->m_vuriviruId == -1 || !(*it)->m_closing)
            continue;
        // The strong reference keeps the window alive through its own Destroy.
        const Ptr<CUIWindow> window = *it;
        CVuriviruObjectPtr tree = animations.GetById(window->m_vuriviruId);
        CVuriviruObjectPtr element = tree ? tree->FindItem(UIWindowElements::Window, false) : CVuriviruObjectPtr();
        // A close counts as finished when the animation or its window element is gone, hidden, or
        // faded to exactly zero. A missing tree ends it too, so a window cannot wait forever on an
        // animation that no longer exists.
        if (!element || !element->IsVisible() || animations.ElementAlpha(element) == 0.0f)
        {
            window->m_animateClose = false;
            window->Destroy();
        }
    }

    if (VUIWindowsVisible.GetInt() != 0)
    {
        // With modal windows enabled, pass 0 draws the plain ones and pass 1 the modal ones over
        // them. Otherwise a single pass draws all in list order, and lastModal stays null.
        const bool modal = VUIEnableModal.GetInt() != 0;
        float drawOrder = 1000.0f;
        CUIWindow* lastPlain = nullptr;
        CUIWindow* lastModal = nullptr;
        for (int pass = 0; pass < (modal ? 2 : 1); ++pass)
        {
            // By index: a window that changes the order while it draws
            // (its focus) leaves the walk in bounds.
            for (uint32_t i = 0; i < m_windowOrder.Count(); ++i)
            {
                CUIWindow* const window = m_windowOrder[i].Get();
                if (modal && window->m_modal != (pass == 1))
                    continue;
                if (window->m_vuriviruId == -1)
                    window->Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
                else
                {
                    // Its animation draws it, here, so that a window opened
                    // over another (a question over its page) covers it.
                    if (window->m_vuriviruDrawOrder >= 0.0f)
                    {
                        // Numbers rise in drawing order, 1000 for the first animated window, 1001
                        // for the next. A window with a negative draw order keeps it and uses up
                        // no number.
                        window->m_vuriviruDrawOrder = drawOrder;
                        drawOrder += 1.0f;
                    }
                    animations.DrawNow(window->m_vuriviruId);
                }
                (pass == 0 ? lastPlain : lastModal) = window;
            }
        }
        // When nothing has the focus, the plain window drawn last, and so the topmost, receives
        // it. A modal window drawn this frame prevents that, so the focus does not go to a window
        // beneath it.
        if (VUIForceWindowFocus.GetInt() != 0 && !m_focusWindow && !lastModal && lastPlain)
            lastPlain->SetFocus(true, true);
        GLineRender.SetScissorTest(nullptr);
        RenderMinimized();
    }
    // The hint and the menus lie outside the visibility test, so they are drawn even while the
    // windows are hidden.
    RenderHint();
    if (VDebugUIForms.GetInt() != 0)
    {
        const Vec2 p = Pointer();
        const String info = m_focusWindow ? m_focusWindow->GetInformation() : String("none");
        const String line = String::PrintfToString("mouse=(%.0f,%.0f) focus=%s", p.x, p.y, info.c_str());
        GFontRender.Print(Vec2(300.0f, 200.0f), 0xFFFFFFFFu, line.c_str(), GenericFont,
                          CFontRender::FONT_FLAG_PIXEL_SNAP, Draw::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
    }
    RenderMenus();
    return true;
}

// Lays the bars out from left to right along the bottom of the safe area, after the bottom menu if
// there is one. Each bar's rectangle is written back to its record, so it matches what was last
// drawn.
void CUIFormsManager::RenderMinimized()
{
    const float spacing = CUIForms::DefaultSpacing(Ptr<CUIWindowSkin>());
    const float h = GFontRender.GetFontHeight(GenericFont) + 2.0f * spacing;
    const float y = static_cast<float>(GRender.m_safeY) + static_cast<float>(GRender.m_safeHeight) -
                    CUIWindow::m_viewPortMarginBottom - h;
    float x = static_cast<float>(GRender.m_safeX) + CUIWindow::m_viewPortMarginLeft;
    if (m_bottomMenu && m_bottomMenu->m_root)
        x += m_bottomMenu->m_root->m_size.x + spacing;
    // The oldest minimised first.
    TDynArray<TMinimizedMap::ElementType*> bars;
    for (TMinimizedMap::iterator it(m_minimizedWindows); !it.IsEnd(); ++it)
    {
        uint32_t at = 0;
        // An insertion sort by m_order; the <= places equal orders after those already there.
        // Orders met as 3, 1, 2 give 3, then 1 3, then 1 2 3.
        while (at < bars.Count() && bars[at]->second.m_order <= it->second.m_order)
            ++at;
        bars.InsertAt(at, &*it);
    }
    const Vec2 pointer = Pointer();
    const float widest = GFontRender.GetFontMaxWidth(GenericFont);
    for (TMinimizedMap::ElementType* bar : bars)
    {
        UniString caption = bar->first->m_caption;
        // This works on a copy, so the window keeps its full caption. A caption of 15 characters
        // stays whole, while one of 16 becomes 12 and the dots.
        if (caption.Length() >= MinimizedCut)
            caption = caption.SubString(0, MinimizedKeep) + L"...";
        // The width assumes the widest glyph for every character instead of measuring the text.
        // Ten characters at 12 units with a spacing of 4 give 128.
        const float w = static_cast<float>(caption.Length()) * widest + 2.0f * spacing;
        bar->second.m_barPosition = Vec2(x, y);
        bar->second.m_barSize = Vec2(w, h);
        Draw::Fill(Draw::Colour(VUIColorWindowInside), Vec2(x, y), Vec2(x + w, y + h));
        if (PosInsideRect(pointer, Vec2(x, y), Vec2(w, h)))
            Draw::Fill(Draw::Colour(VUIColorFocus), Vec2(x + spacing / 2.0f, y + spacing / 2.0f),
                       Vec2(x + w - spacing / 2.0f + 1.0f, y + h - spacing / 2.0f + 1.0f));
        Draw::Outline(Draw::Colour(VUIColorPrimary), Vec2(x, y), Vec2(x + w, y + h));
        GFontRender.Print(Draw::View(Vec2(x + spacing, y + spacing)), Draw::Colour(VUIColorPrimary), caption.c_str(),
                          GenericFont, CFontRender::FONT_FLAG_PIXEL_SNAP, Draw::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
        x += w + spacing;
    }
}

void CUIFormsManager::RenderHint()
{
    if (m_hintText.IsEmpty())
        return;
    const Vec2 pointer = Pointer();
    // The empty text makes SetHint clear the hint, and the delay and position passed here go
    // unused. The text must therefore be tested again below.
    if (m_hintAtPointer &&
        std::fabs(pointer.x - m_hintPosition.x) + std::fabs(pointer.y - m_hintPosition.y) > HintLeave)
        SetHint(UniString(), -1.0f, Vec2(-9999.0f, -9999.0f));
    const float now = GSystem.GetEngineTime();
    if (m_hintText.IsEmpty() || !(now > m_hintStartTime + m_hintDelay))
        return;
    // With a start of 10, a delay of 0.5 and a time of 10.6, the hint has been shown for 0.1 and
    // is drawn at half alpha.
    const float shown = now - m_hintStartTime - m_hintDelay;
    const float a = shown < HintFade ? shown / HintFade : 1.0f;
    // Rounding in the subtraction can leave zero even though the comparison above passed.
    if (!(a > 0.0f))
        return;
    const Ptr<CUIWindowSkin> skin = HintSkin();
    if (!skin)
        return;
    const float s = skin->m_spacing;
    const Vec2 text = GFontRender.GetSizeMultiline(m_hintText.c_str(), m_hintFont);
    const Vec2 at = m_hintPosition + (m_hintAtPointer ? Vec2(4.0f * s, 4.0f * s) : Vec2(0.0f, 0.0f));
    // The padding is twice the text's offset below, which leaves equal margins on both sides. With
    // a spacing of 4, a 100 by 20 text gets a 132 by 36 box.
    const Vec2 size = text + Vec2(8.0f * s, 4.0f * s);
    const unsigned primary = skin->GetColor(GUIWindowColorPrimary);
    // The added half rounds to the nearest value. An alpha of 255 at full strength gives 255.5,
    // cut to 255, so it never overflows its byte.
    const unsigned alpha = static_cast<unsigned>(static_cast<float>(primary >> 24) * a + 0.5f);
    const unsigned colour = (alpha << 24) | (primary & 0x00FFFFFFu);
    if (!skin->RenderStyle(GUISkinStyleHintBg, at, size, colour))
    {
        Draw::Fill(Draw::Colour(VUIColorWindowInside), at, at + size);
        Draw::Outline(Draw::Colour(VUIColorPrimary), at, at + size);
    }
    const Vec2 textAt = at + Vec2(4.0f * s, 2.0f * s + skin->m_textShift * GFontRender.GetFontHeight(m_hintFont));
    GFontRender.PrintMultiLine(Draw::View(textAt), colour, m_hintText.c_str(), m_hintFont,
                               CFontRender::FONT_FLAG_PIXEL_SNAP, CFontRender::TEXT_ALIGN_LEFT, Draw::SortGroupUI, 1.0f,
                               0.0f, m_hintTags.Empty() ? nullptr : &m_hintTags, 1.0f,
                               CFontRender::TEXT_SMALL_BR_KEEP_CENTER);
}

void CUIFormsManager::SetHint(UniString text, float delay, Vec2 position)
{
    m_hintText = text;
    if (text.IsEmpty())
    {
        m_hintTags.Clear();
        // A place far from any real request, so the next hint fails the closeness test and starts
        // its delay afresh.
        m_hintPosition = Vec2(-1000.0f, -1000.0f);
        return;
    }
    m_hintDelay = delay;
    // One coordinate below -999 is enough to ask for the pointer's position.
    m_hintAtPointer = position.x < -999.0f || position.y < -999.0f;
    if (m_hintAtPointer)
        position = Pointer();
    // Each axis is compared separately. From (100, 100), a request at (101.5, 98.5) keeps both the
    // start time and the old position, while (103, 100) replaces both. Because the old position
    // stays, small moves add up until they restart the hint.
    if (std::fabs(position.x - m_hintPosition.x) > HintKeep || std::fabs(position.y - m_hintPosition.y) > HintKeep)
    {
        m_hintStartTime = GSystem.GetEngineTime();
        m_hintPosition = position;
    }
    const Ptr<CUIWindowSkin> skin = HintSkin();
    m_hintFont = skin ? skin->m_hintFont : String();
    // The default skin names no hint font: the body font stands in.
    if (m_hintFont.IsEmpty())
        m_hintFont = GenericFont;

    UniString prepared = UIMenus().MessageCheckKeyCodes(text);
    m_hintTags.Clear();
    bool hasButton = false;
    prepared = GPrepareTextSpecial(prepared, 0, m_hintTags, hasButton);
    // The limit follows the output height, not its width: 1080 gives 604.8.
    const float width = 0.56f * static_cast<float>(GRender.m_outputHeight);
    TDynArray<UniString> pieces;
    // Splitting at the text's own line breaks first preserves them, and each piece is then wrapped
    // separately.
    prepared.Split(UniStringNewLine, pieces);
    TDynArray<UniString> lines;
    for (const UniString& piece : pieces)
    {
        // An empty piece becomes an empty line, so a blank line between two paragraphs survives.
        if (piece.IsEmpty())
            lines.PushBack(UniString());
        else
            SplitToLines(piece, width, m_hintFont, lines);
    }
    std::wstring joined;
    for (uint32_t i = 0; i < lines.Count(); ++i)
    {
        // Breaks go only between lines, so no empty last line adds to the measured height.
        if (i > 0)
            joined += L'\n';
        joined += lines[i].c_str();
    }
    for (wchar_t& c : joined)
    {
        // Replaced only after wrapping, so the splitter still sees the mark and not an ordinary
        // space.
        if (c == L'\u00AC')
            c = L' ';
    }
    // The prepared text replaces the raw one stored at the top, so RenderHint measures and prints
    // it without wrapping it again each frame.
    m_hintText = UniString(joined.c_str());
}
