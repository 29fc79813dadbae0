// The records of the message lines, floating messages and briefings, and
// what creates, asks for and removes them; Render (GameMenuRender.cpp)
// advances and draws them. The achievements the same script object unlocks
// show nothing. Main thread only.
#include "core/localisation/LocStringTable.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/MarkedLines.h"
#include "engine/physics/AgentEvents.h"
#include "engine/render/Render.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"

// Tells the agent that its message is on screen. PushMessage gives the agent id to the last
// wrapped line only, so a message of several lines sends the event once.
void CGameMenuManager::CMessage::OnShown() const
{
    if (m_agentId != -1)
        ScriptEvent(m_agentId, GAMEPLAY, String("MessageShown"));
}

const String& CGameMenuManager::HugeFont() const
{
    // The method returns a reference, so the fallback name has to outlive the call; hence the
    // static.
    static const String WithoutSkin("vx_36");
    return m_skin ? m_skin->m_font2 : WithoutSkin;
}

void CGameMenuManager::PushMessage(const UniString& text, EMessageType type, int agentId, const String&)
{
    // One counter for all messages of the run. It is not reset by ClearMessages, so a key is not
    // used again after the records are cleared.
    static int id = 0;
    // The wrap width follows the render height, not the width: at a height of 1080 it is 756.
    const float width = 0.7f * static_cast<float>(GRender.m_renderHeight);
    // Wrapped as it is drawn: a key's name as a button, without its tags.
    TDynArray<SMarkedText> lines;
    SplitMarkedToLines(PrepareMarked(MessageCheckKeyCodes(text)), width, HugeFont(), true, lines);
    for (uint32_t i = 0; i < lines.Count(); ++i)
    {
        // Only the last line closes the message. Three lines get spacings 1.1, 1.1 and 1.5, and
        // agent ids -1, -1 and agentId. A text that splits into no lines adds nothing.
        const bool last = i + 1 == lines.Count();
        CMessage& line = m_messages[id++];
        line.m_text = lines[i].m_text;
        line.m_tags = std::move(lines[i].m_tags);
        line.m_type = type;
        line.m_spacing = last ? 1.5f : 1.1f;
        line.m_agentId = last ? agentId : -1;
    }
}

void CGameMenuManager::AddHint(const UniString& text, int agentId)
{
    // With hints switched off nothing is queued, so the agent gets no "MessageShown" for this hint
    // either.
    if (VEnableHints.GetInt() == 0)
        return;
    PushMessage(GLocStringTable.GetString(String("UI_prefix_hint")) + text, EMT_Hint, agentId, String());
}

void CGameMenuManager::LevelUp(int)
{
    PushMessage(GLocStringTable.GetString(String("UI_msg_level_up")), EMT_LevelUp, -1, String());
}

// The flag decides only about the queued lines and the slots. Floating messages and briefings are
// stopped and removed either way.
void CGameMenuManager::ClearMessages(bool all)
{
    VShowGrid.Set(0);
    if (all)
    {
        m_messages.Clear();
        // Slots are blanked, not removed; HasMessages takes an empty text for an unused slot.
        for (CMessageSlot& slot : m_messageSlots)
            slot.m_text = UniString();
    }
    // Both stop loops must run before the containers are cleared, because the ids to stop are kept
    // only in those records.
    for (const CBriefing& briefing : m_briefings)
    {
        if (briefing.m_vuriviruId != -1)
            GVuriviruManager.Stop(briefing.m_vuriviruId, 0.0f);
    }
    for (const auto& entry : m_floatingMessages)
        GVuriviruManager.Stop(entry.second.m_vuriviruId, 0.0f);
    m_floatingMessages.Clear();
    m_briefings.Clear();
}

// True while lines are queued, while a shown slot is younger than minAge, or when more than
// maxCount older ones remain. With minAge 2 and maxCount 1, a single slot aged 1 gives true, a
// single one aged 5 false, and two aged 3 and 5 true.
bool CGameMenuManager::HasMessages(float minAge, int maxCount) const
{
    if (!m_messages.Empty())
        return true;
    int count = 0;
    for (const CMessageSlot& slot : m_messageSlots)
    {
        if (slot.m_text.IsEmpty())
            continue;
        if (slot.m_age < minAge)
            return true;
        ++count;
    }
    return count > maxCount;
}

int CGameMenuManager::CreateFloatingMessage(const String& key, const UniString& text, int vuriviruId)
{
    static int uniqueId = 0;
    // Ids start at 0 and count up, so 0 is a valid message and cannot stand for "none" in a
    // caller.
    const int id = uniqueId;
    CFloatingMessage& message = m_floatingMessages[id];
    ++uniqueId;
    message = CFloatingMessage();
    message.m_id = id;
    message.m_text = MessageCheckKeyCodes(text);
    message.m_key = key;
    message.m_font = HugeFont();
    message.m_vuriviruId = vuriviruId;
    return id;
}

float CGameMenuManager::FloatingMessageTime(int id) const
{
    // Find, unlike the indexing in CreateFloatingMessage, adds no record for an unknown id. An id
    // whose message ClearMessages has removed therefore reads as 0.
    const auto* found = m_floatingMessages.Find(id);
    return found ? found->second.m_time : 0.0f;
}

void CGameMenuManager::PauseFloatingMessage(int id, bool pause)
{
    if (auto* found = m_floatingMessages.Find(id))
        found->second.m_paused = pause;
}

void CGameMenuManager::PushBriefing(const String& key, const UniString& text, const String& extra, bool hint,
                                    int agentId)
{
    CBriefing briefing;
    briefing.m_key = key;
    briefing.m_text = text;
    briefing.m_extra = extra;
    briefing.m_hint = hint;
    briefing.m_agentId = agentId;
    // Grows ahead of the append: 0, 2, 6, 14 and so on. The added 2 is what gets it started, since
    // doubling an empty array's capacity would leave it at 0.
    if (m_briefings.Count() == m_briefings.Capacity())
        m_briefings.Reserve(m_briefings.Count() * 2 + 2);
    m_briefings.PushBack(briefing);
}

void CGameMenuManager::AchievementUnlocked(const String& name, const String&, int tier, bool)
{
    SetAchievement(name, tier, true);
}

void CGameMenuManager::AchievementLocked(const String& name, int tier) { SetAchievement(name, tier, false); }

void CGameMenuManager::SetAchievement(const String& name, int tier, bool unlocked)
{
    IUsers& users = UsersService();
    const int user = users.GetCurrentUserId();
    // A negative tier means an achievement without tiers, whose name is passed on unchanged. Tier
    // 0 is already a tiered one and sets "_tier0".
    if (tier < 0)
    {
        users.SetAchievementUnlocked(name.c_str(), unlocked, user);
        return;
    }
    for (int t = 0; t <= tier && t <= 3; ++t)
        users.SetAchievementUnlocked((name + String::PrintfToString("_tier%d", t)).c_str(), unlocked, user);
}
