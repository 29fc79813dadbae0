// The artbook: its pages, the buttons, the picture loading and the frame's
// drawing.
#include "engine/menus/GameMenuArtbook.h"

#include "core/base/CompareStringsLess.h"
#include "core/base/Sort.h"
#include "core/base/UniStringBuffer.h"
#include "core/files/FileSystem.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/System.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// No spacer or separator row.
constexpr int ArtbookSeparatorKind = 0;
// The button row's cell: the bottom right corner, its own size.
constexpr int ArtbookButtonRowAlign = 4100;
// The counter box's opacity, out of 255.
constexpr float CounterBoxAlpha = 119.0f;
// Below this the loading line is not drawn.
constexpr float LoadingAlphaShown = 0.0000001f;

// Turns an opacity from 0 to 1 into the top byte of a colour, rounded: 0.5 gives 128, so
// 0x80000000. The lower 24 bits stay zero, which is black; callers add 0xFFFFFF for white, and
// that sum cannot carry into the opacity. A value above 1 would not fit the byte.
unsigned AlphaByte(float value) { return static_cast<unsigned>(static_cast<int>(value * 255.0f + 0.5f)) << 24; }
} // namespace

// A name too short to hold a character at the number's place gives 0, as does one with no digits
// there. ReadPages takes 0 to mean a picture tied to no level.
int CGameMenuArtbook::LevelNumber(const String& name)
{
    if (name.Length() <= LevelNumberAt)
        return 0;
    return static_cast<int>(std::strtol(name.c_str() + LevelNumberAt, nullptr, 10));
}

// Fits the picture into the area without distortion and centres it. The full height is tried
// first, and the width decides if that is too wide: a 2000 by 1000 picture in a 1000 by 800 area
// would be 1600 by 800, so it becomes 1000 by 500 and starts 150 lower. The height h must not be
// zero.
void CGameMenuArtbook::FitImage(float w, float h, Vec2 position, Vec2 size, Vec2& corner, Vec2& fitted)
{
    const float aspect = w / h;
    fitted = Vec2(aspect * size.y, size.y);
    if (fitted.x > size.x)
        fitted = Vec2(size.x, size.x / aspect);
    corner = position + (size - fitted) * 0.5f;
}

CGameMenuArtbook::CGameMenuArtbook()
    : CGameMenu(UniString(), ArtbookSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_3x2_artbook");
    // Has to come before UpdateCounterText, whose text contains the page count and the percentage
    // found here.
    ReadPages();
    m_loadingText = LocalisedText("UI_info_loading_please_wait");

    Ptr<CUIContainerOrder> row(new CUIContainerOrder(false, -1.0f, -1));
    AddItemCustom(Ptr<CUIItem>(row), ArtbookButtonRowAlign, false, UniString());
    const auto button = [this](const char* captionKey)
    {
        Ptr<CUIControlButton> made(new CUIControlButton(LocalisedText(captionKey), false));
        // The three buttons sit inside one custom row, so the window registers itself as their
        // observer to get their presses in OnControlValueChanged.
        made->SetObserver(this);
        return made;
    };
    m_buttonBack = button("UI_label_back");
    m_buttonPrev = button("UI_info_image_prev");
    m_buttonNext = button("UI_info_image_next");
    for (const Ptr<CUIControlButton>& each : {m_buttonBack, m_buttonPrev, m_buttonNext})
        row->Add(Ptr<CUIItem>(each), UniString(), -1, true);

    m_switchTime = GSystem.GetEngineTime();
    UpdateCounterText();
    Create();
    SetVisible(true);
    SetFocus(true, true);
}

// Collects the names of the pictures the player may see; no picture is loaded here. Render asks
// for each one by name when its page is turned to.
void CGameMenuArtbook::ReadPages()
{
    // A folder set in m_pictureFolder takes the place of the standard one under the data folder.
    const String folder =
        m_pictureFolder.IsEmpty() ? GFileSystem.GetDataFolder() + "\\textures\\ui\\artbook" : m_pictureFolder;
    CFileSystem::CFileList files;
    GFileSystem.FindFiles(folder, String("*.jpgimage"), files, false);
    for (const String& file : files)
    {
        const String name = CFileSystem::FileName(file);
        const int level = LevelNumber(name);
        // Numbers in file names start at 1 but the profile counts levels from 0: a picture
        // numbered 3 is kept if LevelPoints(2) is above 0. Number 0 is kept without asking the
        // profile.
        if (level == 0 || GameScriptObjects::ReadInt(
                              GameScriptObjects::Call(GameScriptObjects::Profile(), "LevelPoints", level - 1)) > 0)
            m_pages.PushBack(name);
    }
    // Rounded up, so a single visible picture never reads as 0 percent: 1 of 3 gives 34. An empty
    // folder gives 0 and avoids the division by zero.
    m_unlockedPercent = files.Empty() ? 0
                                      : static_cast<int32_t>(std::ceil(static_cast<float>(m_pages.Count() * 100) /
                                                                       static_cast<float>(files.Count())));
    // Pages are addressed by their index, so sorting makes the page order follow the names and not
    // the order in which the files were found.
    if (!m_pages.Empty())
        HeapSort(m_pages.begin(), m_pages.end(), CCompareStringsLess(false));
}

// The textures are raw pointers whose references this window counts by hand, so each one still
// held must be given back here.
CGameMenuArtbook::~CGameMenuArtbook()
{
    Release(m_texture);
    Release(m_previousTexture);
    Release(m_pendingTexture);
    m_buttonNext = Ptr<CUIControlButton>();
    m_buttonPrev = Ptr<CUIControlButton>();
    m_buttonBack = Ptr<CUIControlButton>();
}

// Accepts null and clears the caller's pointer, so the same reference cannot be given back twice.
void CGameMenuArtbook::Release(CTextureRes*& texture)
{
    if (texture)
        texture->RemoveRef(0);
    texture = nullptr;
}

void CGameMenuArtbook::Destroy() { CUIWindow::Destroy(); }

// Turning a page only changes m_currentPage; Render notices that it differs from m_shownPage and
// does the loading and the switch. With no pages both turning buttons change nothing, which also
// avoids a modulo by zero.
void CGameMenuArtbook::OnControlValueChanged(Ptr<CUIControl> control)
{
    const uint32_t count = m_pages.Count();
    // The count is added before the subtraction because the arithmetic is unsigned: from page 0 of
    // 5, (0 + 5 - 1) % 5 gives 4, the last page, where 0 - 1 would wrap round to a huge number.
    if (control.Get() == m_buttonPrev.Get() && count != 0)
        m_currentPage = (m_currentPage + count - 1) % count;
    else if (control.Get() == m_buttonNext.Get() && count != 0)
        m_currentPage = (m_currentPage + 1) % count;
    else if (control.Get() == m_buttonBack.Get())
    {
        // Closed as every page's back row closes it: a pop alone would leave
        // the picture over the menus that follow.
        Back();
        return;
    }
    CGameMenu::OnControlValueChanged(control);
}

// Fills in the page number counted from 1, the number of visible pages and the unlocked
// percentage. m_counterPage records which page the text was made for, so that Render can tell when
// it is out of date.
void CGameMenuArtbook::UpdateCounterText()
{
    m_counterPage = m_shownPage;
    UniString text = LocalisedText("UI_info_image_page");
    text.Replace(UniString(L"%1"), UniString(CUniStringBuffer::FromInt(m_shownPage + 1)), 0);
    text.Replace(UniString(L"%2"), UniString(CUniStringBuffer::FromInt(static_cast<int>(m_pages.Count()))), 0);
    text.Replace(UniString(L"%3"), UniString(CUniStringBuffer::FromInt(m_unlockedPercent)), 0);
    m_counterText = text;
}

// The texture must be non-null, and its own width and height set the proportions of the quad.
void CGameMenuArtbook::DrawImage(CTextureRes* texture, unsigned colour, Vec2 position, Vec2 size)
{
    Vec2 corner, fitted;
    FitImage(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()), position, size, corner,
             fitted);
    GLineRender.DrawQuad2D(texture, colour, corner, corner + fitted, SG_HUD3);
}

// Besides drawing, this moves the page change forward: requesting the picture, swapping it in and
// timing the fade all happen once per drawn frame.
void CGameMenuArtbook::Render(Vec2 position, Vec2 size, Rect* clip)
{
    const float now = GSystem.GetEngineTime();
    const float step = GSystem.GetEngineDelta();
    const float windowAlpha = CalculateWindowAlpha();
    const Vec2 safeCorner(static_cast<float>(GRender.m_safeX), static_cast<float>(GRender.m_safeY));
    const Vec2 safeSize(static_cast<float>(GRender.m_safeWidth), static_cast<float>(GRender.m_safeHeight));
    // A black fill over the safe area, faded with the window, that stays visible wherever the
    // fitted picture leaves a margin.
    GLineRender.DrawQuad2D(AlphaByte(windowAlpha), safeCorner, safeCorner + safeSize, SG_HUD3);

    bool loading = false;
    if (!m_pages.Empty() && m_shownPage != static_cast<int32_t>(m_currentPage))
    {
        // The player has turned on while another page was still loading, so that request is
        // dropped in favour of the page now wanted.
        if (m_pendingTexture && m_pendingPage != m_currentPage)
            Release(m_pendingTexture);
        // The request is kept from frame to frame and made again only if none is held.
        if (!m_pendingTexture)
        {
            m_pendingTexture = GTexRes.GetRes(m_pages[m_currentPage], 0);
            m_pendingPage = m_currentPage;
        }
        // Until the new picture is ready the old one stays in place, and the same test runs again
        // next frame.
        if (!m_pendingTexture || !m_pendingTexture->IsLoaded())
            loading = true;
        else
        {
            // The order matters. The outgoing page is fetched by the old m_shownPage before that
            // is overwritten and before m_texture lets go of it; the new page is fetched while
            // m_pendingTexture still holds it. Each picture thus keeps at least one reference
            // throughout the swap.
            Release(m_previousTexture);
            // A negative value means no page has been shown yet; the first picture then has no
            // predecessor and fades in over the black fill.
            if (m_shownPage >= 0)
                m_previousTexture = GTexRes.GetRes(m_pages[static_cast<uint32_t>(m_shownPage)], 0);
            m_shownPage = static_cast<int32_t>(m_currentPage);
            Release(m_texture);
            m_texture = GTexRes.GetRes(m_pages[m_currentPage], 0);
            Release(m_pendingTexture);
            m_switchTime = now;
        }
    }

    const float age = now - m_switchTime;
    if (m_previousTexture && age >= CrossFadeSeconds)
        Release(m_previousTexture);
    // The outgoing picture keeps the full window opacity while the new one grows more opaque over
    // it, and it is released once the fade time has passed.
    if (m_previousTexture)
        DrawImage(m_previousTexture, AlphaByte(windowAlpha) + 0xFFFFFFu, safeCorner, safeSize);
    if (m_texture)
    {
        const float shown = std::clamp(age / CrossFadeSeconds, 0.0f, 1.0f);
        DrawImage(m_texture, AlphaByte(shown * windowAlpha) + 0xFFFFFFu, safeCorner, safeSize);
    }
    // The loading line fades with the frame time instead of switching on and off, so a very short
    // load hardly shows it. The limits keep the value within what AlphaByte can take.
    m_loadingAlpha = std::clamp(m_loadingAlpha + (loading ? LoadingFadeRate : -LoadingFadeRate) * step, 0.0f, 1.0f);

    const String font = GetSkinFont();
    const float padding = CUIForms::DefaultSpacing(m_skin) + (m_skin ? m_skin->m_padding : 0.0f);
    if (m_loadingAlpha > LoadingAlphaShown)
    {
        const float width = GFontRender.GetSize(m_loadingText.c_str(), font);
        const Vec2 at(safeCorner.x + (safeSize.x - width) * 0.5f,
                      safeSize.y - safeCorner.y - padding - CUIWindow::m_viewPortMarginTop);
        GFontRender.Print(at, AlphaByte(m_loadingAlpha * windowAlpha) + 0xFFFFFFu, m_loadingText.c_str(), font,
                          CFontRender::FONT_FLAG_OUTLINE, SG_HUD3, 1.0f, 0.0f, nullptr, 0);
    }

    // The text is made anew only after the shown page has changed, not every frame.
    if (m_counterPage != m_shownPage)
        UpdateCounterText();
    const float height = GFontRender.GetFontHeight(font);
    const float width = GFontRender.GetSize(m_counterText.c_str(), font);
    const Vec2 box(safeCorner.x + CUIWindow::m_viewPortMarginLeft, safeCorner.y + CUIWindow::m_viewPortMarginBottom);
    // The box is never fully opaque: a window opacity of 1 gives 119 of 255, and 0.5 gives 60.
    const unsigned boxColour = static_cast<unsigned>(static_cast<int>(windowAlpha * CounterBoxAlpha + 0.5f)) << 24;
    GLineRender.DrawQuad2D(boxColour, box, box + Vec2(width + 2.0f * padding, height + 2.0f * padding), SG_HUD3);
    GFontRender.Print(box + Vec2(padding, height + padding), AlphaByte(windowAlpha) + 0xFFFFFFu, m_counterText.c_str(),
                      font, CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f, 0.0f, nullptr, 0);

    // Called last, so the window's own content with the buttons is drawn after the pictures and
    // the counter.
    CUIWindow::Render(position, size, clip);
}
