/*
 * Checks CGeometryRes against mesh files that MeshWriter builds in memory, comparing what the
 * resource hands back with the mesh data it was made from. Most tests build or alter an SMeshData,
 * store its metadata (.metabin) and raw data (.qzm) under a path, load the path through the
 * fixture's manager, check accessors, log messages and the fake renderer's records, and release
 * with RemoveRef(0). The suffix of the name chooses the route: (CPU) keeps the raw data in memory,
 * (DESC) stops at the metadata, and a plain name asks the renderer for an object. The two files
 * are stored separately, so a test can damage or leave out either one. Tests of name parsing, set
 * lists and statistics construct the resource directly, without the manager.
 */
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManager.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using MeshWriter::SMeshData;

namespace
{
// The fixture brings together AddMesh of CGeometryTest and the recording renderer m_render, so one
// test can feed files in and see what the render side was asked for.
class GeometryRes : public TFakeRenderTest<CGeometryTest>
{
protected:
    void TearDown() override
    {
        // The last release of a plain geometry reaches the fake renderer, so the manager is
        // emptied while the base fixture is still up. Its own destructor would run only after
        // TearDown has finished.
        m_manager.Shutdown();
        TFakeRenderTest::TearDown();
    }

    // Takes a reference, which the test gives back with RemoveRef(0). After the last release the
    // manager still knows the object, and the next Get of the same name returns the same pointer
    // and loads it again.
    CGeometryRes* Get(const char* name) { return m_manager.GetRes(String(name), 0); }

    // GoogleTest builds a new fixture for each test, so no resource or reference count carries
    // over from one test to the next.
    CResourceManager<CGeometryRes> m_manager{""};
};

// Compares bit for bit, which is stricter than comparing floats: 0.0f and -0.0f would differ. That
// fits here, since the vertices should come back from the file as the same bytes.
bool SameVertex(const MeshVertex& a, const MeshVertex& b) { return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0; }

// A mesh of count vertices whose x coordinate is their number.
SMeshData NumberedVertices(uint32_t count)
{
    // The plane supplies the chunk, material and mesh entries; just its vertices are replaced, so
    // a caller that needs matching indices sets them itself.
    SMeshData mesh = MeshWriter::MakePlane("Plane", 1.0f, "m");
    mesh.vertices.resize(count);
    // Small whole numbers are exact in a float, so a test can tell with EXPECT_EQ which vertex it
    // was given: vertex 104 has x equal to 104.0f.
    for (uint32_t i = 0; i < count; ++i)
        mesh.vertices[i].m_position[0] = static_cast<float>(i);
    return mesh;
}
} // namespace

// The resource is only constructed here, never loaded, so no files are needed and the test sees
// just what the constructor makes of the name.
TEST_F(GeometryRes, LoadSuffixSetsTheFlagAndShortensThePath)
{
    struct SCase
    {
        const char* name;
        const char* path;
        uint32_t flag;
    };
    // An unknown suffix is still cut from the path but sets no flag. In "rock(cpu" the text after
    // the bracket is "cpu"; without its last character it is "cp", which matches no flag. A name
    // that is all suffix leaves an empty path and still sets its flag.
    const SCase cases[] = {
        {"data\\meshes\\rock(cpu)", "data\\meshes\\rock", CGeometryBaseRes::LOAD_FLAG_CPU},
        {"data\\meshes\\rock(desc)", "data\\meshes\\rock", CGeometryBaseRes::LOAD_FLAG_DESC},
        {"data\\meshes\\rock(nodecals)", "data\\meshes\\rock", CGeometryBaseRes::LOAD_FLAG_NODECALS},
        {"data\\meshes\\rock(foo)", "data\\meshes\\rock", 0},
        {"data\\meshes\\rock(cpu", "data\\meshes\\rock", 0}, // the last character is dropped, whatever it is
        {"data\\meshes\\rock", "data\\meshes\\rock", 0},
        {"(cpu)", "", CGeometryBaseRes::LOAD_FLAG_CPU},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CGeometryRes geometry(GeometryPath(test.name));
        EXPECT_STREQ(test.path, geometry.GetPath().AsString().c_str());
        EXPECT_EQ(test.flag, geometry.GetLoadFlags());
    }
}

// Follows a CPU copy from load to release: names, bounds, triangles, whole vertex and index
// arrays, and then the empty state.
TEST_F(GeometryRes, CpuBoxLoadsAndItsTrianglesReadBack)
{
    const SMeshData box = MeshWriter::MakeBox("Box", 0.5f, "crate");
    AddMesh("data\\meshes\\box", box);

    // The suffix is given in capitals on purpose: the lookup below uses the lowered form and must
    // find the same object.
    CGeometryRes* geometry = Get("data\\meshes\\box(CPU)");
    ASSERT_NE(nullptr, geometry);
    // Registered under the lowered name with the suffix; files found without it.
    EXPECT_EQ(geometry, m_manager.FindRes(GeometryPath("data\\meshes\\box(cpu)")));
    EXPECT_STREQ("data\\meshes\\box", geometry->GetPath().AsString().c_str());
    EXPECT_TRUE(geometry->IsMetaLoaded());
    EXPECT_TRUE(m_render.m_geometryCreated.empty()) << "a CPU copy needs no render object";
    EXPECT_EQ(0, geometry->GetRenderObjectIndex());

    ASSERT_EQ(1u, geometry->GetNumChunks());
    EXPECT_STREQ("Box", geometry->GetChunks()[0].m_name.c_str());
    ASSERT_EQ(1u, geometry->GetChunkMaterials().Count());
    EXPECT_STREQ("crate", geometry->GetChunkMaterialName(0, 0).c_str());
    ASSERT_NE(nullptr, geometry->GetMesh(String("Box")));
    // The box was made with 0.5f, which is half its side, so the bounds run from -0.5 to 0.5 on
    // each axis.
    EXPECT_EQ(Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), geometry->GetMesh(String("Box"))->m_bounds);

    ASSERT_EQ(12u, geometry->GetNumTris(0));
    // Triangle 3, corner 1 is expected to be the vertex named by index 3 * 3 + 1 = 10. The formula
    // leaves out the chunk's start and base index, so it suits only a chunk where both are 0;
    // TriangleCornersAddTheBaseIndex covers the others.
    for (uint32_t tri = 0; tri < 12; ++tri)
    {
        MeshVertex corners[3];
        ASSERT_TRUE(geometry->GetTri(0, tri, corners));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SameVertex(box.vertices[box.indices[3 * tri + i]], corners[i])) << tri << " " << i;
    }
    unsigned int count = 0;
    MeshVertex* vertices = nullptr;
    geometry->GetVertices(&count, &vertices);
    // Six faces of four corners give 24 vertices, and 12 triangles of three corners give the 36
    // indices checked below.
    EXPECT_EQ(24u, count);
    EXPECT_TRUE(SameVertex(box.vertices[5], vertices[5]));
    unsigned short* indices = nullptr;
    geometry->GetIndicies(&count, &indices);
    ASSERT_EQ(36u, count);
    EXPECT_EQ(0, std::memcmp(box.indices.data(), indices, 36 * sizeof(unsigned short)));

    // The resource object outlives its last reference, so its empty state can be checked. Its raw
    // data does not, so the vertices and indices pointers taken above are not read after this.
    geometry->RemoveRef(0);
    EXPECT_EQ(nullptr, geometry->GetRawData());
    EXPECT_EQ(0u, geometry->GetNumChunks());
    EXPECT_EQ(nullptr, geometry->GetMesh(String("Box")));
    // Nothing was created on the render side, so the release must not discard anything there.
    EXPECT_TRUE(m_render.m_geometryDiscarded.empty());
}

// Without a suffix the resource keeps its metadata and leaves the raw file to the renderer, which
// gets the file's name and not its bytes.
TEST_F(GeometryRes, PlainLoadAsksTheRendererAndReleaseDiscards)
{
    AddMesh("data\\meshes\\plain", MeshWriter::MakeBox("Box", 1.0f, "crate"));

    CGeometryRes* geometry = Get("data\\meshes\\plain");
    ASSERT_EQ(1u, m_render.m_geometryCreated.size());
    // Copied by value, because the second load below appends to m_geometryCreated and a reference
    // into the vector could dangle.
    const uint16_t slot = m_render.m_geometryCreated[0].m_slot;
    EXPECT_EQ(slot, geometry->GetRenderObjectIndex());
    EXPECT_EQ("data\\meshes\\plain.qzm", m_render.m_geometryCreated[0].m_rawFile);
    EXPECT_TRUE(geometry->IsGPULoaded()) << "the render side's answer for the resource's object";
    EXPECT_EQ(nullptr, geometry->GetRawData());
    EXPECT_EQ(1u, geometry->GetNumChunks());

    geometry->RemoveRef(0);
    // Comparing the whole vector proves that there was exactly one discard and that it named the
    // slot created above.
    EXPECT_EQ(std::vector<uint16_t>{slot}, m_render.m_geometryDiscarded);
    EXPECT_EQ(0u, geometry->GetChunkMaterials().Count());
    EXPECT_FALSE(geometry->IsMetaLoaded());

    // The next first reference loads it again.
    EXPECT_EQ(geometry, Get("data\\meshes\\plain"));
    // The record of created objects keeps growing over both loads, so the reload is entry 1. Its
    // slot is compared with that entry and not with the old slot, since a new object may get
    // another one.
    ASSERT_EQ(2u, m_render.m_geometryCreated.size());
    EXPECT_EQ(m_render.m_geometryCreated[1].m_slot, geometry->GetRenderObjectIndex());
    EXPECT_TRUE(geometry->IsGPULoaded());
    EXPECT_EQ(1u, geometry->GetChunkMaterials().Count());
    geometry->RemoveRef(0);
}

// A description counts as loaded in the statistics although it holds neither raw data nor a render
// object.
TEST_F(GeometryRes, DescriptionOnlyHasNoRawDataOrRenderObject)
{
    AddMesh("data\\meshes\\desc", MeshWriter::MakeBox("Box", 1.0f, "crate"));
    CGeometryRes* geometry = Get("data\\meshes\\desc(DESC)");
    EXPECT_EQ(1u, geometry->GetNumChunks());
    EXPECT_NE(nullptr, geometry->GetMesh(String("Box")));
    EXPECT_EQ(nullptr, geometry->GetRawData());
    EXPECT_EQ(0, geometry->GetRenderObjectIndex());
    CResStats stats;
    geometry->GetStats(stats);
    EXPECT_TRUE(stats.loaded);
    geometry->RemoveRef(0);
}

// Each failing load must log exactly one error and still hand back a resource that can be queried
// and released. No render object may be asked for, because the metadata that describes it did not
// arrive.
TEST_F(GeometryRes, MissingOrDamagedMetadataDrawsNothing)
{
    struct SCase
    {
        const char* name;
        bool damaged;
        bool cpu;
    };
    // The first name has no files at all, the second has only its raw file, and the third has
    // metadata that is one byte short. The first two are reported as missing, the third as
    // damaged.
    const SCase cases[] = {{"data\\meshes\\gone", false, false},
                           {"data\\meshes\\gone2(CPU)", false, true},
                           {"data\\meshes\\cut", true, false}};
    // The raw size of 840 expected below follows from this box's vertex and index counts, so
    // another mesh here would need another number.
    const SMeshData box = MeshWriter::MakeBox("Box", 1.0f, "crate");
    AddFile("data\\meshes\\gone2.qzm", AsText(MeshWriter::WriteQzm(box)));
    std::string cut = AsText(MeshWriter::WriteMetabin(box));
    cut.resize(cut.size() - 1);
    AddFile("data\\meshes\\cut.metabin", cut);
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Clearing the recorder for each case keeps the count of one error from including those of
        // earlier cases.
        m_recorder.m_messages.clear();
        CGeometryRes* geometry = Get(test.name);
        ASSERT_NE(nullptr, geometry);
        const std::vector<std::string> errors = Logged(LOG_ERROR);
        ASSERT_EQ(1u, errors.size());
        const std::string path = geometry->GetPath().AsString().c_str();
        EXPECT_EQ("Binary meta data for mesh '" + path + (test.damaged ? "' is damaged!\n" : "' is missing!\n"),
                  errors[0]);
        EXPECT_FALSE(geometry->IsMetaLoaded());
        EXPECT_EQ(0u, geometry->GetNumChunks());
        EXPECT_TRUE(m_render.m_geometryCreated.empty());
        // The raw file is read for a CPU copy all the same, as of the mesh
        // vertex format: the 856 bytes less the header.
        EXPECT_EQ(test.cpu ? 840u : 0u, geometry->GetRawDataSize());
        geometry->RemoveRef(0);
        EXPECT_TRUE(m_render.m_geometryDiscarded.empty());
    }
}

TEST_F(GeometryRes, RawDataSkipsTheHeaderOfMeshAndWaterFiles)
{
    struct SCase
    {
        const char* name;
        uint8_t format;
        size_t fileSize;
        bool read;
        uint32_t rawSize;
    };
    // Mesh and water files lose 16 bytes, 1016 - 16 = 1000, while a skinned file keeps all 1016.
    // Ten bytes cannot hold the header, so the read fails. Exactly 16 bytes is a success with
    // nothing left: the size is 0 but the pointer is not null.
    const SCase cases[] = {{"data\\meshes\\raw0", VF_MESH, 1016, true, 1000},
                           {"data\\meshes\\raw1", VF_WATER, 1016, true, 1000},
                           {"data\\meshes\\raw2", VF_SKINNED, 1016, true, 1016},
                           {"data\\meshes\\raw3", VF_WATER, 10, false, 0},
                           {"data\\meshes\\raw4", VF_WATER, 16, true, 0}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SMeshData mesh = MeshWriter::MakePlane("Plane", 1.0f, "water");
        mesh.vertexFormat = test.format;
        const std::string path = test.name;
        AddFile(path + ".metabin", AsText(MeshWriter::WriteMetabin(mesh)));
        AddFile(path + ".qzm", std::string(test.fileSize, 'q'));
        CGeometryRes* geometry = Get((path + "(CPU)").c_str());
        EXPECT_EQ(test.rawSize, geometry->GetRawDataSize());
        EXPECT_EQ(test.read, geometry->GetRawData() != nullptr);
        // Reading again after the load must give the same answer as the load did, for the failing
        // file too.
        EXPECT_EQ(test.read, geometry->ReadRawData());
        CResStats stats;
        geometry->GetStats(stats);
        // Only a lower bound is checked, so the reported memory may count more than the raw data.
        EXPECT_GE(stats.memory, test.rawSize);
        geometry->RemoveRef(0);
    }
}

// Triangle 2 of a chunk that starts at index 30 begins at 30 + 3 * 2 = 36. The indices there are
// 4, 9 and 2, and adding the base 100 gives vertices 104, 109 and 102. The uneven order also shows
// that corners are not sorted.
TEST_F(GeometryRes, TriangleCornersAddTheBaseIndex)
{
    SMeshData mesh = NumberedVertices(110);
    // The chunk's four triangles end at index 30 + 4 * 3 = 42, so the list is just long enough. In
    // the same way 110 vertices are just enough for vertex 109.
    mesh.indices.assign(42, 0);
    mesh.indices[36] = 4;
    mesh.indices[37] = 9;
    mesh.indices[38] = 2;
    mesh.chunks[0].baseIndex = 100;
    mesh.chunks[0].startIndex = 30;
    mesh.chunks[0].primCount = 4;
    AddMesh("data\\meshes\\based", mesh);
    CGeometryRes* geometry = Get("data\\meshes\\based(CPU)");
    MeshVertex corners[3];
    ASSERT_TRUE(geometry->GetTri(0, 2, corners));
    EXPECT_EQ(104.0f, corners[0].m_position[0]);
    EXPECT_EQ(109.0f, corners[1].m_position[0]);
    EXPECT_EQ(102.0f, corners[2].m_position[0]);
    geometry->RemoveRef(0);
}

// The accessors check the raw data against the metadata's counts and each
// corner against the vertex count before they read.
TEST_F(GeometryRes, AccessorsReadNothingOutsideTheRawData)
{
    struct SCase
    {
        const char* name;
        // A case may alter the mesh, the raw bytes or neither. The lambdas capture nothing, which
        // is what lets them convert to this plain function pointer.
        void (*change)(SMeshData& mesh, std::string& qzm);
        unsigned chunk, tri;
    };
    // Each case breaks one condition: raw data a byte short, a base index that pushes corners past
    // the last vertex, a triangle or chunk number past the end, and a format other than the mesh
    // one. With the huge base, index 1 plus 0xFFFFFFFF wraps to 0 in 32 bits, so a check made on
    // the wrapped sum would let it through.
    const SCase cases[] = {
        {"data\\meshes\\short", [](SMeshData&, std::string& qzm) { qzm.resize(qzm.size() - 1); }, 0, 0},
        {"data\\meshes\\base", [](SMeshData& m, std::string&) { m.chunks[0].baseIndex = 3; }, 0, 0},
        {"data\\meshes\\hugebase", [](SMeshData& m, std::string&) { m.chunks[0].baseIndex = 0xFFFFFFFFu; }, 0, 1},
        {"data\\meshes\\tri", [](SMeshData&, std::string&) {}, 0, 2},
        {"data\\meshes\\chunk", [](SMeshData&, std::string&) {}, 1, 0},
        {"data\\meshes\\water", [](SMeshData& m, std::string&) { m.vertexFormat = VF_WATER; }, 0, 0},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SMeshData mesh = MeshWriter::MakePlane("Plane", 1.0f, "m");
        // The raw bytes are made before the change runs, so a change to the mesh reaches only the
        // metadata and the two files then disagree.
        std::string qzm = AsText(MeshWriter::WriteQzm(mesh));
        test.change(mesh, qzm);
        const std::string path = test.name;
        AddFile(path + ".metabin", AsText(MeshWriter::WriteMetabin(mesh)));
        AddFile(path + ".qzm", qzm);
        CGeometryRes* geometry = Get((path + "(CPU)").c_str());
        MeshVertex corners[3] = {};
        EXPECT_FALSE(geometry->GetTri(test.chunk, test.tri, corners));
        // Only the short and water cases get here, where the vertex array as a whole must be
        // withheld. In the base cases just the corner sum is bad, and in the others just the
        // number asked for. A new case with chunk 0 and triangle 0 whose vertices stay readable
        // needs "base" in its name.
        if (std::string(test.name).find("base") == std::string::npos && test.chunk == 0 && test.tri == 0)
        {
            // Starts at 1 so that the 0 expected below can only have been written by GetVertices.
            unsigned int count = 1;
            MeshVertex* vertices = nullptr;
            geometry->GetVertices(&count, &vertices);
            EXPECT_EQ(0u, count);
            EXPECT_EQ(nullptr, vertices);
        }
        geometry->RemoveRef(0);
    }
}

TEST_F(GeometryRes, MeshesAreFoundByNameFirstOneWinning)
{
    SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, "crate");
    mesh.meshes.push_back(mesh.meshes[0]);
    mesh.meshes[1].childNum = 7;
    AddMesh("data\\meshes\\twins", mesh);
    CGeometryRes* geometry = Get("data\\meshes\\twins(DESC)");
    ASSERT_EQ(2u, geometry->GetMeshes().Count());
    // Both entries have the name "Box", so the test compares addresses to see which one was found.
    EXPECT_EQ(&geometry->GetMeshes()[0], geometry->GetMesh(String("Box")));
    EXPECT_EQ(nullptr, geometry->GetMesh(String("Lid")));
    geometry->RemoveRef(0);
}

TEST_F(GeometryRes, ChunkMaterialNamesCarryTheSetName)
{
    SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, "rock");
    mesh.setNames = {"summer", "snow"};
    // One chunk in two sets needs two material entries, one for each set.
    mesh.materials.resize(2);
    AddMesh("data\\meshes\\seasons", mesh);
    CGeometryRes* geometry = Get("data\\meshes\\seasons(DESC)");
    ASSERT_EQ(2u, geometry->GetMaterialSetCount());
    // The first set gives the bare name and the second puts its set name in front, "snow_rock". A
    // set or chunk number past the end gives an empty name and not an error.
    EXPECT_STREQ("rock", geometry->GetChunkMaterialName(0, 0).c_str());
    EXPECT_STREQ("snow_rock", geometry->GetChunkMaterialName(1, 0).c_str());
    EXPECT_TRUE(geometry->GetChunkMaterialName(2, 0).IsEmpty());
    EXPECT_TRUE(geometry->GetChunkMaterialName(0, 1).IsEmpty());
    geometry->RemoveRef(0);
    EXPECT_EQ(nullptr, geometry->GetMaterialSets());
}

TEST_F(GeometryRes, MaterialSetFileNamesTheSetsInFileOrder)
{
    // The Name under [Other] must not be picked up, and the last [MaterialSet] has no Name but
    // still counts as an empty entry, so the positions in the list match the sections in the file.
    AddFile("data\\meshes\\set.matset", "[MaterialSet]\r\nName = \"summer\"\r\n[Other]\r\nName = \"no\"\r\n"
                                        "[MaterialSet]\r\nName = \"snow\"\r\n[MaterialSet]\r\n");
    CGeometryRes geometry(GeometryPath("data\\meshes\\set"));
    ASSERT_TRUE(geometry.ReadMaterialSet());
    ASSERT_NE(nullptr, geometry.GetMaterialSets());
    const MaterialSetNames& names = *geometry.GetMaterialSets();
    ASSERT_EQ(3u, names.Count());
    EXPECT_STREQ("summer", names[0].c_str());
    EXPECT_STREQ("snow", names[1].c_str());
    EXPECT_TRUE(names[2].IsEmpty());
    ASSERT_EQ(2u, m_recorder.m_messages.size());
    EXPECT_EQ("resource", m_recorder.m_messages[0].m_channel);
    EXPECT_EQ("Loading matset data\\meshes\\set...\n", m_recorder.m_messages[0].m_text);
    // The rest of this message depends on the time taken, so only its start is compared.
    EXPECT_EQ(0u, m_recorder.m_messages[1].m_text.find("Loading matset took "));

    CGeometryRes missing(GeometryPath("data\\meshes\\nosets"));
    EXPECT_FALSE(missing.ReadMaterialSet());
    EXPECT_EQ(nullptr, missing.GetMaterialSets());
}

// A new set list replaces the one held; the old one is freed (the leak
// checker sees it otherwise).
TEST_F(GeometryRes, NewSetListsReplaceTheOldOne)
{
    AddFile("data\\meshes\\again.matset", "[MaterialSet]\r\nName = \"summer\"\r\n");
    CGeometryRes geometry(GeometryPath("data\\meshes\\again"));
    ASSERT_TRUE(geometry.ReadMaterialSet());
    // The second read finds a list already held, which is the state in which it has to be
    // replaced.
    ASSERT_TRUE(geometry.ReadMaterialSet());
    SMeshData mesh = MeshWriter::MakePlane("Plane", 1.0f, "m");
    mesh.setNames = {"wet", "dry"};
    mesh.materials.resize(2);
    // ReadMeta fills these local arrays, but the set list goes into the resource itself, and that
    // list is what the test is about.
    ChunkArray chunks;
    ChunkMaterialArray materials;
    MeshArray meshes;
    ASSERT_TRUE(ReadMetaBytes(geometry, MeshWriter::WriteMetabin(mesh), chunks, materials, meshes));
    // Had the lists been appended, the two reads and the metadata would give 1 + 1 + 2 = 4 names.
    ASSERT_EQ(2u, geometry.GetMaterialSetCount());
    EXPECT_STREQ("dry", (*geometry.GetMaterialSets())[1].c_str());
}

TEST_F(GeometryRes, LogStatsPadsThePathToColumn90)
{
    struct SCase
    {
        size_t length;
        size_t blanks;
    };
    // A path of 80 characters gets 90 - 80 = 10 blanks. One of 95 is already past the column and
    // is still set apart by 5 blanks.
    for (const SCase test : {SCase{80, 10}, SCase{95, 5}})
    {
        m_recorder.m_messages.clear();
        // The prefix "data\" is 5 characters long, so the filler makes up the rest of the wanted
        // length.
        const std::string path = "data\\" + std::string(test.length - 5, 'p');
        CGeometryRes geometry(GeometryPath(path.c_str()));
        geometry.LogStats();
        ASSERT_EQ(1u, m_recorder.m_messages.size());
        const std::string expected =
            path + std::string(test.blanks, ' ') + " ref#:   0 dep:   0 unloaded internal mem usage=        0\n";
        EXPECT_EQ(expected, m_recorder.m_messages[0].m_text);
    }
}

TEST_F(GeometryRes, TextMetadataStandsInForAMissingBinaryOne)
{
    const std::string text =
        "[Geometry]\r\nMeshes = 1\r\nVertices = 4\r\nIndices = 6\r\nVertexFormat = 1\r\n"
        "[Mesh]\r\nName = \"Mesh01\"\r\nChunkStart = 0\r\nChunkCount = 1\r\nChildNum = 0\r\n"
        "[Chunk]\r\nBaseIndex = 0\r\nStartIndex = 0\r\nPrimCount = 2\r\nMaterial = \"water_ss\"\r\n";
    struct SCase
    {
        const char* name;
        std::string meta;
        bool loaded;
    };
    // The last 30 characters are the 23 of the Material line and 7 of the PrimCount line, so the
    // torn text breaks off inside the key, after "PrimCoun".
    const SCase cases[] = {{"data\\meshes\\sea", text, true},
                           {"data\\meshes\\torn", text.substr(0, text.size() - 30), false}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_recorder.m_messages.clear();
        // No .metabin is stored for either name, which is what makes the loader turn to the text
        // form.
        AddFile(std::string(test.name) + ".meta", test.meta);
        CGeometryRes* geometry = Get(test.name);
        ASSERT_NE(nullptr, geometry);
        EXPECT_EQ(test.loaded, geometry->IsMetaLoaded());
        const std::vector<std::string> errors = Logged(LOG_ERROR);
        if (test.loaded)
        {
            EXPECT_TRUE(errors.empty());
            ASSERT_EQ(1u, geometry->GetNumChunks());
            // The text gives VertexFormat = 1, which must come out as the water format.
            EXPECT_EQ(VF_WATER, geometry->GetVertexFormat());
            EXPECT_EQ(String("water_ss"), geometry->GetChunkMaterialName(0, 0));
        }
        else
        {
            ASSERT_EQ(1u, errors.size());
            EXPECT_EQ("Text meta data for mesh '" + std::string(geometry->GetPath().AsString().c_str()) +
                          "' is damaged!\n",
                      errors[0]);
            // A text that breaks off must not leave the part read before the break behind as a
            // chunk.
            EXPECT_EQ(0u, geometry->GetNumChunks());
        }
        geometry->RemoveRef(0);
    }
}
