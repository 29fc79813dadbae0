/*
 * Builds a map from each family and size without a file to the font that serves it and the scale
 * to draw it at. The constructor fills it once, with 35 sizes for each of the two families;
 * lookups and listing then only read it.
 */
#include "engine/resource/FontRemapTable.h"

namespace
{
constexpr const char* RemappedFamilies[] = {"vx_jp", "vx_cn"};
constexpr int SmallestSize = 21;
constexpr int LargestSize = 58;
// The sizes that have files, ascending; each serves the sizes up to it.
constexpr int FileSizes[] = {30, 40, 50, 59};

// Takes the first file size not below the request, which relies on the ascending order: 41 gives
// 50. The 0 is out of reach while LargestSize stays below the last file size, and must stay so
// because the result is a divisor.
int ServingSize(int size)
{
    for (int file : FileSizes)
    {
        if (size <= file)
            return file;
    }
    return 0;
}

bool HasFile(int size)
{
    for (int file : FileSizes)
    {
        if (size == file)
            return true;
    }
    return false;
}
} // namespace

const CFontRemapTable GFontRemapTable;

CFontRemapTable::CFontRemapTable()
{
    for (const char* family : RemappedFamilies)
    {
        for (int size = SmallestSize; size <= LargestSize; ++size)
        {
            if (HasFile(size))
                continue;
            const int served = ServingSize(size);
            // Size 45 served by 50 gives 0.9.
            const float scale = static_cast<float>(static_cast<double>(size) / served);
            m_entries.Insert(String::PrintfToString("%s_%d", family, size),
                             SRemapEntry{String::PrintfToString("%s_%d", family, served), scale});
        }
    }
}

const CFontRemapTable::SRemapEntry* CFontRemapTable::GetRemapEntry(const String& name) const
{
    const auto* entry = m_entries.Find(name);
    return entry ? &entry->second : nullptr;
}

void CFontRemapTable::FindDummyFiles(TDynArray<String>& files) const
{
    const uint32_t wanted = files.Count() + m_entries.Count();
    if (files.Capacity() < wanted)
        files.Reserve(wanted);
    for (const auto& entry : m_entries)
        files.PushBack(entry.first);
}
