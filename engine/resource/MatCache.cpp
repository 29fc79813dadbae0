/*
 * Fills a sorted array of serialized materials from one binary file and answers lookups by key.
 * The path form of Load opens the file and passes its reader to the stream form, which checks the
 * header and then inserts entries one at a time. Get, GetTimeStamp and Add all search through
 * IndexOf, so they agree on which entry a key means.
 */
#include "engine/resource/MatCache.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceBytes.h"

CMatCache GMatCache;

void CMatCache::Load()
{
    // Cleared before the file is opened, so a missing file cannot leave entries of an earlier load
    // behind.
    m_entries.Clear();
    auto reader = GFileSystem.OpenFileForRead(GFileSystem.GetDataFolder() + "\\matCache.matbin", true);
    if (!reader->GetFile()->IsValid())
        return;
    Load(*reader);
    reader->Close();
}

void CMatCache::Load(IByteSource& source)
{
    m_entries.Clear();
    uint32_t version = 0;
    uint32_t count = 0;
    const bool versionRead = ResourceBytes::Read(source, version);
    // The count is read only after the version matched; versionRead then tells a foreign version
    // from a cut header for the log.
    if (!versionRead || version != FileVersion || !ResourceBytes::Read(source, count))
    {
        if (versionRead && version != FileVersion)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "CMatCache: matCache.matbin refused: version %u, not %u\n", version,
                              FileVersion);
        else
            GLogSystem.PrintF(nullptr, LOG_WARNING, "CMatCache: matCache.matbin refused: cut inside its header\n");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t keyLength = 0;
        TDynArray<char> key;
        Entry entry;
        uint32_t dataSize = 0;
        // The order matters: the key length is checked before it sizes a read, and the entry is
        // inserted only once all its parts were read, so a cut entry leaves no trace.
        if (!ResourceBytes::Read(source, keyLength) || keyLength > MaxKeyLength ||
            !ResourceBytes::ReadBlock(source, keyLength, key) || !ResourceBytes::Read(source, entry.second.timeStamp) ||
            !ResourceBytes::Read(source, dataSize) || !ResourceBytes::ReadBlock(source, dataSize, entry.second.data))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "CMatCache: matCache.matbin damaged at entry %u of %u; it and the rest are refused\n", i,
                              count);
            return;
        }
        // The file stores no terminator, and the String is built from a plain char pointer.
        key.PushBack(0);
        entry.first = String(key.Data());
        m_entries.Insert(entry);
    }
}

uint32_t CMatCache::IndexOf(const String& key) const
{
    const uint32_t position = m_entries.LowerBound(key, SEntryLess());
    // LowerBound gives the place where the key would stand, which may hold another key, so the key
    // is compared too. With 3 entries and an absent key that belongs at position 1, the comparison
    // fails and the answer is 3, meaning not found.
    return position < m_entries.Count() && m_entries[position].first == key ? position : m_entries.Count();
}

const CMatCache::SEntry* CMatCache::Find(const String& key) const
{
    const uint32_t index = IndexOf(key);
    return index < m_entries.Count() ? &m_entries[index].second : nullptr;
}

bool CMatCache::Get(CMaterialRes* material, const String& key) const
{
    const SEntry* entry = Find(key);
    return entry && material->Deserialize(entry->data, entry->timeStamp);
}

uint64_t CMatCache::GetTimeStamp(const String& key) const
{
    const SEntry* entry = Find(key);
    return entry ? entry->timeStamp : 0;
}

void CMatCache::Add(unsigned long long timeStamp, const CMaterialRes& material, const String& key)
{
    const uint32_t index = IndexOf(key);
    if (index < m_entries.Count())
    {
        // The key stays as it is, so the entry can be rewritten in place without disturbing the
        // sort order.
        SEntry& entry = m_entries.At(index).second;
        entry.timeStamp = timeStamp;
        material.Serialize(entry.data);
        return;
    }
    Entry entry;
    entry.first = key;
    entry.second.timeStamp = timeStamp;
    material.Serialize(entry.second.data);
    m_entries.Insert(entry);
}
