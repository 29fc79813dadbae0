#pragma once
// Stand-in for the Vuriviru manager until it is built: what start-up, the
// frame and shutdown call, under the real names. The nodes are real
// (VuriviruObject.h), and so are the file cache (Load) and starting a file:
// StartFile enters a copy of the file's tree into m_playing under a new id,
// with its playing record (the state its root is advanced under: the whole
// viewport). The tick advances the playing trees and stops those that
// finish; nothing draws them yet. Events and sounds of playing trees are
// recorded (SendEvent, PlaySound); their delivery to scripts is to come. Atlases are read and
// cached by name (GetAtlas). SendEvents, the world tick's first call,
// records its name in GStandInCalls. The font renderer is FontRender.h, included
// here for the callers of both. The Vuriviru manager replaces this file and
// its source.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/input/InputVuriviru.h"
#include "engine/vuriviru/FontRender.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <cstdint>

enum ESortGroup : uint32_t;

// The shell installs it as the input client's Vuriviru (GInputVuriviru).
class CVuriviruManager final : public IInputVuriviru
{
public:
    // What the manager keeps of a playing tree: the state its root is
    // advanced under, which the tree's root state lives in.
    class CPlaying
    {
    public:
        CVuriviruObjectPtr m_root;
        CVuriviruObject::CAbsoluteInfo m_state;
        // How the tree's sounds play: at all, with what added to each
        // name, with what range (0 or less keeps the sound's own), and
        // whether one must end before the next starts.
        bool m_soundsEnabled = true;
        String m_soundSuffix = StringEmpty;
        float m_soundRange = -1.0f;
        bool m_oneSound = false;
        unsigned m_lastSoundId = 0;
    };

    // One event waiting for the scripts: the script object that receives
    // it, the node that raised it, its name and its parameter. Both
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

    void Init() {}
    // Takes the render size (the aspect ratio and the records' viewport),
    // then advances every playing tree by the frame's real time, feeding
    // its root's time back; a tree whose root answers false is stopped.
    void Tick();
    // The tick with a given frame time.
    void Advance(float frameTime);
    // Queues a node's event for the scripts when its tree is playing, under
    // the tree's playing id (scripts do not link their objects yet) with
    // parameter 0; m_events keeps them (delivery is still to come).
    void SendEvent(const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& node, const String& event);
    // Plays a playing tree's sound, its name followed by the record's
    // suffix, fire and forget at the world camera, through the sound engine
    // when there is one; m_playedSounds keeps the names. Nothing for a tree
    // that is not playing or has its sounds off, or, for a record allowing
    // one sound, while its last one plays. Whether a sound was started.
    bool PlaySound(const CVuriviruObjectPtr& root, const String& name);
    // The game's pause word (non-zero while paused), through GVuriviruHost.
    uint32_t GetPauseWord() const;
    // The textures of an external tree's file (a name under the data
    // folder's "vuriviru"), each file at most once along a chain of
    // external trees (see CVuriviruObject::CanLoadExternal).
    void GetExternalUsedTextures(const String& name, CVuriviruObject::TTextureNames& names);
    // Enters a tree under a new id with its record; the id.
    int Play(const CVuriviruObjectPtr& tree);
    void Render() {}
    // Stops every playing tree, empties the file cache and forgets the atlases.
    void Shutdown();
    // The atlas of that description name, read on first use and cached
    // (under m_cacheMutex); one that could not be read stays cached empty.
    VuriviruAtlasPtr GetAtlas(String name);
    // Enters a ready atlas under its name in the cache.
    void RegisterAtlas(VuriviruAtlasPtr atlas) { m_atlases.Insert(atlas->m_name, atlas); }
    // Delivers the queued Vuriviru events; there are none. Header-only, so
    // that the world tick below Vuriviru can call it.
    static void SendEvents() { GStandInCalls.Record("CVuriviruManager::SendEvents"); }
    // The cached tree of the file (".aix" added when missing; a relative
    // name is in the data folder), read on first use; the cached object
    // itself, shared: copy it before changing it. Null, with one error line
    // naming the file, when the file is missing or damaged. Any thread.
    CVuriviruObjectPtr Load(String fileName);
    // Starts a copy of the file's tree under a new id (counted from 0, never
    // reused); -1 when the file does not load.
    int StartFile(String fileName, float, float, bool, bool);
    // Stops and destroys the tree playing under the id, if any.
    void Stop(int playingId, float);
    // The tree playing under the id, or null.
    CVuriviruObjectPtr GetById(int playingId) const;
    // The playing record of a tree by its root, and its playing id; null
    // and -1 when it is not playing.
    CPlaying* FindPlaying(const CVuriviruObject* root) const;
    int FindPlayingId(const CVuriviruObject* root) const;
    // A root's state over the whole render viewport: its centre and size,
    // no turn, alpha, scale and intensity 1, colour white, and its
    // rectangle as the clip polygon (not clipping the tree by it).
    void SetViewportState(CVuriviruObject::CAbsoluteInfo& state) const;
    // Sets a property of the node of that id in the tree; false when the
    // tree has no such node or the property is unknown.
    bool SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property, const String& value);
    // The same on the tree playing under the id; false for an unknown id.
    bool SetProperty(int playingId, const String& nodeId, const String& property, const String& value);
    void SetDelta(bool, Ptr<CVuriviruObject>, float) {}
    void SetUseSafeViewport(Ptr<CVuriviruObject>, bool) {}
    // Adds the textures a fresh tree of the file needs (nothing when it
    // does not load).
    void GetUsedTextures(String fileName, CVuriviruObject::TTextureNames& names);
    // Lists the textures of the file for preloading, each once, and
    // gives their count; GetUsedTexture reads the list (empty out of range).
    int CountUsedTextures(String fileName);
    String GetUsedTexture(int index) const;
    bool KeyUsable(int) const override { return false; }
    bool KeyEvent(int, bool) override { return false; }
    bool MouseMove(const Vec2&) override { return false; }

    // Render height over width, refreshed by every tick; the position
    // curves are sampled with it.
    float m_aspectRatio = 1.0f;
    // The playing trees by their ids, and their records.
    TMap<int, CVuriviruObjectPtr> m_playing;
    TMap<int, CPlaying*> m_records; // owned
    TDynArray<CEventToSend> m_events;
    TDynArray<String> m_playedSounds;

    TMap<String, VuriviruAtlasPtr> m_atlases;
    int m_nextPlayingId = 0;
    uint32_t m_ticks = 0; // Advance calls so far
    TDynArray<String> m_usedTextures;
    // The trees read from files, by file name (with ".aix"), under m_cacheMutex.
    TMap<String, CVuriviruObjectPtr> m_cache;
    CMutex m_cacheMutex;

private:
    // Frees the record of the id, with what its state still holds.
    void DeleteRecord(int playingId);
};

extern CVuriviruManager GVuriviruManager;

// The view of the world's active camera while it renders in stereo.
struct SVuriviruStereoView
{
    Vec3 m_position;
    Vec3 m_direction; // unit, the way the camera looks
    float m_near = 0.0f;
};

// What the trees need of the game that runs them; the shell installs its
// own. The default is never paused, counts the manager's ticks as frames,
// has the cursor at (0, 0), no stereo camera and no world to cast rays in.
class IVuriviruHost
{
public:
    virtual ~IVuriviruHost() = default;
    // Non-zero while the game is paused.
    virtual uint32_t GetPauseWord() const { return 0; }
    // The number of the frame being made; rectangles are cached by it.
    virtual uint32_t GetFrameNumber() const;
    // The mouse position in render pixels, y down.
    virtual Vec2 GetMousePosition() const { return Vec2(0.0f, 0.0f); }
    // The active camera's view; false without a camera or stereo.
    virtual bool GetStereoView(SVuriviruStereoView&) const { return false; }
    // Casts the segment through the physics world with that collision
    // filter word; the fraction along it of the first hit, false on a miss.
    virtual bool CastRay(const Vec3&, const Vec3&, uint32_t, float&) const { return false; }
    // Where the world's camera is; false without one.
    virtual bool GetCameraPosition(Vec3&) const { return false; }
    // The text with its key-binding placeholders replaced by the keys.
    virtual UniString MessageCheckKeyCodes(const UniString& text) const { return text; }
};
extern TInstalledService<IVuriviruHost> GVuriviruHost;

class CVuriviruRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};
