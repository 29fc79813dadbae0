#pragma once
// Stand-in for the Vuriviru manager until it is built: what start-up, the
// frame and shutdown call, under the real names. The nodes are real
// (VuriviruObject.h); atlases are the ones registered by name (GetAtlas). No Vuriviru file starts (StartFile gives -1, GetById
// finds only trees entered into m_playing), so the loading screen's steps are
// skipped. SendEvents, the world tick's first call, records its name in
// GStandInCalls. The least font renderer is FontRenderStandIn.h, included
// here for the callers of both. The Vuriviru manager replaces this file and
// its source.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "engine/input/InputVuriviru.h"
#include "engine/vuriviru/FontRenderStandIn.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <cstdint>

enum ESortGroup : uint32_t;

// The shell installs it as the input client's Vuriviru (GInputVuriviru).
class CVuriviruManager final : public IInputVuriviru
{
public:
    void Init() {}
    void Tick() {}
    void Render() {}
    void Shutdown() { m_atlases.Clear(); }
    // The atlas registered under the name, or null.
    VuriviruAtlasPtr GetAtlas(String name)
    {
        const auto* found = m_atlases.Find(name);
        return found ? found->second : VuriviruAtlasPtr();
    }
    void RegisterAtlas(VuriviruAtlasPtr atlas) { m_atlases.Insert(atlas->m_name, atlas); }
    // Delivers the queued Vuriviru events; there are none. Header-only, so
    // that the world tick below Vuriviru can call it.
    static void SendEvents() { GStandInCalls.Record("CVuriviruManager::SendEvents"); }
    int StartFile(String, float, float, bool, bool) { return -1; }
    void Stop(int, float) {}
    // The tree playing under the id, or null.
    CVuriviruObjectPtr GetById(int playingId) const;
    // Sets a property of the node of that id in the tree; false when the
    // tree has no such node or the property is unknown.
    bool SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property, const String& value);
    // The same on the tree playing under the id; false for an unknown id.
    bool SetProperty(int playingId, const String& nodeId, const String& property, const String& value);
    void SetDelta(bool, Ptr<CVuriviruObject>, float) {}
    void SetUseSafeViewport(Ptr<CVuriviruObject>, bool) {}
    int CountUsedTextures(String) { return 0; }
    String GetUsedTexture(int) { return String(); }
    bool KeyUsable(int) const override { return false; }
    bool KeyEvent(int, bool) override { return false; }
    bool MouseMove(const Vec2&) override { return false; }

    // The playing trees by their ids; nothing starts one yet, tests enter them.
    TMap<int, CVuriviruObjectPtr> m_playing;
    TMap<String, VuriviruAtlasPtr> m_atlases;
};

extern CVuriviruManager GVuriviruManager;

class CVuriviruRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};
