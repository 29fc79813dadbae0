#pragma once
// Save archives built in memory for the tests and the fuzz target's seeds:
// entries written through the save system's archive writer over a work
// buffer of the save system's size.

#include "engine/save/SaveArchive.h"
#include "engine/save/SaveSystem.h"

#include <gtest/gtest.h>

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

// --- Damaged archives ---

// The offset of the header with the signature whose entry name is name.
inline size_t FindHeader(const std::string& archive, const char* signature, size_t nameOffset, const std::string& name)
{
    for (size_t at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 1))
    {
        if (archive.compare(at + nameOffset, name.size(), name) == 0)
            return at;
    }
    ADD_FAILURE() << "no header for " << name;
    return 0;
}

inline void PutLittleEndian(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * i));
}

inline std::string AnnounceBinSize(std::string archive, uint32_t size)
{
    const size_t central = FindHeader(archive, "PK\x01\x02", 46, "bin");
    PutLittleEndian(archive, central + 24, size);
    return archive;
}

// A byte of the stored bin entry changed, inside its deflate block past the
// block's 5-byte header: the entry still inflates, only its CRC fails.
inline std::string FlipBinByte(std::string archive)
{
    const size_t local = FindHeader(archive, "PK\x03\x04", 30, "bin");
    archive[local + 30 + 3 + 100] ^= 0x40;
    return archive;
}
