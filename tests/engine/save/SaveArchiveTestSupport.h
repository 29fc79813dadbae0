#pragma once
// Save archives built in memory for the tests and the fuzz target's seeds:
// entries written through the save system's archive writer over a work
// buffer of the save system's size.

#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using SArchiveEntries = std::vector<std::pair<std::string, std::string>>;

// The archive's bytes; empty when the writer failed.
inline std::string BuildArchive(const SArchiveEntries& entries)
{
    std::vector<char> work(CSaveSystem::ARCHIVE_BUFFER_SIZE);
    CSaveArchiveWriter writer(work.data(), uint32_t(work.size()));
    for (const auto& [name, bytes] : entries)
    {
        if (!writer.AddEntry(String(name.c_str()), bytes.data(), uint32_t(bytes.size())))
            return {};
    }
    if (!writer.Finish())
        return {};
    return std::string(work.data(), writer.Length());
}

// Bytes that deflate cannot shrink, so that zlib stores them as they are:
// a changed byte then still inflates, and only the CRC can tell.
inline std::string IncompressibleBytes(size_t count)
{
    std::string bytes(count, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// The archive that most tests read: a meta element and a small bin.
inline SArchiveEntries SampleSaveEntries()
{
    return {{"meta", "<meta level=\"town\" version=\"2.0\" timestamp=\"1700000000\"/>"},
            {"bin", "return { gold = 12, name = \"bob\" }"}};
}
