#pragma once
// The sector file: a map's sector graph, every sector but the global one and
// every connection, stored as the map name plus ".sec". Little-endian:
//
//   "sec_", u32 version (2 written; 1 and 2 read)
//   "sect", u32 sector count, then per sector its type name ("reg" or "int",
//           a String) and its record
//   "conn", u32 connection count, then per connection its record
//
// Sector record: name (String), editor position (2 f32), box (6 f32: min,
// max), index (u16); a regular sector then has, in version 2 only, its
// priority (i32) and no-intersections byte, and in both versions its
// intersection count (u32) and the positions (u16) of those intersections.
// Connection record: editor position (2 f32), source and target positions
// (u16). A position is a place in the graph's block array: 0 is the global
// sector, the k-th sector record of the file comes to position k.
//
// The file is outside input (it comes with maps and mods): the reader bounds
// every count by the bytes left before it allocates, fails a record cut
// short, and accepts only references to sectors of the file of the right
// kind. Every failure is logged and answered false; the caller then discards
// the partly read graph.
//
// A serializer object per version does the work; it holds no state.

#include <cstdint>

class CFileReaderContainer;
class CFileWriterContainer;
class CSector;
class CSectorConnection;
class CSectorGraph;
class CSectorRegular;

inline constexpr const char* SECTOR_FILE_EXTENSION = ".sec";

class ISectorSerializer
{
public:
    // The sectors and connections sections.
    virtual bool SerializeGraph(CFileWriterContainer& writer, const CSectorGraph& graph) const = 0;
    // Into a graph that holds only the global sector.
    virtual bool DeserializeGraph(CFileReaderContainer& reader, CSectorGraph& graph) const = 0;
    virtual ~ISectorSerializer() = default;
    // One sector record (after its type name).
    virtual bool SerializeSector(CFileWriterContainer& writer, const CSector& sector) const = 0;
    // A regular sector's intersection list holds positions, not sectors, until
    // the graph's reader resolves them.
    virtual bool DeserializeSector(CFileReaderContainer& reader, CSector& sector) const = 0;
    virtual bool SerializeConnection(CFileWriterContainer& writer, const CSectorConnection& connection) const = 0;
    // Reads one record and links its ends, sectors of graph.
    virtual bool DeserializeConnection(CFileReaderContainer& reader, CSectorConnection& connection,
                                       CSectorGraph& graph) const = 0;
};

class CSectorSerializer_ver_1 : public ISectorSerializer
{
public:
    bool SerializeGraph(CFileWriterContainer& writer, const CSectorGraph& graph) const override;
    bool DeserializeGraph(CFileReaderContainer& reader, CSectorGraph& graph) const override;
    bool SerializeSector(CFileWriterContainer& writer, const CSector& sector) const override;
    bool DeserializeSector(CFileReaderContainer& reader, CSector& sector) const override;
    bool SerializeConnection(CFileWriterContainer& writer, const CSectorConnection& connection) const override;
    bool DeserializeConnection(CFileReaderContainer& reader, CSectorConnection& connection,
                               CSectorGraph& graph) const override;

protected:
    // The fields every sector record begins with: name, editor position, box
    // and index.
    static bool SerializeSectorHead(CFileWriterContainer& writer, const CSector& sector);
    static bool DeserializeSectorHead(CFileReaderContainer& reader, CSector& sector);
    // A regular sector's intersection count and positions.
    static bool SerializeIntersections(CFileWriterContainer& writer, const CSectorRegular& sector);
    static bool DeserializeIntersections(CFileReaderContainer& reader, CSectorRegular& sector);

private:
    bool DeserializeSectors(CFileReaderContainer& reader, CSectorGraph& graph) const;
    bool DeserializeConnections(CFileReaderContainer& reader, CSectorGraph& graph) const;
};

// Adds each regular sector's priority and no-intersections byte.
class CSectorSerializer_ver_2 : public CSectorSerializer_ver_1
{
public:
    bool SerializeSector(CFileWriterContainer& writer, const CSector& sector) const override;
    bool DeserializeSector(CFileReaderContainer& reader, CSector& sector) const override;
};
