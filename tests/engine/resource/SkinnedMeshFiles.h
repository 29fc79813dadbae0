/*
 * Plain records are turned into byte vectors that tests hand to the mesh loaders or damage first.
 * Default members give the tags, versions and trailer, so a test fills in only the lists and
 * counts it needs. The writers append the fields in file order and check nothing, which lets a
 * record contradict itself on purpose. The skin has no header: its counts stand in the meta, so
 * both must be made from the same vertices and indices to load together.
 */
#pragma once
// The three files of a skinned mesh written from plain records, for the
// tests: the skin meta (".qzsm"), the skin (".qzs") and the decal data
// (".qzd"). Every field a damaged-file case changes is a member, so a case
// edits the record and writes it again.

#include "engine/resource/SkinnedMeshRes.h"
#include "tools/meshwriter/MeshWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SkinnedMeshFiles
{
using MeshWriter::SChunk;

using StringPairs = std::vector<std::pair<std::string, std::string>>;

struct SMeta
{
    char header[4] = {'Q', 'Z', 'S', 'M'};
    uint32_t version = CAnimSkinnedMeshRes::QZSM_VERSION_WORD;
    std::vector<std::string> setNames;
    // Only the stated size: changing it leaves the bytes written for each matrix as they are.
    uint32_t matrixSize = 64;
    std::vector<Matrix> bones;
    std::vector<Vec3> points;
    std::vector<SChunk> chunks;
    std::vector<StringPairs> materials;
    // Not derived from anything here; the caller sets both counts to match the skin.
    uint32_t numVertices = 0;
    uint32_t numIndices = 0;
};

// Per chunk: for each bone the triangle numbers, and the bit-set bytes.
struct SMapping
{
    // The outer index is the bone, and the outer size is written as the bone count.
    std::vector<std::vector<uint32_t>> faces;
    uint32_t bits[4] = {};
};

struct SDecal
{
    uint32_t version = CAnimSkinnedMeshRes::QZD_FILE_VERSION;
    char adjencyTag[4] = {'A', 'D', 'J', 'E'};
    // With -16 the file claims one record fewer than it holds; the records themselves are still
    // all written.
    int32_t adjencyLengthDelta = 0; // added to the right length
    std::vector<CAnimSkinnedMeshRes::SAdjency> adjency;
    std::vector<uint16_t> groupCounts;
    char mappingTag[4] = {'M', 'A', 'P', 'P'};
    std::vector<SMapping> mapping;
    // Sets both the stated length and the bytes written: below 16 cuts the bits short, above 16
    // pads them with zeros.
    uint32_t bitSetLength = 16;
    uint32_t trailer = CAnimSkinnedMeshRes::MAGIC_NUMBER;
};

using Bytes = std::vector<uint8_t>;

inline Bytes WriteMeta(const SMeta& meta)
{
    using MeshWriter::Put;
    using MeshWriter::PutString;
    Bytes bytes(meta.header, meta.header + 4);
    Put(bytes, meta.version);
    // These two 64-bit fields are zero in every file written here; no member sets them.
    Put(bytes, uint64_t{0});
    Put(bytes, uint64_t{0});
    Put(bytes, static_cast<uint32_t>(meta.setNames.size()));
    for (const std::string& name : meta.setNames)
        PutString(bytes, name);
    Put(bytes, meta.matrixSize);
    Put(bytes, static_cast<uint32_t>(meta.bones.size()));
    for (const Matrix& bone : meta.bones)
        Put(bytes, bone);
    Put(bytes, static_cast<uint32_t>(meta.points.size()));
    for (const Vec3& point : meta.points)
        Put(bytes, point);
    Put(bytes, static_cast<uint32_t>(meta.chunks.size()));
    for (const SChunk& chunk : meta.chunks)
        MeshWriter::PutChunk(bytes, chunk);
    Put(bytes, static_cast<uint32_t>(meta.materials.size()));
    for (const StringPairs& material : meta.materials)
    {
        Put(bytes, static_cast<uint32_t>(material.size()));
        for (const auto& pair : material)
        {
            PutString(bytes, pair.first);
            PutString(bytes, pair.second);
        }
    }
    Put(bytes, meta.numVertices);
    Put(bytes, meta.numIndices);
    return bytes;
}

inline Bytes WriteSkin(const std::vector<SkinnedVertex>& vertices, const std::vector<uint16_t>& indices)
{
    const auto* first = reinterpret_cast<const uint8_t*>(vertices.data());
    // The vertices go out as they lie in memory, so the layout of SkinnedVertex is the file's
    // layout. The 16-bit indices follow directly.
    Bytes bytes(first, first + vertices.size() * sizeof(SkinnedVertex));
    const auto* index = reinterpret_cast<const uint8_t*>(indices.data());
    bytes.insert(bytes.end(), index, index + indices.size() * 2);
    return bytes;
}

inline Bytes WriteDecal(const SDecal& decal)
{
    using MeshWriter::Put;
    Bytes bytes;
    Put(bytes, decal.version);
    bytes.insert(bytes.end(), decal.adjencyTag, decal.adjencyTag + 4);
    // Five records with a delta of -16 give 80 - 16 = 64.
    Put(bytes, static_cast<uint32_t>(decal.adjency.size() * 16 + decal.adjencyLengthDelta));
    for (const CAnimSkinnedMeshRes::SAdjency& record : decal.adjency)
        Put(bytes, record);
    // The count takes 32 bits but each entry only 16, so two chunks need 4 + 2 * 2 = 8 bytes.
    Put(bytes, static_cast<uint32_t>(decal.groupCounts.size()));
    for (uint16_t count : decal.groupCounts)
        Put(bytes, count);
    bytes.insert(bytes.end(), decal.mappingTag, decal.mappingTag + 4);
    Put(bytes, static_cast<uint32_t>(decal.mapping.size()));
    for (const SMapping& record : decal.mapping)
    {
        Put(bytes, static_cast<uint32_t>(record.faces.size()));
        for (const std::vector<uint32_t>& faces : record.faces)
        {
            Put(bytes, static_cast<uint32_t>(faces.size()));
            for (uint32_t face : faces)
                Put(bytes, face);
        }
        Put(bytes, decal.bitSetLength);
        for (uint32_t i = 0; i < decal.bitSetLength; ++i)
            bytes.push_back(i < 16 ? reinterpret_cast<const uint8_t*>(record.bits)[i] : 0);
    }
    Put(bytes, decal.trailer);
    return bytes;
}
} // namespace SkinnedMeshFiles
