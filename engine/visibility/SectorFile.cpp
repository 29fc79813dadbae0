// Reading keeps one invariant: until every sector record is read, a regular
// sector's intersection list holds the u16 positions of the file in its
// pointer slots; DeserializeGraph checks and resolves them all at once, and
// empties every list when the read fails first, so no graph is left with a
// position in place of a sector.
#include "engine/visibility/SectorFile.h"

#include "core/files/FileReaderContainer.h"
#include "core/files/FileWriterContainer.h"
#include "core/log/Log.h"
#include "engine/visibility/SectorGraph.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Writes a sector graph to a stream and rebuilds one from it, checking the input as it goes.
// Serialize and Deserialize handle the leading tag and version, then hand over to a serializer
// object. SerializeGraph and DeserializeGraph exist once, in the version 1 class, and reach each
// version's own record layout through the virtual SerializeSector and DeserializeSector. Sectors
// are read and their lists resolved before the connections, whose ends are checked against them.
// This number goes into the written header, so it has to change together with the class Serialize
// names and the cases in CreateSerializer.
constexpr uint32_t kVersion = 2;

// The fewest bytes a sector entry can take: the type name ("reg" or "int"),
// an empty name, editor position, box and index.
constexpr uint64_t kMinSectorEntryBytes = (4 + 3) + 4 + 2 * 4 + 6 * 4 + 2;
// Two floats and two u16 positions: 12 bytes, the exact size of a connection record, while the
// sector figure above is only a lower bound.
constexpr uint64_t kConnectionBytes = 2 * 4 + 2 + 2;
// Sector positions are u16 and 0xFFFF names no sector: the global sector and
// at most this many from the file.
constexpr uint32_t kMaxFileSectors = 0xFFFE;

// The format attribute lets the compiler check the arguments against the format string. The result
// is always false, so a caller can log and give up in one return statement.
bool Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Fail(const char* format, ...)
{
    // Longer messages are cut to 255 characters; vsnprintf still terminates them.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // The finished text goes in as an argument, not as the format, because it can contain a sector
    // name from the file and a percent sign in it must not be interpreted again.
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Sector file: %s\n", text);
    return false;
}

template <class T>
bool Read(CFileReaderContainer& reader, T& value)
{
    // A field counts as read only when the full size of T arrived, so T must have exactly the
    // width the file format gives the field.
    return reader.Get(value) == sizeof(T);
}

// A String whose length the reader refuses (too long, or more than is left)
// fails like a cut-short field. The empty text is told apart from a failed
// read by its length field.
bool ReadString(CFileReaderContainer& reader, String& value)
{
    uint32_t length = 0;
    // The bytes left are counted after the length field, so they compare directly with the text: a
    // length of 5 with 4 bytes left fails here, before any text is read.
    if (!Read(reader, length) || length > CFileReaderContainer::MaxStringLength || length > reader.GetBytesLeft())
        return false;
    if (length == 0)
    {
        value = String();
        return true;
    }
    // Get reads the length field itself, so the position first moves back over the 4 bytes just
    // consumed. Its result is compared with the text length alone, without those 4 bytes.
    return reader.Seek(-4, 1) && reader.Get(value) == length;
}

// Consumes the four bytes even when they do not match. The tag must have at least four characters;
// a terminator is neither read nor compared.
bool ReadTag(CFileReaderContainer& reader, const char* tag)
{
    char bytes[4];
    return Read(reader, bytes) && std::memcmp(bytes, tag, 4) == 0;
}

template <class T>
bool Write(CFileWriterContainer& writer, const T& value)
{
    return writer.Put(value) == sizeof(T);
}

// An empty text writes only its length, whose failure Put does not report;
// the fields that always follow a String catch a failing file.
bool WriteString(CFileWriterContainer& writer, const String& value)
{
    return writer.Put(value) == static_cast<uint32_t>(value.Length());
}

bool WriteTag(CFileWriterContainer& writer, const char* tag) { return writer.Write(tag, 4) == 4; }

bool IsIntersection(const CSector* sector) { return sector->GetSectorType() == CSector::SECTOR_TYPE_INTERSECTION; }

// Undoes the cast made in DeserializeIntersections. It is meaningful only before
// ResolveIntersections replaces the slots; afterwards it would return the low 16 bits of a real
// address.
uint16_t PositionIn(const CSectorIntersection* slot)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(slot));
}

void ForgetIntersections(CSectorGraph& graph)
{
    for (CSector* sector : graph.Sectors())
    {
        if (sector->IsRegular())
            sector->AsRegular()->m_intersections.Clear();
    }
}

// Every position must name an intersection sector of the file; checked for
// all lists before any is resolved.
bool ResolveIntersections(CSectorGraph& graph)
{
    // Includes the global sector at position 0, so a file with 3 sectors gives a count of 4 and
    // positions up to 3 are in range.
    const uint32_t count = graph.m_blocks.Count();
    for (CSector* sector : graph.Sectors())
    {
        if (!sector->IsRegular())
            continue;
        for (const CSectorIntersection* slot : sector->AsRegular()->m_intersections)
        {
            const uint16_t position = PositionIn(slot);
            // The range test must come first, since the type test already looks the sector up by
            // that position.
            if (position >= count || !IsIntersection(graph.Sector(position)))
                return Fail("sector %s lists sector %u, which is not an intersection sector of the file",
                            sector->m_name.c_str(), unsigned(position));
        }
    }
    // Nothing can fail in this pass: the first one proved each position in range and of the
    // intersection type, which is what makes the static_cast valid. A slot holding 3 becomes the
    // pointer to block 3.
    for (CSector* sector : graph.Sectors())
    {
        if (!sector->IsRegular())
            continue;
        for (CSectorIntersection*& slot : sector->AsRegular()->m_intersections)
            slot = static_cast<CSectorIntersection*>(graph.Sector(PositionIn(slot)));
    }
    return true;
}
} // namespace

// --- The graph's entry points ---

bool CSectorGraph::Serialize(CFileWriterContainer& writer) const
{
    if (!WriteTag(writer, "sec_") || !Write(writer, kVersion))
        return false;
    return CSectorSerializer_ver_2().SerializeGraph(writer, *this);
}

bool CSectorGraph::Deserialize(CFileReaderContainer& reader)
{
    if (!ReadTag(reader, "sec_"))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Sector file: invalid header!\n");
        return false;
    }
    uint32_t version = 0;
    if (!Read(reader, version))
        return Fail("the data ends inside the version");
    // An unknown version gives a null pointer, already logged by CreateSerializer, so the test
    // below only has to return.
    const std::unique_ptr<ISectorSerializer> serializer = CreateSerializer(version);
    if (!serializer || !serializer->DeserializeGraph(reader, *this))
        return false;
    // References were resolved by position, before the order changes.
    Sort();
    return true;
}

std::unique_ptr<ISectorSerializer> CSectorGraph::CreateSerializer(unsigned version)
{
    if (version == 2)
        return std::make_unique<CSectorSerializer_ver_2>();
    if (version == 1)
        return std::make_unique<CSectorSerializer_ver_1>();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot create serializer for version %d\n", int(version));
    return nullptr;
}

// --- Version 1 ---

bool CSectorSerializer_ver_1::SerializeGraph(CFileWriterContainer& writer, const CSectorGraph& graph) const
{
    // Block 0, the global sector, is neither counted nor written. The graph must therefore hold at
    // least that block, or the subtraction would wrap around.
    if (!WriteTag(writer, "sect") || !Write(writer, uint32_t(graph.m_blocks.Count() - 1)))
        return false;
    for (uint32_t i = 1; i < graph.m_blocks.Count(); ++i)
    {
        const CSector& sector = *graph.Sector(i);
        // The virtual call picks the record layout: on a version 2 object this same loop also
        // writes the priority and the no-intersections byte.
        if (!WriteString(writer, sector.GetSectorType()) || !SerializeSector(writer, sector))
            return false;
    }
    if (!WriteTag(writer, "conn") || !Write(writer, uint32_t(graph.m_connections.Count())))
        return false;
    for (const CSectorConnection* connection : graph.Connections())
    {
        if (!SerializeConnection(writer, *connection))
            return false;
    }
    return true;
}

bool CSectorSerializer_ver_1::DeserializeGraph(CFileReaderContainer& reader, CSectorGraph& graph) const
{
    if (!ReadTag(reader, "sect"))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Sectors section header malformed\n");
        return false;
    }
    // Resolving waits for the last sector record because a list may name a sector that comes later
    // in the file. The short circuit skips it when reading failed, and either failure clears the
    // lists.
    if (!DeserializeSectors(reader, graph) || !ResolveIntersections(graph))
    {
        ForgetIntersections(graph);
        return false;
    }
    graph.UpdateNumSectors();

    // From here on the intersection lists hold real sectors, so a failure in the connections
    // section leaves them in place. Connections read before the failure also stay in the graph.
    if (!ReadTag(reader, "conn"))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Connections section header malformed\n");
        return false;
    }
    return DeserializeConnections(reader, graph);
}

bool CSectorSerializer_ver_1::DeserializeSectors(CFileReaderContainer& reader, CSectorGraph& graph) const
{
    uint32_t count = 0;
    if (!Read(reader, count))
        return Fail("the data ends inside the sector count");
    // With the global sector at 0, the largest accepted count of 0xFFFE puts the last sector at
    // position 0xFFFE, just below the reserved 0xFFFF.
    if (count > kMaxFileSectors)
        return Fail("%u sectors, more than a graph can number", count);
    const uint64_t left = reader.GetBytesLeft();
    // An entry takes at least 45 bytes, so 100 bytes left allow a count of 2 at most. This keeps a
    // false count from driving the Reserve below.
    if (count > left / kMinSectorEntryBytes)
        return Fail("%u sectors cannot fit in the %llu bytes left", count, static_cast<unsigned long long>(left));

    graph.m_blocks.Reserve(graph.m_blocks.Count() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        String type;
        if (!ReadString(reader, type))
            return Fail("the data ends inside the type of sector record %u", i + 1);
        // An unaccepted type name ends the whole read: the record's length depends on the sector
        // type, so the reader could not skip to the next one.
        CSector* sector = CSector::CreateSector(type);
        if (!sector)
            return false;
        if (!DeserializeSector(reader, *sector))
        {
            // The graph does not hold the sector until PushBack, so it has to be deleted here. Its
            // unresolved positions go with it, out of reach of ForgetIntersections.
            delete sector;
            return Fail("sector record %u cannot be read", i + 1);
        }
        graph.m_blocks.PushBack(sector);
    }
    return true;
}

bool CSectorSerializer_ver_1::DeserializeConnections(CFileReaderContainer& reader, CSectorGraph& graph) const
{
    uint32_t count = 0;
    if (!Read(reader, count))
        return Fail("the data ends inside the connection count");
    const uint64_t left = reader.GetBytesLeft();
    // At 12 bytes a record, 40 bytes left allow at most 3 connections.
    if (count > left / kConnectionBytes)
        return Fail("%u connections cannot fit in the %llu bytes left", count, static_cast<unsigned long long>(left));

    graph.m_connections.Reserve(graph.m_connections.Count() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        CSectorConnection* connection = new CSectorConnection();
        if (!DeserializeConnection(reader, *connection, graph))
        {
            // DeserializeConnection fails only before it sets the ends or calls UpdateSource, so
            // no link has been made through this object when it is deleted.
            delete connection;
            return false;
        }
        graph.m_connections.PushBack(connection);
    }
    return true;
}

bool CSectorSerializer_ver_1::SerializeSector(CFileWriterContainer& writer, const CSector& sector) const
{
    if (!SerializeSectorHead(writer, sector))
        return false;
    return !sector.IsRegular() || SerializeIntersections(writer, static_cast<const CSectorRegular&>(sector));
}

bool CSectorSerializer_ver_1::DeserializeSector(CFileReaderContainer& reader, CSector& sector) const
{
    if (!DeserializeSectorHead(reader, sector))
        return false;
    return !sector.IsRegular() || DeserializeIntersections(reader, *sector.AsRegular());
}

bool CSectorSerializer_ver_1::SerializeConnection(CFileWriterContainer& writer,
                                                  const CSectorConnection& connection) const
{
    // One connection with a missing end makes the whole save fail, after the sectors and earlier
    // connections have already been written.
    if (!connection.m_source || !connection.m_target)
        return Fail("a connection without both ends cannot be written");
    // The ends are written as m_index, but the reader takes them as places in the block array.
    // When a graph is saved, each sector's m_index must therefore equal its block position.
    return Write(writer, connection.m_position.x) && Write(writer, connection.m_position.y) &&
           Write(writer, connection.m_source->m_index) && Write(writer, connection.m_target->m_index);
}

bool CSectorSerializer_ver_1::DeserializeConnection(CFileReaderContainer& reader, CSectorConnection& connection,
                                                    CSectorGraph& graph) const
{
    // The connection is added to the graph only after it was read, so the count plus one is the
    // record's number, starting at 1, for the messages.
    const unsigned number = graph.m_connections.Count() + 1;
    float x = 0.0f;
    float y = 0.0f;
    uint16_t source = 0;
    uint16_t target = 0;
    if (!Read(reader, x) || !Read(reader, y) || !Read(reader, source) || !Read(reader, target))
        return Fail("the data ends inside connection record %u", number);
    const uint32_t count = graph.m_blocks.Count();
    // Zero is refused because the global sector cannot be an end. With 5 sectors in the file the
    // count is 6, and positions 1 to 5 pass.
    if (source == 0 || target == 0 || source >= count || target >= count)
        return Fail("connection record %u joins sectors %u and %u, not two sectors of the file", number,
                    unsigned(source), unsigned(target));
    // Only the source must be regular; the target may be a sector of either kind. The lookup
    // relies on the range test above.
    if (!graph.Sector(source)->IsRegular())
        return Fail("connection record %u starts at sector %s, which is not a regular sector", number,
                    graph.Sector(source)->m_name.c_str());

    connection.m_position = Vec2(x, y);
    connection.m_source = graph.Sector(source);
    connection.m_target = graph.Sector(target);
    // Runs last, when the position and both ends are already set.
    connection.UpdateSource();
    return true;
}

bool CSectorSerializer_ver_1::SerializeSectorHead(CFileWriterContainer& writer, const CSector& sector)
{
    const Box& box = sector.m_box;
    // The order of this chain is the file layout and must match DeserializeSectorHead. Each field
    // is written at its member's own size, so changing a member's type changes the format.
    return WriteString(writer, sector.m_name) && Write(writer, sector.m_position.x) &&
           Write(writer, sector.m_position.y) && Write(writer, box.min.x) && Write(writer, box.min.y) &&
           Write(writer, box.min.z) && Write(writer, box.max.x) && Write(writer, box.max.y) &&
           Write(writer, box.max.z) && Write(writer, sector.m_index);
}

bool CSectorSerializer_ver_1::DeserializeSectorHead(CFileReaderContainer& reader, CSector& sector)
{
    Box& box = sector.m_box;
    // Stops at the first field that cannot be read, leaving the later ones as they were. The
    // stored index is taken unchecked; references are resolved by block position, not by this
    // value.
    return ReadString(reader, sector.m_name) && Read(reader, sector.m_position.x) &&
           Read(reader, sector.m_position.y) && Read(reader, box.min.x) && Read(reader, box.min.y) &&
           Read(reader, box.min.z) && Read(reader, box.max.x) && Read(reader, box.max.y) && Read(reader, box.max.z) &&
           Read(reader, sector.m_index);
}

bool CSectorSerializer_ver_1::SerializeIntersections(CFileWriterContainer& writer, const CSectorRegular& sector)
{
    if (!Write(writer, uint32_t(sector.m_intersections.Count())))
        return false;
    for (const CSectorIntersection* intersection : sector.m_intersections)
    {
        // As with connection ends, the index stands for the block position the reader will look
        // up.
        if (!Write(writer, intersection->m_index))
            return false;
    }
    return true;
}

bool CSectorSerializer_ver_1::DeserializeIntersections(CFileReaderContainer& reader, CSectorRegular& sector)
{
    uint32_t count = 0;
    if (!Read(reader, count))
        return false;
    const uint64_t left = reader.GetBytesLeft();
    // Each position takes 2 bytes, so 7 bytes left hold at most 3. The check precedes Resize,
    // which would otherwise allocate for whatever count the file claims.
    if (count > left / sizeof(uint16_t))
        return Fail("sector %s lists %u intersections, more than the %llu bytes left hold", sector.m_name.c_str(),
                    count, static_cast<unsigned long long>(left));
    sector.m_intersections.Resize(count);
    for (CSectorIntersection*& slot : sector.m_intersections)
    {
        uint16_t position = 0;
        if (!Read(reader, position))
            return false;
        // The number is only parked in the pointer, which must not be dereferenced until
        // ResolveIntersections has run.
        slot = reinterpret_cast<CSectorIntersection*>(static_cast<uintptr_t>(position));
    }
    return true;
}

// --- Version 2 ---

bool CSectorSerializer_ver_2::SerializeSector(CFileWriterContainer& writer, const CSector& sector) const
{
    if (!SerializeSectorHead(writer, sector))
        return false;
    if (!sector.IsRegular())
        return true;
    const CSectorRegular& regular = static_cast<const CSectorRegular&>(sector);
    // Converted to an explicit 0 or 1 in one byte, so the file does not depend on how a bool is
    // stored.
    const uint8_t noIntersections = regular.m_noIntersections ? 1 : 0;
    // These two fields stand between the common head and the intersection list, and
    // DeserializeSector reads them in the same order.
    return Write(writer, regular.m_priority) && Write(writer, noIntersections) &&
           SerializeIntersections(writer, regular);
}

bool CSectorSerializer_ver_2::DeserializeSector(CFileReaderContainer& reader, CSector& sector) const
{
    if (!DeserializeSectorHead(reader, sector))
        return false;
    if (!sector.IsRegular())
        return true;
    CSectorRegular& regular = *sector.AsRegular();
    uint8_t noIntersections = 0;
    if (!Read(reader, regular.m_priority) || !Read(reader, noIntersections))
        return false;
    // Any nonzero byte counts as set, though the writer produces only 0 or 1.
    regular.m_noIntersections = noIntersections != 0;
    return DeserializeIntersections(reader, regular);
}
