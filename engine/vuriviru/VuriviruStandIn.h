#pragma once
// Stand-in for Vuriviru until it is built: what start-up, the frame and
// shutdown call, under the real names. No Vuriviru file starts (StartFile
// gives -1, GetById null), so the loading screen's steps are skipped.
// SendEvents, the world tick's first call, records its name in
// GStandInCalls. Atlases are the ones registered by name (GetAtlas). The least font renderer is FontRenderStandIn.h, included
// here for the callers of both. The Vuriviru subsystem replaces this file
// and its source.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/vuriviru/FontRenderStandIn.h"

#include <cstdint>

enum ESortGroup : uint32_t;
class CTextureRes;

// A named texture atlas: its texture and its entries by name. Standing in,
// atlases are registered whole (RegisterAtlas) rather than loaded; the
// texture is the registrant's, not referenced here.
class CVuriviruAtlas : public CRefCountedObject
{
public:
    class CAtlasEntry
    {
    public:
        float m_u = 0.0f, m_v = 0.0f;          // texture-space origin
        float m_du = 0.0f, m_dv = 0.0f;        // texture-space extent
        float m_width = 0.0f, m_height = 0.0f; // pixels
    };

    const char* GetClassName() const override { return "CVuriviruAtlas"; }
    // The entry of that name, or null.
    const CAtlasEntry* FindEntry(const String& name) const
    {
        const auto* found = m_entries.Find(name);
        return found ? &found->second : nullptr;
    }

    String m_name;
    CTextureRes* m_texture = nullptr;
    TMap<String, CAtlasEntry> m_entries;
};
using VuriviruAtlasPtr = Ptr<CVuriviruAtlas, PtrGuardianMultiThreadsUnsafe>;

// A Vuriviru object; its named items are objects too.
class CVuriviruObject : public CRefCountedObject
{
public:
    CVuriviruObject* FindItem(const String&, bool) { return nullptr; }
    void Render(float) {}
    void ForceStart(float, float, bool) {}

    bool m_visible = true;
};

class CVuriviruManager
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
    // Delivers the queued Vuriviru events; there are none.
    static void SendEvents();
    int StartFile(String, float, float, bool, bool) { return -1; }
    void Stop(int, float) {}
    Ptr<CVuriviruObject> GetById(int) { return Ptr<CVuriviruObject>(); }
    void SetDelta(bool, Ptr<CVuriviruObject>, float) {}
    void SetUseSafeViewport(Ptr<CVuriviruObject>, bool) {}
    int CountUsedTextures(String) { return 0; }
    String GetUsedTexture(int) { return String(); }
    bool KeyUsable(int) const { return false; }
    bool KeyEvent(int, bool) { return false; }
    bool MouseMove(const Vec2&) { return false; }

    TMap<String, VuriviruAtlasPtr> m_atlases;
};

extern CVuriviruManager GVuriviruManager;

class CVuriviruRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};
