// The credits window: the rows of the credits text and their reveal,
// scroll, fade and start over.
#include "engine/menus/GameMenuCredits.h"

#include "core/messaging/EventManager.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const CreditsMusic = "music/menu/credits";
const String EventStart("start");

// Before the first row moves, and the hold and fade at the end.
constexpr float StartDelay = 1.0f;
constexpr float FadeTime = 0.5f;
constexpr float HoldTime = 5.0f;
constexpr float OrdinaryPause = 2.0f;
// Ordinary credits: the time a row takes before and while the list scrolls.
constexpr float RevealStep = 1.0f;
constexpr float ScrollingRevealStep = 0.5f;
// The picture's side, of the screen height.
constexpr float ImageShare = 0.25f;
// The final band's fade-out line lies this far inside the band's top.
constexpr float FadeOutInset = 0.022f;

// The first "]" splits a tagged line; the tag part is upper-cased.
void SplitTag(const UniString& line, UniString& tag, UniString& rest)
{
    // After the split the tag keeps its "[" but not the "]": "[h1]Team" gives "[H1" and "Team". A
    // line without a leading "[" leaves the tag empty and is returned whole. A "[" that is not
    // closed leaves both parts empty, so AddLine() makes a blank row of it.
    tag = UniString();
    rest = line;
    if (line.IsEmpty() || line.c_str()[0] != L'[')
        return;
    UniString before, after;
    if (line.Split(UniString(L"]"), before, after))
    {
        tag = UniString(before.GetBuffer().ToUpper());
        rest = after;
    }
    else
    {
        rest = UniString();
    }
}

// The label's text as it stands, without a new string made for it.
UniString Text(const Ptr<CUIControlLabel>& label) { return label->GetAsString(); }

Ptr<CUIControlLabel> TextLabel(const UniString& text, const String& font)
{
    // An empty font name, as AddLine() passes when there is no skin, leaves the label with the
    // font it was built with.
    Ptr<CUIControlLabel> label(new CUIControlLabel(text, 0, 1, -1, true));
    if (!font.IsEmpty())
        label->SetFont(font);
    return label;
}
} // namespace

// The label is both what the list holds and what gets coloured. m_label2 stays null, so m_color2
// is not used.
CGameMenuCredits::CItem::CItem(Ptr<CUIControlLabel> label, unsigned color)
    : m_color(color)
    , m_label(label)
    , m_item(Ptr<CUIItem>(label))
{
}

// Here the list holds the container, while the colours go to the two labels inside it.
CGameMenuCredits::CItem::CItem(Ptr<CUIItem> item, Ptr<CUIControlLabel> label, unsigned color,
                               Ptr<CUIControlLabel> label2, unsigned color2)
    : m_color(color)
    , m_color2(color2)
    , m_label(label)
    , m_label2(label2)
    , m_item(item)
{
}

CGameMenuCredits::CItem::~CItem()
{
    m_item = Ptr<CUIItem>();
    m_label2 = Ptr<CUIControlLabel>();
    m_label = Ptr<CUIControlLabel>();
}

unsigned CGameMenuCredits::ScaleAlpha(unsigned color, float a)
{
    // The ends are settled before the arithmetic, so the product below stays within 0 to 255. At 0
    // or less the whole colour becomes 0, not just its alpha.
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return color;
    // Adding 0.5 rounds to nearest. For Grey, 0xFF909090, at a = 0.25: 255 * 0.25 + 0.5 = 64.25,
    // cut to 64 or 0x40, giving 0x40909090.
    const unsigned alpha = static_cast<unsigned>(static_cast<float>(color >> 24) * a + 0.5f);
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

CGameMenuCredits::CGameMenuCredits(int final)
    : CGameMenu(LocalisedText("UI_menu_credits"), 2)
    , m_final(final)
{
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    const float viewHeight = static_cast<float>(GRender.m_safeHeight);
    if (m_final)
    {
        m_menuParameter = 0;
        m_bandHeight = FinalBandHeight;
        m_flags &= ~(WINDOW_BORDER | WINDOW_CAPTION);
        const float x = static_cast<float>(GRender.m_safeX);
        const float y = static_cast<float>(GRender.m_safeY);
        const float w = static_cast<float>(GRender.m_safeWidth);
        const Vec2 size(w - 2.0f * spacing, m_bandHeight * viewHeight);
        // The band's size replaces the automatic one only if it reaches the window's minimum both
        // ways.
        if (size.x >= m_minSize.x && size.y >= m_minSize.y)
        {
            m_autoSize = false;
            m_size = size;
        }
        m_autoPosition = false;
        // The right edge lies at 97 % of the safe width, and the band is centred vertically. With
        // a safe height of 1080 the band is 648 high and starts 216 below the safe area's top.
        m_position = Vec2(x + 0.97f * w - size.x, y + (viewHeight - size.y) * 0.5f);
        m_spacing = Vec2(spacing, spacing);
    }
    else
    {
        m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    }
    m_separatorGrows = false;

    m_list = Ptr<CUIContainerOrder>(new CUIContainerOrder(true, 0.0f, -1));
    m_list->m_allowVerticalScroll = false;
    const int align = m_final ? FinalRowAlign : OrdinaryRowAlign;

    // An unseen block as high as the band comes first, so the text starts below the view and
    // scrolls into it. The block is row 0, which puts the first text line at row 1. Since it has
    // an image name, ShowsImage() holds for it and Full() is applied to it; its row colour 0 keeps
    // it transparent even then.
    if (m_final)
    {
        const Vec2 block(1.0f, m_bandHeight * viewHeight);
        Ptr<CUIControlLabel> spacer(new CUIControlLabel(UniString(), String("hud_solid"), block, 0, String()));
        spacer->m_minSize = block;
        spacer->m_imageColor = 0;
        AddRow(CItem(spacer, 0), align);
    }

    TDynArray<UniString> lines;
    LocalisedText("credits").Split(UniStringNewLine, lines);
    unsigned carried = White;
    for (const UniString& line : lines)
        AddLine(line, align, carried);

    m_next = 0;
    m_itemTime = 0.0f;
    m_elapsed = 0.0f;
    // The scroll time follows from the text lines alone: 100 lines take 75 s. The final credits'
    // leading block is not counted.
    m_duration = LineTime * static_cast<float>(lines.Count());
    m_started = m_scrolling = false;

    AddItemCustom(Ptr<CUIItem>(m_list), -1, true, UniString());
    if (m_final)
        ResetFinalRows();
    else
        AddItemSubMenu(LocalisedText("UI_label_back"), GMenuGameIdBack, 0x1002, false, -1, GUISkinStyleButtonHeavy);

    // The event goes to this window and sets m_started in ProcessEvent(). Until then Render() only
    // draws.
    GEventManager.DelayEventByTime(StartDelay, EventStart, nullptr, this);
    GSoundEngine->PauseMusic(true, false);
    if (!m_final)
    {
        // The volume is set only if a sound instance came back. The final credits start no track
        // here.
        if (CSoundInstance* music = GSoundEngine->PlayAndForget(CreditsMusic, nullptr, false, false))
            music->SetVolume(VMusicVolume.GetFloat());
    }
    Show();
}

CGameMenuCredits::~CGameMenuCredits()
{
    m_shown.Clear();
    m_items.Clear();
    m_list = Ptr<CUIContainerOrder>();
}

void CGameMenuCredits::AddRow(const CItem& row, int align)
{
    // Both containers are filled together and in the same order. m_next and the numbers in m_shown
    // index m_items, so a row added to just one of them would break the reveal.
    m_list->Add(row.m_item, align, -1, false);
    m_items.PushBack(row);
}

void CGameMenuCredits::AddLine(const UniString& line, int align, unsigned& carried)
{
    const String base = m_skin ? m_skin->m_font : String();
    UniString tag, rest;
    SplitTag(line, tag, rest);

    String font = base;
    unsigned color = carried;
    // An untagged line goes back to White. A line whose tag matches none of the cases below keeps
    // the base font and takes the colour carried over from the line before.
    if (line.IsEmpty() || line.c_str()[0] != L'[')
        color = White;
    else if (tag == UniString(L"[H1"))
    {
        font = GetSmallerFont(base, 0, 99, -7);
        color = White;
    }
    else if (tag == UniString(L"[H2"))
    {
        font = m_skin ? m_skin->m_font2 : base;
        color = White;
    }
    else if (tag == UniString(L"[H3"))
    {
        font = m_skin ? m_skin->m_hintFont : base;
        color = Grey;
    }
    else if (tag == UniString(L"[IMG"))
    {
        // The picture is a square with a side of a quarter of the screen height, 270 at 1080. This
        // branch returns before the carried colour is updated, so the next line sees the colour
        // from before the picture.
        const float side = ImageShare * static_cast<float>(GRender.m_outputHeight);
        Ptr<CUIControlLabel> image(
            new CUIControlLabel(UniString(), String::FromLocString(rest.Trim()), Vec2(side, side), White, String()));
        image->m_imageColor = 0;
        AddRow(CItem(image, color), align);
        return;
    }
    carried = color;

    UniString left, right;
    if (line.Split(UniStringHash, left, right))
    {
        Ptr<CUIContainerOrder> columns(new CUIContainerOrder(false, 0.0f, -1));
        columns->m_columnGap = CUIForms::DefaultSpacing(m_skin);
        columns->m_rowGap = 0.0f;
        Ptr<CUIControlLabel> leftLabel = TextLabel(left.Trim(), GetSmallerFont(font, 0, 99, 5));
        Ptr<CUIControlLabel> rightLabel = TextLabel(right.Trim(), font);
        columns->Add(Ptr<CUIItem>(leftLabel), UniString(), -1, true);
        columns->Add(Ptr<CUIItem>(rightLabel), UniString(), -1, true);
        // The right label is passed as the row's first one. It therefore decides whether the row
        // counts as blank and where it stands for the final fades, while the left label only
        // follows with its own Grey.
        AddRow(CItem(Ptr<CUIItem>(columns), rightLabel, White, leftLabel, Grey), align);
        return;
    }
    const UniString shown = rest.Trim();
    Ptr<CUIControlLabel> label = TextLabel(shown, font);
    if (shown.IsEmpty())
        label->SetMargin(0.0f);
    AddRow(CItem(label, color), align);
}

bool CGameMenuCredits::ShowsImage(const CItem& row) const { return !row.m_label->m_imageNames[0].IsEmpty(); }

bool CGameMenuCredits::IsPartlyVisible(const CItem& row) const
{
    // A row the list has no place for counts as out of view, here and in IsVisible().
    const auto* place = m_list->m_childInfo.Find(row.m_item);
    if (!place)
        return false;
    const CUIContainer::CChildInfo& info = place->second;
    return m_list->IsChildVisible(info.m_cellPosition + info.m_itemPosition, info.m_itemSize, true, true, true);
}

bool CGameMenuCredits::IsVisible(const CItem& row) const
{
    // A picture counts as visible once part of it shows, a text row only when it is whole. The
    // final credits' leading block also takes the picture's way, so the reveal can pass it
    // although it fills the band.
    if (ShowsImage(row))
        return IsPartlyVisible(row);
    const auto* place = m_list->m_childInfo.Find(row.m_item);
    if (!place)
        return false;
    const CUIContainer::CChildInfo& info = place->second;
    return m_list->IsWholeChildVisible(info.m_cellPosition + info.m_itemPosition, info.m_itemSize);
}

void CGameMenuCredits::SetRowColors(CItem& row, unsigned color, unsigned color2)
{
    // Text and image colour are set together, so the same call serves text rows and pictures.
    row.m_label->SetTextColor(color);
    row.m_label->m_imageColor = color;
    if (row.m_label2)
    {
        row.m_label2->SetTextColor(color2);
        row.m_label2->m_imageColor = color2;
    }
}

void CGameMenuCredits::Scale(CItem& row, float a)
{
    // The result is worked out from the row's stored full colours, not from the labels' present
    // ones, so calling this every frame does not add up.
    SetRowColors(row, ScaleAlpha(row.m_color, a), ScaleAlpha(row.m_color2, a));
}

void CGameMenuCredits::ResetFinalRows()
{
    for (CItem& row : m_items)
    {
        if (ShowsImage(row))
            Full(row);
        else
            Clear(row);
    }
}

void CGameMenuCredits::SetScroll(float fraction) { m_list->m_scrollFraction = Vec2(0.0f, fraction); }

void CGameMenuCredits::Destroy()
{
    // The music paused in the constructor is resumed here and not in the destructor. Stopping the
    // track by name needs no kept pointer to the instance.
    CUIWindow::Destroy();
    GSoundEngine->PauseMusic(false, false);
    GSoundEngine->StopSoundByName(CreditsMusic, false);
}

bool CGameMenuCredits::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    // The base sees the event first, and one it handles goes no further. m_started is not reset
    // when the credits start over, so the opening delay applies to the first pass only.
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name != EventStart)
        return false;
    m_started = true;
    return true;
}

// Mouse clicks and characters go straight to CUIWindow, past CGameMenu, while keys below take the
// menu's own handling.
bool CGameMenuCredits::OnMouseClicked(Vec2 position, bool down) { return CUIWindow::OnMouseClicked(position, down); }

bool CGameMenuCredits::OnCharEvent(int character) { return CUIWindow::OnCharEvent(character); }

bool CGameMenuCredits::OnKeyEvent(int key, bool down) { return CGameMenu::OnKeyEvent(key, down); }

void CGameMenuCredits::Render(Vec2 position, Vec2 size, Rect* clip)
{
    // Drawing comes first, so the colours and scroll position set below show at the next draw.
    CUIWindow::Render(position, size, clip);
    if (!m_started)
        return;
    const float dt = GSystem.GetEngineDelta();
    if (m_final)
        RenderFinal(dt);
    else
        RenderOrdinary(dt);
}

void CGameMenuCredits::RenderOrdinary(float dt)
{
    if (m_next != -1)
    {
        CItem& row = m_items[static_cast<uint32_t>(m_next)];
        // The first row that is out of view starts the scroll. The reveal then waits at that row
        // until scrolling has brought it into view.
        if (!IsVisible(row))
            m_scrolling = true;
        else
        {
            m_itemTime += dt;
            const float step = m_scrolling ? ScrollingRevealStep : RevealStep;
            // Alpha is full after 0.5 s, so a row at the 1 s step rests for another half second
            // before the next begins. Once the list scrolls, step and fade are equally long and
            // the rest falls away. A blank row takes a single frame.
            if (m_itemTime > step || (Text(row.m_label).IsEmpty() && !ShowsImage(row)))
            {
                Full(row);
                m_itemTime = 0.0f;
                m_next = m_next + 1 < static_cast<int>(m_items.Count()) ? m_next + 1 : -1;
            }
            else
                Scale(row, m_itemTime / FadeTime);
        }
    }
    if (!m_scrolling)
        return;
    m_elapsed += dt;
    const float d = m_duration;
    // The tests run from the latest phase to the earliest, so their order matters. With d = 75 the
    // list scrolls until 75 s, holds until 80, fades until 80.5, waits until 82.5 and then starts
    // over.
    if (m_elapsed > d + HoldTime + FadeTime + OrdinaryPause)
    {
        m_elapsed = 0.0f;
        m_next = 0;
        m_scrolling = false;
        for (CItem& row : m_items)
            Clear(row);
        SetScroll(0.0f);
    }
    else if (m_elapsed > d + HoldTime + FadeTime)
        SetScroll(1.0f);
    else if (m_elapsed > d + HoldTime)
    {
        const float g = 1.0f - (m_elapsed - d - HoldTime) / FadeTime;
        // At full scroll the rows in view are the last ones, so the walk goes upwards from the end
        // and stops at the first row out of view. Testing i before the decrement ends the loop at
        // row 0 without wrapping.
        for (uint32_t i = m_items.Count(); i-- > 0;)
        {
            if (!IsPartlyVisible(m_items[i]))
                break;
            Scale(m_items[i], g);
        }
        SetScroll(1.0f);
    }
    else if (m_elapsed > d)
        SetScroll(1.0f);
    else
        SetScroll(m_elapsed / d);
}

void CGameMenuCredits::RenderFinal(float dt)
{
    // Every row that has come into view joins m_shown in the same frame, with its timer at zero.
    // Here m_next ends at the row count, not at -1.
    while (m_next < static_cast<int>(m_items.Count()) && IsVisible(m_items[static_cast<uint32_t>(m_next)]))
    {
        m_items[static_cast<uint32_t>(m_next)].m_time = 0.0f;
        m_shown.Insert(m_next);
        ++m_next;
    }

    const float sh = static_cast<float>(GRender.m_outputHeight);
    const float margin = (1.0f - m_bandHeight) * 0.5f;
    // With the band at 0.6 the margin is 0.2. On a screen 1080 high the fade-out line is at about
    // 239.8 and the fade-in line at 864.
    const float fadeOutLine = (margin + FadeOutInset) * sh;
    const float fadeInLine = (1.0f - margin) * sh;
    for (const int k : m_shown)
    {
        CItem& row = m_items[static_cast<uint32_t>(k)];
        if (ShowsImage(row))
        {
            Full(row);
            continue;
        }
        const float top = row.m_label->m_renderPosition.y;
        const float height = row.m_label->m_renderSize.y;
        if (top <= fadeOutLine)
        {
            // The timer runs back from where the fade-in left it. A row that reached only 0.25 s
            // starts at half alpha and is gone after another 0.25 s.
            row.m_time -= dt;
            if (row.m_time <= 0.0f)
            {
                row.m_time = 0.0f;
                Clear(row);
                // m_next has already passed this row, so it stays cleared until the credits start
                // over.
                m_shown.Erase(k);
            }
            else
                Scale(row, row.m_time / FadeTime);
        }
        else if (top + height > fadeInLine)
        {
        }
        else
        {
            // The row now lies wholly between the two lines. One whose bottom is still below the
            // lower line waits with timer and colour unchanged.
            row.m_time += dt;
            if (row.m_time >= FadeTime)
            {
                // Capping the timer keeps the later fade-out at 0.5 s, however long the row was in
                // view.
                row.m_time = FadeTime;
                Full(row);
            }
            else
                Scale(row, row.m_time / FadeTime);
        }
    }

    m_elapsed += dt;
    const float d = m_duration;
    if (m_elapsed >= d + HoldTime + FadeTime)
    {
        // Going back to row 0 lets the loop above collect the rows again and zero their timers.
        m_next = 0;
        ResetFinalRows();
        m_shown.Clear();
        m_elapsed = 0.0f;
        SetScroll(0.0f);
    }
    else if (m_elapsed >= d + HoldTime)
    {
        const float g = 1.0f - std::clamp((m_elapsed - d - HoldTime) / FadeTime, 0.0f, 1.0f);
        // This has to come after the loop over the single rows, which has just set pictures and
        // settled lines to full colour. Here the closing fade overrides that, pictures included.
        for (const int k : m_shown)
        {
            if (g == 0.0f)
                Clear(m_items[static_cast<uint32_t>(k)]);
            else
                Scale(m_items[static_cast<uint32_t>(k)], g);
        }
        SetScroll(1.0f);
    }
    else
        SetScroll(std::clamp(m_elapsed / d, 0.0f, 1.0f));
}
