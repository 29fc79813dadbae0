#pragma once
// CVuriviruManager (GVuriviruManager): the one player of Vuriviru trees.
// It caches the .aix templates (callers play deep copies) and the atlases by
// name, starts screen objects from their files under playing ids (from 0,
// never reused; -1 is none), places them on the screen or its safe region,
// controls them by id, fades them in and out on the engine clock, blends
// objects out on the game clock under negative ids, advances every running
// object on the clock its record chooses, hands the trees' events to the
// scripts and plays their sounds, and draws the screen objects in z order.
// Entity Vuriviru objects are registered by Create for the entity that owns
// and draws them.
//
// Invariants: a running screen object has its id in m_byId and one entry of
// it in the m_zOrder list of its z-index; a running entity object has its id
// in m_byId and none in m_zOrder; a registered entity object that is not
// running has no id; a blend-out's id is listed in m_zOrder while it lasts.
// Lists of m_zOrder that become empty stay.
//
// Failure: an unknown id or an object without a record answers false, -1 or
// null; a file that does not load logs "Error while loading vuriviru: %s";
// a name that would leave the vuriviru folder logs "Vuriviru name refused:
// %s". Nothing else fails.
//
// Threads: Load and GetAtlas may run on any thread (the start-up thread
// builds the interface while the main thread draws the loading screen);
// m_mutex guards m_templates and m_atlases only, and the reference counts of
// what they hold change under it inside both calls (a caller on another
// thread takes and drops its own references under it too). Everything else
// belongs to the main thread and takes no lock.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "core/messaging/EventListener.h"
#include "core/system/Mutex.h"
#include "engine/input/InputVuriviru.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruHost.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <cstdint>

struct SRenderClocks;

// What the manager asks of the entity that shows an entity Vuriviru on its
// surface (the entity implements it; the manager does not own it).
class IVuriviruEntity
{
public:
    // Whether the entity's object advances this frame.
    virtual bool AllowTick() const = 0;
    // The centre of the entity's bounding box, where its sounds play.
    virtual Vec3 GetBoundingBoxCentre() const = 0;
    // Where the camera's centre meets the entity, in the object's
    // coordinates; both at the largest float while it is off the entity.
    virtual Vec2 GetCursor() const = 0;

protected:
    ~IVuriviruEntity() = default;
};

class CVuriviruManager final : public IEventListener, public IInputVuriviru
{
public:
    using TAllocator = TaggedAllocator<MEMTAG_VURIVIRU>;
    // The engine's codes of the two mouse buttons.
    static constexpr int KeyMouseLeft = 164;
    static constexpr int KeyMouseRight = 166;
    using TIds = TDynArray<int, TAllocator>;
    using TSounds = TDynArray<unsigned, TAllocator>;

    // The manager's record of one started or registered object.
    class CPlaying
    {
    public:
        static void* operator new(size_t size) { return GMallocTagged(size, MEMTAG_VURIVIRU); }
        static void operator delete(void* block) { GFree(block); }

        // Gives back the placement record's resources, destroys an owned
        // object, drops the object and empties the input sets.
        void Destroy();

        bool m_useEngineTime = false;
        String m_soundSuffix = StringEmpty;
        bool m_allowOnlyOneSound = true;
        bool m_isRunning = false;
        bool m_isPaused = false;
        bool m_useSafeViewport = false;
        bool m_captureKeys = false;
        float m_playDelta = 0.0f;  // the object's time as the manager drives it
        float m_playLength = 0.0f; // its timeline length, taken at start
        CVuriviruObjectPtr m_object;
        bool m_ownsObject = false;
        int m_playingId = -1;
        bool m_draw = true;
        bool m_drawInPause = true;
        bool m_drawInVideo = false;
        // Drawn by its owner (a window of the forms, in their order), not by
        // the z-ordered pass.
        bool m_drawnByOwner = false;
        IVuriviruEntity* m_entity = nullptr;
        int m_squirrelId = -1; // the script object that receives the events
        // Beside the fields the hover check reads, so that the check of a
        // record touches little of it.
        CVuriviruObject::TNodeSet m_hovered;
        CVuriviruObject::TNodeSet m_pressed[2];
        float m_zIndex = 0.0f;
        // The root placement record handed to the object at every advance.
        CVuriviruObject::CAbsoluteInfo m_placement;
        bool m_followScreenWidth = false;
        bool m_followScreenHeight = false;
        Vec2 m_relativePosition{0.5f, 0.5f}; // the root centre as a fraction of its size
        float m_alpha = 1.0f;
        float m_fadeTime = 0.0f;
        float m_fadeDuration = 0.0f; // 0: no fade runs
        float m_fadeFrom = 0.0f;
        float m_fadeTo = 1.0f;
        float m_fade = 1.0f; // drawn at m_alpha times m_fade
        bool m_soundEnabled = false;
        float m_soundRange = -1.0f; // not above 0: the sound's own
        TSounds m_sounds;           // ids of the sound events started for it

        // --- Input (VuriviruManagerInput.cpp) ---
        // The hover check at a point of the object's space: "mouse_moved"
        // first when moved, then "mouse_hover_in" and "mouse_hover_out"
        // against the last check. Nothing for a record without script object
        // or paused; true when some node is under the point. A script that
        // releases the record meanwhile ends the check (false).
        bool CheckMouse(const Vec2& position, bool moved);
        // Left (164) or right (166) button: a press raises the down event for
        // the nodes under the point (the entity's cursor for an entity
        // record) and answers whether there were any; a release raises the
        // up event for the nodes of the last press, wherever the point now
        // is. Other keys: false.
        bool MouseClicked(const Vec2& position, int key, bool down);
        // "key_down" or "key_up" for the root with the key code, for a record
        // with a script object.
        void KeyEvent(int key, bool down);
        // Whether the record shows on an entity whose cursor is on it.
        bool HasEntityCursor() const;

    private:
        // "mouse_hover_in" and "mouse_hover_out" from m_hovered to the hits
        // (ascending, each once), which m_hovered then takes.
        void ChangeHovered(const CVuriviruObject::TNodeList& hits);
    };

    // An object fading out before it is destroyed.
    class CVuriviruToBlendOut
    {
    public:
        CVuriviruObjectPtr m_object;
        float m_duration = 0.0f;
        float m_startTime = 0.0f; // game time at which the fade begins
        float m_elapsed = 0.0f;
        float m_blendAlpha = 1.0f;
        float m_zIndex = 0.0f;
    };

    // One event waiting for the scripts: the script object that receives
    // it, the node it concerns, its name and its parameter. Both
    // constructors from another record copy it with references of their
    // own; the moving one leaves its source holding its references, so a
    // queue that grows (records made anew, then the old ones destroyed)
    // keeps the counts balanced.
    class CEventToSend
    {
    public:
        CEventToSend(int squirrelId, const CVuriviruObjectPtr& object, const String& event, int param)
            : m_squirrelId(squirrelId)
            , m_object(object)
            , m_event(event)
            , m_param(param)
        {
        }
        CEventToSend(const CEventToSend& other) = default;
        CEventToSend(CEventToSend&& other)
            : CEventToSend(static_cast<const CEventToSend&>(other))
        {
        }
        CEventToSend& operator=(const CEventToSend& other) = default;
        // Releases the name, then the node.
        ~CEventToSend() = default;

        int m_squirrelId = -1;
        CVuriviruObjectPtr m_object;
        String m_event;
        int m_param = 0;
    };

    using TPlaying = TMap<CVuriviruObjectPtr, CPlaying*, TAllocator, CVuriviruObject::SNodeLess>; // owned
    using TZOrder = TMap<float, TIds, TAllocator>;
    using TById = TMap<int, CVuriviruObjectPtr, TAllocator>;
    using TTemplates = TMap<String, CVuriviruObjectPtr, TAllocator>;
    using TAtlases = TMap<String, VuriviruAtlasPtr, TAllocator>;
    using TEvents = TDynArray<CEventToSend, TaggedAllocator<MEMTAG_DYNARRAY>>;
    using TBlendOuts = TMap<int, CVuriviruToBlendOut, TaggedAllocator<MEMTAG_MAP>>;

    // What a recording frame keeps of one drawing: the object and its alpha,
    // or (null object) a debug outline.
    struct SDrawn
    {
        const CVuriviruObject* m_object = nullptr;
        float m_alpha = 0.0f;
        Vec2 m_min{0.0f, 0.0f};
        Vec2 m_max{0.0f, 0.0f};
        uint32_t m_color = 0;
        uint32_t m_group = 0;
    };

    // Listens to "eventViewportResized".
    CVuriviruManager();
    // Shuts down, then releases what is left.
    ~CVuriviruManager() override;
    CVuriviruManager(const CVuriviruManager&) = delete;
    CVuriviruManager& operator=(const CVuriviruManager&) = delete;

    // --- Lifecycle, templates, atlases (VuriviruManager.cpp) ---
    // Takes the aspect from the render size.
    void Init();
    // Destroys the templates, forgets the atlases, drops the queued events,
    // stops listening, then releases every record (owned objects destroyed).
    // The blend-outs and the used-texture list stay for the destructor.
    void Shutdown();
    // The template of the file at path (".aix" appended unless it ends so;
    // a relative path is under the data folder), read on first use; shared:
    // play a copy. Null when the file is missing or damaged. Any thread.
    CVuriviruObjectPtr Load(String path);
    // The atlas of that name, read on first use; never null. Any thread.
    VuriviruAtlasPtr GetAtlas(String name);
    // Enters a ready atlas under its name (tests and tools).
    void RegisterAtlas(const VuriviruAtlasPtr& atlas);
    // Adds the textures of the file (a name under the data folder's
    // "vuriviru") and precaches them; nothing when it does not load.
    void GetUsedTextures(String name, CVuriviruObject::TTextureNames& names);
    // The textures of an external tree's name, each file at most once along
    // a chain of external trees.
    void GetExternalUsedTextures(const String& name, CVuriviruObject::TTextureNames& names);
    // Lists the file's textures for preloading; their count (0 when the file
    // does not load). GetUsedTexture reads the list (empty out of range).
    int CountUsedTextures(String name);
    String GetUsedTexture(int index) const;
    // Whether a script or caller's name stays inside the vuriviru folder:
    // no "..", no drive and no leading separator.
    static bool IsAllowedName(const String& name);
    // The data folder's path of a name, its ".aix" endings replaced by one;
    // false, logged, for a name IsAllowedName refuses.
    static bool NamePath(const String& name, String& path);

    // --- Playing set and control (VuriviruManagerPlaying.cpp) ---
    int StartFile(String name, float fadeIn, float zIndex, bool soundEnabled, bool useSafeViewport);
    int Start(const CVuriviruObjectPtr& object, float fadeIn, float zIndex, bool soundEnabled, bool useSafeViewport);
    // A loaded and registered entity object placed on the polygon; null when
    // the file does not load.
    CVuriviruObjectPtr Create(String name, const TDynArray<Vec2>& polygon);
    static void BoundingRect(const TDynArray<Vec2>& points, Vec2& minimum, Vec2& maximum);
    int StartEntityVuriviru(const CVuriviruObjectPtr& object, float fadeIn, const Vec3& size, IVuriviruEntity* entity,
                            bool soundEnabled);
    bool StopEntityVuriviru(const CVuriviruObjectPtr& object, float fadeOut);
    bool Stop(int id, float fadeOut);
    bool Stop(const CVuriviruObjectPtr& object, float fadeOut);
    bool Destroy(const CVuriviruObjectPtr& object);
    void BleandOutAndDestroy(const CVuriviruObjectPtr& object, float duration, float delay, float zIndex);

    bool SetPosition(int id, float x, float y);
    bool SetSize(int id, float width, float height);
    bool SetAlpha(int id, float alpha);
    bool SetZIndex(int id, float zIndex);
    bool SetCaptureKeys(int id, bool capture);
    bool SetDraw(int id, bool draw);
    bool SetDrawInPause(int id, bool draw);
    bool SetDrawInVideo(int id, bool draw);
    bool SetDrawnByOwner(int id, bool owned);
    // Draws the record of the id now, as the z-ordered pass would; false
    // when it has none or it is not drawn this frame.
    bool DrawNow(int id);
    bool SetUseEngineTime(int id, bool engineTime);
    bool SetAllowOnlyOneSound(int id, bool one);
    bool SetSoundRange(int id, float range);
    bool SetSoundSuffix(int id, const String& suffix);
    bool SetSoundEnabled(int id, bool enabled);
    bool SetSquirrelId(int id, int squirrelId);
    bool SetPaused(int id, bool paused);
    bool Restart(int id);
    void SetStereoDepthCrosshair(int id);
    void SetStereoDist(int id, float distance);
    // The object playing under the id, or null.
    CVuriviruObjectPtr GetById(int id) const;
    bool Restart(const CVuriviruObjectPtr& object);
    void Reset(const CVuriviruObjectPtr& object);
    void Pause(const CVuriviruObjectPtr& object);
    // Places the root rectangle on the safe region or the whole screen;
    // later resizes follow what the start chose.
    bool SetUseSafeViewport(const CVuriviruObjectPtr& object, bool onSafeRegion);
    // "eventViewportResized": every record's rectangle follows the screen.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The record of an object, or of the object playing under an id; null
    // without one.
    CPlaying* FindPlaying(const CVuriviruObject* object) const;
    CPlaying* FindPlaying(int id) const;
    // What a caller that asks GetById and FindPlaying of the same id every
    // frame keeps of the answers.
    class CPlayingLookup
    {
    public:
        int m_id = -1;
        CVuriviruObject* m_object = nullptr; // as GetById answered
        CPlaying* m_record = nullptr;        // as FindPlaying answered
        uint32_t m_byIdChanges = 0;
        uint32_t m_playingChanges = 0;
        bool m_read = false;
    };
    // The lookup brought up to date for id: looked up again only when it was
    // kept for another id or the ids or the records have changed since, so
    // that what it holds stays valid until they change.
    void Look(int id, CPlayingLookup& lookup) const;
    // The playing set as the checked trees check it: every record is there
    // under its own object, and a running one's id leads to that object.
    bool PlayingSetHolds() const;
    // Sets a property of the node of that id in the tree (or the tree
    // playing under the id); false without such a node or property.
    bool SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property, const String& value);
    bool SetProperty(int id, const String& nodeId, const String& property, const String& value);
    // The root rectangle (centre and size) on the safe region or the
    // screen, and the four corners built from it.
    static void PlaceRootRectangle(CVuriviruObject::CAbsoluteInfo& placement, bool onSafeRegion);
    static void SetRootCorners(CVuriviruObject::CAbsoluteInfo& placement);
    // Both: a root state over the whole screen.
    static void SetViewportState(CVuriviruObject::CAbsoluteInfo& placement);

    // --- Tick, events, sounds and drawing (VuriviruManagerTick.cpp) ---
    // One frame on the application's clocks.
    void Tick();
    void Tick(const SRenderClocks& clocks);
    // Advances a running object to time at once (the start-up loading
    // screen); an object that ends is stopped.
    void SetDelta(bool keepVideoPaused, const CVuriviruObjectPtr& object, float time);
    // An advancing node's event, for the record of its tree's root: dropped
    // without a record or script object, or while paused; "mouse_moved"
    // goes to the scripts at once, the rest waits for SendEvents.
    void SendEvent(const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& object, const String& name);
    void SendEvent(CPlaying& record, const CVuriviruObjectPtr& object, const String& name, int param);
    // Delivers the queued events in order; those raised meanwhile wait.
    void SendEvents();
    // Whether an event about the node is queued or being delivered.
    bool HasEventFor(const CVuriviruObject* object) const;
    // A tree's sound with the record's suffix, at its entity or the camera;
    // false when none started.
    bool PlaySound(const CVuriviruObjectPtr& root, const String& sound);
    // Draws the screen objects in z order with their alpha and fade;
    // always true.
    bool Render();
    // The game's pause word (non-zero while paused).
    uint32_t GetPauseWord() const;

    // --- Input (VuriviruManagerInput.cpp) ---
    // Records take mouse input only with a script object, keys only while
    // they capture keys, nothing while paused. Window positions (y down)
    // are turned into the objects' space (y up from the bottom). The walks
    // go over the ids as they stood and skip a record gone meanwhile.
    //
    // Whether the manager would take the key: both mouse buttons always,
    // the navigation keys while an unpaused record captures keys.
    bool KeyUsable(int key) const override;
    // Buttons go to every unpaused record at the mouse (true when a press
    // hit a node); other keys to every unpaused record capturing keys
    // (true when there was one). Ascending id order.
    bool KeyEvent(int key, bool down) override;
    // The left button for one id (a UI form's Vuriviru); other keys false.
    bool KeyEvent(int id, int key, bool down);
    // The hover check of every record not shown on an entity; false, so
    // that the mouse stays everyone's.
    bool MouseMove(const Vec2& position) override;
    // The hover check of one id at a window position, or at an entity's
    // cursor; false without a record.
    bool MouseMove(int id, const Vec2& position);
    bool EntityCursorMove(int id, const Vec2& position);
    // The hover check of the object's record at its entity's cursor or the
    // mouse, unless paused.
    void CheckMouse(const CVuriviruObjectPtr& object, bool moved);
    // The entity cursor of the id over the root size with z 1; (0, 0, 0)
    // without an entity or while the cursor is off it.
    Vec3 GetCursorPosition(int id) const;
    // The client's mouse position in the objects' space.
    static Vec2 MouseInVuriviruSpace();
    // Records released so far: a walk that ran scripts finds its records
    // again only when this changed.
    uint32_t m_releasedRecords = 0;

    float m_aspect = 1.0f; // screen height over width; the objects read it
    CMutex m_mutex;        // m_templates and m_atlases
    TPlaying m_playing;
    TZOrder m_zOrder;
    TById m_byId;
    TTemplates m_templates;
    TAtlases m_atlases;
    TDynArray<String, TAllocator> m_usedTextures;
    TEvents m_events;
    TBlendOuts m_blendOut;

    // Hands out playing ids, from 0 at program start.
    static int m_uniquePlayingId;
    uint32_t m_ticks = 0; // Tick calls so far
    // With m_recording set, Render keeps what it would draw in m_drawn
    // instead of handing it to the renderer.
    bool m_recording = false;
    TDynArray<SDrawn> m_drawn;

private:
    CPlaying& FindOrInsert(const CVuriviruObjectPtr& object);
    // Removes the record of the object from the set and releases it.
    void RemoveRecord(const CVuriviruObjectPtr& object);
    // Removes the first entry of id from the list of z (last entry first).
    void RemoveFromZList(float z, int id);
    int NextPlayingId() { return m_uniquePlayingId++; }
    void StartFade(CPlaying& record, float fadeIn);
    // Starts a fade-out when fadeOut is above 0; whether it did.
    static bool StartFadeOut(CPlaying& record, float fadeOut);
    void StopSounds(CPlaying& record);
    // The random start r in [0, 1) of the C library's rand().
    static float RandomStart();
    void FollowScreen(CPlaying& record);
    void TickBlendOuts(const SRenderClocks& clocks);
    // One id of the tick; false when its record went.
    void TickId(int id, const SRenderClocks& clocks);
    void Deliver(const CEventToSend& event);
    // Whether a running record is drawn this frame (its switches, the pause,
    // a full-screen video).
    bool Drawn(const CPlaying& record) const;
    void Draw(const CVuriviruObjectPtr& object, float alpha);
    void Outline(const CPlaying& record);

    // The records of m_byId in ascending id order, for a walk during which
    // scripts may run; Walked gives an entry's record, null once released.
    struct SWalkEntry
    {
        int m_id;
        CPlaying* m_record;
    };
    using TWalkEntries = TDynArray<SWalkEntry, TAllocator>;
    // A walk's entries and the modification counters of m_byId and
    // m_playing they were read at: while both stand, the entries are what a
    // new reading would give, and the next walk takes them as they are.
    struct SWalk
    {
        TWalkEntries m_entries;
        bool m_read = false;
        uint32_t m_byIdCounter = 0;
        uint32_t m_playingCounter = 0;
    };
    // Lends m_walk out, read anew unless it still stands; a nested walk
    // finds m_walk empty and reads its own. EndWalk gives it back.
    SWalk BeginWalk();
    void EndWalk(SWalk&& walk);
    void ReadWalk(TWalkEntries& entries) const;
    // Whether the entries are what ReadWalk gives now (checked trees).
    bool ReadsTheSame(const TWalkEntries& entries) const;
    CPlaying* Walked(const SWalkEntry& entry, uint32_t released) const;
    SWalk m_walk;

    // The hover check's list of hits, kept between checks for its storage;
    // lent out like m_walk.
    CVuriviruObject::TNodeList m_hitList;
    const TEvents* m_delivering = nullptr; // the events SendEvents is delivering
    TIds m_tickIds;                        // the ids the tick walks, taken before it walks them
};

extern CVuriviruManager GVuriviruManager;
