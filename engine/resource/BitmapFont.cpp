// The bitmap font reader. Every read goes through ReadBlock's budget: the
// bytes a block may take are the smaller of its size and what the data still
// holds, so no count taken from the file reaches an allocation unchecked.
#include "engine/resource/BitmapFont.h"

#include "core/files/FileReaderContainer.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"

#include <cstring>

namespace
{
// One type byte and four size bytes, which Load reads separately so that no struct padding comes
// into play.
constexpr uint32_t HeaderSize = 5;

// The reading state of one Load: the file, its name for warnings, and the
// damage seen.
class CBlockReader
{
public:
    // Both arguments are held by reference and must outlive the reader; Load keeps the shown name
    // in a local for this.
    CBlockReader(CFileReaderContainer& file, const String& name)
        : m_file(file)
        , m_name(name)
    {
    }

    uint64_t Left() const { return m_file.GetBytesLeft(); }
    bool Read(void* buffer, uint32_t count) { return m_file.Read(buffer, count) == count; }
    void Skip(uint32_t count)
    {
        if (count)
            m_file.Seek(static_cast<int32_t>(count), 1);
    }
    void Warn(const char* what, unsigned type)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Bitmap font '%s': %s (block %u)\n", m_name.c_str(), what, type);
    }

    // A new block of count records of size bytes each, read from the file;
    // null for none.
    template <class T>
    T* ReadRecords(uint32_t count)
    {
        // The caller bounds count by the block's budget first, so neither the allocation nor the
        // read exceeds what the file holds.
        if (count == 0)
            return nullptr;
        T* records = static_cast<T*>(GMallocTagged(count * sizeof(T), MEMTAG_FILESYSTEM));
        Read(records, count * static_cast<uint32_t>(sizeof(T)));
        return records;
    }

private:
    CFileReaderContainer& m_file;
    const String& m_name;
};

// The fresh block is read before this runs, so old and new exist side by side until the old one is
// freed.
template <class T>
void Replace(T*& owned, T* fresh)
{
    GFree(owned);
    owned = fresh;
}
} // namespace

CBitmapFont::~CBitmapFont() { Release(); }

// Leaves null pointers and zero counts, so it can run before each Load and again in the
// destructor.
void CBitmapFont::Release()
{
    Replace(m_fontName, static_cast<char*>(nullptr));
    Replace(m_pageNames, static_cast<char*>(nullptr));
    Replace(m_chars, static_cast<SBitmapFontChar*>(nullptr));
    Replace(m_kerningPairs, static_cast<SBitmapFontKerningPair*>(nullptr));
    m_fontNameSize = m_pageNamesSize = m_charCount = m_kerningPairCount = 0;
    m_info = {};
    m_common = {};
}

bool CBitmapFont::Load(Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>& file, const String& name)
{
    // Comes before the checks, so a Load that fails leaves the font empty rather than with the
    // previous file's data.
    Release();
    if (!file || !file->IsValid())
        return false;
    const String shown = name.IsEmpty() ? file->GetFile()->GetName() : name;
    CBlockReader reader(*file, shown);
    uint8_t signature[sizeof(Signature)] = {};
    // A file shorter than the signature fails on the read, before the comparison.
    if (!reader.Read(signature, sizeof(signature)) || std::memcmp(signature, Signature, sizeof(Signature)) != 0)
        return false;

    // Indexed directly by block type, 1 to 5; entry 0 is not used.
    bool seen[6] = {};
    while (reader.Left() > 0)
    {
        // One to four stray bytes end the loop, but the blocks read so far are kept and Load still
        // answers true.
        if (reader.Left() < HeaderSize)
        {
            reader.Warn("the data ends inside a block header", 0);
            break;
        }
        uint8_t type = 0;
        uint32_t size = 0;
        reader.Read(&type, 1);
        reader.Read(&size, 4);
        // The bytes this block may really take. A character block of size 100 with 47 bytes left
        // gets 47: two records of 20, and the last 7 are skipped.
        uint32_t budget = size;
        if (size > reader.Left())
        {
            // The cast loses nothing, since the bytes left are fewer than a 32-bit size.
            budget = static_cast<uint32_t>(reader.Left());
            reader.Warn("the data ends inside the block; its whole records are kept", type);
        }
        // Guards the array index, as type comes straight from the file.
        if (type >= eBlockInfo && type <= eBlockKerningPairs)
        {
            if (seen[type])
                reader.Warn("the block is repeated; the later one is kept", type);
            seen[type] = true;
        }
        switch (type)
        {
            case eBlockInfo:
            {
                // The earlier info goes before the new block is checked, so a repeated block that
                // turns out too short leaves no info at all.
                Replace(m_fontName, static_cast<char*>(nullptr));
                m_fontNameSize = 0;
                m_info = {};
                if (size < sizeof(SBitmapFontInfo))
                {
                    reader.Warn("the info block is shorter than its fixed fields", type);
                    reader.Skip(budget);
                    break;
                }
                // The size was long enough but the data ran out; that was already warned about
                // above, so this skips quietly.
                if (budget < sizeof(SBitmapFontInfo))
                {
                    reader.Skip(budget);
                    break;
                }
                reader.Read(&m_info, sizeof(m_info));
                // A block of 20 bytes leaves 6 for the name, one of exactly 14 leaves a null name.
                // No terminator is added, so m_fontNameSize is the only bound.
                m_fontNameSize = budget - static_cast<uint32_t>(sizeof(m_info));
                m_fontName = reader.ReadRecords<char>(m_fontNameSize);
                break;
            }
            case eBlockCommon:
                // Always the 15 bytes, whatever the size says; a larger size's
                // excess is skipped.
                if (size != sizeof(SBitmapFontCommon))
                    reader.Warn("the common block's size is not 15", type);
                m_common = {};
                reader.Read(&m_common, sizeof(m_common));
                // A size of 18 reads 15 bytes and skips 3, which puts the reader on the next block
                // header.
                if (budget > sizeof(SBitmapFontCommon))
                    reader.Skip(budget - static_cast<uint32_t>(sizeof(SBitmapFontCommon)));
                break;
            case eBlockPages:
                Replace(m_pageNames, reader.ReadRecords<char>(budget));
                m_pageNamesSize = budget;
                break;
            case eBlockChars:
                // Tests the stated size, not the budget, so a block of whole records cut off by
                // the end of the data is not warned about twice.
                if (size % sizeof(SBitmapFontChar) != 0)
                    reader.Warn("a character record is cut in two and dropped", type);
                m_charCount = budget / static_cast<uint32_t>(sizeof(SBitmapFontChar));
                Replace(m_chars, reader.ReadRecords<SBitmapFontChar>(m_charCount));
                reader.Skip(budget % sizeof(SBitmapFontChar));
                break;
            case eBlockKerningPairs:
                // A size of 25 keeps two pairs and skips 5 bytes. A size of 7 keeps none: the
                // pointer becomes null and an earlier block's pairs are freed.
                if (size % sizeof(SBitmapFontKerningPair) != 0)
                    reader.Warn("a kerning record is cut in two and dropped", type);
                m_kerningPairCount = budget / static_cast<uint32_t>(sizeof(SBitmapFontKerningPair));
                Replace(m_kerningPairs, reader.ReadRecords<SBitmapFontKerningPair>(m_kerningPairCount));
                reader.Skip(budget % sizeof(SBitmapFontKerningPair));
                break;
            default:
                reader.Warn("unknown block type, skipped", type);
                reader.Skip(budget);
                break;
        }
    }
    // Also reached when no block followed the signature, so callers must expect null arrays and
    // zero counts.
    return true;
}
