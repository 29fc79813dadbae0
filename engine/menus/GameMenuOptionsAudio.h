#pragma once
// CGameMenuOptionsAudio: the sound page, the window of "options/audio": the
// output's speaker mode, the global, music and voice volumes (written at
// once) and the force-stereo switch. The switch changes only while no
// level is loaded: the sound engine is then rebuilt 0.2 s of engine time
// later behind a button-less "changing" box, the page read-only meanwhile;
// in a level the switch is read-only, and a change that reaches it anyway
// (Default) tells the player that a restart is needed. A page destroyed
// while a rebuild is pending rebuilds at once and closes its box, so
// neither the box nor the wrong output mode outlives it.
//
// Thread-safety: main thread only; the rebuild blocks it.

#include "engine/menus/GameMenuOptionsBase.h"

class CGameMenuOptionsAudio : public CGameMenuOptionsBase
{
public:
    // The restart notice's dialog id.
    static constexpr int DialogRestartInfo = 50;
    // Engine time between the switch and the rebuild.
    static constexpr float RestartDelay = 0.2f;

    // Built, shown and focused.
    CGameMenuOptionsAudio();
    ~CGameMenuOptionsAudio() override;

    void Destroy() override;
    void OnDialogAnswer(int dialogId, int answer) override;
    void VarChanged(CVar* var) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The "changing" box while a rebuild is pending; null otherwise.
    Ptr<CUIDialogQuestion> m_changingQuestion;

private:
    // The sound engine rebuilt, the box closed, the page editable again.
    void FinishRestart();
};
