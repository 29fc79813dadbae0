#pragma once
// CGameMenuArtbook: the picture viewer of "artbook". Its pages are the
// ".jpgimage" pictures of the data folder's textures\ui\artbook whose level
// the player has reached: a picture's name carries, from its fifteenth
// character on, the number of the level that unlocks it ("artbook_level_03"
// is unlocked by points in level 3, the scripts' level index 2); level 0 is
// always unlocked. The pages are sorted by name without regard to case, and
// the share of unlocked pictures is kept in percent, rounded up. All of it
// is decided when the page is built.
//
// Each frame the page draws, in the 2D layer over everything of the game, a
// black backdrop over the renderer's safe region, the picture on show fitted
// into the safe region (its shape kept, centred), fading in over 0.2 s on
// top of the one before, which is dropped after those 0.2 s; a loading line
// that fades in and out in 0.2 s while the asked-for picture streams in; and
// the page counter ("UI_info_image_page" with %1 the page shown, %2 the
// page count, %3 the percentage) in a dark box at the bottom left; then the
// window with its back, previous and next buttons at the bottom right.
// Previous and next wrap; paging again while a picture loads drops that
// request. Back closes the page as a back row does (the stack popped, the
// page read-only and destroyed later); Escape and the pad's back key pop
// the stack.
//
// References: every picture pointer holds one reference of the texture
// manager; the destructor gives them all back.
//
// Thread-safety: main thread only; textures load elsewhere and are polled.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIControlButton.h"

#include <cstdint>

class CTextureRes;

class CGameMenuArtbook : public CGameMenu
{
public:
    // How long a new picture takes to fade in over the old one.
    static constexpr float CrossFadeSeconds = 0.2f;
    // The loading line's change of opacity per second.
    static constexpr float LoadingFadeRate = 5.0f;
    // Where a picture's name holds its level number.
    static constexpr int LevelNumberAt = 14;

    // Built, shown and focused.
    CGameMenuArtbook();
    ~CGameMenuArtbook() override;

    void Destroy() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    // The texture over the rectangle, its shape kept and centred.
    void DrawImage(CTextureRes* texture, unsigned colour, Vec2 position, Vec2 size);
    // The corner and size of a picture of w x h fitted into the rectangle.
    static void FitImage(float w, float h, Vec2 position, Vec2 size, Vec2& corner, Vec2& fitted);
    // The level number of a picture's name; 0 when it holds none.
    static int LevelNumber(const String& name);

    // The folder searched for pictures; empty: the data folder's
    // textures\ui\artbook.
    static inline String m_pictureFolder;

    CTextureRes* m_texture = nullptr;
    CTextureRes* m_pendingTexture = nullptr;
    CTextureRes* m_previousTexture = nullptr;
    TDynArray<String> m_pages;
    int32_t m_shownPage = -1;
    uint32_t m_currentPage = 0;
    int32_t m_unlockedPercent = 0;
    float m_switchTime = 0.0f;
    float m_loadingAlpha = 0.0f;
    Ptr<CUIControlButton> m_buttonPrev;
    Ptr<CUIControlButton> m_buttonNext;
    Ptr<CUIControlButton> m_buttonBack;

    // The page m_pendingTexture was asked for.
    uint32_t m_pendingPage = 0;
    // The texts drawn each frame, made when they change.
    UniString m_loadingText;
    UniString m_counterText;
    int32_t m_counterPage = -2; // the page m_counterText shows

private:
    void ReadPages();
    void UpdateCounterText();
    static void Release(CTextureRes*& texture);
};
