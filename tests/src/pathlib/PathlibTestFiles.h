#pragma once
// The navigation tests' files: TPathlibFileBytes builds a file's bytes field
// by field (each field as its bytes in memory, the files' little-endian
// layout without padding; a file's own records are added by the type made
// from it, as SPathlibWaypointsBytes does), and the helpers below put bytes
// into fresh in-memory files and read files back whole. An in-memory file
// keeps bytes past what a writer writes, so every write goes to a file made
// afresh. Main thread only.

#include "core/files/FileSystem.h"
#include "src/pathlib/Navmesh.h"

#include <cstdint>
#include <string>
#include <vector>

template <class TSelf>
struct TPathlibFileBytes
{
    std::string m_bytes;

    template <class T>
    TSelf& Put(T value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
        return static_cast<TSelf&>(*this);
    }
};

// The bytes of a ".waypoints" file, built field by field; every graph of
// the header has the agent size 0.5.
struct SPathlibWaypointsBytes : TPathlibFileBytes<SPathlibWaypointsBytes>
{
    SPathlibWaypointsBytes& Header(uint8_t graphs)
    {
        Put(uint16_t(3)).Put(graphs);
        for (uint8_t i = 0; i < graphs; ++i)
            Put(0.5f);
        return *this;
    }
    SPathlibWaypointsBytes& Counts(uint16_t nodes, uint16_t links) { return Put(nodes).Put(links); }
    SPathlibWaypointsBytes& Node(uint32_t flags, float x, float y, std::vector<uint16_t> links)
    {
        Put(flags).Put(x).Put(y).Put(0.0f).Put(uint8_t(links.size()));
        for (uint16_t link : links)
            Put(link);
        return *this;
    }
    SPathlibWaypointsBytes& Link(uint32_t flags, float cost, uint16_t a, uint16_t b)
    {
        return Put(flags).Put(cost).Put(a).Put(b);
    }
};

// The in-memory file at path made afresh holding bytes.
inline void PathlibTestSetFile(const std::string& path, const std::string& bytes)
{
    GFileSystem.RemoveVirtualFile(String(path.c_str()));
    GFileSystem.SetVirtualFile(String(path.c_str()), bytes.data(), uint32_t(bytes.size()));
}

// The in-memory file at path made afresh and empty, ready to be written.
inline void PathlibTestFreshFile(const std::string& path)
{
    GFileSystem.RemoveVirtualFile(String(path.c_str()));
    GFileSystem.SetVirtualFile(String(path.c_str()), nullptr, 0);
}

// Where mesh initialisation writes its error log, as a test path.
inline std::string PathlibTestErrorLogPath() { return PathLib::CNavmesh::GetErrorLogPath().c_str(); }

// The bytes of the file at path; empty when it does not open.
inline std::string PathlibTestReadFile(const std::string& path)
{
    auto reader = GFileSystem.OpenFileForRead(String(path.c_str()), true);
    std::string bytes;
    char c;
    while (reader->IsValid() && reader->Read(&c, 1) == 1)
        bytes.push_back(c);
    return bytes;
}
