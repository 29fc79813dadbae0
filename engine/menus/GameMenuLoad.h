#pragma once
// CGameMenuLoad: the windows of "load_game" (the ordinary saves, filtered by
// difficulty and level) and "load_game_plus" (the final saves, filtered by
// difficulty only). The saves that pass the filter are picture rows in two
// columns, newest first, each with its screenshot and date, a load and a
// delete button. A refresh (GameMenuLoadEvents.cpp) reads the saves behind
// a wait box: "refresh" 0.5 s after construction or at once after a
// change, "refresh_do" 0.3 s later, "refresh_do2" 0.001 s after that. A
// save whose difficulty lies outside 0 to 4 is left out with one warning.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/menus/GameMenu.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIDialogQuestion.h"

class CGameMenuLoad : public CGameMenu, public CUIDialogObserver
{
public:
    // The difficulties listed, 0 up to this one.
    static constexpr int HighestDifficulty = 4;
    // The dialog ids of the two questions.
    static constexpr int LoadQuestionId = 0;
    static constexpr int DeleteQuestionId = 1;

    // Built and shown; the first refresh follows 0.5 s later.
    explicit CGameMenuLoad(bool finalSaves);
    ~CGameMenuLoad() override;

    void Destroy() override;
    bool OnKeyScroll(int key, bool down) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // A click on a row's picture chooses that save as its load button does.
    void OnControlClicked(Ptr<CUIControl> control) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    void OnDialogAnswer(int dialogId, int answer) override;

    // A refresh after delay seconds; nothing while one is under way.
    void Refresh(float delay);

    using TButtonSaves = TMap<Ptr<CUIControl>, CSaveSystem::CSave, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess>;
    using TButtonNames = TMap<Ptr<CUIControl>, String, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess>;

    TDynArray<Ptr<CUIControl>> m_loadButtons;
    TButtonSaves m_loadButtonSaves;
    TButtonNames m_deleteButtonSaves;
    using TPictureButtons = TMap<Ptr<CUIControl>, Ptr<CUIControl>, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess>;
    TPictureButtons m_pictureLoadButtons; // a row's picture -> its load button
    Ptr<CUIContainerGrid> m_grid;
    String m_deleteSaveName;
    Ptr<CUIControl> m_pendingLoadButton;
    bool m_finalSaves = false;
    Ptr<CUIDialogQuestion> m_deleteQuestion;
    bool m_focusAfterRefresh = false;
    Ptr<CUIControlComboBox> m_difficultyCombo;
    Ptr<CUIControlComboBox> m_levelCombo;
    int m_selectedDifficulty = -1;
    String m_selectedLevel;
    TDynArray<String> m_levelNames;
    Ptr<CUIDialogQuestion> m_waitDialog;
    bool m_refreshing = false;
    float m_rowImageHeight = 0.0f;
    TDynArray<CSaveSystem::CSave> m_saves;
    TMap<String, int> m_saveCounts[HighestDifficulty + 1];

    // The value of a difficulty's entry.
    static UniString DecimalText(int value);

    // The steps of a refresh (GameMenuLoadEvents.cpp) and the row build.
    void RefreshStart();
    void RefreshRead();
    // The part of "refresh_do" after the saves are read into m_saves: the
    // counts, the choices, the selection, or going back.
    void ApplySaves();
    void RefreshShow();
    void BuildRows();

private:
    void LoadChosen(const CSaveSystem::CSave& save);
};

// The save's date and time as the C library's locale writes them ("%x %X").
String SaveDateText(int32_t timestamp);
