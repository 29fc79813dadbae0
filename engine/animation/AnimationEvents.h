#pragma once
// Animation events: marks on an animation's (or an animated path's) time line
// that play or stop a sound, switch IK or look-at on or off, or call the
// owning script object. A container holds the events of one animation, read
// from its script table and sorted by time; a handler follows one playing
// leaf or one path and schedules the events that come due into one
// process-wide list, which the world tick delivers once per tick
// (ProcessEvents). Containers read for animations are shared by name through
// GAnimationEventsCache.
//
// A scheduled event points into its container and names its leaf: deleting a
// container (or re-reading it), a handler or a leaf drops the events it
// scheduled, so none is left dangling until the delivery; a drop during a
// delivery only marks them. Events scheduled during a delivery are dropped by
// its final clearing, and a delivery asked for during one does nothing.
//
// Ownership: a handler owns an unshared container it is given and deletes it
// when it goes or takes another one; shared containers belong to the cache.
//
// Threads: main thread only; the scheduled list and the skip flags are plain
// statics without a lock.

#include "core/base/Map.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimNodeAnimation;

// The skip flags scripts set with "AddAnimationEventsSkipFlag".
enum EAnimationEventSkipFlag : uint32_t
{
    ANIMATION_EVENT_SKIP_NONE = 0,
    ANIMATION_EVENT_SKIP_FAST_FORWARD = 1,
    // Internal: the event fires only when forced (deactivation).
    ANIMATION_EVENT_SKIP_IF_NOT_FORCED = 2,
};

// What a sound event plays or stops; the sound layers read it.
struct SoundAnimationEvent
{
    String m_soundName;
    String m_attachmentName;
    float m_volume = 1.0f;
    float m_pitch = 0.0f;
    float m_probability = 1.0f;
    float m_range = -1.0f;
    int32_t m_layer = -1;
    int32_t m_stop = 0; // 1: stop the sounds of the layer
    bool m_bindToActor = true;
    bool m_dontPlayIfSoundsOnLayer = false;
};

class CAnimationEventsContainer
{
public:
    enum EKind : uint16_t
    {
        KIND_SCRIPT = 0,
        KIND_SOUND = 1,
        KIND_IK = 2,
        KIND_LOOK_AT = 3,
    };

    struct AnimationEvent
    {
        float m_time = 0.0f; // normalised as read; times the length once scaled
        uint16_t m_kind = KIND_SCRIPT;
        bool m_forceOnDeactivation = false;
        CScriptObject m_data;                   // the event's table (kinds 0, 2, 3)
        SoundAnimationEvent* m_sound = nullptr; // kind 1; owned
        uint32_t m_skipFlags = 0;
    };

    // Ascending time.
    struct EventsOrder
    {
        bool operator()(const AnimationEvent& a, const AnimationEvent& b) const { return a.m_time < b.m_time; }
    };

    explicit CAnimationEventsContainer(bool shared);
    ~CAnimationEventsContainer();
    CAnimationEventsContainer(const CAnimationEventsContainer&) = delete;
    CAnimationEventsContainer& operator=(const CAnimationEventsContainer&) = delete;

    // Re-reads every event of the script array, then sorts them; length -1.
    void Initialize(const CScriptObject& events);
    // As Initialize, from clones of the events carrying the custom table's
    // keys, then scaled to length.
    void InitializeWithCustomData(const CScriptObject& events, const CScriptObject& custom, float length);
    // Re-reads and keeps the length in force.
    void ReinitializeEvents(const CScriptObject& events);
    // Reads and appends one event (unsorted).
    void ReadEvent(const CScriptObject& table);
    // Scales the times as read to length when it differs from the length in
    // force (a second scaling does not compound).
    void SetAnimLen(float length);
    // Sets the length without touching the times (paths keep progress units).
    void SetAnimLenNoRescale(float length) { m_animLength = length; }

    const TDynArray<AnimationEvent>& GetEvents() const { return m_events; }
    bool IsShared() const { return m_shared; }
    float GetAnimLen() const { return m_animLength; }

private:
    void Clear();

    TDynArray<AnimationEvent> m_events;
    TDynArray<float> m_readTimes; // the times as read, parallel to m_events
    bool m_shared;
    float m_animLength = -1.0f;
};

class CAnimationEventsHandler
{
public:
    struct SScheduledEvent
    {
        int m_receiverId;
        unsigned m_entityId;
        const CAnimationEventsContainer::AnimationEvent* m_event;
        CAnimNodeAnimation* m_node;
        const CAnimationEventsContainer* m_container; // what the event points into
        const CAnimationEventsHandler* m_handler;     // who scheduled it
    };

    static CAnimationEventsContainer NULL_EVENTS_CONTAINER;

    CAnimationEventsHandler(int receiverId, unsigned entityId, CAnimNodeAnimation* node, float length);
    // Deletes the container unless shared; drops the events it scheduled.
    ~CAnimationEventsHandler();
    CAnimationEventsHandler(const CAnimationEventsHandler&) = delete;
    CAnimationEventsHandler& operator=(const CAnimationEventsHandler&) = delete;

    void Initialize() { m_active = false; }
    // The shared container of the animation name: from the cache, else read
    // from owner's "Events" and cached.
    void AssignContainer(const String& name, const CScriptObject& owner);
    // Takes container (an unshared one is owned from now on); inactive.
    void AssignCustomContainer(CAnimationEventsContainer* container);
    // A jump of the time line to t.
    void OnProgressSet(float t);
    // A continuous advance to t (a smaller t wraps).
    void UpdateProgress(float t);
    // Leaves the time line: forced events fire.
    void Deactivate();

    void SetReceiverId(int id) { m_receiverId = id; }
    bool IsActive() const { return m_active; }
    float GetLastProgress() const { return m_lastProgress; }
    int GetNextIndex() const { return m_nextIndex; }
    int GetReceiverId() const { return m_receiverId; }
    unsigned GetEntityId() const { return m_entityId; }
    CAnimNodeAnimation* GetNode() const { return m_node; }
    float GetLength() const { return m_length; }
    CAnimationEventsContainer* GetContainer() const { return m_container; }

    // Delivers and clears the scheduled events (the world tick; scripts'
    // "ProcessEvents"). Defined with the world (AnimationEventsWorld.cpp).
    static void ProcessEvents();
    static void AddGlobalSkipFlags(uint32_t flags) { s_globalSkipFlags |= flags; }
    static void RemoveGlobalSkipFlags(uint32_t flags) { s_globalSkipFlags &= ~flags; }
    static uint32_t GetGlobalSkipFlags() { return s_globalSkipFlags; }
    static const TDynArray<SScheduledEvent>& GetScheduledEvents() { return s_scheduledEvents; }
    // Drops the scheduled events that point into container / name node.
    static void DropScheduledEvents(const CAnimationEventsContainer* container);
    static void DropScheduledEvents(const CAnimNodeAnimation* node);

private:
    void Fire(const CAnimationEventsContainer::AnimationEvent& event);
    // Fires the events from the next index on that are forced and pass mask.
    void FireForcedToEnd(uint32_t mask);
    void TakeContainer(CAnimationEventsContainer* container);
    // Drops the scheduled events that match.
    template <class TMatch>
    static void DropScheduledEventsIf(TMatch match);

    CAnimationEventsContainer* m_container;
    bool m_ownsContainer = false; // an unshared one; shared ones are never touched when let go
    float m_lastProgress = 0.0f;
    int m_nextIndex = 0;
    int m_receiverId;
    unsigned m_entityId;
    CAnimNodeAnimation* m_node;
    float m_length;
    bool m_active = false;

    static TDynArray<SScheduledEvent> s_scheduledEvents;
    static uint32_t s_globalSkipFlags;
    static bool s_delivering; // ProcessEvents is running
};

// Containers of animations by name; every one shared.
class CAnimationEventsCache
{
public:
    CAnimationEventsCache() = default;
    // Empties the map without deleting containers.
    ~CAnimationEventsCache();
    CAnimationEventsCache(const CAnimationEventsCache&) = delete;
    CAnimationEventsCache& operator=(const CAnimationEventsCache&) = delete;

    // The entry's container, or null.
    CAnimationEventsContainer* FindContainer(const String& name) const;
    // Inserts, or replaces an entry's container (the old one is not deleted).
    void AddContainer(const String& name, CAnimationEventsContainer* container);
    // The entry's container; a new entry reads "<name>.nut"'s "Events".
    CAnimationEventsContainer* FindOrCreateContainer(const String& name, float length);
    // Runs the entry's file again and re-reads its events.
    void RefreshContainer(const String& name);
    // Deletes every container and empties the map (CSystem::Shutdown).
    void Shutdown();

private:
    TMap<String, CAnimationEventsContainer*> m_containers;
};

extern CAnimationEventsCache GAnimationEventsCache;
