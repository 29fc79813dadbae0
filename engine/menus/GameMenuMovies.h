#pragma once
// CGameMenuMovies: the movies page of "movies": one list of the videos the
// player may watch again, and back. The list starts with the intro
// ("intro.bik", captioned by the text of "video_title_logo_qmk" as it
// stands); then come the videos the profile recorded as seen (its
// GetVideos table, whose keys are the videos' file names), each as its bare
// name and ".bik", ordered and captioned by its "video_title_<bare name>"
// text "<order number>#<caption>". A video without such a text, without a
// "#" in it or with nothing after the "#" is left out; of two with the same
// number the last met stays. When GetVideos fails there is no row at all.
//
// Enter, Space, a double click or the pad's accept key on the list closes
// the page and hands the chosen video to the menu manager, which pushes
// "play_video" over "movies"; when the scripts pop it a fresh page is
// built. Everything is decided when the page is built.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIControlListBox.h"

class CGameMenuMovies : public CGameMenu
{
public:
    // Built, shown and focused.
    CGameMenuMovies();
    ~CGameMenuMovies() override;

    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed) override;

    // The rows as the profile's videos give them now: (value, caption), top
    // to bottom.
    static TUIValueCaptions Rows();

    Ptr<CUIControlListBox> m_videoList;
};
