/*
 * Fills a sorted table of texture records from a file and answers lookups by name. Both Load forms
 * empty the table first; the file form opens the reader and passes it to the stream form, which
 * checks the version, collects the entries through ReadEntries and sorts them once. Get and Add
 * find their entry through IndexOf, whose binary search depends on that order.
 */
#include "engine/resource/TexInfoCache.h"

#include "core/base/Sort.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/resource/ResourceBytes.h"

CTexInfoCache GTexInfoCache;

void CTexInfoCache::Load()
{
    m_entries.Clear();
    auto reader = GFileSystem.OpenFileForRead(
        String::PrintfToString("%s\\thumbs\\info.cache", GFileSystem.GetDataFolder().c_str()), true);
    if (!reader->GetFile()->IsValid())
        return;
    Load(*reader);
    reader->Close();
}

void CTexInfoCache::Load(IByteSource& source)
{
    m_entries.Clear();
    uint32_t version = 0;
    const bool versionRead = ResourceBytes::Read(source, version);
    if (!versionRead || version != FileVersion)
    {
        if (versionRead)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "CTexInfoCache: thumbs\\info.cache refused: version %u, not %u\n",
                              version, FileVersion);
        else
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "CTexInfoCache: thumbs\\info.cache refused: cut inside its header\n");
        return;
    }
    if (!ReadEntries(source))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CTexInfoCache: thumbs\\info.cache damaged; every entry is refused\n");
        // Entries read before the damage are already in the array, still unsorted, so they must
        // go.
        m_entries.Clear();
        return;
    }
    HeapSort(m_entries.begin(), m_entries.end(), SEntryLess());
}

bool CTexInfoCache::ReadEntries(IByteSource& source)
{
    uint32_t count = 0;
    if (!ResourceBytes::Read(source, count))
        return false;
    char name[MaxNameLength + 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        Entry entry;
        // The length is tested before the name is read: at most 2047, it asks for 2048 bytes with
        // the terminator, exactly what name holds.
        if (!ResourceBytes::Read(source, length) || length > MaxNameLength ||
            source.Read(name, length + 1) != length + 1 || !ResourceBytes::Read(source, entry.second))
            return false;
        name[length] = 0;
        entry.first = String(name);
        // Appends without looking for the sorted place; no lookup may run until Load has sorted
        // the array.
        m_entries.InsertAt(m_entries.Count(), std::move(entry));
    }
    return true;
}

uint32_t CTexInfoCache::IndexOf(const String& name) const
{
    const uint32_t position = m_entries.LowerBound(name, SEntryLess());
    // LowerBound gives the first entry not ordered before name, which may be another name or the
    // end, hence both tests.
    return position < m_entries.Count() && m_entries[position].first == name ? position : m_entries.Count();
}

bool CTexInfoCache::Get(STextureInfo* out, const String& name) const
{
    const uint32_t index = IndexOf(name);
    if (index == m_entries.Count())
        return false;
    *out = m_entries[index].second;
    return true;
}

void CTexInfoCache::Add(const STextureInfo& info, const String& name)
{
    const uint32_t index = IndexOf(name);
    if (index < m_entries.Count())
    {
        m_entries.At(index).second = info;
        return;
    }
    m_entries.Insert(Entry{name, info});
}
