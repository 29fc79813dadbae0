#pragma once
// A texture atlas: entries by name, all lying in one texture, read from a
// ".tai" or ".hat" description under the data folder's "textures". The
// manager creates and caches one per name (CVuriviruManager::GetAtlas).

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"

class CTextureRes;

class CVuriviruAtlas : public CRefCountedObject
{
public:
    class CAtlasEntry
    {
    public:
        Vec2 m_uv{0.0f, 0.0f};        // left-top corner, texture coordinates
        Vec2 m_uvSize{0.0f, 0.0f};    // extent, texture coordinates
        Vec2 m_pixelSize{0.0f, 0.0f}; // extent, pixels
    };
    using TEntries = TMap<String, CAtlasEntry, TaggedAllocator<MEMTAG_VURIVIRU>>;

    CVuriviruAtlas() = default;
    CVuriviruAtlas(const CVuriviruAtlas&) = delete;
    CVuriviruAtlas& operator=(const CVuriviruAtlas&) = delete;
    ~CVuriviruAtlas() override;
    const char* GetClassName() const override { return "CVuriviruAtlas"; }

    // Reads the description of that name (with its extension), adding its
    // entries to those already held; nothing when the name is the current
    // one. Reading stops at the first line that cannot be used; entries
    // read before stay, and the atlas is valid only when it was read to
    // its end.
    void Recreate(String name);
    // The entry of that name, or null.
    const CAtlasEntry* FindEntry(const String& name) const
    {
        const auto* found = m_entries.Find(name);
        return found ? &found->second : nullptr;
    }

    String m_name;
    String m_textureName;
    CTextureRes* m_texture = nullptr; // one reference held
    bool m_valid = false;             // the description was read to its end
    bool m_pixelEntries = false;      // a ".hat" entry was read
    TEntries m_entries;

private:
    // Takes the atlas texture named by the first line's part; false (logged)
    // when there is none.
    bool TakeTexture(const String& part, float& width, float& height);
};
using VuriviruAtlasPtr = Ptr<CVuriviruAtlas, PtrGuardianMultiThreadsSafe>;
