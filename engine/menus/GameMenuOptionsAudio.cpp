// The audio page: its rows, the speaker-mode line and the force-stereo
// switch's rebuild of the sound engine.
#include "engine/menus/GameMenuOptionsAudio.h"

#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystemHost.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundVars.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "game/GlobalNames.h"

namespace
{
// The volume rows show a whole percentage.
constexpr int VolumeStyle = 1;

// The localisation key of the output's speaker mode; in the main menu an
// unknown mode is tried once more on a rebuilt sound engine.
String SpeakerModeKey(bool levelLoaded)
{
    // Returns a localisation key, not a text. A failed query and an engine that reports the
    // unknown mode end up as the same key, so both lead to the retry.
    const String unknown("sound_speakermode_unknown");
    String key;
    if (!GSoundEngine->GetSpeakerMode(key))
        key = unknown;
    if (!levelLoaded && key == unknown)
    {
        // The retry is kept to the main menu, because it tears down and rebuilds the sound engine.
        // If the second query writes nothing, key still holds the unknown mode and the row shows
        // that.
        SaveSystemHost().RestartSound();
        GSoundEngine->GetSpeakerMode(key);
    }
    return key;
}

Ptr<CUIItem> SpeakerModeLabel(const String& key)
{
    Ptr<CUIControlLabel> label(
        new CUIControlLabel(GLocStringTable.GetString(key), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
    label->m_style = GUISkinStyleLabel;
    label->m_maxWidthIsPreferred = true;
    return Ptr<CUIItem>(label);
}
} // namespace

CGameMenuOptionsAudio::CGameMenuOptionsAudio()
    : CGameMenuOptionsBase(LocalisedText("UI_menu_label_options_audio"))
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    const bool levelLoaded = CGameMenuManager::AreaLoaded();
    // This row has no variable behind it, so applying, undoing and defaults pass it by.
    AddControl(LocalisedText("sound_speakermode"), SpeakerModeLabel(SpeakerModeKey(levelLoaded)), -1, false);
    // Instant rows write the variable as the control moves. Cancel can still take them back,
    // because the base keeps the value from when the page was built.
    AddVar(VSoundVolume, String("UI_option_audio_volume_global"), false, EVT_Instant, VolumeStyle, Ptr<CUIControl>(),
           -1, false);
    AddVar(VMusicVolume, String("UI_option_audio_volume_music"), true, EVT_Instant, VolumeStyle, Ptr<CUIControl>(), -1,
           false);
    AddVar(VVOVolume, String("UI_option_audio_volume_vo"), true, EVT_Instant, VolumeStyle, Ptr<CUIControl>(), -1,
           false);
    AddVar(VForceStereo, String("UI_option_audio_force_stereo"), false, EVT_Instant, 0, Ptr<CUIControl>(), -1, false);
    // Called before Show, while the control does not exist yet: the flag is stored in the
    // variable's record and reaches the control when its row is made.
    if (levelLoaded)
        SetReadOnly(&VForceStereo, true);
    Show();
}

CGameMenuOptionsAudio::~CGameMenuOptionsAudio() { m_changingQuestion = nullptr; }

void CGameMenuOptionsAudio::Destroy()
{
    // A rebuild still waiting is done now: the box closes with the page.
    const Ptr<CUIItem> self(this);
    // Read before FinishRestart, which clears the pointer.
    const bool pending = bool(m_changingQuestion);
    // Drops the delayed event, so the rebuild cannot run a second time for a page that is gone.
    GEventManager.ClearListenerEvents(this);
    // Comes before the base's Destroy, which closes open dialogs and takes the page down.
    if (pending)
        FinishRestart();
    CGameMenuOptionsBase::Destroy();
}

void CGameMenuOptionsAudio::OnDialogAnswer(int dialogId, int answer)
{
    // The notice only informs, so its answer changes nothing on the page.
    if (dialogId == DialogRestartInfo)
        return;
    CGameMenuOptionsBase::OnDialogAnswer(dialogId, answer);
}

// The base calls this after the variable has its new value. In the main menu the sound engine
// follows by a delayed rebuild; in a level only a notice is shown.
void CGameMenuOptionsAudio::VarChanged(CVar* var)
{
    if (var != &VForceStereo)
        return;
    if (!CGameMenuManager::AreaLoaded())
    {
        // Locks the whole page, so that no second change can come while the rebuild waits.
        // FinishRestart unlocks it.
        SetReadOnly(true);
        const CVarInfo* info = FindVar(&VForceStereo);
        // The box belongs to the switch's control, or to the page if the control is not there.
        const Ptr<CUIItem> owner(info ? Ptr<CUIItem>(info->control) : Ptr<CUIItem>(this));
        m_changingQuestion = OpenDialog(-1, owner, LocalisedText("UI_info_changing"), UniString(), UniString(), this);
        // The event carries the variable's own name, which ProcessEvent looks for. The delay lets
        // the box appear before the rebuild blocks the thread.
        GEventManager.DelayEventByTime(RestartDelay, VForceStereo.GetName(), nullptr, this);
        return;
    }
    // Undo puts the old value back, so there is nothing to tell the player. The main menu branch
    // above has no such test, as the engine must follow a restored value too.
    if (m_undoing)
        return;
    OpenDialog(DialogRestartInfo, Ptr<CUIItem>(this), LocalisedText("UI_info_changes_requires_restart"),
               LocalisedText("UI_label_ok"), UniString(), this);
}

// Reached from the delayed event or, if the page goes first, from Destroy.
void CGameMenuOptionsAudio::FinishRestart()
{
    SaveSystemHost().RestartSound();
    if (m_changingQuestion)
    {
        // Counted out now, so that the menus take pushes again at once.
        m_changingQuestion->OnClose();
        m_changingQuestion->DestroyLater();
        m_changingQuestion = nullptr;
    }
    SetReadOnly(false);
}

bool CGameMenuOptionsAudio::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    // The base goes first: it swallows events for a destroyed page and answers its own names.
    if (CGameMenuOptionsBase::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name != VForceStereo.GetName())
        return false;
    if (!CUIWindow::m_destroyed)
        FinishRestart();
    return true;
}
