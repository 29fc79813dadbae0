// A node's timeline: where a frame's time puts it (waiting, playing,
// looping, finished), the events and sounds that raises, its video kept in
// step, the per-loop random choices, and the operations that start, stop,
// pause and re-aim it. The accumulated state is worked out by the steps of
// VuriviruState.cpp at their places in SetDelta.
//
// L and S below are the node's effective length and start (GetDeltaLength,
// GetDeltaStart). Random draws take the C library's process-wide generator,
// which tests seed.
//
// Main thread only.

#include "core/files/FileSystem.h"
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "engine/render/Render.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruVideo.h"

#include <cstdlib>
#include <cstring>

namespace
{
// PickSprite acts on this type and on an empty one; a different non-empty type leaves the shown
// name as it is.
const String ChildFinished("child_finished");
const String Sequence("sequence");

// A uniform draw in [0, 1): the generator's 31 bits scaled in 32-bit float.
float Uniform() { return static_cast<float>(std::rand()) * 4.656613e-10f; }

// The product is truncated: a draw of 0.7 with a count of 4 gives 2.8, so index 2. Each call takes
// one number from the shared generator, so an added or removed call shifts every later choice of a
// seeded run.
int RandomIndex(int count) { return static_cast<int>(Uniform() * static_cast<float>(count)); }

// External trees nested deeper are not loaded.
constexpr int MaxExternalDepth = 16;

// Reports and nothing more: each caller gives up the load itself afterwards.
void CannotLoad(const String& name)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot load external vuriviru: %s\n", name.c_str());
}

// These are hints to the processor and change no state. For m_rootInfo the pointer itself is
// fetched, not what it points to.
void PrefetchForState(const CVuriviruObject* node)
{
    __builtin_prefetch(&node->visible);
    __builtin_prefetch(&node->timeline_start);
    __builtin_prefetch(&node->position);
    __builtin_prefetch(&node->m_rootInfo);
    __builtin_prefetch(&node->m_delta);
    __builtin_prefetch(&node->m_absolute.m_enabled);
}

// Index 0 keeps the bare name, so a pool of 3 on "fire" is made of "fire", "fire_1" and "fire_2".
String PoolName(const String& sprite, int index)
{
    return index == 0 ? sprite : String::PrintfToString("%s_%d", sprite.c_str(), index);
}
} // namespace

// An external tree's top node has the node that loaded it as m_parent, so the climb leaves the
// external tree and ends at the root of the tree around it.
CVuriviruObject* CVuriviruObject::GetRoot()
{
    CVuriviruObject* root = this;
    while (root->m_parent)
        root = root->m_parent.Get();
    return root;
}

// SetDelta sets m_finishedSent before each call of this, so a listener that comes back into
// SetDelta does not find the event still unsent.
void CVuriviruObject::SendFinished()
{
    GVuriviruManager.SendEvent(CVuriviruObjectPtr(GetRoot()), CVuriviruObjectPtr(this), ChildFinished);
}

// The time and start are on the parent's timeline. Each sound plays once, held by its played flag,
// until RestartRun or a new loop in SetDelta clears that flag.
void CVuriviruObject::CheckSounds(float time, float start, float length)
{
    const String* names[2] = {&sound0, &sound1};
    bool* played[2] = {&m_absolute.m_sound0Played, &m_absolute.m_sound1Played};
    const float deltas[2] = {sound0_delta, sound1_delta};
    for (int i = 0; i < 2; ++i)
    {
        if (names[i]->IsEmpty() || *played[i])
            continue;
        // A working copy, so that the stored delta keeps its relative form. With a parent, -0.25
        // on a length of 8 becomes 2 after the start.
        float d = deltas[i];
        // A negative delta is a fraction of the node's length; a root plays
        // such a sound at its start.
        if (d < 0.0f)
            d = m_parent ? -d * length : 0.0f;
        // The test is "at or after", not "at": a frame that jumps over the moment still plays the
        // sound, and the flag keeps later frames from playing it again.
        if (time - start >= d)
        {
            *played[i] = true;
            GVuriviruManager.PlaySound(CVuriviruObjectPtr(GetRoot()), *names[i]);
        }
    }
}

float CVuriviruObject::DrawRandomStart() const
{
    const float parentLength = m_parent ? m_parent->timeline_length : 0.0f;
    // A parent of a relative length: the bounds are fractions of its
    // effective length, never of the negative fraction itself.
    const float reference = parentLength < 0.0f ? m_parent->GetDeltaLength() : parentLength;
    float lo = timeline_loop_start_random_pos.x;
    float hi = timeline_loop_start_random_pos.y;
    if (lo < 0.0f)
        lo = -lo * reference;
    if (hi < 0.0f)
        hi = -hi * reference;
    return Uniform() * (hi - lo) + lo;
}

// Writes the name to show into the accumulated state and leaves the sprite field alone, so the
// pool can be drawn from again on later loops.
void CVuriviruObject::PickSprite()
{
    String& name = m_absolute.m_sprite.m_name;
    if (sprite_random_pool <= 1)
    {
        if (name != sprite)
            name = sprite;
        return;
    }
    if (sprite.IsEmpty())
        return;
    // SetDelta copies m_loopCount into m_lastLoopCount as its last step, so the two differ for the
    // whole of the first frame worked out in a new loop.
    const bool newLoop = m_loopCount != m_absolute.m_lastLoopCount;
    if (sprite_random_pool_type == Sequence)
    {
        if (name.IsEmpty() || newLoop)
        {
            // A pool of 3 runs through indices 0, 1, 2 and back to 0 over loops 0 to 3. No random
            // number is taken here.
            const int index = m_loopCount % sprite_random_pool;
            name = PoolName(sprite, index);
        }
        return;
    }
    if (!sprite_random_pool_type.IsEmpty())
        return;
    // Once a name is chosen it stays for good, unless sprite_random_repeat asks for a fresh draw
    // and a new loop has begun.
    if (!name.IsEmpty() && (!sprite_random_repeat || !newLoop))
        return;
    // Kept for the comparison below: with sprite_random_diff the draw is repeated until it differs
    // from this name. The pool has at least two names here, so a different one exists. Each
    // rejected draw uses up another random number.
    const String previous = name;
    String drawn;
    do
        drawn = PoolName(sprite, RandomIndex(sprite_random_pool));
    while (sprite_random_diff && !previous.IsEmpty() && drawn == previous);
    name = drawn;
}

// Leaves one child enabled per loop. Nothing happens while the loop count is unchanged, so the
// choice holds for the whole loop.
void CVuriviruObject::PickRandomChild()
{
    if (!random_child_visible || m_loopCount == m_absolute.m_lastLoopCount || m_childOrder.Count() == 0)
        return;
    // A single child is enabled without a draw: the loop below rejects the last key and would have
    // no other key to find.
    if (m_childOrder.Count() == 1)
    {
        m_children.Find(m_childOrder[0])->second->m_absolute.m_enabled = true;
        return;
    }
    const int count = static_cast<int>(m_childOrder.Count());
    int32_t key = m_childOrder[static_cast<uint32_t>(RandomIndex(count))];
    // The same child does not come up twice running. RestartRun sets the last key to -1 to forget
    // the previous choice.
    while (key == m_absolute.m_lastRandomChild)
        key = m_childOrder[static_cast<uint32_t>(RandomIndex(count))];
    m_absolute.m_lastRandomChild = key;
    // Every child is written, not just the chosen one, because the child of the previous loop has
    // to be switched off.
    for (const auto& child : m_children)
        child.second->m_absolute.m_enabled = child.first == key;
}

// Turns the parent's local time into this node's, raises what falls due, works out the state and
// then does the same for the subtree. It returns false for a node that is disabled, hidden, or
// finished and not kept visible. A node still waiting for its start returns true. On every early
// return the children, the external tree and m_lastLoopCount stay as they were.
bool CVuriviruObject::SetDelta(bool keepVideoPaused, float parentDelta, const CAbsoluteInfo& parentInfo,
                               CVuriviruAtlasPtr atlas)
{
    CAbsoluteInfo& state = m_absolute;
    IRONVALE_ASSERT(HeldByItsParent());
    IRONVALE_ASSERT(ChildListsAgree());
    if (!state.m_enabled || !visible)
        return false;
    const float length = GetDeltaLength();
    const float start = GetDeltaStart();
    // Stored on paused frames too: SetPaused needs the parent's current time to work out how long
    // the pause lasted.
    m_parentDelta = parentDelta;
    IVuriviruVideo& video = GVuriviruVideo.Get();

    float x = 0.0f;
    // A paused node takes its frozen time and skips all events, sounds and loop counting, but
    // still gets its state worked out below, so it goes on following its parent.
    if (m_paused)
        x = m_pausedDelta;
    else
    {
        if (timeline_loop_start_random)
        {
            // -1 means that nothing is drawn yet. The draw is made once and then kept, or the node
            // would jump about on each frame.
            if (state.m_randomStart == -1.0f)
                state.m_randomStart = DrawRandomStart();
            x = parentDelta;
            if (state.m_randomStart != -1.0f)
                x += state.m_randomStart;
        }
        else
        {
            // Forgets the draw, so that switching the random start on again makes a new one.
            state.m_randomStart = -1.0f;
            x = parentDelta;
        }
        // The offset carries what ForceStart asked for and the time lost to pauses. It is added
        // before the mirroring below, so it also applies to a reversed node in its own direction.
        x += state.m_timeOffset;
        if (timeline_reversedp)
            x = start + length - (x - start);

        // For a reversed node this is the end, not the wait: with start 2 and length 4, time 7 is
        // mirrored to 1, which lies before the start. That is why the finished event is sent from
        // here.
        if (x < start)
        {
            m_delta = x;
            if (timeline_reversedp && !state.m_finishedSent)
            {
                state.m_finishedSent = true;
                SendFinished();
            }
            if (!timeline_visible_before_start)
                return true;
        }
        else if (x > start + length)
        {
            // Runs before the time is wrapped, so a sound due near the end is not lost when a
            // frame steps over it. A node that does not loop and has already finished is left out.
            if (timeline_loop || !state.m_finishedSent)
                CheckSounds(x, start, length);
            // Has to be tested before the looping branch, which divides by the length.
            if (timeline_loop && length <= 0.0f)
            {
                // A loop of no length has no loop index: the node is done.
                if (!state.m_finishedSent)
                {
                    state.m_finishedSent = true;
                    GLogSystem.PrintF(nullptr, LOG_WARNING, "[Vuriviru] '%s': looping node of no length finished\n",
                                      GetFullName().c_str());
                    SendFinished();
                }
                m_delta = x;
                if (!timeline_keep_final_visible)
                    return false;
            }
            else if (timeline_loop)
            {
                // With start 0, length 2 and time 5, two lengths have passed. A child's parent
                // time is not wrapped by this node, so for a child this number is already the loop
                // index.
                const int passed = static_cast<int>((x - start) / length);
                int32_t loop = passed;
                if (!m_parent)
                {
                    // A root wraps its time by the lengths passed and counts
                    // them, so that the time fed back restarts inside.
                    loop = m_loopCount + passed;
                    x -= static_cast<float>(passed) * length;
                }
                m_loopCount = loop;
                // A repeat count of 0 or less loops without end. A count of 3 finishes when the
                // index reaches 3, after loops 0, 1 and 2. A finished child that stays visible
                // keeps its unwrapped time.
                const bool finished = timeline_loops_repeat > 0 && loop >= timeline_loops_repeat;
                if (finished)
                {
                    if (!state.m_finishedSent)
                    {
                        state.m_finishedSent = true;
                        SendFinished();
                    }
                    if (!timeline_keep_final_visible)
                    {
                        // The early return skips the rest of the frame's work on this node, so the
                        // video has to be stopped here.
                        if (state.m_videoId != 0 && video.IsVideoPlaying(state.m_videoId))
                            video.Stop(state.m_videoId, 0.0f);
                        return false;
                    }
                }
                else if (m_parent)
                    x -= static_cast<float>(loop) * length;
                // The start of a new loop: the node's sounds and those of its direct children may
                // play again.
                if (!finished && loop != state.m_lastLoopCount)
                {
                    state.m_sound0Played = false;
                    state.m_sound1Played = false;
                    for (const auto& child : m_children)
                    {
                        child.second->m_absolute.m_sound0Played = false;
                        child.second->m_absolute.m_sound1Played = false;
                    }
                    if (timeline_loop_start_random_every)
                    {
                        // The draw is added to the stored one so that, while
                        // timeline_loop_start_random is on, the next frame's time carries on from
                        // the new place instead of falling back.
                        const float r = DrawRandomStart();
                        if (state.m_randomStart == -1.0f)
                            state.m_randomStart = r;
                        else
                            state.m_randomStart += r;
                        x = start + r;
                    }
                    // Comes after the random jump, so the video is sent to the final local time of
                    // the loop.
                    if (state.m_videoId != 0)
                        video.GoTo(state.m_videoId, x - start);
                }
                m_delta = x;
            }
            else
            {
                // The time is not held at the end: children of a node kept visible go on receiving
                // times beyond its length.
                m_delta = x;
                if (!state.m_finishedSent)
                {
                    state.m_finishedSent = true;
                    SendFinished();
                }
                if (!timeline_keep_final_visible)
                    return false;
            }
        }
        else
        {
            // A child inside its first length is in loop 0. A root gets here with wrapped time as
            // well, so its count must be left alone.
            if (m_parent)
                m_loopCount = 0;
            m_delta = x;
            // Time back inside the range arms the finished event again.
            state.m_finishedSent = false;
            if (state.m_videoId != 0)
            {
                const bool paused = video.IsVideoPaused(state.m_videoId);
                // A non-zero pause word holds the video whatever the caller asks. Otherwise it is
                // resumed, unless keepVideoPaused is set.
                if (GVuriviruManager.GetPauseWord() != 0)
                {
                    if (!paused)
                        video.Pause(state.m_videoId);
                }
                else if (paused && !keepVideoPaused)
                    video.Resume(state.m_videoId);
            }
        }
    }

    // The steps must run before the loop below, because the external tree and the children receive
    // this node's finished state as their parent's.
    SStateFrame frame;
    frame.m_start = start;
    frame.m_length = length;
    StateSteps(frame, parentInfo, atlas);

    // Descendants count from this node's start: with time 6 and start 5 they are given 1. The
    // value is negative for a node shown before its start.
    const float local = x - start;
    if (state.m_external)
        state.m_external->SetDelta(keepVideoPaused, local, state, atlas);
    // Entries are reached by offset for the prefetch, which needs at least three left, this one
    // included: of five children, index 2 asks for index 4.
    for (const auto* child = m_children.begin(); child != m_children.end(); ++child)
    {
        IRONVALE_ASSERT(child->second->m_parent.Get() == this);
        // The nodes lie apart in memory: a later sibling's first lines are
        // asked for while this one is worked out.
        if (m_children.end() - child > 2)
            PrefetchForState(child[2].second.Get());
        child->second->SetDelta(keepVideoPaused, local, state, atlas);
    }
    // Last on purpose: the per-loop choices compare this with m_loopCount, and an earlier update
    // would hide the new loop from them.
    state.m_lastLoopCount = m_loopCount;
    return true;
}

// Starts the node at its parent's present local time. The speed multiplies the length, so 2 turns
// a length of 4 into 8. With parent time 5 and start 1, timeline_start becomes 5 and children
// begin at local time 1.
void CVuriviruObject::ForceStart(float start, float speed, bool reversed)
{
    timeline_reversedp = reversed;
    timeline_length = m_deltaLength * speed;
    const float now = m_parent ? m_parent->m_delta - m_parent->timeline_start : 0.0f;
    m_delta = now;
    timeline_start = now;
    CAbsoluteInfo& state = m_absolute;
    state.m_randomStart = -1.0f;
    // A negative start is a fraction of the parent's length: -0.5 under a length of 8 skips 4. A
    // root has nothing to measure it by and takes 0.
    if (start >= 0.0f)
        state.m_timeOffset = start;
    else
        state.m_timeOffset = m_parent ? -start * m_parent->GetDeltaLength() : 0.0f;
    visible = true;
    // Must come before the SetDelta call, which reads the flags and loop counts cleared here.
    RestartRun(speed);
    if (m_parent)
        SetDelta(false, m_delta, m_parent->m_absolute, GetRoot()->m_atlas);
}

// Unlike ForceStart, this puts back the node's original direction, start and visibility.
// RestartRun calls it for each child, so one restart runs down the whole tree.
void CVuriviruObject::ForceStartReset(float speed)
{
    timeline_reversedp = m_reversedOriginal;
    m_delta = 0.0f;
    // A relative value is restored unscaled.
    timeline_length = timeline_length < 0.0f ? m_deltaLength : m_deltaLength * speed;
    timeline_start = timeline_start < 0.0f ? m_startDelta : m_startDelta * speed;
    visible = m_visibleOriginal;
    RestartRun(speed);
}

void CVuriviruObject::RestartRun(float speed)
{
    CAbsoluteInfo& state = m_absolute;
    state.m_finishedSent = false;
    state.m_sound0Played = false;
    state.m_sound1Played = false;
    state.m_lastRandomChild = -1;
    // No loop has this number, so loop 0 counts as new and the per-loop choices are made again.
    state.m_lastLoopCount = -1;
    m_loopCount = 0;
    for (const auto& child : m_children)
        child.second->ForceStartReset(speed);
    if (state.m_external)
        state.m_external->ForceStartReset(speed);
}

// On resuming, the parent time that went by is taken off the offset: paused at 10 and resumed at
// 14 adds -4, so the node goes on from where it stopped.
void CVuriviruObject::SetPaused(bool paused)
{
    // A repeated pause must not pass, or it would overwrite the saved parent time and lose the
    // first part of the pause.
    if (paused == m_paused)
        return;
    m_paused = paused;
    VideoPause(paused, true);
    if (paused)
    {
        m_pausedParentDelta = m_parentDelta;
        m_pausedDelta = m_delta;
    }
    else
        m_absolute.m_timeOffset += m_pausedParentDelta - m_parentDelta;
}

void CVuriviruObject::VideoPause(bool pause, bool recursive)
{
    IVuriviruVideo& video = GVuriviruVideo.Get();
    const int32_t id = m_absolute.m_videoId;
    if (id != 0 && video.IsVideoPlaying(id))
    {
        if (pause)
            video.Pause(id);
        else
            video.Resume(id);
    }
    if (recursive)
        for (const auto& child : m_children)
            child.second->VideoPause(pause, true);
}

// The id stays in m_videoId after the stop.
void CVuriviruObject::VideoStop(bool recursive)
{
    IVuriviruVideo& video = GVuriviruVideo.Get();
    const int32_t id = m_absolute.m_videoId;
    if (id != 0 && video.IsVideoPlaying(id))
        video.Stop(id, 0.0f);
    if (recursive)
        for (const auto& child : m_children)
            child.second->VideoStop(true);
}

// The time is on the parent's timeline. With a start of 2, time 5 sends the video and the children
// to 3; for time 1 the children are given 0, not -1.
void CVuriviruObject::VideoGoTo(float time, bool recursive)
{
    if (m_absolute.m_videoId != 0)
        GVuriviruVideo.Get().GoTo(m_absolute.m_videoId, time - GetDeltaStart());
    if (!recursive)
        return;
    const float local = time - timeline_start > 0.0f ? time - timeline_start : 0.0f;
    for (const auto& child : m_children)
        child.second->VideoGoTo(local, true);
}

// A node with a parent is worked out again at once, while a root waits for its next SetDelta. The
// tree itself is exchanged in UpdateExternalVuriviru, which notices that the name differs.
void CVuriviruObject::SetAnimName(const String& name)
{
    if (name == external_vuriviru)
        return;
    external_vuriviru = name;
    if (m_parent)
        SetDelta(false, m_delta, m_parent->m_absolute, GetRoot()->m_atlas);
}

// Refuses full paths and any name containing "..", even inside a word such as "a..b.aix". On
// failure path is left unwritten.
bool CVuriviruObject::ExternalPath(const String& name, String& path)
{
    if (std::strstr(name.c_str(), "..") || CFileSystem::IsFullPath(name))
    {
        CannotLoad(name);
        return false;
    }
    path = GFileSystem.GetDataFolder() + "\\vuriviru\\" + name;
    return true;
}

// Refuses a file that this node or an ancestor was loaded from, since such a tree would load
// itself again without end.
bool CVuriviruObject::CanLoadExternal(const String& path) const
{
    int depth = 0;
    for (const CVuriviruObject* node = this; node; node = node->m_parent.Get())
    {
        if (node->m_fileName == path)
            return false;
        // Only steps from an external tree to the node that loaded it count towards the depth;
        // ordinary parents are free.
        if (node->m_parent && node->m_parent->m_absolute.m_external.Get() == node)
            ++depth;
    }
    return depth < MaxExternalDepth;
}

void CVuriviruObject::UpdateExternalVuriviru()
{
    CAbsoluteInfo& state = m_absolute;
    // With repeat set and a pool of 1 the name never varies, but the tree is still loaded afresh
    // on each new loop.
    const bool pool = external_vuriviru_random_pool > 1 || external_vuriviru_random_repeat;
    // Most frames change nothing: they end here, before any name is made.
    if (pool)
    {
        if (external_vuriviru.IsEmpty())
            return;
        if (!state.m_externalName.IsEmpty() &&
            (!external_vuriviru_random_repeat || m_loopCount == state.m_lastLoopCount))
            return;
    }
    else if (external_vuriviru == state.m_externalName)
        return;
    String name = external_vuriviru;
    if (pool && external_vuriviru_random_pool >= 2)
    {
        // Index 0 stands for the plain name; index 2 turns "smoke.aix" into "smoke_2.aix".
        const int index = RandomIndex(external_vuriviru_random_pool);
        if (index != 0)
        {
            const String stem = external_vuriviru.ReplaceF(String(".aix"), StringEmpty, 0);
            name = String::PrintfToString("%s_%d.aix", stem.c_str(), index);
        }
    }
    // Recorded before the load is tried, so that a name that fails is not tried again on every
    // frame.
    state.m_externalName = name;
    // A new pick restarts its tree, even of the same file.
    if (state.m_external)
    {
        state.m_external->Destroy();
        state.m_external = CVuriviruObjectPtr();
    }
    if (name.IsEmpty())
        return;
    String path;
    if (!ExternalPath(name, path))
        return;
    if (!CanLoadExternal(path))
    {
        CannotLoad(name);
        return;
    }
    CVuriviruObjectPtr tree(new CVuriviruObject());
    if (!tree->Load(path))
    {
        CannotLoad(name);
        tree->Destroy();
        return;
    }
    // Its lengths and starts resolve against this node, whose child it is not.
    tree->m_parent = CVuriviruObjectPtr(this);
    state.m_external = tree;
    // Done after the tree has its parent, because ForceStart climbs to the root for the atlas.
    if (!external_vuriviru_force_start.IsEmpty())
        if (const CVuriviruObjectPtr started = tree->FindItem(external_vuriviru_force_start, false))
            started->ForceStart(0.0f, 1.0f, false);
}

// Works the bounds out at most once per frame number; points changed later in the same frame are
// not seen until the next. The limits start inside out, so that the first point replaces both.
void CVuriviruObject::CAbsoluteInfo::CheckRect()
{
    const uint32_t frame = GVuriviruHost.Get().GetFrameNumber();
    if (m_rectFrame == frame)
        return;
    m_rectFrame = frame;
    m_rectMin = Vec2(99999.9f, 99999.9f);
    m_rectMax = Vec2(-99999.9f, -99999.9f);
    for (const CVuriviruPoint& point : m_points)
    {
        m_rectMin = Vec2(point.x < m_rectMin.x ? point.x : m_rectMin.x, point.y < m_rectMin.y ? point.y : m_rectMin.y);
        m_rectMax = Vec2(point.x > m_rectMax.x ? point.x : m_rectMax.x, point.y > m_rectMax.y ? point.y : m_rectMax.y);
    }
}

// The middle of the bounds. Without points the inside-out limits cancel to 0, while GetRectSize
// then gives a negative size.
Vec2 CVuriviruObject::GetRectPosition()
{
    m_absolute.CheckRect();
    const Vec2& lo = m_absolute.m_rectMin;
    const Vec2& hi = m_absolute.m_rectMax;
    return Vec2((hi.x - lo.x) * 0.5f + lo.x, (hi.y - lo.y) * 0.5f + lo.y);
}

Vec2 CVuriviruObject::GetRectSize()
{
    m_absolute.CheckRect();
    return m_absolute.m_rectMax - m_absolute.m_rectMin;
}

// An upright box around m_position, edges included; rotation plays no part.
bool CVuriviruObject::BoxHolds(const Vec2& point) const
{
    const Vec2& centre = m_absolute.m_position;
    const Vec2 half = m_absolute.m_size * 0.5f;
    return point.x >= centre.x - half.x && point.x <= centre.x + half.x && point.y >= centre.y - half.y &&
           point.y <= centre.y + half.y;
}

bool CVuriviruObject::IsHovered() const
{
    if (!IsVisible())
        return false;
    // A tree shown on an entity points with the entity's cursor.
    const CVuriviruManager::CPlaying* record =
        GVuriviruManager.FindPlaying(const_cast<CVuriviruObject*>(this)->GetRoot());
    if (record && record->m_entity)
        return BoxHolds(record->m_entity->GetCursor());
    return BoxHolds(CVuriviruManager::MouseInVuriviruSpace());
}

// Adds to whatever the set already holds.
void CVuriviruObject::CheckMousePosition(const Vec2& point, TNodeSet& hits)
{
    TNodeList list;
    CheckMousePosition(point, list);
    for (CVuriviruObject* node : list)
        hits.Insert(CVuriviruObjectPtr(node));
}

// Parents are appended before their children, and the external tree comes last. An invisible node
// hides its whole subtree, but one that merely misses the point does not, as children may lie
// outside its box.
void CVuriviruObject::CheckMousePosition(const Vec2& point, TNodeList& hits)
{
    if (!IsVisible())
        return;
    if (BoxHolds(point))
        hits.PushBack(this);
    for (const auto& child : m_children)
        child.second->CheckMousePosition(point, hits);
    if (m_absolute.m_external)
        m_absolute.m_external->CheckMousePosition(point, hits);
}

void CVuriviruObject::SetStereoDepthCrosshair()
{
    // Layers 1, 2, 3, 4, 9, 11, 13, 16, 18, 26 and 30: what a player's view stops at.
    static constexpr uint32_t CrosshairFilter = 0x44052a1eu;
    static constexpr float Reach = 10.0f;
    const IVuriviruHost& host = GVuriviruHost.Get();
    SVuriviruStereoView view;
    if (!host.GetStereoView(view))
    {
        m_stereoDepth = 0.0f;
        return;
    }
    const Vec3 from = view.m_position + view.m_direction * view.m_near;
    const Vec3 to = view.m_position + view.m_direction * Reach;
    m_stereoDepth = Reach;
    float fraction = 0.0f;
    if (host.CastRay(from, to, CrosshairFilter, fraction))
        m_stereoDepth = ((to - from) * fraction).Length();
}
