// Input routing: hover, the two mouse buttons and keys for the records.
// "mouse_moved" and the entity's activity call reach the scripts at once,
// and a script may stop or destroy records there, so every walk goes over a
// snapshot of the records by id, and after such a call a record is looked up
// again once any record has been released.

#include "engine/vuriviru/VuriviruManager.h"

#include "core/log/Assert.h"
#include "engine/render/Render.h"

#include <algorithm>
#include <cfloat>

namespace
{
// The keys a record that captures keys may take.
bool IsNavigationKey(int key)
{
    switch (key)
    {
        case 13:  // enter
        case 32:  // space
        case 132: // arrow_up
        case 133: // arrow_down
        case 134: // arrow_left
        case 135: // arrow_right
        case 142: // page_down
        case 143: // page_up
        case 144: // home
        case 145: // end
        case 182: // the gamepad's four
        case 183:
        case 184:
        case 185: return true;
        default: return false;
    }
}

// Puts the nodes in the order of the node sets (by address), each once.
void SortNodes(CVuriviruObject::TNodeList& nodes)
{
    std::sort(nodes.begin(), nodes.end());
    // std::unique only drops equal neighbours, so the sort has to come first: hits B, A, B become
    // A, B, B and are then cut to A, B.
    nodes.Resize(static_cast<uint32_t>(std::unique(nodes.begin(), nodes.end()) - nodes.begin()));
}

// Mirrors y within the render height and leaves x alone: at a height of 1080, y 100 becomes 980.
// Applying it twice gives the input back, so a position must be converted exactly once on its way
// to a record.
Vec2 WindowToVuriviru(const Vec2& position)
{
    return Vec2(position.x, static_cast<float>(GRender.m_renderHeight) - position.y);
}
} // namespace

bool CVuriviruManager::CPlaying::HasEntityCursor() const
{
    if (!m_entity)
        return false;
    const Vec2 cursor = m_entity->GetCursor();
    // FLT_MAX in both coordinates stands for no cursor; one ordinary coordinate is enough to count
    // as having one.
    return cursor.x != FLT_MAX || cursor.y != FLT_MAX;
}

// Returns whether a node lies under the position and brings m_hovered up to date on the way. The
// host calls come first, since they can release this record; the hit test and the hover change
// follow only if it survived them.
bool CVuriviruManager::CPlaying::CheckMouse(const Vec2& position, bool moved)
{
    static const String MouseMoved("mouse_moved");
    if (m_squirrelId == -1 || m_isPaused || !m_object)
        return false;
    // The scripts called below may release this record; the object keeps
    // its key alive so that the record can be looked up again.
    const CVuriviruObjectPtr object = m_object;
    const uint32_t released = GVuriviruManager.m_releasedRecords;
    // The counter is compared first, so the set is searched only after some release. FindPlaying
    // goes by the object's key and the result is merely compared with this, so the test reads no
    // member of a record that may already be deleted.
    const auto gone = [&]
    { return GVuriviruManager.m_releasedRecords != released && GVuriviruManager.FindPlaying(object.Get()) != this; };
    if (m_entity)
    {
        GVuriviruHost.Get().EntityVuriviruActiveChanged(m_playingId, HasEntityCursor());
        if (gone())
            return false;
    }
    if (moved)
    {
        // Delivered at once, as SendEvent delivers it.
        GVuriviruHost.Get().SendScriptEvent(m_squirrelId, object.Get(), MouseMoved, 0);
        if (gone())
            return false;
    }
    // From here on no script runs: the hits stay valid while they are read.
    CVuriviruObject::TNodeList hits(static_cast<CVuriviruObject::TNodeList&&>(GVuriviruManager.m_hitList));
    // The manager's list is borrowed to reuse its storage. Both early returns for a released
    // record lie above this point, so a borrowed list is handed back at the end.
    hits.Clear();
    object->CheckMousePosition(position, hits);
    SortNodes(hits);
    // Holds compares against the sorted, duplicate-free list. While the mouse stays over the same
    // nodes no set is built and no event goes out.
    if (!m_hovered.Holds(hits))
        ChangeHovered(hits);
    // Read before the list is moved back, because hits has no dependable content afterwards.
    const bool any = !hits.Empty();
    GVuriviruManager.m_hitList = static_cast<CVuriviruObject::TNodeList&&>(hits);
    return any;
}

// Sends the difference between the old and the new hover set. With A, B hovered before and B, C
// hit now, C gets mouse_hover_in, then A gets mouse_hover_out, and B gets nothing.
void CVuriviruManager::CPlaying::ChangeHovered(const CVuriviruObject::TNodeList& hits)
{
    static const String HoverIn("mouse_hover_in");
    static const String HoverOut("mouse_hover_out");
    CVuriviruObject::TNodeSet hovered;
    // The hit list holds plain pointers; the set takes references, which m_hovered keeps until the
    // next change.
    for (CVuriviruObject* node : hits)
        hovered.Insert(CVuriviruObjectPtr(node));
    for (const CVuriviruObjectPtr& node : hovered)
        if (!m_hovered.Contains(node))
            GVuriviruManager.SendEvent(*this, node, HoverIn, 0);
    for (const CVuriviruObjectPtr& node : m_hovered)
        if (!hovered.Contains(node))
            GVuriviruManager.SendEvent(*this, node, HoverOut, 0);
    // Replaced last, since both loops above compare against the old set.
    m_hovered = static_cast<CVuriviruObject::TNodeSet&&>(hovered);
}

// A press goes to the nodes under the cursor and returns whether there were any. A release returns
// false whatever it reaches.
bool CVuriviruManager::CPlaying::MouseClicked(const Vec2& position, int key, bool down)
{
    static const String Names[2][2] = {{String("mouse_up"), String("mouse_down")},
                                       {String("mouse_right_up"), String("mouse_right_down")}};
    if (key != KeyMouseLeft && key != KeyMouseRight)
        return false;
    const int button = key == CVuriviruManager::KeyMouseLeft ? 0 : 1;
    // Each button has its own set, so releasing the right button does not end a press of the left
    // one.
    CVuriviruObject::TNodeSet& pressed = m_pressed[button];
    if (m_squirrelId == -1)
        return false;
    if (!down)
    {
        // Taken out first: the events hold their own references.
        const CVuriviruObject::TNodeSet released = static_cast<CVuriviruObject::TNodeSet&&>(pressed);
        pressed.Clear();
        // The up event goes to the nodes that got the down event, not to those under the cursor
        // now, so a node still hears the release after the mouse was dragged off it.
        for (const CVuriviruObjectPtr& node : released)
            GVuriviruManager.SendEvent(*this, node, Names[button][0], 0);
        return false;
    }
    if (m_isPaused || !m_object)
        return false;
    pressed.Clear();
    // Callers pass the screen mouse to every record alike; a record with an entity ignores it and
    // uses the entity's own cursor.
    const Vec2 at = m_entity ? m_entity->GetCursor() : position;
    m_object->CheckMousePosition(at, pressed);
    for (const CVuriviruObjectPtr& node : pressed)
        GVuriviruManager.SendEvent(*this, node, Names[button][1], 0);
    return !pressed.Empty();
}

void CVuriviruManager::CPlaying::KeyEvent(int key, bool down)
{
    static const String KeyDown("key_down");
    static const String KeyUp("key_up");
    if (m_squirrelId == -1)
        return;
    // The event goes to the root object, with the key as its argument; no node is searched for.
    GVuriviruManager.SendEvent(*this, m_object, down ? KeyDown : KeyUp, key);
}

Vec2 CVuriviruManager::MouseInVuriviruSpace() { return WindowToVuriviru(GVuriviruHost.Get().GetMousePosition()); }

// Mouse buttons are usable even with nothing playing. A navigation key is usable only while some
// unpaused record captures keys, and other keys never are.
bool CVuriviruManager::KeyUsable(int key) const
{
    if (key == KeyMouseLeft || key == KeyMouseRight)
        return true;
    if (!IsNavigationKey(key))
        return false;
    for (const auto& entry : m_byId)
    {
        const CPlaying* record = FindPlaying(entry.first);
        if (record && !record->m_isPaused && record->m_captureKeys)
            return true;
    }
    return false;
}

void CVuriviruManager::ReadWalk(TWalkEntries& entries) const
{
    entries.Clear();
    entries.Reserve(m_byId.Count());
    for (const auto& entry : m_byId)
    {
        const auto* found = m_playing.Find(entry.second);
        // An id whose object has no record is left out, so the entries can be fewer than the
        // reserved count.
        if (found)
            entries.PushBack(SWalkEntry{entry.first, found->second});
    }
}

bool CVuriviruManager::ReadsTheSame(const TWalkEntries& entries) const
{
    TWalkEntries now;
    ReadWalk(now);
    if (now.Count() != entries.Count())
        return false;
    for (uint32_t i = 0; i < now.Count(); ++i)
        if (now[i].m_id != entries[i].m_id || now[i].m_record != entries[i].m_record)
            return false;
    return true;
}

// Hands out the kept snapshot, read anew only if one of the two maps has changed. Two mouse moves
// with no start or stop between them share one reading. Each call needs a matching EndWalk to keep
// the storage in use.
CVuriviruManager::SWalk CVuriviruManager::BeginWalk()
{
    SWalk walk(static_cast<SWalk&&>(m_walk));
    // Marks the kept walk as unread while this one is out. A walk begun by a script during this
    // one then reads its own entries and leaves those being iterated alone.
    m_walk.m_read = false;
    const uint32_t byIdCounter = m_byId.ModificationCounter();
    const uint32_t playingCounter = m_playing.ModificationCounter();
    if (!walk.m_read || walk.m_byIdCounter != byIdCounter || walk.m_playingCounter != playingCounter)
    {
        ReadWalk(walk.m_entries);
        walk.m_read = true;
        walk.m_byIdCounter = byIdCounter;
        walk.m_playingCounter = playingCounter;
    }
    IRONVALE_ASSERT(ReadsTheSame(walk.m_entries));
    return walk;
}

// A snapshot that went stale during the walk may be put back: its counters no longer match, so the
// next BeginWalk reads again.
void CVuriviruManager::EndWalk(SWalk&& walk) { m_walk = static_cast<SWalk&&>(walk); }

// The second argument is m_releasedRecords as it stood when the walk began. While it is unchanged
// the stored pointer holds without a lookup; otherwise the id must still lead to the same record,
// and the stored pointer is compared but not followed.
CVuriviruManager::CPlaying* CVuriviruManager::Walked(const SWalkEntry& entry, uint32_t released) const
{
    if (released == m_releasedRecords)
        return entry.m_record;
    CPlaying* record = FindPlaying(entry.m_id);
    return record == entry.m_record ? record : nullptr;
}

bool CVuriviruManager::KeyEvent(int key, bool down)
{
    SWalk walk = BeginWalk();
    const uint32_t released = m_releasedRecords;
    bool taken = false;
    if (key == KeyMouseLeft || key == KeyMouseRight)
    {
        const Vec2 position = MouseInVuriviruSpace();
        for (const SWalkEntry& entry : walk.m_entries)
        {
            CPlaying* record = Walked(entry, released);
            // The loop does not stop at the first taker: every unpaused record sees the click, and
            // the result tells whether one of them took it.
            if (record && !record->m_isPaused && record->MouseClicked(position, key, down))
                taken = true;
        }
    }
    else
    {
        for (const SWalkEntry& entry : walk.m_entries)
        {
            CPlaying* record = Walked(entry, released);
            if (!record || record->m_isPaused || !record->m_captureKeys)
                continue;
            record->KeyEvent(key, down);
            // A capturing record takes the key even if it has no script to receive it.
            taken = true;
        }
    }
    EndWalk(static_cast<SWalk&&>(walk));
    return taken;
}

bool CVuriviruManager::KeyEvent(int id, int key, bool down)
{
    // Through an id only the left button is passed on; the right button and the keys are refused.
    if (key != KeyMouseLeft)
        return false;
    CPlaying* record = FindPlaying(id);
    if (!record || record->m_isPaused)
        return false;
    return record->MouseClicked(MouseInVuriviruSpace(), key, down);
}

bool CVuriviruManager::MouseMove(const Vec2& position)
{
    const Vec2 at = WindowToVuriviru(position);
    SWalk walk = BeginWalk();
    const uint32_t released = m_releasedRecords;
    for (const SWalkEntry& entry : walk.m_entries)
    {
        CPlaying* record = Walked(entry, released);
        // Records with an entity are left out because their cursor comes from the entity, through
        // EntityCursorMove.
        if (record && !record->m_entity)
            record->CheckMouse(at, true);
    }
    EndWalk(static_cast<SWalk&&>(walk));
    // Movement is never reported as taken, even with nodes hovered; the overload with an id does
    // report hits.
    return false;
}

bool CVuriviruManager::MouseMove(int id, const Vec2& position)
{
    CPlaying* record = FindPlaying(id);
    return record && record->CheckMouse(WindowToVuriviru(position), true);
}

bool CVuriviruManager::EntityCursorMove(int id, const Vec2& position)
{
    CPlaying* record = FindPlaying(id);
    // The position is already in the record's own space, so it is not mirrored as in MouseMove.
    return record && record->CheckMouse(position, true);
}

void CVuriviruManager::CheckMouse(const CVuriviruObjectPtr& object, bool moved)
{
    CPlaying* record = FindPlaying(object.Get());
    if (!record || record->m_isPaused)
        return;
    record->CheckMouse(record->m_entity ? record->m_entity->GetCursor() : MouseInVuriviruSpace(), moved);
}

Vec3 CVuriviruManager::GetCursorPosition(int id) const
{
    const CPlaying* record = FindPlaying(id);
    if (!record || !record->HasEntityCursor())
        return Vec3(0.0f, 0.0f, 0.0f);
    const Vec2 cursor = record->m_entity->GetCursor();
    const Vec2 size = record->m_placement.m_size;
    // The cursor is given as a fraction of the record's size, and z tells whether there is one:
    // cursor (256, 128) on a 512 by 512 record gives (0.5, 0.25, 1), while no cursor gives three
    // zeros.
    return Vec3(cursor.x / size.x, cursor.y / size.y, 1.0f);
}
