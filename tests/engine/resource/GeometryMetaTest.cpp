/*
 * Checks the two readers of mesh metadata, ReadMetabin for the binary form and ReadMetaText for
 * the text form, against descriptions whose values are known. The binary tests alter a mesh built
 * by TwoChunkBox, or a plane, and write it out with MeshWriter; the text tests swap parts of one
 * sample text through Replaced. Both forms must deliver the same structures, and both must refuse
 * ranges that leave their lists. A refusal must change nothing, so those tests fill the output
 * with odd values first and look for them afterwards.
 */
#include "engine/resource/GeometryRes.h"
#include "tests/engine/resource/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using MeshWriter::SMeshData;

namespace
{
// A box with two chunks (top and rest), two meshes and asymmetric bounds, so
// that field order mistakes show.
SMeshData TwoChunkBox()
{
    SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, "stone");
    // The box's 36 indices are shared out exactly: 10 triangles take 0 to 29 and the top's 2 take
    // 30 to 35. One more triangle in the top would run past the end.
    mesh.chunks[0].primCount = 10;
    // Copied after the first chunk was shortened; the fields set below differ from the first
    // chunk, so a reader that mixes up chunks or fields is noticed.
    MeshWriter::SChunk top = mesh.chunks[0];
    top.name = "Top";
    top.startIndex = 30;
    top.primCount = 2;
    top.baseIndex = 7;
    top.numVertices = 4;
    top.visibilityDistance = 55.0f;
    top.bounds = {{-1, 0.5f, -2}, {3, 1, 4}};
    mesh.chunks.push_back(top);
    MeshWriter::SChunkMaterial topMaterial;
    topMaterial.passFlags[0] = 1;
    topMaterial.textParams = {{"Material", "moss"}, {"DiffuseMap", "moss_d"}};
    topMaterial.vectorParams.push_back({"Tint", {0.25f, 0.5f, 0.75f, 1.0f}});
    mesh.materials.push_back(topMaterial);
    // After the bounds come the first chunk, the chunk count and the child number, so this mesh
    // covers only the top chunk.
    mesh.meshes.push_back({"Lid", {{-1, -2, -3}, {4, 5, 6}}, 1, 1, 9});
    return mesh;
}

std::vector<uint8_t> WithSets(SMeshData mesh, std::vector<std::string> sets)
{
    const size_t chunks = mesh.chunks.size();
    mesh.setNames = std::move(sets);
    // There is one material for each chunk in each set: two chunks and two sets need 4. A mesh
    // without sets counts as having one, and the maximum keeps its materials from being cut to
    // none. Added entries are default materials.
    mesh.materials.resize(chunks * std::max<size_t>(1, mesh.setNames.size()));
    return MeshWriter::WriteMetabin(mesh);
}
} // namespace

TEST(GeometryMeta, ReadsChunksMaterialsAndMeshesInFieldOrder)
{
    SGeometryMeta meta;
    const std::vector<uint8_t> bytes = MeshWriter::WriteMetabin(TwoChunkBox());
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(ReadMetabin(source, meta));

    // Six faces with two triangles each give 36 indices, and four corners per face give 24
    // vertices.
    EXPECT_EQ(36u, meta.m_numIndices);
    EXPECT_EQ(24u, meta.m_numVertices);
    EXPECT_EQ(VF_MESH, meta.m_vertexFormat);
    ASSERT_EQ(2u, meta.m_chunks.Count());
    const CChunk& top = meta.m_chunks[1];
    EXPECT_STREQ("Top", top.m_name.c_str());
    EXPECT_EQ(Box({-1, 0.5f, -2}, {3, 1, 4}), top.m_bounds);
    EXPECT_EQ(7u, top.m_baseIndex);
    EXPECT_EQ(30u, top.m_startIndex);
    EXPECT_EQ(2u, top.m_primCount);
    EXPECT_EQ(4u, top.m_numVertices);
    EXPECT_EQ(55.0f, top.m_visibilityDistance);

    ASSERT_EQ(2u, meta.m_chunkMaterials.Count());
    const CChunkMaterial& moss = meta.m_chunkMaterials[1];
    EXPECT_EQ(1, moss.m_passFlags[0]);
    EXPECT_STREQ("moss", moss.m_stringParams.Find(String("Material"))->second.c_str());
    EXPECT_STREQ("moss_d", moss.m_stringParams.Find(String("DiffuseMap"))->second.c_str());
    const Vec4 tint = moss.m_vectorParams.Find(String("Tint"))->second;
    EXPECT_EQ(0.75f, tint.z);
    // Reading stores the material's name only; the pointer stays null until something else
    // resolves it.
    EXPECT_EQ(nullptr, moss.m_material);

    ASSERT_EQ(2u, meta.m_meshes.Count());
    const CMesh& lid = meta.m_meshes[1];
    EXPECT_STREQ("Lid", lid.m_name.c_str());
    EXPECT_EQ(Box({-1, -2, -3}, {4, 5, 6}), lid.m_bounds);
    EXPECT_EQ(1u, lid.m_chunkStart);
    EXPECT_EQ(1u, lid.m_chunkCount);
    EXPECT_EQ(9u, lid.m_childNum);
}

TEST(GeometryMeta, LaterDuplicateParameterWins)
{
    SMeshData mesh = MeshWriter::MakePlane("Plane", 1.0f, "first");
    // The plane already carries "first" under this key, so the file holds the key twice. The
    // reader has to overwrite on a repeat; an insert that keeps the existing entry would return
    // "first".
    mesh.materials[0].textParams.emplace_back("Material", "second");
    mesh.materials[0].vectorParams.push_back({"Tint", {1, 1, 1, 1}});
    mesh.materials[0].vectorParams.push_back({"Tint", {2, 2, 2, 2}});
    SGeometryMeta meta;
    const std::vector<uint8_t> bytes = MeshWriter::WriteMetabin(mesh);
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(ReadMetabin(source, meta));
    const CChunkMaterial& material = meta.m_chunkMaterials[0];
    EXPECT_EQ(1u, material.m_vectorParams.Count());
    EXPECT_EQ(2.0f, material.m_vectorParams.Find(String("Tint"))->second.x);
    EXPECT_STREQ("second", material.m_stringParams.Find(String("Material"))->second.c_str());
}

TEST(GeometryMeta, MagicAndVersionAreNotChecked)
{
    std::vector<uint8_t> bytes = MeshWriter::WriteMetabin(MeshWriter::MakePlane("Plane", 1.0f, "m"));
    // Replaces the first eight bytes, four letters and a 32-bit 7; everything behind them is read
    // as usual.
    std::memcpy(bytes.data(), "XXXX\x07\0\0\0", 8);
    SGeometryMeta meta;
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(ReadMetabin(source, meta));
    EXPECT_EQ(1u, meta.m_chunks.Count());
}

// Every cut of a good file is refused, and so is every count or range that
// runs past the file or past the list it points into; the reader's places
// keep what they held.
TEST(GeometryMeta, DamagedFilesAreRefusedWithoutTouchingThePlaces)
{
    // With two sets the file also holds set names and four materials, so the cuts fall inside
    // those parts too.
    const std::vector<uint8_t> good = WithSets(TwoChunkBox(), {"summer", "snow"});
    std::vector<std::vector<uint8_t>> damaged;
    // The cuts come first, so an index below good.size() is also the length of that cut. The trace
    // message further down relies on this order.
    for (size_t length = 0; length < good.size(); ++length)
        damaged.emplace_back(good.begin(), good.begin() + length);

    const auto patched = [](SMeshData mesh, auto change)
    {
        change(mesh);
        return MeshWriter::WriteMetabin(mesh);
    };
    // Leaves one material for two chunks.
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.materials.pop_back(); }));
    // Three triangles from index 30 end at 39, past the 36 indices.
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.chunks[1].primCount = 3; }));
    // In 32 bits this start plus 6 indices wraps round to 5 and would seem to fit, so the sum has
    // to be made in a wider type.
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.chunks[1].startIndex = 0xFFFFFFFFu; }));
    // Chunk 1 plus a count of 2 ends at 3, but there are two chunks.
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.meshes[1].chunkCount = 2; }));
    // The same wrap-around for the chunk run: this start plus 1 becomes 0 in 32 bits.
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.meshes[1].chunkStart = 0xFFFFFFFFu; }));
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.vertexFormat = VF_COUNT; }));
    // The file is complete here; it is the length of the name that is refused.
    damaged.push_back(patched(TwoChunkBox(), [](SMeshData& m) { m.chunks[0].name.assign(65537, 'a'); }));
    // Counts of huge lists in a small file: chunk count at offset 36 of a
    // file without sets, vector parameter count of the first material.
    std::vector<uint8_t> hugeChunks = MeshWriter::WriteMetabin(TwoChunkBox());
    // Little-endian 0x0FFFFFFF, about 268 million chunks. The count fits 32 bits, but multiplied
    // by the 24 bytes of a chunk's bounds alone it does not, so a size check in 32 bits could be
    // fooled.
    std::memcpy(hugeChunks.data() + 36, "\xff\xff\xff\x0f", 4);
    damaged.push_back(hugeChunks);
    std::vector<uint8_t> hugeParams = MeshWriter::WriteMetabin(MeshWriter::MakePlane("P", 1.0f, "m"));
    // The offset is 103 in all, and its first 40 bytes end with the chunk count at 36. It is
    // worked out for this plane as written, so a change to the layout has to be followed here.
    std::memcpy(hugeParams.data() + 40 + 4 + 1 + 44 + 4 + 6, "\xff\xff\xff\xff", 4);
    damaged.push_back(hugeParams);

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE(i < good.size() ? "cut at " + std::to_string(i) : "case " + std::to_string(i - good.size()));
        CGeometryRes geometry(GeometryPath("data\\meshes\\damaged"));
        ChunkArray chunks;
        // Five chunks and one mesh match neither count in the file, which has two of each, so any
        // write to these arrays shows.
        chunks.Resize(5);
        ChunkMaterialArray materials;
        MeshArray meshes;
        meshes.Resize(1);
        EXPECT_FALSE(ReadMetaBytes(geometry, damaged[i], chunks, materials, meshes));
        EXPECT_EQ(5u, chunks.Count());
        EXPECT_EQ(1u, meshes.Count());
        // Many of the cuts come after the set names, so names handed to the geometry before the
        // whole file was accepted would be found here.
        EXPECT_EQ(nullptr, geometry.GetMaterialSets());
    }
}

TEST(GeometryMeta, SetNamesGiveTheSetCount)
{
    struct SCase
    {
        std::vector<std::string> names;
        bool hasList;
        uint32_t setCount;
    };
    // No names and one name both give a set count of 1; only the presence of the list tells them
    // apart.
    const SCase cases[] = {{{}, false, 1}, {{"summer"}, true, 1}, {{"summer", "snow"}, true, 2}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.names.size());
        CGeometryRes geometry(GeometryPath("data\\meshes\\sets"));
        ChunkArray chunks;
        chunks.Resize(5); // resized to the file's two chunks
        ChunkMaterialArray materials;
        MeshArray meshes;
        ASSERT_TRUE(ReadMetaBytes(geometry, WithSets(TwoChunkBox(), test.names), chunks, materials, meshes));
        EXPECT_EQ(2u, chunks.Count());
        EXPECT_EQ(2u * test.setCount, materials.Count());
        ASSERT_EQ(test.hasList, geometry.GetMaterialSets() != nullptr);
        EXPECT_EQ(test.setCount, geometry.GetMaterialSetCount());
        // The list is null when the file names no sets, so it may be read only in the other cases.
        if (test.hasList)
        {
            EXPECT_STREQ(test.names.back().c_str(), geometry.GetMaterialSets()->Back().c_str());
        }
    }
}

namespace
{
// The text form as the water bake writes it, with a second chunk.
const std::string TextMeta = "[Geometry]\r\nMeshes = 1\r\nVertices = 40\r\nIndices = 30\r\nVertexFormat = 1\r\n"
                             "[Mesh]\r\nName = \"Mesh01\"\r\nChunkStart = 0\r\nChunkCount = 2\r\nChildNum = 0\r\n"
                             "Bounds = ( -500.000000, -500.000000, -5.000000 )( 500.000000, 500.000000, 5.000000 )\r\n"
                             "[Chunk]\r\nBaseIndex = 0\r\nStartIndex = 0\r\nPrimCount = 8\r\n"
                             "Bounds = ( -1.5, -2, -3 )( 4, 5, 6 )\r\nMaterial = \"water_ss\"\r\n"
                             "[Chunk]\nBaseIndex = 4\nStartIndex = 24\nPrimCount = 2\nMaterial = \"foam\"\n";

// Swaps the first occurrence only, so a key that both chunks have is changed in the first unless
// the pattern includes its value. A pattern that is not found fails the test and returns the text
// unchanged; otherwise a misspelt case would go on testing the good text.
std::string Replaced(const std::string& from, const std::string& to)
{
    std::string text = TextMeta;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
} // namespace

TEST(GeometryMeta, TextFormReadsTheBakedLayout)
{
    SGeometryMeta meta;
    // The second chunk ends its lines with a bare newline and has no bounds, and both are
    // accepted. The chunks fill the 30 indices exactly: 8 triangles take 0 to 23, and 2 more from
    // 24 take the rest.
    ASSERT_TRUE(ReadMetaText(TextMeta.data(), TextMeta.size(), meta));
    EXPECT_EQ(meta.m_numVertices, 40u);
    EXPECT_EQ(meta.m_numIndices, 30u);
    EXPECT_EQ(meta.m_vertexFormat, VF_WATER);
    ASSERT_EQ(meta.m_meshes.Count(), 1u);
    EXPECT_EQ(meta.m_meshes[0].m_name, String("Mesh01"));
    EXPECT_EQ(meta.m_meshes[0].m_chunkCount, 2u);
    EXPECT_EQ(meta.m_meshes[0].m_bounds.min, Vec3(-500, -500, -5));
    EXPECT_EQ(meta.m_meshes[0].m_bounds.max, Vec3(500, 500, 5));
    ASSERT_EQ(meta.m_chunks.Count(), 2u);
    ASSERT_EQ(meta.m_chunkMaterials.Count(), 2u);
    EXPECT_EQ(meta.m_chunks[0].m_primCount, 8u);
    EXPECT_EQ(meta.m_chunks[0].m_bounds.min, Vec3(-1.5f, -2, -3));
    EXPECT_EQ(meta.m_chunks[1].m_baseIndex, 4u);
    EXPECT_EQ(meta.m_chunks[1].m_startIndex, 24u);
    // The Material key ends up as the string parameter of that name, just where the binary form
    // puts it.
    EXPECT_EQ(meta.m_chunkMaterials[0].m_stringParams.Find(String("Material"))->second, String("water_ss"));
    EXPECT_EQ(meta.m_chunkMaterials[1].m_stringParams.Find(String("Material"))->second, String("foam"));

    // Unknown keys and sections are passed over.
    const std::string extra =
        Replaced("ChildNum = 0\r\n", "ChildNum = 0\r\nColour = red\r\n[Notes]\r\nAny = thing\r\n[Mesh]\r\n");
    EXPECT_FALSE(ReadMetaText(extra.data(), extra.size(), meta)) << "a second mesh beyond Meshes";
    // The mesh's Bounds line now comes after [Notes] and is skipped with that section, so a mesh
    // without bounds is accepted as well.
    const std::string unknown =
        Replaced("ChildNum = 0\r\n", "ChildNum = 0\r\nColour = red\r\n[Notes]\r\nAny = thing\r\n");
    EXPECT_TRUE(ReadMetaText(unknown.data(), unknown.size(), meta));
}

TEST(GeometryMeta, DamagedTextIsRefusedWithoutTouchingThePlaces)
{
    // Each entry breaks one thing in a text that otherwise reads well. With 29 indices the second
    // chunk, 24 + 6 = 30, is one too long; a start of 4294967295 would wrap to 5 in 32 bits. 1e39
    // is beyond the range of a float. The last pattern matches the second chunk, because the first
    // has a carriage return after its bracket.
    const std::vector<std::string> damaged = {
        "",
        Replaced("[Geometry]\r\n", ""),                         // keys before any section
        Replaced("Meshes = 1", "Meshes = 0"),                   // more meshes than it says
        Replaced("Meshes = 1", "Meshes = 70000"),               // too many to say
        Replaced("Indices = 30", "Indices = 29"),               // a chunk past the indices
        Replaced("StartIndex = 24", "StartIndex = 4294967295"), // no wrap-around
        Replaced("StartIndex = 24", "StartIndex = 4294967296"), // too large for 32 bits
        Replaced("ChunkCount = 2", "ChunkCount = 3"),           // a mesh past the chunks
        Replaced("VertexFormat = 1", "VertexFormat = 99"),      // no such format
        Replaced("Vertices = 40", "Vertices = -40"),
        Replaced("Vertices = 40", "Vertices = 40x"),
        Replaced("Vertices = 40", "Vertices ="),
        Replaced("Vertices = 40", "Vertices 40"), // no equals sign
        Replaced("\"Mesh01\"", "Mesh01"),         // a name without quotes
        Replaced("\"Mesh01\"", "\"Mesh\"01\""),
        Replaced("( -1.5, -2, -3 )( 4, 5, 6 )", "( -1.5, -2, -3 )( 4, 5 )"),
        Replaced("( -1.5, -2, -3 )( 4, 5, 6 )", "( -1.5, -2, nan )( 4, 5, 6 )"),
        Replaced("( -1.5, -2, -3 )( 4, 5, 6 )", "( -1.5, -2, -3 )( 4, 5, 6 ) x"),
        Replaced("( -1.5, -2, -3 )( 4, 5, 6 )", "( 1e39, -2, -3 )( 4, 5, 6 )"),
        Replaced("[Chunk]\nBaseIndex", "[Chunk\nBaseIndex"), // an unclosed section
    };
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE(i);
        SGeometryMeta meta;
        // Seven indices and three chunks occur in none of the texts, so finding them again shows
        // that nothing was written.
        meta.m_numIndices = 7;
        meta.m_chunks.Resize(3);
        EXPECT_FALSE(ReadMetaText(damaged[i].data(), damaged[i].size(), meta));
        EXPECT_EQ(meta.m_numIndices, 7u);
        EXPECT_EQ(meta.m_chunks.Count(), 3u);
    }
    SGeometryMeta meta;
    // A null pointer with length 0 must be refused like the empty text at the head of the list.
    EXPECT_FALSE(ReadMetaText(nullptr, 0, meta));
}
