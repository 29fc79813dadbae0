#pragma once
// Stand-in for the Vuriviru texture atlas until atlases are built: a named
// texture atlas, its texture and its entries by name. Standing in, atlases
// are registered whole (CVuriviruManager::RegisterAtlas) rather than loaded;
// the texture is the registrant's, not referenced here.

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"

class CTextureRes;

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
