// The level results' rows and their reveal: the value texts, the row
// builder, and the events that show the rows pair by pair, make the delayed
// save and unlock the buttons.
//
// The reveal is a chain of self-posted empty-named events 0.02 s apart.
// m_revealIndex is the first row of the pair on screen; m_revealStart the
// engine time at which its count-up began. A pair counts up over 0.75 s and
// holds its figures until a full second has passed, then the next pair
// starts; the chain ends once the index passes the last row.
#include "engine/menus/GameMenuLevelCompleted.h"

#include "core/base/SprintfNumber.h"
#include "core/messaging/EngineTime.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <cmath>

namespace
{
const String ResultsEventStart("start");
const String ResultsEventSave("save");
const String ResultsEventReadOnly("readonly");
const String ResultsEventRevealTick;

const Vec2 ResultsRowNoImage(99999.0f, 99999.0f);
constexpr unsigned ResultsRowWhite = 0xFFFFFFFFu;
constexpr float ResultsBigIconScale = 1.2f;
constexpr int ResultsValueRightAlign = EUA_Right | EUA_Middle;
// Values from this on are written in the compact form, in steps of the base.
constexpr float ResultsCompactFrom = 10000.0f;
constexpr float ResultsCompactBase = 1000.0f;
// "start" waits while messages younger than this, or more than this many,
// are on screen.
constexpr float ResultsMessagesMinAge = 2.0f;
constexpr int ResultsMessagesMaxCount = 2;

void ResultsPlaySound(const char* name) { GSoundEngine->PlayAndForget(name, nullptr, false, false); }

UniString ResultsCompact(float v)
{
    wchar_t buffer[64];
    return UniString(
        SprintfLocNumber(static_cast<int64_t>(v), buffer, sizeof(buffer) / sizeof(buffer[0]), ResultsCompactBase));
}
} // namespace

bool CGameMenuLevelCompleted::ValueText(EItemToShow type, float v, float maxValue, UniString& text)
{
    switch (type)
    {
        case ITEM_TIME:
        {
            const double hours = std::floor(static_cast<double>(v) / 3600.0);
            const double minutes = std::floor((v - 3600.0 * hours) / 60.0);
            const int seconds = static_cast<int>(v - 3600.0 * hours - 60.0 * minutes);
            text = FormatLocalised(String("UI_time_format"),
                                   {static_cast<int>(hours), static_cast<int>(minutes), seconds});
            return true;
        }
        case ITEM_PERCENT:
        {
            int percent = 0;
            if (maxValue > 0.0f)
                percent = std::clamp(static_cast<int>(std::ceil(v * 100.0f / maxValue)), 0, 100);
            text = UniString::PrintfToString(L"%i%%", percent);
            return true;
        }
        case ITEM_NUMBER:
            text =
                v < ResultsCompactFrom ? UniString(CUniStringBuffer::FromInt(static_cast<int>(v))) : ResultsCompact(v);
            return true;
        case ITEM_INTEGER: text = UniString(CUniStringBuffer::FromInt(static_cast<int>(v))); return true;
        case ITEM_DECIMAL:
            text = v < ResultsCompactFrom ? UniString(CUniStringBuffer::FromFloat(v, 1, false)) : ResultsCompact(v);
            return true;
        case ITEM_FRACTION:
        {
            const int maximum = static_cast<int>(maxValue);
            const int shown = std::max(0, std::min(static_cast<int>(v), maximum));
            text = UniString::PrintfToString(L"%i / %i", shown, maximum);
            return true;
        }
    }
    return false;
}

void CGameMenuLevelCompleted::CItemToShow::Refresh(float progress, bool show)
{
    progress = std::clamp(progress, 0.0f, 1.0f);
    UniString text;
    if (ValueText(m_type, progress * m_value, m_maxValue, text))
        m_label->SetValue(text);
    if (show)
    {
        const bool appeared = !m_label->m_visible;
        if (appeared)
            ResultsPlaySound("gui/gui/item-stats");
        const UniString shown = m_label->GetAsString();
        const float width = GFontRender.GetSize(shown.c_str(), m_font);
        if (width > m_maxWidth)
            m_maxWidth = width;
        auto* label = dynamic_cast<CUIControlLabel*>(m_label.Get());
        if (label && label->m_fixedWidth != m_maxWidth)
        {
            label->m_fixedWidth = m_maxWidth;
            label->SetNewVersion();
        }
        if (shown != m_lastText)
        {
            if (!appeared)
                ResultsPlaySound("gui/gui/select");
            m_lastText = shown;
        }
    }
    m_label->m_visible = show;
    if (m_icon)
        m_icon->m_visible = show;
}

void CGameMenuLevelCompleted::AddItemToShow(Ptr<CUIContainerGrid> grid, int row, const UniString& caption,
                                            const String& icon, EItemToShow type, float value, float maxValue, bool big,
                                            bool rightAligned)
{
    CItemToShow item;
    if (!icon.IsEmpty())
    {
        Ptr<CUIControlLabel> image(new CUIControlLabel(
            UniString(), icon, m_iconSize * (big ? ResultsBigIconScale : 1.0f), ResultsRowWhite, String()));
        grid->Add(Ptr<CUIItem>(image), row, 0, UniString(), -1);
        image->m_visible = false;
        const String atlas = VUITexturesAtlas.GetValue();
        if (!atlas.IsEmpty())
            image->SetAtlas(atlas);
        item.m_icon = Ptr<CUIControl>(image);
    }
    Ptr<CUIControlLabel> label(
        new CUIControlLabel(UniString(), String(), ResultsRowNoImage, ResultsRowWhite, String()));
    label->m_maxWidthIsPreferred = true;
    if (big)
    {
        item.m_font = m_skin ? m_skin->m_font2 : String();
        label->SetFont(item.m_font);
    }
    else
        item.m_font = m_skin ? m_skin->m_font : String();
    label->m_textColor = ResultsRowWhite;
    label->m_customTextColor = true;
    item.m_label = Ptr<CUIControl>(label);
    grid->Add(Ptr<CUIItem>(label), row, 1, caption, big || rightAligned ? ResultsValueRightAlign : -1);
    item.m_type = type;
    item.m_value = value;
    item.m_maxValue = maxValue;
    item.m_maxWidth = 0.0f;
    item.Refresh(1.0f, false);
    m_items.PushBack(item);
}

// --- The events ---

bool CGameMenuLevelCompleted::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name == ResultsEventStart)
        Start();
    else if (name == ResultsEventSave && m_delayedSave)
    {
        // One save per level end: a later results window (the benchmark
        // view, one rebuilt by a video restart) must not save the old level.
        m_delayedSave = false;
        GSystem.SetFullPause(true);
        GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, true, m_delayedSaveLevelName,
                                m_delayedSaveIsUberfinalSafe, m_delayedSaveCheckpoint, String(),
                                Vec3(0.0f, 0.0f, 0.0f));
    }
    else if (name == ResultsEventReadOnly)
        Unlock();
    else
        RevealTick();
    return true;
}

void CGameMenuLevelCompleted::Start()
{
    auto* self = static_cast<IEventListener*>(this);
    if (GGameMenuManager.HasMessages(ResultsMessagesMinAge, ResultsMessagesMaxCount))
    {
        GEventManager.DelayEventByTicks(0, ResultsEventStart, nullptr, self);
        return;
    }
    Show();
    const bool survival = GGameMenuManager.IsSurvival();
    m_revealIndex = 0;
    m_revealStart = GGetEngineTime() + RevealDelay;
    GEventManager.DelayEventByTime(RevealDelay, ResultsEventRevealTick, nullptr, self);
    if (!survival && m_delayedSave)
        GEventManager.DelayEventByTime(SaveDelay, ResultsEventSave, nullptr, self);
    GEventManager.DelayEventByTime(UnlockDelay, ResultsEventReadOnly, nullptr, self);
}

void CGameMenuLevelCompleted::Unlock()
{
    // The forms take no clicks while a save is being written (the level's
    // own, made just before, can outlast the delay on a busy machine): the
    // buttons stay read-only until they would answer.
    if (GSaveSystem.IsSaving())
    {
        GEventManager.DelayEventByTicks(1, ResultsEventReadOnly, nullptr, static_cast<IEventListener*>(this));
        return;
    }
    CUIItem* const controls[] = {m_buttonContinue.Get(), m_buttonRestart.Get(), m_buttonReturnToMain.Get(),
                                 m_buttonVideoOptions.Get(), m_difficulty.Get()};
    for (CUIItem* control : controls)
    {
        if (control && control->m_readOnly)
            control->SetReadOnly(false);
    }
    CUIItem* focus = m_buttonContinue  ? static_cast<CUIItem*>(m_buttonContinue.Get())
                     : m_buttonRestart ? static_cast<CUIItem*>(m_buttonRestart.Get())
                                       : static_cast<CUIItem*>(m_buttonReturnToMain.Get());
    if (focus)
        focus->SetGlobalFocus();
}

void CGameMenuLevelCompleted::RevealTick()
{
    const int32_t count = static_cast<int32_t>(m_items.Count());
    if (m_revealIndex >= count)
        return;
    const float t = GGetEngineTime();
    const bool pairDone = t > m_revealStart + RevealStep;
    const float progress = pairDone ? 1.0f : (t - m_revealStart) / CountUpTime;
    for (int32_t i = m_revealIndex; i < std::min(m_revealIndex + 2, count); ++i)
        m_items[static_cast<size_t>(i)].Refresh(progress, true);
    if (pairDone)
    {
        m_revealStart = t;
        m_revealIndex += 2;
    }
    GEventManager.DelayEventByTime(RevealTickTime, ResultsEventRevealTick, nullptr, static_cast<IEventListener*>(this));
}
