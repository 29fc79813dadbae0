#pragma once
// Helpers of the sector file tests: a builder of sector-file bytes by hand
// (the fields in file order, little-endian), a graph read from or written to
// memory, and a text that describes a graph in full for comparisons.

#include "core/files/FileReaderContainer.h"
#include "core/files/FileVirtual.h"
#include "core/files/FileWriterContainer.h"
#include "engine/visibility/SectorFile.h"
#include "engine/visibility/SectorGraph.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

inline Box SectorBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return Box(Vec3(x0, y0, z0), Vec3(x1, y1, z1));
}

class CSectorFileBytes
{
public:
    CSectorFileBytes& Tag(const char* tag)
    {
        m_bytes.insert(m_bytes.end(), tag, tag + 4);
        return *this;
    }
    template <class T>
    CSectorFileBytes& Put(T value)
    {
        const char* bytes = reinterpret_cast<const char*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    CSectorFileBytes& Text(const std::string& text)
    {
        Put(uint32_t(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    // "sec_", version, "sect", count.
    CSectorFileBytes& Head(uint32_t version, uint32_t sectors)
    {
        return Tag("sec_").Put(version).Tag("sect").Put(sectors);
    }
    // The type name and the fields every record begins with.
    CSectorFileBytes& Sector(const char* type, const std::string& name, float x, float y, const Box& box,
                             uint16_t index)
    {
        Text(type).Text(name).Put(x).Put(y);
        Put(box.min.x).Put(box.min.y).Put(box.min.z).Put(box.max.x).Put(box.max.y).Put(box.max.z);
        return Put(index);
    }
    // A regular sector's tail: in version 2 priority and flag, then the list.
    CSectorFileBytes& Regular(uint32_t version, int32_t priority, bool noIntersections,
                              std::initializer_list<uint16_t> intersections)
    {
        if (version >= 2)
            Put(priority).Put(uint8_t(noIntersections ? 1 : 0));
        Put(uint32_t(intersections.size()));
        for (uint16_t position : intersections)
            Put(position);
        return *this;
    }
    CSectorFileBytes& Connections(uint32_t count) { return Tag("conn").Put(count); }
    CSectorFileBytes& Connection(float x, float y, uint16_t source, uint16_t target)
    {
        return Put(x).Put(y).Put(source).Put(target);
    }

    std::vector<char> m_bytes;
};

// Reads bytes into graph through a reader over an in-memory file, from a
// preloaded block or from the file itself.
inline bool ReadSectorGraph(CSectorGraph& graph, const std::vector<char>& bytes, bool preload = true)
{
    CVirtualFileStorage storage;
    for (char byte : bytes)
        storage.PushBack(byte);
    CFileReaderContainer reader(new CFileVirtual(storage));
    if (preload && !bytes.empty())
        reader.Preload();
    return graph.Deserialize(reader);
}

inline std::vector<char> WriteSectorGraph(const CSectorGraph& graph, bool* written = nullptr)
{
    CVirtualFileStorage storage;
    {
        CFileWriterContainer writer(new CFileVirtual(storage));
        const bool ok = graph.Serialize(writer);
        if (written)
            *written = ok;
    }
    return std::vector<char>(storage.begin(), storage.end());
}

// Everything the file keeps: per block its place, type, name, editor
// position, box and, for a regular sector, priority, flag, intersections and
// links by name; per connection its ends by name and editor position.
inline std::string DescribeSectorGraph(const CSectorGraph& graph)
{
    auto number = [](float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return std::string(text);
    };
    std::string out = "sectors " + std::to_string(graph.m_numSectors) + "\n";
    for (uint32_t i = 0; i < graph.m_blocks.Count(); ++i)
    {
        const CSector* sector = graph.Sector(i);
        const Box& b = sector->m_box;
        out += std::to_string(i) + "=" + std::to_string(sector->m_index) + " " + sector->GetSectorType().c_str() +
               " '" + sector->m_name.c_str() + "' @" + number(sector->m_position.x) + "," +
               number(sector->m_position.y) + " [" + number(b.min.x) + " " + number(b.min.y) + " " + number(b.min.z) +
               " .. " + number(b.max.x) + " " + number(b.max.y) + " " + number(b.max.z) + "]";
        if (sector->IsRegular())
        {
            const CSectorRegular* regular = static_cast<const CSectorRegular*>(sector);
            out += " p" + std::to_string(regular->m_priority) + (regular->m_noIntersections ? " alone" : "");
            out += " int:";
            for (const CSector* intersection : regular->m_intersections)
                out += std::string(" '") + intersection->m_name.c_str() + "'";
            out += " links:";
            for (const CSector* linked : regular->m_linkedSectors)
                out += std::string(" '") + linked->m_name.c_str() + "'";
        }
        out += "\n";
    }
    for (const CSectorConnection* connection : graph.Connections())
        out += std::string("'") + connection->m_source->m_name.c_str() + "' -> '" +
               connection->m_target->m_name.c_str() + "' @" + number(connection->m_position.x) + "," +
               number(connection->m_position.y) + "\n";
    return out;
}
