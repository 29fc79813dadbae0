// The playing set: records keyed by their object, playing ids from
// m_uniquePlayingId entered in m_byId, screen objects listed in m_zOrder
// under their z-index, blend-outs under negative ids. A record is released
// only through RemoveRecord, which first takes it out of the set, so a
// caller never finds a released record.

#include "engine/vuriviru/VuriviruManager.h"

#include "core/log/Assert.h"
#include "core/system/Mutex.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/sound/SoundEngine.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The bounding rectangle's start: the single-precision values of
// +-999999.9.
constexpr float FarCorner = 999999.9f;
} // namespace

// Drops all references the record holds but does not free the record itself, which RemoveRecord
// does next.
void CVuriviruManager::CPlaying::Destroy()
{
    m_placement.Destroy();
    // Start marks the object as owned, so it ends with its record. Create does not, so there only
    // the reference is dropped and the holder of the returned pointer keeps a usable object.
    if (m_ownsObject && m_object)
        m_object->Destroy();
    m_object = CVuriviruObjectPtr();
    m_hovered.Clear();
    m_pressed[0].Clear();
    m_pressed[1].Clear();
}

CVuriviruManager::CPlaying& CVuriviruManager::FindOrInsert(const CVuriviruObjectPtr& object)
{
    // Indexing inserts a null pointer for a new key, and the reference lets the next lines fill
    // that slot. Records are allocated one by one, so pointers to them, as kept in walk entries,
    // outlast changes to the map.
    CPlaying*& record = m_playing[object];
    if (!record)
        record = new CPlaying();
    return *record;
}

CVuriviruManager::CPlaying* CVuriviruManager::FindPlaying(const CVuriviruObject* object) const
{
    if (!object)
        return nullptr;
    // The cast only serves to build a key of the map's type; the object is not changed.
    const auto* found = m_playing.Find(CVuriviruObjectPtr(const_cast<CVuriviruObject*>(object)));
    return found ? found->second : nullptr;
}

// Goes from the id to the object and from the object to the record, and gives null if either step
// finds nothing.
CVuriviruManager::CPlaying* CVuriviruManager::FindPlaying(int id) const
{
    const auto* found = m_byId.Find(id);
    const auto* entry = found ? m_playing.Find(found->second) : nullptr;
    return entry ? entry->second : nullptr;
}

// Repeats the lookup by id only if the id or one of the two maps has changed since the last call.
// A miss is remembered as well, so an unknown id costs no second search until something is started
// or stopped.
void CVuriviruManager::Look(int id, CPlayingLookup& lookup) const
{
    const uint32_t byIdChanges = m_byId.ModificationCounter();
    const uint32_t playingChanges = m_playing.ModificationCounter();
    if (lookup.m_read && lookup.m_id == id && lookup.m_byIdChanges == byIdChanges &&
        lookup.m_playingChanges == playingChanges)
        return;
    const auto* found = m_byId.Find(id);
    // Kept as a plain pointer that holds no reference, so a lookup has to pass through Look again
    // before each use.
    lookup.m_object = found ? found->second.Get() : nullptr;
    const auto* entry = found ? m_playing.Find(found->second) : nullptr;
    lookup.m_record = entry ? entry->second : nullptr;
    lookup.m_id = id;
    lookup.m_byIdChanges = byIdChanges;
    lookup.m_playingChanges = playingChanges;
    lookup.m_read = true;
}

// Checks the rules of the set: each key is a real object, its record points back at that same
// object, and a running record's id leads to it through m_byId.
bool CVuriviruManager::PlayingSetHolds() const
{
    for (const auto& entry : m_playing)
    {
        const CPlaying* record = entry.second;
        if (!entry.first || !record || record->m_object.Get() != entry.first.Get())
            return false;
        // A record made by Create has no id until StartEntityVuriviru runs it, so the id is not
        // checked before that.
        if (!record->m_isRunning)
            continue;
        const auto* byId = m_byId.Find(record->m_playingId);
        if (!byId || byId->second.Get() != entry.first.Get())
            return false;
    }
    return true;
}

// Leaves m_byId and m_zOrder alone. Callers must clear those first, as they need the id and
// z-index stored in the record that is deleted here.
void CVuriviruManager::RemoveRecord(const CVuriviruObjectPtr& object)
{
    const auto* found = m_playing.Find(object);
    if (!found)
        return;
    CPlaying* record = found->second;
    const CVuriviruObjectPtr keep = object; // the key may be the record's own reference
    m_playing.Erase(keep);
    record->Destroy();
    delete record;
    // Walked and CPlaying::CheckMouse compare this count to learn that a record pointer they hold
    // may have gone.
    ++m_releasedRecords;
}

void CVuriviruManager::RemoveFromZList(float z, int id)
{
    // Indexing creates an empty list for a z-index not used before, which the next test catches.
    // The key is a float matched exactly, so callers pass the value stored in the record.
    TIds& list = m_zOrder[z];
    if (list.Count() == 0)
        return;
    // The last entry is tried first, which spares the search for whatever was started most
    // recently.
    if (list[list.Count() - 1] == id)
    {
        list.PopBack();
        return;
    }
    const int index = list.FindIndex(id);
    if (index >= 0)
        list.RemoveAt(static_cast<uint32_t>(index));
}

// The position is the centre of the rectangle, not a corner: a region of 1800 by 1000 starting at
// (60, 40) is centred at (960, 540). The corner points are not updated here.
void CVuriviruManager::PlaceRootRectangle(CVuriviruObject::CAbsoluteInfo& placement, bool onSafeRegion)
{
    if (onSafeRegion)
    {
        const Vec2 size(static_cast<float>(GRender.m_safeWidth), static_cast<float>(GRender.m_safeHeight));
        placement.m_size = size;
        placement.m_position = Vec2(static_cast<float>(GRender.m_safeX) + size.x * 0.5f,
                                    static_cast<float>(GRender.m_safeY) + size.y * 0.5f);
        return;
    }
    const Vec2 size(static_cast<float>(GRender.m_renderWidth), static_cast<float>(GRender.m_renderHeight));
    placement.m_size = size;
    placement.m_position = size * 0.5f;
}

// Derives the corners from centre and size, so both must be set before. Centre (960, 540) with
// size 1920 by 1080 gives left 0, right 1920, low 0 and high 1080.
void CVuriviruManager::SetRootCorners(CVuriviruObject::CAbsoluteInfo& placement)
{
    const Vec2 half = placement.m_size * 0.5f;
    const float left = placement.m_position.x - half.x;
    const float right = placement.m_position.x + half.x;
    const float low = placement.m_position.y - half.y;
    const float high = placement.m_position.y + half.y;
    placement.m_points.Resize(4);
    // The order runs round the rectangle from the low left corner. In both pairs after x and y the
    // second number is 1 at the low edge and 0 at the high one, opposite to y.
    placement.m_points[0] = CVuriviruPoint{left, low, 0.0f, 1.0f, 0.0f, 1.0f};
    placement.m_points[1] = CVuriviruPoint{right, low, 1.0f, 1.0f, 1.0f, 1.0f};
    placement.m_points[2] = CVuriviruPoint{right, high, 1.0f, 0.0f, 1.0f, 0.0f};
    placement.m_points[3] = CVuriviruPoint{left, high, 0.0f, 0.0f, 0.0f, 0.0f};
}

void CVuriviruManager::SetViewportState(CVuriviruObject::CAbsoluteInfo& placement)
{
    PlaceRootRectangle(placement, false);
    SetRootCorners(placement);
}

// The factor is 1 / 2^31. With a RAND_MAX of 2147483647 the result runs from 0 to 1, and 1 itself
// can occur because the largest value rounds up when turned into a float.
float CVuriviruManager::RandomStart() { return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f); }

// A positive time starts at 0 and heads for 1 over that time; zero or a negative time shows the
// record in full at once.
void CVuriviruManager::StartFade(CPlaying& record, float fadeIn)
{
    if (fadeIn > 0.0f)
    {
        record.m_fadeDuration = fadeIn;
        record.m_fadeTime = 0.0f;
        record.m_fade = 0.0f;
        record.m_fadeFrom = 0.0f;
        record.m_fadeTo = 1.0f;
    }
    else
        record.m_fade = 1.0f;
}

// Returns -1 when the name yields no path or the file does not load, and no record is made in
// either case.
int CVuriviruManager::StartFile(String name, float fadeIn, float zIndex, bool soundEnabled, bool useSafeViewport)
{
    String path;
    if (!NamePath(name, path))
        return -1;
    CVuriviruObjectPtr object(new CVuriviruObject());
    if (!object->Load(path))
    {
        // A failed object is destroyed explicitly, as dropping the reference is not relied on for
        // that.
        object->Destroy();
        return -1;
    }
    return Start(object, fadeIn, zIndex, soundEnabled, useSafeViewport);
}

int CVuriviruManager::Start(const CVuriviruObjectPtr& object, float fadeIn, float zIndex, bool soundEnabled,
                            bool useSafeViewport)
{
    CPlaying& record = FindOrInsert(object);
    // A record started again plays under its new id only: the earlier one
    // would advance and draw it twice a frame.
    if (record.m_playingId >= 0)
    {
        m_byId.Erase(record.m_playingId);
        // Needs the earlier z-index, so this has to happen before the new one is stored below.
        RemoveFromZList(record.m_zIndex, record.m_playingId);
    }
    record.m_soundEnabled = soundEnabled;
    StartFade(record, fadeIn);
    object->Reset(true);
    record.m_zIndex = zIndex;
    record.m_entity = nullptr;
    record.m_ownsObject = true;
    record.m_object = object;
    const float length = object->GetDeltaLength();
    // A random start picks a point along the whole length: a draw of 0.25 on a length of 10 starts
    // at 2.5.
    record.m_playDelta = object->timeline_loop_start_random ? RandomStart() * length : 0.0f;
    record.m_playLength = length;
    record.m_isRunning = true;
    record.m_isPaused = false;
    record.m_placement.m_started = true;
    record.m_useSafeViewport = useSafeViewport;
    PlaceRootRectangle(record.m_placement, useSafeViewport);
    record.m_followScreenWidth = true;
    record.m_followScreenHeight = true;
    // The centre as a fraction of the size; FollowScreen uses it to place the record again after a
    // resize.
    record.m_relativePosition = Vec2(0.5f, 0.5f);
    record.m_placement.m_scale = Vec2(1.0f, 1.0f);
    // Has to follow PlaceRootRectangle, whose size and centre it reads.
    SetRootCorners(record.m_placement);
    const int id = NextPlayingId();
    m_byId.Insert(id, object);
    // The id must be in both m_byId and the record before the check below, because the record
    // already counts as running.
    record.m_playingId = id;
    m_zOrder[zIndex].PushBack(id);
    IRONVALE_ASSERT(PlayingSetHolds());
    // Comes last, so that the object is set to its start time with the finished placement.
    object->SetDelta(false, record.m_playDelta, record.m_placement, CVuriviruAtlasPtr());
    return id;
}

// Points (1, 5) and (3, 2) give minimum (1, 2) and maximum (3, 5). Without points the start values
// remain, with the minimum above the maximum, so a size taken from them is negative.
void CVuriviruManager::BoundingRect(const TDynArray<Vec2>& points, Vec2& minimum, Vec2& maximum)
{
    minimum = Vec2(FarCorner, FarCorner);
    maximum = Vec2(-FarCorner, -FarCorner);
    for (const Vec2& point : points)
    {
        minimum = Vec2(std::min(minimum.x, point.x), std::min(minimum.y, point.y));
        maximum = Vec2(std::max(maximum.x, point.x), std::max(maximum.y, point.y));
    }
}

// Loads an object and prepares a record that does not run yet and has no id; StartEntityVuriviru
// gives it one. A null pointer means that the name or the load failed.
CVuriviruObjectPtr CVuriviruManager::Create(String name, const TDynArray<Vec2>& polygon)
{
    String path;
    if (!NamePath(name, path))
        return CVuriviruObjectPtr();
    CVuriviruObjectPtr object(new CVuriviruObject());
    if (!object->Load(path))
    {
        object->Destroy();
        return CVuriviruObjectPtr();
    }
    object->base_size = Vec2(1.0f, 1.0f);
    object->base_size_type = 0;
    CPlaying& record = FindOrInsert(object);
    object->Reset(true);
    // The caller gets the object back and may hold it longer than the record lives, so removing
    // the record must not destroy it.
    record.m_ownsObject = false;
    record.m_object = object;
    record.m_playDelta = 0.0f;
    record.m_playLength = object->GetDeltaLength();
    record.m_isRunning = false;
    record.m_isPaused = false;
    record.m_draw = false;
    Vec2 minimum;
    Vec2 maximum;
    BoundingRect(polygon, minimum, maximum);
    // With both flags off, FollowScreen leaves the rectangle alone when the viewport is resized.
    record.m_followScreenWidth = false;
    record.m_followScreenHeight = false;
    record.m_relativePosition = Vec2(0.5f, 0.5f);
    record.m_placement.m_size = maximum - minimum;
    // The centre of the bounding rectangle: minimum (1, 2) and maximum (3, 5) give size (2, 3) and
    // centre (2, 3.5).
    record.m_placement.m_position = minimum + record.m_placement.m_size * 0.5f;
    record.m_placement.m_scale = Vec2(1.0f, 1.0f);
    record.m_placement.m_points.Clear();
    for (const Vec2& point : polygon)
        record.m_placement.m_points.PushBack(CVuriviruPoint{point.x, point.y});
    record.m_placement.m_clipToRoot = true;
    return object;
}

// Runs a record that already exists, such as one from Create, and returns -1 if there is none. A
// call for a running record keeps its id, fade and placement, but takes the new entity and sound
// setting and sets the play position again.
int CVuriviruManager::StartEntityVuriviru(const CVuriviruObjectPtr& object, float fadeIn, const Vec3& size,
                                          IVuriviruEntity* entity, bool soundEnabled)
{
    CPlaying* record = FindPlaying(object.Get());
    if (!record)
        return -1;
    record->m_soundEnabled = soundEnabled;
    record->m_entity = entity;
    if (!record->m_isRunning)
    {
        StartFade(*record, fadeIn);
        record->m_isRunning = true;
        object->Reset(true);
        object->ForceStartReset(1.0f);
        CVuriviruObject::CAbsoluteInfo& placement = record->m_placement;
        placement.m_started = true;
        placement.m_size = Vec2(size.x, size.y);
        record->m_relativePosition = Vec2(0.5f, 0.5f);
        // The rectangle starts at the origin and is measured in the given size: 512 by 256 is
        // centred at (256, 128). The z of the size is not used.
        placement.m_position = Vec2(size.x * 0.5f, size.y * 0.5f);
        placement.m_points.Resize(4);
        placement.m_points[0] = CVuriviruPoint{0.0f, 0.0f};
        placement.m_points[1] = CVuriviruPoint{size.x, 0.0f};
        placement.m_points[2] = CVuriviruPoint{size.x, size.y};
        placement.m_points[3] = CVuriviruPoint{0.0f, size.y};
        record->m_playingId = NextPlayingId();
        // Only m_byId gets the id. Unlike Start, this adds nothing to m_zOrder.
        m_byId.Insert(record->m_playingId, object);
    }
    record->m_playDelta = 0.0f;
    if (object->timeline_loop_start_random)
    {
        const Vec2 range = object->timeline_loop_start_random_pos;
        const float low = std::max(0.0f, range.x);
        // A negative upper end means the full length, and a negative lower end counts as 0. A
        // range of (2, -1) on a length of 10 with a draw of 0.5 starts at 0.5 * 8 + 2 = 6.
        const float high = range.y < 0.0f ? object->GetDeltaLength() : range.y;
        record->m_playDelta = RandomStart() * (high - low) + low;
    }
    object->SetDelta(false, record->m_playDelta, record->m_placement, CVuriviruAtlasPtr());
    return record->m_playingId;
}

// Sounds are held by id and looked up again, so one that can no longer be found is skipped. The
// list is emptied even without an event system.
void CVuriviruManager::StopSounds(CPlaying& record)
{
    FMOD::EventSystem* events = GSoundEngine->GetEventSystem();
    for (const unsigned sound : record.m_sounds)
    {
        FMOD::Event* event = nullptr;
        // Passing false lets FMOD play the event's own fade-out instead of cutting it off.
        if (events && sound != 0 && events->getEventById(sound, &event) == FMOD::OK && event)
            event->stop(false);
    }
    record.m_sounds.Clear();
}

// Returns false for a time of zero or less, which tells the caller to stop the record at once. On
// true the record stays in the set under its id while it fades.
bool CVuriviruManager::StartFadeOut(CPlaying& record, float fadeOut)
{
    if (fadeOut <= 0.0f)
        return false;
    // From where the fade stands: half faded in, half the time out.
    record.m_fadeFrom = record.m_fade;
    record.m_fadeTo = 0.0f;
    record.m_fadeTime = 0.0f;
    // Scaled by the present fade to keep the speed of change even: a fade of 0.5 with a time of 2
    // runs out in 1.
    record.m_fadeDuration = fadeOut * record.m_fade;
    return true;
}

// Unlike Stop, this keeps the record and its object, so that StartEntityVuriviru can run them
// again. A record that is not running counts as stopped and gives true.
bool CVuriviruManager::StopEntityVuriviru(const CVuriviruObjectPtr& object, float fadeOut)
{
    CPlaying* record = FindPlaying(object.Get());
    if (!record)
        return false;
    if (!record->m_isRunning)
        return true;
    StopSounds(*record);
    if (StartFadeOut(*record, fadeOut))
        return true;
    // Set back to full, so that no leftover of an earlier fade stays in the record that is kept.
    record->m_fade = 1.0f;
    // Called while the id is still entered, so the host can look the record up by it.
    if (record->m_squirrelId != -1)
        GVuriviruHost.Get().EntityVuriviruActiveChanged(record->m_playingId, false);
    m_byId.Erase(record->m_playingId);
    // Not running sends the next StartEntityVuriviru through the whole setup, with a new id.
    record->m_isRunning = false;
    record->m_playingId = -1;
    record->m_playDelta = 0.0f;
    return true;
}

bool CVuriviruManager::Stop(int id, float fadeOut)
{
    const auto* found = m_byId.Find(id);
    if (!found)
        return false;
    // A copy is needed: the overload by object erases the m_byId entry that found points into, and
    // its parameter is a reference.
    const CVuriviruObjectPtr object = found->second;
    return Stop(object, fadeOut);
}

bool CVuriviruManager::Stop(const CVuriviruObjectPtr& object, float fadeOut)
{
    CPlaying* record = FindPlaying(object.Get());
    if (!record)
        return false;
    // Sounds stop right away, even when the picture still fades out.
    StopSounds(*record);
    if (StartFadeOut(*record, fadeOut))
        return true;
    record->m_fade = 1.0f;
    object->VideoStop(true);
    // The id and z-index are read from the record, so both removals must come before RemoveRecord
    // deletes it.
    m_byId.Erase(record->m_playingId);
    RemoveFromZList(record->m_zIndex, record->m_playingId);
    RemoveRecord(object);
    IRONVALE_ASSERT(PlayingSetHolds());
    return true;
}

// Destroys the object whether or not it has a record; the result only tells whether a record was
// removed.
bool CVuriviruManager::Destroy(const CVuriviruObjectPtr& object)
{
    if (!object)
        return false;
    // The argument may refer to the record's own pointer, which is cleared on the way; this copy
    // keeps the object alive to the end.
    const CVuriviruObjectPtr keep = object;
    keep->Destroy();
    CPlaying* record = FindPlaying(keep.Get());
    if (!record)
        return false;
    m_byId.Erase(record->m_playingId);
    RemoveFromZList(record->m_zIndex, record->m_playingId);
    RemoveRecord(keep);
    return true;
}

void CVuriviruManager::BleandOutAndDestroy(const CVuriviruObjectPtr& object, float duration, float delay, float zIndex)
{
    static int blendOutIds = 0;
    // Counts down from 0, so the first id is -1 and the next -2. The sign keeps them apart from
    // the playing ids that share the lists of m_zOrder.
    const int id = --blendOutIds;
    CVuriviruToBlendOut& blendOut = m_blendOut[id];
    blendOut.m_object = object;
    blendOut.m_duration = duration;
    // The delay moves the start into the future: at game time 100 a delay of 2 gives 102.
    blendOut.m_startTime = RenderHost().GetClocks().m_gameTime + delay;
    blendOut.m_elapsed = 0.0f;
    blendOut.m_blendAlpha = 1.0f;
    blendOut.m_zIndex = zIndex;
    m_zOrder[zIndex].PushBack(id);
}

// --- Control by id ---

bool CVuriviruManager::SetPosition(int id, float x, float y)
{
    CPlaying* record = FindPlaying(id);
    if (!record)
        return false;
    // Kept as fractions, from which FollowScreen works out the position after a resize. On a 1920
    // by 1080 screen (0.5, 0.5) places the centre at (960, 540).
    record->m_relativePosition = Vec2(x, y);
    record->m_placement.m_position =
        Vec2(static_cast<float>(GRender.m_renderWidth) * x, static_cast<float>(GRender.m_renderHeight) * y);
    return true;
}

bool CVuriviruManager::SetSize(int id, float width, float height)
{
    CPlaying* record = FindPlaying(id);
    if (!record)
        return false;
    // A value of -1 stands for the render size in that direction: (-1, 200) on a screen 1920 wide
    // gives 1920 by 200. Position and corner points stay as they are.
    record->m_placement.m_size = Vec2(width == -1.0f ? static_cast<float>(GRender.m_renderWidth) : width,
                                      height == -1.0f ? static_cast<float>(GRender.m_renderHeight) : height);
    return true;
}

bool CVuriviruManager::SetAlpha(int id, float alpha)
{
    CPlaying* record = FindPlaying(id);
    if (record)
        record->m_alpha = alpha;
    return record != nullptr;
}

bool CVuriviruManager::SetZIndex(int id, float zIndex)
{
    CPlaying* record = FindPlaying(id);
    if (!record)
        return false;
    // An unchanged z-index returns early, so the record keeps its place in the list instead of
    // moving to the end.
    if (record->m_zIndex == zIndex)
        return true;
    // Must run before the new value is stored, as the old z-index names the list that holds the
    // id.
    RemoveFromZList(record->m_zIndex, id);
    record->m_zIndex = zIndex;
    m_zOrder[zIndex].PushBack(id);
    return true;
}

namespace
{
// Sets one field of the record of an id; false without one.
template <class T>
bool SetField(CVuriviruManager::CPlaying* record, T CVuriviruManager::CPlaying::*field, const T& value)
{
    // T is deduced from both the field and the value, so the two types must match exactly; this is
    // why Restart passes 0.0f and not 0.
    if (record)
        record->*field = value;
    return record != nullptr;
}
} // namespace

bool CVuriviruManager::SetCaptureKeys(int id, bool capture)
{
    // KeyUsable and KeyEvent read this flag on each call, so a change counts from the next key on.
    return SetField(FindPlaying(id), &CPlaying::m_captureKeys, capture);
}

bool CVuriviruManager::SetDraw(int id, bool draw) { return SetField(FindPlaying(id), &CPlaying::m_draw, draw); }

bool CVuriviruManager::SetDrawnByOwner(int id, bool owned)
{
    return SetField(FindPlaying(id), &CPlaying::m_drawnByOwner, owned);
}

bool CVuriviruManager::SetDrawInPause(int id, bool draw)
{
    return SetField(FindPlaying(id), &CPlaying::m_drawInPause, draw);
}

bool CVuriviruManager::SetDrawInVideo(int id, bool draw)
{
    return SetField(FindPlaying(id), &CPlaying::m_drawInVideo, draw);
}

bool CVuriviruManager::SetUseEngineTime(int id, bool engineTime)
{
    return SetField(FindPlaying(id), &CPlaying::m_useEngineTime, engineTime);
}

bool CVuriviruManager::SetAllowOnlyOneSound(int id, bool one)
{
    return SetField(FindPlaying(id), &CPlaying::m_allowOnlyOneSound, one);
}

bool CVuriviruManager::SetSoundRange(int id, float range)
{
    return SetField(FindPlaying(id), &CPlaying::m_soundRange, range);
}

bool CVuriviruManager::SetSoundSuffix(int id, const String& suffix)
{
    return SetField(FindPlaying(id), &CPlaying::m_soundSuffix, suffix);
}

bool CVuriviruManager::SetSoundEnabled(int id, bool enabled)
{
    CPlaying* record = FindPlaying(id);
    if (!record)
        return false;
    record->m_soundEnabled = enabled;
    // Switching off also ends what is playing; switching on again does not bring those sounds
    // back.
    if (!enabled)
        StopSounds(*record);
    return true;
}

bool CVuriviruManager::SetSquirrelId(int id, int squirrelId)
{
    CPlaying* record = FindPlaying(id);
    if (!record)
        return false;
    record->m_squirrelId = squirrelId;
    // Finds the hovered nodes at once instead of waiting for the mouse to move. The script called
    // there may release the record, so it must not be used after this line. With an id of -1 the
    // call returns without doing anything.
    record->CheckMouse(MouseInVuriviruSpace(), true);
    return true;
}

bool CVuriviruManager::SetPaused(int id, bool paused)
{
    CPlaying* record = FindPlaying(id);
    if (!record)
        return false;
    record->m_isPaused = paused;
    // The object needs no null test: a record in the set points at its own key, which
    // PlayingSetHolds requires to be real.
    record->m_object->VideoPause(paused, true);
    return true;
}

// Moves only the play position; fade, pause and the state of the object remain.
bool CVuriviruManager::Restart(int id) { return SetField(FindPlaying(id), &CPlaying::m_playDelta, 0.0f); }

void CVuriviruManager::SetStereoDepthCrosshair(int id)
{
    if (CPlaying* record = FindPlaying(id))
        record->m_object->SetStereoDepthCrosshair();
}

void CVuriviruManager::SetStereoDist(int id, float distance)
{
    if (CPlaying* record = FindPlaying(id))
        record->m_object->m_stereoDepth = distance;
}

CVuriviruObjectPtr CVuriviruManager::GetById(int id) const
{
    const auto* found = m_byId.Find(id);
    // An unknown id gives a null pointer, which SetProperty by id passes on and the overload by
    // tree turns into false.
    return found ? found->second : CVuriviruObjectPtr();
}

// --- Control by object ---

bool CVuriviruManager::Restart(const CVuriviruObjectPtr& object)
{
    return SetField(FindPlaying(object.Get()), &CPlaying::m_playDelta, 0.0f);
}

void CVuriviruManager::Reset(const CVuriviruObjectPtr& object)
{
    if (CPlaying* record = FindPlaying(object.Get()))
    {
        record->m_playDelta = 0.0f;
        // This is what sets Reset apart from Restart: the object is reset too, but only if it has
        // a record.
        object->Reset(false);
    }
}

void CVuriviruManager::Pause(const CVuriviruObjectPtr& object)
{
    CPlaying* record = FindPlaying(object.Get());
    if (!record || !record->m_isRunning)
        return;
    // Toggles the state, so two calls cancel out, whereas SetPaused sets a given state.
    record->m_isPaused = !record->m_isPaused;
    object->VideoPause(record->m_isPaused, true);
}

bool CVuriviruManager::SetUseSafeViewport(const CVuriviruObjectPtr& object, bool onSafeRegion)
{
    CPlaying* record = FindPlaying(object.Get());
    if (!record)
        return false;
    PlaceRootRectangle(record->m_placement, onSafeRegion);
    return true;
}

// Fits a record to the present screen size. One on the safe region gets the whole rectangle anew;
// otherwise width and height follow separately, and a record that follows neither is left
// untouched.
void CVuriviruManager::FollowScreen(CPlaying& record)
{
    if (record.m_useSafeViewport)
    {
        PlaceRootRectangle(record.m_placement, true);
        return;
    }
    Vec2& size = record.m_placement.m_size;
    if (record.m_followScreenWidth)
        size.x = static_cast<float>(GRender.m_renderWidth);
    if (record.m_followScreenHeight)
        size.y = static_cast<float>(GRender.m_renderHeight);
    if (record.m_followScreenWidth || record.m_followScreenHeight)
        record.m_placement.m_position =
            Vec2(size.x * record.m_relativePosition.x, size.y * record.m_relativePosition.y);
}

bool CVuriviruManager::ProcessEvent(String name, void*, int, float)
{
    static const String Resized("eventViewportResized");
    if (name == Resized)
        for (auto& entry : m_playing)
            FollowScreen(*entry.second);
    // True is returned for every event, including those ignored here.
    return true;
}

bool CVuriviruManager::SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property,
                                   const String& value)
{
    if (!tree)
        return false;
    const CVuriviruObjectPtr node = tree->FindItem(nodeId, false);
    // Gives false if the node is not found; otherwise the node decides whether it accepts the
    // property.
    return node && node->SetProperty(property, value);
}

bool CVuriviruManager::SetProperty(int id, const String& nodeId, const String& property, const String& value)
{
    return SetProperty(GetById(id), nodeId, property, value);
}
