#pragma once
// CGameMenuPDA: the mission log, built for the menu id "pda". It shows the
// log entries of the area being played ("MissionPDA" of the area's
// template: "VuriviruId", "SoundId", "Read"), one at a time: a row of
// First, Previous, the entry's number of the count, Next and Last, the
// content area over which the entry's Vuriviru plays (in the safe region,
// 0.41 of its height square, tinted in the skin's "Primary", with "_menu"
// sounds and engine time) with its voice-over "<sound id>_menu" at the
// world's camera, and Close. It opens on the last entry; an entry shown
// for the first time is told to the area ("SetPDAEntryRead" with its
// Vuriviru id), once per page.
//
// At most one Vuriviru and one voice-over of the page live at a time:
// every switch and Destroy stop the ones before (the Vuriviru with a
// 0.2 s fade-out). The voice-over is kept by its event's id, so that a
// sound that has ended and whose event another sound took is left alone.
// An entry whose Vuriviru does not start shows nothing but still plays its
// voice-over; without a camera the voice-over plays without a position.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/menus/GameMenu.h"

#include <cstdint>

class CUIContainerGrid;
class CUIControlButton;
class CUIControlLabel;

class CGameMenuPDA : public CGameMenu
{
public:
    // The fade of an entry's Vuriviru in and out, in seconds.
    static constexpr float EntryFade = 0.2f;
    static constexpr float EntryZIndex = 2001.0f;
    // The entry's side as a share of the safe region's height.
    static constexpr float EntrySizeShare = 0.41f;

    class CEntry
    {
    public:
        CEntry(String vuriviruId, String soundId, bool read)
            : m_vuriviruId(vuriviruId)
            , m_soundId(soundId)
            , m_read(read)
        {
        }
        String m_vuriviruId; // also the entry's id towards the script
        String m_soundId;    // empty: no voice-over
        bool m_read;
    };

    // Reads the entries, builds and shows the page on the last entry.
    CGameMenuPDA();
    ~CGameMenuPDA() override;

    // The window's, then the entry's Vuriviru and voice-over stop.
    void Destroy() override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // Shows the entry at m_shown (or the empty state) and brings the
    // buttons and the info up to date.
    void Refresh();

    Ptr<CUIControlButton> m_buttonClose;
    Ptr<CUIControlButton> m_buttonFirst;
    Ptr<CUIControlButton> m_buttonPrevious;
    Ptr<CUIControlButton> m_buttonNext;
    Ptr<CUIControlButton> m_buttonLast;
    Ptr<CUIControlLabel> m_info;
    Ptr<CUIContainerGrid> m_content; // null without entries
    int32_t m_shown = -1;            // -1 without entries
    unsigned m_voiceOverId = 0;      // the voice-over's event id; 0: none
    int32_t m_vuriviruId = -1;       // -1: none plays
    TDynArray<CEntry> m_entries;

private:
    void ReadEntries();
    // The Vuriviru and the voice-over of the entry shown before, stopped.
    void StopEntry();
    void ShowEntry(CEntry& entry);
};
