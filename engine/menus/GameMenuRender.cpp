// What the manager draws over the game that is not a menu window: the
// current briefing's phases, the floating messages typed into their
// Vuriviru "text" items (wrapped once, shrunk to fit, scrolled two lines at a
// time) and the message lines typed near the bottom of the screen. It adds
// text to the font renderer and sets the line renderer's scissor; the
// render job draws both a frame later. The game clock drives everything,
// so it all stands still while the game is paused (but the lines over the
// level-completed window, which run on engine time). Main thread only.
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/menus/MarkedLines.h"
#include "engine/physics/AgentEvents.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float BriefingFadeIn = 0.1f;
constexpr float BriefingZIndex = 10000.0f;
constexpr float BriefingFadeOut = 0.2f;
constexpr float BriefingVoiceWait = 1.0f;
// Counted from the moment the window is told to stop, so it has to exceed BriefingFadeOut (0.2 s)
// for the fade to be over before the next briefing moves up.
constexpr float BriefingRemovalDelay = 0.5f;
constexpr unsigned FloatingTextColour = 0x19DDF4u;
constexpr float FloatingLineGap = 4.0f;
// How many sizes below its own font a text may shrink before the layout gives up and leaves the
// rest to scrolling.
constexpr int FloatingShrinkSizes = 6;
constexpr int FloatingLargestSize = 99;
constexpr float ScrollWait = 3.0f;
constexpr float ScrollGlide = 0.4f;
// One sub-step types at most one character, so this also bounds how far the typing of the message
// lines lags on a long frame.
constexpr float MessageSubStepLength = 0.03f;
constexpr float MessageBaseLine = 0.82f;
constexpr float MessageFadeOut = 0.3f;
constexpr float MessageMinShowTime = 3.0f;
constexpr float MessageSecondsPerChar = 0.08f;
// Below this a frame's remainder is rounding, not time.
constexpr float SubStepRemainderEpsilon = 1e-6f;

void PlayMenuSound(const char* name) { GSoundEngine->PlayAndForget(name, nullptr, false, false); }

// The parts of a text between its separators, empty ones included.
TDynArray<UniString> SplitAt(const UniString& text, const UniString& separator)
{
    TDynArray<UniString> parts;
    text.Split(separator, parts);
    return parts;
}

// The last line that fits the box of that height, with the scroll so far.
int LastVisibleLine(const CGameMenuManager::CFloatingMessage& message, float height, float fontHeight)
{
    // Each line is counted with its gap, and scrolled distance adds to the height. With height 100
    // and font height 20, 100 / 24 gives 4 lines, so index 3; after scrolling 48, 148 / 24 gives
    // 6, so index 5.
    const int visible =
        static_cast<int>((height + message.m_scrollOffset + message.m_scrollAnim) / (fontHeight + FloatingLineGap));
    const int last = static_cast<int>(message.m_lines.Count()) - 1;
    return visible > 0 ? std::min(visible - 1, last) : 0;
}

// The first count characters of the text (all of it when it is shorter).
UniString Head(const UniString& text, int count)
{
    // The max turns a negative count into an empty string; a typing position may still lie before
    // the first character.
    return count >= text.Length() ? text : text.SubString(0, std::max(count, 0));
}
} // namespace

void CGameMenuManager::Render()
{
    if (m_loadingVuriviru)
    {
        GRender.GetCurrentRenderList().m_clearSurroundMonitors = 1;
        return;
    }
    const float dt = GSystem.GetGameDelta();
    // Briefings stop only for the full pause, floating messages for any pause bit, and
    // MessagesStep decides for itself. The briefing step comes first so that a message it creates
    // is already in the map when the floating messages are walked.
    if (!m_briefings.Empty() && (GSystem.GetPauseWord() & CSystem::FullPause) == 0)
        BriefingStep();
    if (GSystem.GetPauseWord() == 0)
        FloatingMessagesStep(dt);
    MessagesStep(dt);
}

// --- Briefings ---

void CGameMenuManager::BriefingStep()
{
    CBriefing& briefing = m_briefings[0];
    // Both ids at -1 mean the front briefing has not started. Closing it resets only the Vuriviru
    // id, so a closed briefing waiting for its removal does not start again.
    if (briefing.m_floatingId == -1 && briefing.m_vuriviruId == -1)
    {
        // Nothing has been changed yet at this point, so a refused briefing stays at the front and
        // is asked about again on the next step.
        if (HasMessages(2.0f, 0) || !MenuScript::AskUser(MenuScript::World(), "AllowBriefing"))
            return;
        briefing.m_startTime = GSystem.GetGameTime();
        briefing.m_vuriviruId =
            GVuriviruManager.StartFile(String("vx\\hud\\briefing"), BriefingFadeIn, BriefingZIndex, false, true);
        PlayMenuSound(briefing.m_hint ? "gui/gui/hint_fade_in_2D" : "gui/gui/message_fade_in_2D");
        briefing.m_floatingId = CreateFloatingMessage(briefing.m_key, briefing.m_text, briefing.m_vuriviruId);
        // The flag makes FloatingMessagesStep choose this message as the owner, which hides and
        // pauses all the others while it exists.
        m_floatingMessages[briefing.m_floatingId].m_briefing = true;
        GVuriviruManager.SetDrawInPause(briefing.m_vuriviruId, false);
        return;
    }
    const float now = GSystem.GetGameTime();
    auto* found = m_floatingMessages.Find(briefing.m_floatingId);
    CFloatingMessage* message = found ? &found->second : nullptr;
    // Becomes 0 once the floating message has been erased, which shortens the removal wait at the
    // end of this method.
    const float display = message ? message->m_time : 0.0f;
    const bool hintsOff = briefing.m_hint && VEnableHints.GetInt() == 0;
    if (message && !message->m_voice.IsEmpty() && briefing.m_vuriviruId != -1)
    {
        // -1 marks a voice not yet seen to end. The layout sets m_time to 0 for a voiced message,
        // so these returns alone hold the window open; they also delay the closing of a hint when
        // hints are switched off.
        if (message->m_voiceEndTime == -1.0f)
        {
            if (!GSoundEngine->IsPlayingSoundByName(message->m_voice.c_str(), true))
                message->m_voiceEndTime = now;
            return;
        }
        if (now - message->m_voiceEndTime < BriefingVoiceWait)
            return;
        // Clearing the name lets later steps skip this block. As m_time is 0, the test below then
        // closes the window in this same step.
        message->m_voice = String();
    }
    if ((now > briefing.m_startTime + display || hintsOff) && briefing.m_vuriviruId != -1)
    {
        // From here m_startTime is the closing time, which the removal test below counts from.
        briefing.m_startTime = now;
        GVuriviruManager.Stop(briefing.m_vuriviruId, BriefingFadeOut);
        PlayMenuSound(briefing.m_hint ? "gui/gui/hint_fade_out_2D" : "gui/gui/message_fade_out_2D");
        briefing.m_vuriviruId = -1;
        // A hint closed because hints are disabled does not report its end to the agent.
        if (!hintsOff && briefing.m_agentId != -1)
            ScriptEvent(briefing.m_agentId, GAMEPLAY, String("BriefingEnd"));
    }
    // While the fading message still exists its full time counts, afterwards only the delay.
    // Closed at 105 with a time of 5, the briefing would go after 110.5, but after 105.5 once the
    // message is erased. The reference briefing is invalid after the removal, so this stays the
    // last statement.
    if (now > display + briefing.m_startTime + BriefingRemovalDelay)
        m_briefings.RemoveAt(0);
}

// --- Floating messages ---

void CGameMenuManager::FloatingMessagesStep(float dt)
{
    // One message at a time may print. A briefing's message claims the place before the walk;
    // otherwise the first one in map order with a visible, non-empty text takes it. With ids 3, 5
    // and 8 where 3 has no visible text, 3 keeps playing, 5 prints and 8 is hidden.
    int owner = -1;
    for (const auto& entry : m_floatingMessages)
    {
        if (entry.second.m_briefing)
        {
            owner = entry.first;
            break;
        }
    }
    static const String TextItem("text");
    for (TMap<int, CFloatingMessage>::iterator it(m_floatingMessages); !it.IsEnd(); ++it)
    {
        CFloatingMessage& message = it->second;
        GVuriviruManager.Look(message.m_vuriviruId, message.m_playing);
        // The Vuriviru has ended, so its message goes too. This is how a closed briefing's message
        // disappears, which BriefingStep notices by the failed lookup.
        if (!message.m_playing.m_object)
        {
            m_floatingMessages.Erase(it->first);
            continue;
        }
        if (owner != -1 && message.m_id != owner)
        {
            ShowFloatingMessage(message, false);
            continue;
        }
        ShowFloatingMessage(message, true);
        // Counted pointers hold the tree and its item for the whole rendering call, which works on
        // plain references.
        const CVuriviruObjectPtr root(message.m_playing.m_object);
        const CVuriviruObjectPtr text(root->FindItemKept(TextItem, message.m_textItem));
        if (!text || !text->IsVisible() || message.m_text.IsEmpty())
            continue;
        owner = message.m_id;
        // A zero step freezes typing and scrolling, yet the text is still printed, since it must
        // be added anew each frame.
        RenderFloatingMessage(message, *root, *text, message.m_paused ? 0.0f : dt);
    }
}

void CGameMenuManager::ShowFloatingMessage(const CFloatingMessage& message, bool shown)
{
    // Set only where they differ: setting the pause walks the tree's videos.
    const CVuriviruManager::CPlaying* record = message.m_playing.m_record;
    if (!record)
        return;
    if (record->m_draw != shown)
        GVuriviruManager.SetDraw(message.m_vuriviruId, shown);
    // The wanted state is m_isPaused == !shown, so equality with shown means it has to be flipped.
    if (record->m_isPaused == shown)
        GVuriviruManager.SetPaused(message.m_vuriviruId, !shown);
}

void CGameMenuManager::RenderFloatingMessage(CFloatingMessage& message, CVuriviruObject& root, CVuriviruObject& text,
                                             float step)
{
    const Vec2 centre = text.GetRectPosition();
    const Vec2 size = text.GetRectSize();
    const float windowHeight = static_cast<float>(GRender.m_renderHeight);
    int left = static_cast<int>(centre.x - size.x / 2.0f);
    int right = static_cast<int>(centre.x + size.x / 2.0f);
    // The item's y grows upwards, window rows grow downwards. With a window 1080 high, centre.y
    // 300 and size.y 100, the rows run from 730 to 830, while textTop below stays in the upward
    // system at 350.
    int top = static_cast<int>((windowHeight - centre.y) - size.y / 2.0f);
    int bottom = static_cast<int>((windowHeight - centre.y) + size.y / 2.0f);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The line renderer counts the scissor's rows as the drawing calls do:
    // the window rectangle is handed over turned, as the UI's clips are.
    CUIContainer::SetScissor(Rect{left, top, right, bottom});
    const float textLeft = centre.x - size.x / 2.0f;
    const float textTop = centre.y + size.y / 2.0f;

    int lastVisible = 0;
    // An empty line list means not laid out yet. It is done here because the wrapping needs the
    // item's size on screen.
    if (message.m_lines.Empty())
        LayOutFloatingMessage(message, size.x, size.y, lastVisible);
    // Read after the layout, which may have replaced m_font by a smaller one.
    const float fontHeight = GFontRender.GetFontHeight(message.m_font);
    if (!message.m_lines.Empty())
        lastVisible = LastVisibleLine(message, size.y, fontHeight);
    // The top edge lies at or below the bottom of the window, or there is nothing to print. The
    // scissor has to be lifted on this path too, or it would clip whatever is drawn next.
    if (textTop <= 0.0f || message.m_lines.Empty())
    {
        GLineRender.SetScissorTest(nullptr);
        return;
    }
    const float lineHeight = fontHeight + FloatingLineGap;
    ScrollFloatingMessage(message, lastVisible, lineHeight, step);

    const int lines = static_cast<int>(message.m_lines.Count());
    static const String ArrowsItem("arrows");
    if (CVuriviruObject* arrows = root.FindItemKept(ArrowsItem, message.m_arrowsItem))
    {
        const bool shown = arrows->IsVisible();
        bool wanted = false;
        // The arrows show only while lines remain below and scrolling has begun, its waiting time
        // included. Start and stop are issued on a change only, so a running animation is not
        // restarted every frame.
        if (lastVisible < lines - 1)
            wanted = message.m_scrolling || message.m_scrollAnim > 0.0f || message.m_scrollOffset > 0.0f;
        if (wanted && !shown)
            arrows->ForceStart(0.0f, 1.0f, false);
        else if (!wanted && shown)
            arrows->ForceStop();
    }

    // The text, in the alpha of its Vuriviru and of its item.
    GVuriviruManager.Look(message.m_vuriviruId, message.m_playing);
    const CVuriviruManager::CPlaying* playing = message.m_playing.m_record;
    const float playingAlpha = playing ? playing->m_alpha * playing->m_fade : 0.0f;
    // Adding 0.5 rounds to the nearest step: a combined alpha of 0.5 gives 128. The text colour
    // constant has an empty top byte, so the alpha can simply be added there.
    const unsigned alpha = static_cast<unsigned>(playingAlpha * text.m_absolute.m_alpha * 255.0f + 0.5f);
    const unsigned colour = (alpha << 24) + FloatingTextColour;
    const float stereo = playing && playing->m_object ? playing->m_object->m_stereoDepth : 0.0f;
    // With y upwards, a growing scroll raises every line; those leaving the box are cut off by the
    // scissor.
    const float drawTop = textTop + message.m_scrollOffset + message.m_scrollAnim;
    const auto print = [&](int line, const UniString& shown)
    {
        TDynArray<unsigned>* tags = nullptr;
        if (static_cast<uint32_t>(line) < message.m_lineTags.Count() &&
            !message.m_lineTags[static_cast<uint32_t>(line)].Empty())
            tags = &message.m_lineTags[static_cast<uint32_t>(line)];
        GFontRender.Print(Vec2(textLeft, drawTop - static_cast<float>(line) * lineHeight), colour, shown.c_str(),
                          message.m_font, CFontRender::FONT_FLAG_NONE, SG_HUD3, 1.0f, stereo, tags, 0);
    };
    for (int i = message.m_firstLine; i < message.m_typedLine && i < lines; ++i)
        print(i, message.m_lines[static_cast<uint32_t>(i)]);
    // m_typedChar is the index of the last typed character, hence the + 1 for a count.
    if (message.m_typedLine < lines)
    {
        // A line typed out prints as it is, without a copy.
        const UniString& line = message.m_lines[static_cast<uint32_t>(message.m_typedLine)];
        if (message.m_typedChar + 1 >= line.Length())
            print(message.m_typedLine, line);
        else
            print(message.m_typedLine, Head(line, message.m_typedChar + 1));
    }

    // The typing: characters at random intervals of 0.01 to 0.05 s, up to
    // the end of the last visible line.
    const auto lineLength = [&](int line) { return message.m_lines[static_cast<uint32_t>(line)].Length(); };
    // Typing pauses at the end of the last visible line and resumes when scrolling raises
    // lastVisible.
    if (message.m_typedLine < lastVisible || message.m_typedChar < lineLength(message.m_typedLine) - 1)
    {
        message.m_typeTimer += step;
        const float r = RandomUnit();
        if (message.m_typeTimer >= 0.03f)
            PlayMenuSound("gui/gui/select");
        // One threshold serves the whole step. With the timer at 0.05 and r = 0.25 it is 0.02, so
        // two characters are typed and 0.01 is carried over.
        const float threshold = 0.01f + 0.04f * r;
        while (message.m_typeTimer >= threshold)
        {
            const int old = message.m_typedChar;
            message.m_typedChar = old + 1;
            // The current line is complete. Moving on puts the index at 0, so the next line's
            // first character appears at once; an empty line is passed in the same way.
            if (old >= lineLength(message.m_typedLine) - 1)
            {
                if (message.m_typedLine == lastVisible)
                    break;
                message.m_typedChar = 0;
                message.m_typedLine += 1;
            }
            message.m_typeTimer -= threshold;
        }
    }
    GLineRender.SetScissorTest(nullptr);
}

void CGameMenuManager::LayOutFloatingMessage(CFloatingMessage& message, float width, float height, int& lastVisible)
{
    // Wrapped as it is drawn: a key's name as a button, without its tags.
    const SMarkedText marked = PrepareMarked(message.m_text);
    // Taken from the original font before the loop, so repeated shrinking cannot lower the limit.
    const int minSize = GetFontSize(message.m_font) - FloatingShrinkSizes;
    String font = message.m_font;
    TDynArray<SMarkedText> cut;
    // Wraps again from the marked text for each font, because a smaller font also changes where
    // lines break. It ends when every line fits or no smaller font is left; in the latter case the
    // surplus lines are scrolled in.
    for (;;)
    {
        cut.Clear();
        SplitMarkedToLines(marked, width, font, false, cut);
        message.m_lines.Clear();
        message.m_lineTags.Clear();
        for (SMarkedText& line : cut)
        {
            message.m_lines.PushBack(line.m_text);
            message.m_lineTags.PushBack(std::move(line.m_tags));
        }
        lastVisible = LastVisibleLine(message, height, GFontRender.GetFontHeight(font));
        if (static_cast<int>(message.m_lines.Count()) - 1 <= lastVisible)
            break;
        const String smaller = GetSmallerFont(font, minSize, FloatingLargestSize, 1);
        if (smaller.IsEmpty())
            break;
        font = smaller;
    }
    message.m_font = font;
    if (message.m_lines.Empty())
        return;

    const int lines = static_cast<int>(message.m_lines.Count());
    static const UniString Blank(L" ");
    const int words = static_cast<int>(SplitAt(message.m_lines[static_cast<uint32_t>(lastVisible)], Blank).Count());
    const String voice = String("VO/strings/") + message.m_key;
    // If the voice starts, its length decides the display time: m_time stays 0 and BriefingStep
    // waits for the sound to end.
    if (GSoundEngine->PlayAndForget(voice.c_str(), nullptr, false, false))
    {
        message.m_time = 0.0f;
        message.m_voice = voice;
        return;
    }
    // Only the words of the last visible line count here, and four or more reach the cap of 3 s.
    // Eight lines with lastVisible 3 add 9 s for the visible ones and 3 + 3.2 * 2 = 9.4 s for the
    // four hidden, 21.4 s in all.
    float time = std::clamp(2.0f + 0.25f * static_cast<float>(words), 0.0f, 3.0f);
    if (lastVisible > 0)
        time += 3.0f * static_cast<float>(lastVisible);
    if (lines > lastVisible + 1)
        time += 3.0f + 3.2f * static_cast<float>((lines - lastVisible - 1) / 2);
    message.m_time = time;
}

void CGameMenuManager::ScrollFloatingMessage(CFloatingMessage& message, int lastVisible, float lineHeight, float step)
{
    const int lines = static_cast<int>(message.m_lines.Count());
    if (!message.m_scrolling)
    {
        const int typedEnd = message.m_lines[static_cast<uint32_t>(lastVisible)].Length() - 1;
        // Scrolling may start only when more lines follow and the last visible one is typed to its
        // end.
        if (!(lastVisible < lines - 1 && message.m_typedLine == lastVisible && message.m_typedChar >= typedEnd))
            return;
        if (message.m_scrollWait == 0.0f)
            message.m_scrolling = true;
    }
    message.m_scrollWait += step;
    if (message.m_scrollWait > ScrollWait || lastVisible == lines - 1)
    {
        // Stays 0 during the 3 s wait, then runs to 1 over the 0.4 s glide.
        const float p = std::clamp((message.m_scrollWait - ScrollWait) / ScrollGlide, 0.0f, 1.0f);
        message.m_scrollAnim = 2.0f * lineHeight * p;
        // The glide also ends early once the last line has come into view. The offset takes over
        // just the part covered, p times two lines, as the animated part drops to 0, so the text
        // does not jump.
        if (message.m_scrollWait >= ScrollWait + ScrollGlide || lastVisible == lines - 1)
        {
            message.m_scrolling = false;
            message.m_scrollWait = 0.0f;
            message.m_scrollOffset += 2.0f * lineHeight * p;
            message.m_scrollAnim = 0.0f;
        }
    }
}

// --- Message lines ---

void CGameMenuManager::MessagesStep(float dt)
{
    const bool paused = GSystem.GetPauseWord() != 0;
    if (m_levelCompletedShown)
    {
        // The game delta does not serve here during a pause, so the engine's own delta keeps these
        // lines moving.
        if (paused)
            dt = GSystem.GetEngineDelta();
    }
    else if (paused)
        return;
    float shift = 0.0f;
    // A frame of 0.1 s becomes sub-steps of 0.03, 0.03, 0.03 and 0.01. The shift left by the last
    // one is what gets drawn.
    for (float remaining = dt; remaining > SubStepRemainderEpsilon;)
    {
        const float s = std::min(remaining, MessageSubStepLength);
        remaining -= s;
        MessageSubStep(s, shift);
    }
    unsigned colour = 0xFFFFFFFFu;
    if (m_skin)
    {
        static const String Primary("Primary");
        if (const auto* primary = m_skin->m_colors.Find(Primary))
            colour = primary->second;
    }
    DrawMessages(dt, shift, colour);
}

void CGameMenuManager::StartMessageMove()
{
    // m_msgState is 0 when idle, 1 while slot 0 is being typed and 2 while the lines move to make
    // room in slot 0.
    m_msgState = 2;
    m_msgPhaseTime = 0.0f;
    m_msgShiftDuration = m_messageSlots[0].m_spacing * 0.3f;
}

void CGameMenuManager::MessageSubStep(float s, float& shift)
{
    m_msgPhaseTime += s;
    m_msgBlinkTime += s;
    if (m_msgBlinkTime > m_msgBlinkPeriod)
        m_msgBlinkTime = 0.0f;
    CMessageSlot& newest = m_messageSlots[0];
    switch (m_msgState)
    {
        case 2:
        {
            m_msgPhaseTime += s;
            const float d = newest.m_spacing * GFontRender.GetFontHeight(HugeFont());
            if (m_msgPhaseTime >= m_msgShiftDuration)
            {
                // Restarts the line's age before it is copied, so it gets its full show time in
                // slot 1.
                newest.m_age = 0.0f;
                // Runs from the oldest slot down; the other direction would copy slot 0 into every
                // slot. Each copied m_y takes in d just as shift returns to 0, so the lines stay
                // where the movement left them.
                for (int k = MessageSlotCount - 1; k >= 1; --k)
                {
                    m_messageSlots[k] = m_messageSlots[k - 1];
                    m_messageSlots[k].m_y -= d;
                }
                newest.m_text = UniString();
                m_msgState = 0;
                shift = 0.0f;
            }
            else
            {
                const float p = m_msgPhaseTime / m_msgShiftDuration;
                // A quarter sine starts fast and settles softly: at p = 0.5 the lines have already
                // covered about 0.71 of d.
                shift = p < 0.0f ? 0.0f : d * std::sin(1.5707964f * std::min(p, 1.0f));
            }
            break;
        }
        case 1:
        {
            // During typing m_age is the character timer; once typing is over, DrawMessages uses
            // it as the time on show.
            newest.m_age += s;
            if (newest.m_age < m_msgCharInterval)
                break;
            const int old = m_msgCharIndex;
            m_msgCharIndex = old + 1;
            const int c = newest.m_text.Length();
            // With nothing queued, the cursor blinks on behind the finished line until
            // m_msgCharLimit; a waiting message ends that at once.
            if (old >= c && (!m_messages.Empty() || old >= m_msgCharLimit))
            {
                newest.OnShown();
                if (!m_messages.Empty())
                    StartMessageMove();
                else
                    m_msgState = 0;
                break;
            }
            // Keeps the remainder, so the typing speed does not depend on the sub-step length.
            newest.m_age -= m_msgCharInterval;
            if (old >= c)
                m_msgCharInterval = m_msgBlinkPeriod * 0.5f;
            else if (old >= 0)
            {
                m_msgCharInterval = 0.01f + 0.02f * RandomUnit();
                PlayMenuSound("gui/gui/select");
            }
            break;
        }
        default:
        {
            if (m_messages.Empty())
                break;
            if (!newest.m_text.IsEmpty())
            {
                // The newest line is pushed on only when the oldest slot has faded out and is
                // free; until then the queue waits.
                if (m_messageSlots[MessageSlotCount - 1].m_text.IsEmpty())
                    StartMessageMove();
                break;
            }
            auto first = m_messages.begin();
            const int id = first->first;
            // A copy, since erasing the entry destroys what first refers to.
            const CMessage line = first->second;
            m_messages.Erase(id);
            const CMessageSlot& previous = m_messageSlots[1];
            const float c = static_cast<float>(line.m_text.Length());
            const float cPrevious = static_cast<float>(previous.m_text.Length());
            const bool startsMessage = previous.m_text.IsEmpty() || previous.m_spacing == 1.5f;
            // Assigns only the CMessage part; the slot's own fields are set one by one below.
            static_cast<CMessage&>(newest) = line;
            newest.m_age = 0.0f;
            // A line is given at least the reading time of the one before it: 50 characters after
            // a line of 60 get max(3, 4, 4.8) = 4.8 s.
            newest.m_showTime =
                std::max({MessageMinShowTime, MessageSecondsPerChar * c, MessageSecondsPerChar * cPrevious});
            // Centred by the width of the whole text, so the line does not slide while it is
            // typed.
            newest.m_x =
                (static_cast<float>(GRender.m_renderWidth) - GFontRender.GetSize(line.m_text.c_str(), HugeFont())) *
                0.5f;
            newest.m_y = 0.0f;
            m_msgState = 1;
            // A negative index counts blinks of the lone cursor before the first character: a
            // random 0.6 gives -3. A line that continues a message starts at 0, without that
            // pause.
            m_msgCharIndex = startsMessage ? -(1 + static_cast<int>(4.0f * RandomUnit())) : 0;
            m_msgCharLimit = line.m_text.Length() + 2 + static_cast<int>(4.0f * RandomUnit());
            m_msgCharInterval = m_msgBlinkPeriod * 0.5f;
            break;
        }
    }
}

void CGameMenuManager::DrawMessages(float dt, float shift, unsigned colour)
{
    const float baseY = MessageBaseLine * static_cast<float>(GRender.m_renderHeight);
    const String& font = HugeFont();
    for (int k = 0; k < MessageSlotCount; ++k)
    {
        CMessageSlot& slot = m_messageSlots[k];
        if (slot.m_text.IsEmpty())
            continue;
        // The place rounded down again only where it moved.
        SRoundedPlace& place = m_roundedPlaces[k];
        const Vec2 from(slot.m_x, slot.m_y - shift + baseY);
        // Compares both floats bit for bit in one go; a place that has not moved keeps its rounded
        // value.
        if (std::bit_cast<uint64_t>(from) != std::bit_cast<uint64_t>(place.m_from))
        {
            place.m_from = from;
            place.m_rounded = Vec2(std::floor(from.x), std::floor(from.y));
        }
        const Vec2 at = CUIForms::GlobalToViewportPosition(place.m_rounded, false);
        if (k == 0 && m_msgState == 1)
        {
            const bool blink = m_msgBlinkTime <= 0.5f * m_msgBlinkPeriod;
            const int c = slot.m_text.Length();
            if (m_msgCharIndex <= 0)
            {
                if (blink)
                    GFontRender.Print(at, colour, "_", font, CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f, 0.0f,
                                      nullptr, 0);
                continue;
            }
            UniString shown = Head(slot.m_text, m_msgCharIndex);
            TDynArray<unsigned>* tags = slot.m_tags.Empty() ? nullptr : &slot.m_tags;
            // The cursor is lit in the first half of each blink period. Behind a finished line it
            // shows only while no message waits.
            if (blink && (m_messages.Empty() || m_msgCharIndex <= c))
            {
                shown = shown + L"_";
                // With 20 values and 5 typed characters, the cursor is the sixth, so 5 values are
                // copied. Behind the complete text the values end before the cursor, and the
                // slot's own array serves.
                if (tags && static_cast<uint32_t>(shown.Length()) <= tags->Count())
                {
                    // The cursor would take the next character's value (a button's,
                    // before a key): the typed part's values only.
                    m_typedTags.ResizeForOverwrite(static_cast<uint32_t>(shown.Length()) - 1);
                    std::copy(tags->Data(), tags->Data() + m_typedTags.Count(), m_typedTags.Data());
                    tags = &m_typedTags;
                }
            }
            GFontRender.Print(at, colour, shown.c_str(), font, CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f, 0.0f,
                              tags, 0);
            continue;
        }
        slot.m_age += dt;
        if (slot.m_age > slot.m_showTime + MessageFadeOut)
        {
            // An empty text marks the slot as free, which is what MessageSubStep waits for before
            // it moves lines or takes the next one.
            slot.m_text = UniString();
            continue;
        }
        unsigned lineColour = colour;
        if (slot.m_age > slot.m_showTime)
        {
            const float alpha = static_cast<float>(colour >> 24);
            // The removal above keeps the factor from going negative. At 0.1 s past the show time,
            // an alpha of 255 becomes 170.
            const unsigned faded =
                static_cast<unsigned>(alpha * (1.0f - (slot.m_age - slot.m_showTime) / MessageFadeOut) + 0.5f);
            lineColour = (colour & 0x00FFFFFFu) | (faded << 24);
        }
        GFontRender.Print(at, lineColour, slot.m_text.c_str(), font, CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f,
                          0.0f, slot.m_tags.Empty() ? nullptr : &slot.m_tags, 0);
    }
}
