/*
 * Parses mesh metadata from a binary stream or from line-based text into the same SGeometryMeta.
 * The small readers answer false at the first short or malformed field, and their callers pass
 * that straight up. Both entry points fill a local record, check with IsConsistent that the chunk
 * and mesh ranges fit, and move the record out only on success. Binary fields carry no names, so
 * the order of the reads is the file layout; text keys may come in any order inside their section.
 */
#include "engine/resource/GeometryMeta.h"

#include "core/base/ByteStream.h"
#include "core/base/StringBuffer.h"
#include "engine/resource/ResourceBytes.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

void CChunkMaterial::SetFlags(unsigned char value)
{
    for (uint8_t& flags : m_passFlags)
        flags = value;
}

namespace MetaBytes
{
bool ReadCount(IByteSource& source, uint64_t minBytes, uint32_t& count)
{
    // A count is believed only if that many smallest records could still fit in the source: 1000
    // records of at least 24 bytes need 24000 bytes left. A corrupt count thus fails here, before
    // it drives a loop or an allocation. The product is taken in 64 bits so it cannot wrap.
    return ResourceBytes::Read(source, count) && static_cast<uint64_t>(count) * minBytes <= source.GetBytesLeft();
}

bool ReadString(IByteSource& source, String& value)
{
    uint32_t length = 0;
    TDynArray<char> text;
    // The length is checked against the limit before the block is read, so a damaged length cannot
    // ask for a huge buffer.
    if (!ResourceBytes::Read(source, length) || length > MaxStringLength ||
        !ResourceBytes::ReadBlock(source, length, text))
        return false;
    // The text is built from pointer and length, as the stream stores no terminator to rely on;
    // length 0 skips the buffer and gives an empty string.
    value = length ? String(CStringBuffer(text.Data(), static_cast<int>(length))) : String();
    return true;
}

bool ReadBox(IByteSource& source, Box& box)
{
    return ResourceBytes::Read(source, box.min) && ResourceBytes::Read(source, box.max);
}

bool ReadStringParams(IByteSource& source, CChunkMaterial& material)
{
    uint32_t count = 0;
    if (!ReadCount(source, MinStringParamBytes, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        String key, value;
        if (!ReadString(source, key) || !ReadString(source, value))
            return false;
        material.m_stringParams.Insert(key, value);
    }
    return true;
}

bool ReadChunk(IByteSource& source, CChunk& chunk)
{
    using ResourceBytes::Read;
    // The && chain reads the fields in file order and stops at the first failure. Reordering it
    // would change the format.
    return ReadString(source, chunk.m_name) && ReadBox(source, chunk.m_bounds) && Read(source, chunk.m_baseIndex) &&
           Read(source, chunk.m_startIndex) && Read(source, chunk.m_primCount) && Read(source, chunk.m_numVertices) &&
           Read(source, chunk.m_visibilityDistance);
}
} // namespace MetaBytes

namespace
{
using namespace MetaBytes;
using ResourceBytes::Read;

// The least a chunk material can take: one flag byte per shader pass and two 32-bit counts, both
// zero. These minimums must follow the readers below; one set too high would refuse valid files.
constexpr uint64_t MinChunkMaterialBytes = ShaderPassCount + 2 * sizeof(uint32_t);
constexpr uint64_t MinVectorParamBytes = MinStringBytes + sizeof(Vec4);
constexpr uint64_t MinMeshBytes = MinStringBytes + sizeof(Box) + 3 * sizeof(uint32_t);

bool ReadChunkMaterial(IByteSource& source, CChunkMaterial& material)
{
    uint32_t count = 0;
    // The pass flags are read as one block, the whole array at once.
    if (!Read(source, material.m_passFlags) || !ReadCount(source, MinVectorParamBytes, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        String name;
        Vec4 value;
        if (!ReadString(source, name) || !Read(source, value))
            return false;
        material.m_vectorParams.Insert(name, value);
    }
    return ReadStringParams(source, material);
}

bool ReadMesh(IByteSource& source, CMesh& mesh)
{
    return ReadString(source, mesh.m_name) && ReadBox(source, mesh.m_bounds) && Read(source, mesh.m_chunkStart) &&
           Read(source, mesh.m_chunkCount) && Read(source, mesh.m_childNum);
}

// The ranges that later steps index with: chunk triangles inside the index
// list, mesh chunk runs inside the chunk list.
bool IsConsistent(const SGeometryMeta& meta)
{
    for (const CChunk& chunk : meta.m_chunks)
    {
        // The sum is taken in 64 bits. A start of 4294967290 with 4 triangles ends at 4294967302,
        // which in 32 bits would wrap to 6 and pass. A chunk starting at 30 with 10 triangles
        // needs at least 60 indices.
        if (chunk.m_startIndex + 3 * static_cast<uint64_t>(chunk.m_primCount) > meta.m_numIndices)
            return false;
    }
    for (const CMesh& mesh : meta.m_meshes)
    {
        // A mesh starting at chunk 2 with 3 chunks needs a chunk list of at least 5; a run ending
        // exactly at the end passes.
        if (static_cast<uint64_t>(mesh.m_chunkStart) + mesh.m_chunkCount > meta.m_chunks.Count())
            return false;
    }
    return true;
}

bool ReadMetaBody(IByteSource& source, SGeometryMeta& meta)
{
    uint32_t magic = 0, version = 0;
    uint64_t unused[2] = {};
    // The header takes 24 bytes: two 32-bit values and 16 bytes that are read only to step over
    // them.
    if (!Read(source, magic) || !Read(source, version) || !Read(source, unused))
        return false;
    // The set names must come before the chunk materials, whose expected number depends on them.
    if (!ReadRecords(source, MinStringBytes, meta.m_setNames, ReadString))
        return false;
    if (!Read(source, meta.m_numIndices) || !Read(source, meta.m_numVertices))
        return false;
    if (!ReadRecords(source, MinChunkBytes, meta.m_chunks, ReadChunk))
        return false;
    // One chunk material per chunk and set.
    const uint64_t sets = meta.m_setNames.Count() > 0 ? meta.m_setNames.Count() : 1;
    // With 3 chunks and 2 named sets the expected number is 6; without names it is 3, since the
    // unnamed set counts as one.
    if (!ReadRecords(source, MinChunkMaterialBytes, meta.m_chunkMaterials, ReadChunkMaterial,
                     meta.m_chunks.Count() * sets) ||
        !ReadRecords(source, MinMeshBytes, meta.m_meshes, ReadMesh))
        return false;
    uint8_t format = 0;
    // The range is tested on the raw byte, before the cast, so the enum cannot receive a value at
    // or past VF_COUNT.
    if (!Read(source, format) || format >= VF_COUNT)
        return false;
    meta.m_vertexFormat = static_cast<EVertexFormat>(format);
    return IsConsistent(meta);
}
} // namespace

bool ReadMetabin(IByteSource& source, SGeometryMeta& meta)
{
    // Parsing goes into a local record, so a failure halfway leaves the caller's meta as it was.
    SGeometryMeta read;
    if (!source.IsValid() || !ReadMetaBody(source, read))
        return false;
    meta = std::move(read);
    return true;
}

namespace
{
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The carriage return is dropped here too, so files with CRLF line ends parse like those with
    // LF alone.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A whole unsigned decimal of at most 32 bits.
bool ParseUnsigned(std::string_view text, uint32_t& value)
{
    // Ten digits are enough for 4294967295, and any ten-digit number fits the 64-bit sum, so the
    // loop cannot overflow. 4294967296 also has ten digits and is refused by the test after the
    // loop.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > UINT32_MAX)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// A double-quoted text without quotes inside.
bool ParseQuoted(std::string_view text, String& value)
{
    // The size test comes first because a lone quote would otherwise count as both the opening and
    // the closing one. A pair of quotes with nothing between gives an empty string.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"' || text.size() - 2 > MetaBytes::MaxStringLength)
        return false;
    const std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.find('"') != std::string_view::npos)
        return false;
    // The view is not null-terminated, so it is copied before its text is handed over as a C
    // string.
    value = String(std::string(inner).c_str());
    return true;
}

// "( x, y, z )( x, y, z )" of finite floats.
bool ParseBounds(std::string_view text, Box& box)
{
    float v[6];
    // strtof needs terminated text, which a view into the file does not give.
    const std::string copy(text);
    const char* at = copy.c_str();
    for (int i = 0; i < 6; ++i)
    {
        // Values 0 and 3 open a group with a bracket, the others follow a comma; after values 2
        // and 5 the group must close.
        const char open = i % 3 == 0 ? '(' : ',';
        while (*at == ' ')
            ++at;
        if (*at != open)
            return false;
        ++at;
        char* end = nullptr;
        // strtof reports a range error through errno but does not clear it on success, so an older
        // error would look like a failure of this number.
        errno = 0;
        v[i] = std::strtof(at, &end);
        // No progress means there was no number. The finite test is needed as well, because strtof
        // accepts "inf" and "nan" without an error.
        if (end == at || errno != 0 || !std::isfinite(v[i]))
            return false;
        at = end;
        if (i % 3 == 2)
        {
            while (*at == ' ')
                ++at;
            if (*at != ')')
                return false;
            ++at;
        }
    }
    while (*at == ' ')
        ++at;
    // Anything but spaces after the second group makes the line invalid.
    if (*at != 0)
        return false;
    box = Box(Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]));
    return true;
}

// The section that key lines belong to. It persists from one line to the next until another header
// changes it.
enum class ETextSection
{
    None,
    Geometry,
    Mesh,
    Chunk,
    Other,
};

// Stores one key of the current section. False means a malformed value or a key before the first
// header; an unknown key inside a section is accepted and skipped.
bool ReadTextLine(ETextSection section, std::string_view key, std::string_view value, uint32_t& meshCount,
                  SGeometryMeta& meta)
{
    uint32_t format = 0;
    switch (section)
    {
        case ETextSection::Geometry:
            // This number caps the [Mesh] sections that may follow, and is itself capped by
            // MaxTextRecords.
            if (key == "Meshes")
                return ParseUnsigned(value, meshCount) && meshCount <= MaxTextRecords;
            if (key == "Vertices")
                return ParseUnsigned(value, meta.m_numVertices);
            if (key == "Indices")
                return ParseUnsigned(value, meta.m_numIndices);
            if (key == "VertexFormat")
            {
                if (!ParseUnsigned(value, format) || format >= VF_COUNT)
                    return false;
                meta.m_vertexFormat = static_cast<EVertexFormat>(format);
            }
            return true;
        case ETextSection::Mesh:
        {
            // The last mesh is the one being described. It exists because the section becomes Mesh
            // only together with the Resize in ReadMetaTextBody; chunks work the same way.
            CMesh& mesh = meta.m_meshes[meta.m_meshes.Count() - 1];
            if (key == "Name")
                return ParseQuoted(value, mesh.m_name);
            if (key == "ChunkStart")
                return ParseUnsigned(value, mesh.m_chunkStart);
            if (key == "ChunkCount")
                return ParseUnsigned(value, mesh.m_chunkCount);
            if (key == "ChildNum")
                return ParseUnsigned(value, mesh.m_childNum);
            if (key == "Bounds")
                return ParseBounds(value, mesh.m_bounds);
            return true;
        }
        case ETextSection::Chunk:
        {
            CChunk& chunk = meta.m_chunks[meta.m_chunks.Count() - 1];
            if (key == "BaseIndex")
                return ParseUnsigned(value, chunk.m_baseIndex);
            if (key == "StartIndex")
                return ParseUnsigned(value, chunk.m_startIndex);
            if (key == "PrimCount")
                return ParseUnsigned(value, chunk.m_primCount);
            if (key == "Bounds")
                return ParseBounds(value, chunk.m_bounds);
            if (key == "Material")
            {
                String name;
                if (!ParseQuoted(value, name))
                    return false;
                // The chunk material added along with the current chunk takes the name, under the
                // key that GetChunkMaterialName looks up.
                meta.m_chunkMaterials[meta.m_chunkMaterials.Count() - 1].m_stringParams.Insert(String("Material"),
                                                                                               name);
            }
            return true;
        }
        case ETextSection::Other: return true;
        case ETextSection::None: break;
    }
    return false; // a key before any section
}

bool ReadMetaTextBody(std::string_view text, SGeometryMeta& meta)
{
    ETextSection section = ETextSection::None;
    bool sawGeometry = false;
    uint32_t meshCount = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The line is consumed before it is examined, so each path through the loop makes
        // progress; a last line without a newline takes all that is left.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        if (line.front() == '[')
        {
            if (line == "[Geometry]")
            {
                section = ETextSection::Geometry;
                sawGeometry = true;
            }
            else if (line == "[Mesh]")
            {
                // The count starts at 0, so "Meshes" must be read before the first [Mesh] header,
                // or that header fails.
                if (meta.m_meshes.Count() >= meshCount)
                    return false;
                section = ETextSection::Mesh;
                meta.m_meshes.Resize(meta.m_meshes.Count() + 1);
            }
            else if (line == "[Chunk]")
            {
                if (meta.m_chunks.Count() >= MaxTextRecords)
                    return false;
                section = ETextSection::Chunk;
                meta.m_chunks.Resize(meta.m_chunks.Count() + 1);
                // Chunks and chunk materials grow together. The text form reads no set names, so
                // one material per chunk matches the single unnamed set.
                meta.m_chunkMaterials.Resize(meta.m_chunkMaterials.Count() + 1);
            }
            else if (line.back() == ']')
            {
                // Unknown sections are passed over, though their lines still need an equals sign.
                section = ETextSection::Other;
            }
            else
            {
                return false;
            }
            continue;
        }
        // The split is at the first equals sign, so a quoted value may contain more of them.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        if (!ReadTextLine(section, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), meshCount, meta))
            return false;
    }
    // The ranges can be checked only now, as "Indices" may stand after the chunks that depend on
    // it. Text without a [Geometry] section, empty text included, fails.
    return sawGeometry && IsConsistent(meta);
}
} // namespace

bool ReadMetaText(const char* text, size_t length, SGeometryMeta& meta)
{
    SGeometryMeta read;
    // The length bounds the view, so the text needs no terminator.
    if (!text || !ReadMetaTextBody(std::string_view(text, length), read))
        return false;
    meta = std::move(read);
    return true;
}
