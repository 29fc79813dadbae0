/*
 * Saves and loads a state stream made of version, strings, record index, data size, data and
 * checksum, in that order. While saving, texts are exchanged for ids and each finished record is
 * entered in the index with its own checksum; Save then writes everything out. Load rebuilds the
 * same tables and sorts the index, on which the binary search in StartRecord depends. StartRecord
 * then places the shared buffer at a record for its reader.
 */
#include "engine/reflection/BinaryStateSerializer.h"

#include "core/base/MurmurHash.h"
#include "core/base/Sort.h"
#include "core/log/Log.h"

namespace BinarySerialization
{
namespace
{
// Data blocks are read in pieces into storage that at most doubles
// what was read, so a size the stream cannot back fails at its first
// missing piece instead of allocating it all.
constexpr uint32_t DataPiece = 1u << 16;

// Copies the value's bytes as they lie in memory, so it suits only plain types of fixed size.
template <class T>
bool WriteValue(IWriter& writer, const T& value)
{
    return writer.Write(&value, sizeof(T));
}

template <class T>
bool ReadValue(IReader& reader, T& value)
{
    return reader.Read(&value, sizeof(T));
}

struct SIdLess
{
    bool operator()(const TPair<uint32_t, SerializerIndex>& a, const TPair<uint32_t, SerializerIndex>& b) const
    {
        return a.first < b.first;
    }
};
} // namespace

uint32_t Checksum(const void* bytes, uint32_t count, uint32_t seed) { return MurmurHash2(bytes, count, seed); }

// --- Writing ---

uint32_t CBinarySerializer::GetStringId(const String& text)
{
    const auto* found = m_strings.Find(text);
    if (found != m_strings.end())
        return found->second;
    // Ids must run from 0 without gaps, because SaveStrings uses them as array positions.
    m_strings.Insert(text, m_nextStringId);
    return m_nextStringId++;
}

void CBinarySerializer::FileRecord(unsigned objectId, uint32_t offset)
{
    // The record is taken to reach to the buffer's end: offset 100 in a buffer of 160 gives length
    // 60. File it before the next record is begun. Filing an id again replaces its entry, while
    // the earlier bytes stay in the buffer.
    const uint32_t length = m_buffer.GetSize() - offset;
    m_index[objectId] = SerializerIndex{offset, length, Checksum(m_buffer.GetData() + offset, length, RecordSeed)};
}

bool CBinarySerializer::Save(IWriter& writer) const
{
    // Both counts are stored in 16 bits; 65536 would be written as 0.
    if (m_strings.Count() > 0xFFFF || m_index.Count() > 0xFFFF)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Serialization: %u strings and %u records do not fit the stream.\n",
                          m_strings.Count(), m_index.Count());
        return false;
    }
    const uint32_t size = m_buffer.GetSize();
    // The chain stops at the first failed write, so a failure may leave part of the stream behind.
    const bool written = WriteValue(writer, StreamVersion) && SaveStrings(writer) && SaveIndex(writer) &&
                         WriteValue(writer, size) && (size == 0 || writer.Write(m_buffer.GetData(), size)) &&
                         WriteValue(writer, Checksum(m_buffer.GetData(), size, DataSeed));
    if (!written)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Serialization: the state stream could not be written.\n");
    return written;
}

bool CBinarySerializer::SaveStrings(IWriter& writer) const
{
    // The map does not iterate by id, so the texts are first put in id order. Ids are not stored:
    // a string's place in the stream is its id.
    TDynArray<String> byId;
    byId.Resize(m_strings.Count());
    for (const auto& entry : m_strings)
        byId[entry.second] = entry.first;
    if (!WriteValue(writer, static_cast<uint16_t>(byId.Count())))
        return false;
    for (const String& text : byId)
    {
        const uint32_t length = static_cast<uint32_t>(text.Length());
        // LoadStrings reads into a fixed buffer of this size and refuses longer strings, so they
        // are refused here too.
        if (length > MaxStringLength)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Serialization: a string of %u bytes does not fit the stream.\n",
                              length);
            return false;
        }
        if (!WriteValue(writer, static_cast<uint16_t>(length)) || (length && !writer.Write(text.c_str(), length)))
            return false;
    }
    return true;
}

bool CBinarySerializer::SaveIndex(IWriter& writer) const
{
    if (!WriteValue(writer, static_cast<uint16_t>(m_index.Count())))
        return false;
    for (const auto& entry : m_index)
    {
        const uint32_t words[4] = {entry.first, entry.second.offset, entry.second.length, entry.second.checksum};
        if (!writer.Write(words, sizeof(words)))
            return false;
    }
    return true;
}

// --- Reading ---

void CBinaryDeserializer::Clear()
{
    m_strings.Clear();
    m_index.Clear();
    m_buffer.Data().Clear();
    // Drops the read position and the chunks left open by an earlier stream.
    m_buffer.StartAt(0);
}

bool CBinaryDeserializer::Load(IReader& reader)
{
    Clear();
    if (!ReadValue(reader, m_version) || m_version != StreamVersion)
        return false;
    uint32_t checksum = 0;
    if (!LoadStrings(reader) || !LoadIndex(reader) || !LoadData(reader) || !ReadValue(reader, checksum))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Deserialization: the state stream is damaged.\n");
        Clear();
        return false;
    }
    const TDynArray<uint8_t>& data = m_buffer.Data();
    // A mismatch answers false but keeps what was loaded, unlike the branch above.
    return checksum == Checksum(data.Data(), data.Count(), DataSeed);
}

bool CBinaryDeserializer::LoadStrings(IReader& reader)
{
    uint16_t count = 0;
    if (!ReadValue(reader, count))
        return false;
    char text[MaxStringLength + 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t length = 0;
        // The length is tested before the read, so the text and its zero fit the buffer.
        if (!ReadValue(reader, length) || length > MaxStringLength || (length && !reader.Read(text, length)))
            return false;
        text[length] = 0;
        m_strings.PushBack(String(CStringBuffer(text, length)));
    }
    return true;
}

bool CBinaryDeserializer::LoadIndex(IReader& reader)
{
    uint16_t count = 0;
    if (!ReadValue(reader, count))
        return false;
    m_index.Reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t words[4];
        if (!reader.Read(words, sizeof(words)))
            return false;
        m_index.PushBack(CIndexEntry{words[0], SerializerIndex{words[1], words[2], words[3]}});
    }
    // The index was saved in the map's order, but StartRecord needs ascending ids.
    HeapSort(m_index.begin(), m_index.end(), SIdLess());
    return true;
}

// The data block, then every record checked to lie inside it.
bool CBinaryDeserializer::LoadData(IReader& reader)
{
    uint32_t size = 0;
    if (!ReadValue(reader, size))
        return false;
    TDynArray<uint8_t>& data = m_buffer.Data();
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t piece = size - done < DataPiece ? size - done : DataPiece;
        // For a size of 200000 the first piece reserves 131072 bytes; the third would need 196608,
        // so all 200000 are reserved, and a last piece of 3392 follows. The doubling is done in 64
        // bits so that it cannot wrap.
        if (done + piece > data.Capacity())
        {
            const uint64_t doubled = 2ull * (done + piece);
            data.Reserve(doubled < size ? static_cast<uint32_t>(doubled) : size);
        }
        data.Resize(done + piece);
        if (!reader.Read(data.Data() + done, piece))
            return false;
        done += piece;
    }
    for (const CIndexEntry& entry : m_index)
    {
        // Subtracting avoids a sum that could wrap: offset 16 plus length 0xFFFFFFF8 would give 8.
        // The first test keeps the subtraction from going below zero.
        if (entry.second.offset > size || entry.second.length > size - entry.second.offset)
            return false;
    }
    return true;
}

bool CBinaryDeserializer::StartRecord(unsigned objectId) const
{
    // Finds the first entry whose id is not below the wanted one. With ids 3, 7 and 9 and 7
    // wanted, the middle entry is not below, so one entry is left; 3 is below, and first moves on
    // to 7.
    const CIndexEntry* first = m_index.begin();
    uint32_t count = m_index.Count();
    while (count > 0) // lower bound
    {
        const uint32_t half = count / 2;
        if (first[half].first < objectId)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    // When every id is smaller, first is the end and must not be read, hence the order of the two
    // tests.
    if (first == m_index.end() || first->first != objectId)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Deserialization: Cannot deserialize state %d.\n",
                          static_cast<int>(objectId));
        return false;
    }
    const SerializerIndex& record = first->second;
    // LoadData has already checked that the record lies inside the block. On a mismatch the buffer
    // keeps its former read position.
    if (Checksum(m_buffer.Data().Data() + record.offset, record.length, RecordSeed) != record.checksum)
        return false;
    m_buffer.StartAt(record.offset);
    return true;
}
} // namespace BinarySerialization
