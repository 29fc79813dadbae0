#pragma once
// CFontRemapTable: the font names that have no file of their own. The
// Japanese and Chinese families ("vx_jp", "vx_cn") offer every size from 21
// to 58 with the files of the sizes 30, 40, 50 and 59: each other size is
// served by the file of the next of these at or above it, drawn smaller by
// the ratio of the two sizes. One table exists, GFontRemapTable, built
// during static initialisation and only read afterwards, so it needs no
// lock.
//
// Names are compared as interned strings: only the exact lower-case key
// finds its entry.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/memory/Memory.h"

class CFontRemapTable
{
public:
    struct SRemapEntry
    {
        String m_font; // the served font's name, without folder and extension
        float m_scale; // the key's size divided by the served font's size
    };

    CFontRemapTable();

    // The entry of the name, or null when the name is not a key.
    const SRemapEntry* GetRemapEntry(const String& name) const;
    // Appends every key, in key order, after the names already in files.
    void FindDummyFiles(TDynArray<String>& files) const;

    const TMap<String, SRemapEntry, TaggedAllocator<MEMTAG_MAP>>& GetEntries() const { return m_entries; }

private:
    TMap<String, SRemapEntry, TaggedAllocator<MEMTAG_MAP>> m_entries;
};

extern const CFontRemapTable GFontRemapTable;
