// The mission log: its entries, the paging row and each entry's Vuriviru
// and voice-over.
#include "engine/menus/GameMenuPDA.h"

#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/render/Render.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "game/GlobalNames.h"
#include "platform/soundevent/SoundEvents.h"

#include <algorithm>

namespace
{
// The sounds of the log play in their menu form.
const char* const LogMenuSoundSuffix = "_menu";
constexpr int LogPagingButtonWidth = 5;
constexpr int LogCloseButtonWidth = 7;
constexpr int LogAlignTop = 1024;
constexpr int LogAlignFillWidth = 8;
constexpr int LogAlignRight = 4;
constexpr int LogAlignCentre = 2;
constexpr int LogTextCentred = 2;
// The page's separator comes before its last row.
constexpr int LogSeparatorKind = 2;

// Serves twice in the page: as the info text between the paging buttons, which Refresh fills, and
// as the spacer row, which stays empty.
Ptr<CUIControlLabel> LogEmptyLabel()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}

Ptr<CUIControlButton> LogPagingButton(const char* key)
{
    return Ptr<CUIControlButton>(new CUIControlButton(LocalisedText(key), false));
}

// The voice-over's event, while its id still names it.
FMOD::Event* LogVoiceOver(unsigned id)
{
    // An id of 0, a missing event system and an id that FMOD no longer resolves all give null, so
    // StopEntry needs a single check before it stops anything.
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    FMOD::Event* event = nullptr;
    if (id == 0 || !system || system->getEventById(id, &event) != FMOD::OK)
        return nullptr;
    return event;
}
} // namespace

// The entries are read first because their count decides between the content grid and the "no
// entries" text and sets m_shown. Refresh comes last because it uses the buttons, the info label
// and the grid built here.
CGameMenuPDA::CGameMenuPDA()
    : CGameMenu(UniString(), LogSeparatorKind)
{
    ReadEntries();
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    const float spacing = CUIForms::DefaultSpacing(m_skin);

    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, 0.0f, LogAlignTop));
    column->m_rowGap = spacing;
    column->m_allowVerticalScroll = false;
    column->m_allowHorizontalScroll = false;
    AddItemCustom(Ptr<CUIItem>(column), -1, true, UniString());

    Ptr<CUIContainerOrder> paging(new CUIContainerOrder(false, 0.0f, -1));
    paging->m_columnGap = spacing;
    m_buttonFirst = LogPagingButton("UI_label_pda_first");
    m_buttonPrevious = LogPagingButton("UI_label_pda_prev");
    m_buttonNext = LogPagingButton("UI_label_pda_next");
    m_buttonLast = LogPagingButton("UI_label_pda_last");
    m_info = LogEmptyLabel();
    m_info->m_align = LogTextCentred;
    for (CUIControlButton* button :
         {m_buttonFirst.Get(), m_buttonPrevious.Get(), m_buttonNext.Get(), m_buttonLast.Get()})
    {
        button->SetObserver(this);
        button->m_minWidth = LogPagingButtonWidth;
    }
    paging->Add(Ptr<CUIItem>(m_buttonFirst), -1, -1, false);
    paging->Add(Ptr<CUIItem>(m_buttonPrevious), -1, -1, false);
    paging->Add(Ptr<CUIItem>(m_info), LogAlignFillWidth, -1, true);
    paging->Add(Ptr<CUIItem>(m_buttonNext), -1, -1, false);
    paging->Add(Ptr<CUIItem>(m_buttonLast), -1, -1, false);
    column->Add(Ptr<CUIItem>(paging), -1, -1, false);

    Ptr<CUIControlLabel> spacer = LogEmptyLabel();
    spacer->m_noHeightWhenEmpty = true;
    column->Add(Ptr<CUIItem>(spacer), -1, -1, false);

    if (!m_entries.Empty())
    {
        // Created only with entries. Refresh may use m_content without a null check because it
        // returns early when the count is 0.
        m_content = Ptr<CUIContainerGrid>(new CUIContainerGrid(0.0f, LogAlignTop));
        m_content->m_columnGap = spacing;
        m_content->m_rowGap = spacing;
        column->Add(Ptr<CUIItem>(m_content), -1, -1, true);
        m_content->m_allowVerticalScroll = false;
        m_content->m_allowHorizontalScroll = false;
        // The index counts from zero: with 5 entries m_shown starts at 4, and Refresh passes 5 and
        // 5 to the info text.
        m_shown = static_cast<int32_t>(m_entries.Count()) - 1;
    }
    else
    {
        Ptr<CUIControlLabel> none(
            new CUIControlLabel(LocalisedText("UI_label_no_pda"), GetSkinColor(GUIWindowColorPrimaryRO), 1, -1, true));
        column->Add(Ptr<CUIItem>(none), LogAlignCentre, -1, true);
        m_shown = -1;
    }

    Ptr<CUIContainerOrder> bottom(new CUIContainerOrder(false, 0.0f, -1));
    bottom->m_columnGap = spacing;
    m_buttonClose = LogPagingButton("UI_label_pda_close");
    m_buttonClose->SetObserver(this);
    m_buttonClose->m_minWidth = LogCloseButtonWidth;
    bottom->Add(Ptr<CUIItem>(m_buttonClose), LogAlignRight, -1, true);
    AddItemCustom(Ptr<CUIItem>(bottom), -1, false, UniString());

    Show();
    Refresh();
}

CGameMenuPDA::~CGameMenuPDA()
{
    m_entries.Clear();
    m_content = Ptr<CUIContainerGrid>();
}

// Copies the script's entries into m_entries once. Later changes on the script's side do not reach
// an open page, and Refresh reports a newly read entry back through a script call.
void CGameMenuPDA::ReadEntries()
{
    using namespace GameScriptObjects;
    CScriptObjectIteration entries(Slot(AreaTemplate(), "MissionPDA"));
    while (entries.Next())
    {
        const CScriptObject& entry = entries.m_value;
        m_entries.PushBack(CEntry(ReadText(Slot(entry, "VuriviruId")), ReadText(Slot(entry, "SoundId")),
                                  ReadBool(Slot(entry, "Read"))));
    }
}

// Both ids go back to their "none" value, so a repeated call does nothing. Refresh relies on this
// when it calls here before the first entry has been shown.
void CGameMenuPDA::StopEntry()
{
    if (FMOD::Event* voiceOver = LogVoiceOver(m_voiceOverId))
        voiceOver->stop(false);
    m_voiceOverId = 0;
    if (m_vuriviruId != -1)
    {
        GVuriviruManager.Stop(m_vuriviruId, EntryFade);
        m_vuriviruId = -1;
    }
}

void CGameMenuPDA::Refresh()
{
    // Has to come before ShowEntry, which overwrites both ids; the entry before could then no
    // longer be stopped.
    StopEntry();
    const int32_t count = static_cast<int32_t>(m_entries.Count());
    if (count == 0)
    {
        for (CUIControlButton* button :
             {m_buttonFirst.Get(), m_buttonPrevious.Get(), m_buttonNext.Get(), m_buttonLast.Get()})
            button->SetReadOnly(true);
        m_info->SetValue(FormatLocalised(String("UI_label_pda_info"), {0, 0}));
        return;
    }
    // With a single entry m_shown is 0 and count - 1 is 0 too, so all four paging buttons are
    // read-only.
    m_buttonFirst->SetReadOnly(m_shown == 0);
    m_buttonPrevious->SetReadOnly(m_shown == 0);
    m_buttonNext->SetReadOnly(m_shown == count - 1);
    m_buttonLast->SetReadOnly(m_shown == count - 1);
    m_info->SetValue(FormatLocalised(String("UI_label_pda_info"), {m_shown + 1, count}));
    m_content->Clear(true);
    if (m_shown < 0 || m_shown >= count)
        return;
    // A reference, not a copy: the m_read set below has to stay in m_entries, or paging back to
    // the entry would report it to the script again.
    CEntry& entry = m_entries[static_cast<uint32_t>(m_shown)];
    ShowEntry(entry);
    if (!entry.m_read)
    {
        entry.m_read = true;
        GameScriptObjects::Call(GameScriptObjects::Area(), "SetPDAEntryRead", entry.m_vuriviruId.c_str());
    }
}

void CGameMenuPDA::ShowEntry(CEntry& entry)
{
    CVuriviruManager& vuriviru = GVuriviruManager;
    m_vuriviruId = vuriviru.StartFile(entry.m_vuriviruId, EntryFade, EntryZIndex, true, true);
    if (m_vuriviruId != -1)
    {
        vuriviru.SetSoundSuffix(m_vuriviruId, String(LogMenuSoundSuffix));
        vuriviru.SetUseEngineTime(m_vuriviruId, true);
        // The side follows the safe region's height alone: at a height of 1000 it is 0.41 * 1000 =
        // 410, used for both width and height.
        const float side = EntrySizeShare * static_cast<float>(GRender.m_safeHeight);
        vuriviru.SetSize(m_vuriviruId, side, side);
        if (const CVuriviruObjectPtr object = vuriviru.GetById(m_vuriviruId))
        {
            object->colors[0] = GetSkinColor(GUIWindowColorPrimary);
            object->color_from_parent = false;
        }
    }
    if (entry.m_soundId.IsEmpty())
        return;
    const String name = entry.m_soundId + String(LogMenuSoundSuffix);
    CEntityCamera* camera = GWorld->GetCamera();
    Vec3 position = camera ? camera->GetWorldPosition() : Vec3(0.0f, 0.0f, 0.0f);
    // No pointer to the instance is kept; the page remembers just the event's id. If there is no
    // instance, no event or no id, m_voiceOverId becomes 0 and StopEntry has no sound to stop.
    CSoundInstance* voiceOver = GSoundEngine->PlayAndForget(name.c_str(), camera ? &position : nullptr, false, false);
    FMOD::Event* event = voiceOver ? voiceOver->GetEvent() : nullptr;
    if (!event || event->getId(&m_voiceOverId) != FMOD::OK)
        m_voiceOverId = 0;
}

void CGameMenuPDA::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    const CUIItem* pressed = control.Get();
    if (!pressed)
        return;
    // This is -1 for an empty log. Whatever index the paging branches then compute is not used,
    // because Refresh returns at a count of 0 before it reaches an entry.
    const int32_t last = static_cast<int32_t>(m_entries.Count()) - 1;
    if (pressed == m_buttonClose.Get())
    {
        // Returns without Refresh, which would start the shown entry again while the page is
        // closing.
        Back();
        return;
    }
    if (pressed == m_buttonFirst.Get())
        m_shown = 0;
    else if (pressed == m_buttonPrevious.Get())
        m_shown = m_shown <= 0 ? 0 : std::min(m_shown - 1, last);
    else if (pressed == m_buttonNext.Get())
        m_shown = m_shown + 1 < 0 ? 0 : std::min(m_shown + 1, last);
    else if (pressed == m_buttonLast.Get())
        m_shown = last;
    else
        return;
    // The branches above change just the index, clamped to the log: at m_shown 4 of 5 entries,
    // Next gives min(5, 4) = 4. Stopping the old entry and starting the new one is left to this
    // call.
    Refresh();
}

void CGameMenuPDA::Destroy()
{
    // The Vuriviru and the sound run in their own managers, not in the window, so closing the
    // window does not end them; StopEntry has to.
    CGameMenu::Destroy();
    StopEntry();
}
