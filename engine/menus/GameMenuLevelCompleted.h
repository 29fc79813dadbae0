#pragma once
// CGameMenuLevelCompleted: the window of "level_completed". One class, four
// views, chosen by the parameter and by survival mode:
//   - level results (the id of the agent that ended the level): restart,
//     return to main and, when the agent's template names a "NextLevel",
//     continue;
//   - survival results (the same while a survival controller exists): the
//     survival rows, restart, a difficulty choice and return to main;
//   - benchmark results (-1): the three stored frame rates, restart, video
//     options and return to main, usable at once;
//   - in-game statistics (-2): the level's rows at once, no buttons; the
//     statistics toggle closes it.
// The statistics are rows of an icon, a caption and a value. Outside the
// in-game view they stay hidden until "start" (which waits while messages
// are on screen), then appear two at a time, each value counting up from
// zero with a tick, one pair a second; 1.5 s after "start" the save the
// scripts asked for as delayed is made (not in survival), and after 2.5 s
// the buttons unlock. Continue pressed during the reveal shows every final
// figure first; the next press tells the agent "OnLevelStatisticsClosed".
// Escape and the pad's back key close no view.
//
// Ownership: the menu manager holds the window; the rows share their labels
// with the grids that show them.
// Thread-safety: main thread only (the reveal runs on the event bus's
// delivery in the main loop).

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/menus/GameMenu.h"
#include "engine/save/DelayedSave.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"

#include <cstdint>

class CGameMenuLevelCompleted : public CGameMenu
{
public:
    // The views' parameters besides an agent id.
    static constexpr int BenchmarkView = -1;
    static constexpr int InGameView = -2;
    // The reveal's pace, in engine seconds.
    static constexpr float RevealDelay = 1.0f;
    static constexpr float RevealStep = 1.0f;
    static constexpr float CountUpTime = 0.75f;
    static constexpr float RevealTickTime = 0.02f;
    static constexpr float SaveDelay = 1.5f;
    static constexpr float UnlockDelay = 2.5f;

    // How a row writes its value v = progress x final value.
    enum EItemToShow : int32_t
    {
        ITEM_TIME = 0,     // hours, minutes, seconds through "UI_time_format"
        ITEM_PERCENT = 1,  // of the reference value, rounded up, 0 ... 100
        ITEM_NUMBER = 2,   // whole; from 10000 on compact (10.00K, 1.23M ...)
        ITEM_INTEGER = 3,  // whole, always in full
        ITEM_DECIMAL = 4,  // one decimal; from 10000 on compact
        ITEM_FRACTION = 5, // "v / reference", v kept within 0 ... reference
    };

    // One statistics row: the icon (null: none) and the value label, whose
    // grid cell carries the caption.
    class CItemToShow
    {
    public:
        // Writes the value for the progress (clamped to 0 ... 1) and shows
        // or hides the row; a shown row sounds as it appears and ticks at
        // every later change of its text, and its value column only widens.
        void Refresh(float progress, bool show);

        Ptr<CUIControl> m_icon;
        Ptr<CUIControl> m_label;
        EItemToShow m_type = ITEM_NUMBER;
        float m_value = 0.0f;
        float m_maxValue = 0.0f;
        UniString m_lastText;
        String m_font;
        float m_maxWidth = 0.0f;
    };

    // The text a row of that kind shows for v; false for a kind without one.
    static bool ValueText(EItemToShow type, float v, float maxValue, UniString& text);

    explicit CGameMenuLevelCompleted(int parameter);
    ~CGameMenuLevelCompleted() override;

    void Destroy() override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // "start", "save", "readonly" and the reveal's empty-named tick; every
    // event counts as handled.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // Builds the row's labels in the grid at row and appends it, hidden,
    // holding its final text.
    void AddItemToShow(Ptr<CUIContainerGrid> grid, int row, const UniString& caption, const String& icon,
                       EItemToShow type, float value, float maxValue, bool big, bool rightAligned);

    // --- Fields, in declaration order ---
    Ptr<CUIControlButton> m_buttonContinue;
    Ptr<CUIControlButton> m_buttonRestart;
    Ptr<CUIControlButton> m_buttonReturnToMain;
    Ptr<CUIControlButton> m_buttonVideoOptions;
    Ptr<CUIControlComboBox> m_difficulty;
    int32_t m_squirrelId;
    Ptr<CUIContainerGrid> m_grid;
    Vec2 m_iconSize{0.0f, 0.0f};
    TDynArray<CItemToShow> m_items;
    float m_revealStart = 0.0f;
    int32_t m_revealIndex = 0;

    // The view of a benchmark window that opened the video options, taken
    // by the window built when they close; 0: none.
    static inline int32_t m_lastSquirrelId = 0;
    // The delayed save's values (kept in the save system's library).
    static inline bool& m_delayedSave = GDelayedSave.m_requested;
    static inline String& m_delayedSaveLevelName = GDelayedSave.m_levelName;
    static inline String& m_delayedSaveCheckpoint = GDelayedSave.m_checkpoint;
    static inline bool& m_delayedSaveIsUberfinalSafe = GDelayedSave.m_isUberfinalSafe;

private:
    void BuildButtons(Ptr<CUIContainerOrder> buttons, bool survival);
    void AddBenchmarkRows(CUIContainerGrid& list, CUIContainerGrid& totals);
    void AddResultRows(CUIContainerGrid& left, CUIContainerGrid& right, CUIContainerGrid& totals, bool survival);
    void Start();
    void Unlock();
    void RevealTick();
};
