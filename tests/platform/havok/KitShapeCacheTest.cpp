// Shape cache blocks: a tree code and its mesh saved back to back in one
// stream load back block by block, each load stopping at its block's end,
// into objects their resources own;
// the loaded tree over the loaded mesh gives the same ray hits as the one
// saved, without a rebuild; cut and damaged blocks are refused without a
// crash, and a code that does not fit its mesh is rebuilt.
#include "platform/havok/KitFile.h"
#include "platform/havok/KitMeshWelding.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitTriangleUtil.h"
#include "platform/havok/KitWorld.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A bumpy grid of quads, one subpart of two triangles per quad, as a shape
// cache's caller keeps its buffers.
class CBumpyMesh
{
public:
    // The four corners of a quad take 12 floats and are not shared with its neighbours, so a
    // single list of six indices, each 0 to 3, serves the whole grid once a subpart's vertex base
    // points at its own quad. For side 3, quad 5 has column 2 and row 1: its first corner is (0.5,
    // -0.5) and its data starts at float 60.
    explicit CBumpyMesh(int side)
        : m_side(side)
    {
        const int quads = side * side;
        m_vertices.resize(size_t(quads) * 12);
        m_indices = {0, 1, 2, 0, 2, 3};
        for (int q = 0; q < quads; ++q)
        {
            const float x = float(q % side) - 0.5f * float(side);
            const float y = float(q / side) - 0.5f * float(side);
            const float corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int c = 0; c < 4; ++c)
            {
                float* at = m_vertices.data() + size_t(q) * 12 + size_t(c) * 3;
                at[0] = corners[c][0];
                at[1] = corners[c][1];
                // The height depends on x and y alone, so corners that neighbouring quads repeat
                // come out equal and the surface has no cracks. It stays within 0.7 of zero, well
                // inside the span of the rays in CastRays.
                at[2] = 0.4f * std::sin(1.3f * at[0]) + 0.3f * std::cos(0.7f * at[1]);
            }
        }
    }

    // Points the mesh's subparts at the buffers, as after a load.
    void Fill(hkpExtendedMeshShape* mesh) const
    {
        // The count comes from the mesh, so a mesh with more subparts than this grid has quads
        // would be pointed past the end of the vertices. The mesh keeps bare pointers into both
        // vectors: this object must outlive it, and the vectors must not be resized meanwhile.
        for (int q = 0; q < mesh->getNumTrianglesSubparts(); ++q)
        {
            hkpExtendedMeshShape::TrianglesSubpart& part = mesh->getTrianglesSubpartAt(q);
            part.m_vertexBase = m_vertices.data() + size_t(q) * 12;
            part.m_numVertices = 4;
            part.m_indexBase = m_indices.data();
            part.m_numTriangles = 2;
        }
    }

    // Returns a mesh with one reference, which the caller gives back. Radius, key bits and user
    // data are set apart from what the constructor is given (16 bits against 12), and subpart q
    // carries user data 100 + q, so a test can tell values read from a block from defaults.
    hkpExtendedMeshShape* Make() const
    {
        auto* mesh = new hkpExtendedMeshShape(hkConvexShapeDefaultRadius, 12);
        mesh->setNumBitsForSubpartIndex(16);
        mesh->setRadius(0.01f);
        mesh->setUserData(7);
        for (int q = 0; q < m_side * m_side; ++q)
        {
            hkpExtendedMeshShape::TrianglesSubpart part;
            part.m_userData = hkUlong(100 + q);
            mesh->addTrianglesSubpart(part);
        }
        Fill(mesh);
        return mesh;
    }

    int m_side;
    std::vector<float> m_vertices;
    std::vector<hkUint16> m_indices;
};

// Reads a stream in pieces no larger than its step and tells how far it got.
class CStepReader : public hkStreamReader
{
public:
    CStepReader(const Bytes& bytes, int step)
        : m_bytes(bytes)
        , m_step(step)
    {
    }
    // Stays true at the end of the bytes too: the end shows only as a read that returns 0.
    hkBool isOk() const override { return true; }
    // Gives the smallest of what is asked, the step and what is left, so a request may come back
    // short and the loader has to ask again. With a step of 7, a request for 20 bytes takes reads
    // of 7, 7 and 6. As the count never exceeds what is left, m_at cannot pass the end and the
    // unsigned subtraction does not wrap.
    int read(void* buffer, int numBytes) override
    {
        int count = numBytes < m_step ? numBytes : m_step;
        count = count < int(m_bytes.size() - m_at) ? count : int(m_bytes.size() - m_at);
        if (count > 0)
            std::memcpy(buffer, m_bytes.data() + m_at, size_t(count));
        m_at += size_t(count);
        return count;
    }
    size_t m_at = 0;

private:
    // A reference, not a copy: the bytes must be a variable that outlives the reader.
    const Bytes& m_bytes;
    int m_step;
};

// The object comes in untyped, so the compiler cannot catch a class that does not match it;
// callers pair them by hand. A failed save marks the test as failed but does not stop it, and the
// bytes written so far are returned.
Bytes SaveBlock(const void* object, const hkClass& objectClass)
{
    KitWriter::CByteStreamWriter writer;
    EXPECT_EQ(hkSerializeUtil::save(object, objectClass, &writer, hkSerializeUtil::SaveOptions(8)), HK_SUCCESS);
    return writer.bytes;
}

// Looks the contents up by class name, which is what makes the cast from an untyped pointer valid;
// a resource holding another class gives null. The pointer carries no new reference and lasts only
// as long as the resource.
template <class T>
T* Contents(hkResource* resource)
{
    return static_cast<T*>(resource->getContentsPointer(T::staticClass().getName(),
                                                        hkBuiltinTypeRegistry::getInstance().getTypeInfoRegistry()));
}

// Rays straight down and slanted over the mesh, through a world holding
// only the tree as a fixed body: fraction and key of each (or no hit).
std::vector<std::pair<hkReal, hkpShapeKey>> CastRays(const hkpShape* tree, int side)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    SKitScene::Add(world, SKitScene::MakeBody(tree, hkVector4f(), hkpMotion::MOTION_FIXED));
    std::vector<std::pair<hkReal, hkpShapeKey>> hits;
    // The grid of rays reaches half a unit past the mesh on each side, so some rays miss. For side
    // 3 the mesh spans -1.5 to 1.5 and the rays start from -2 to 2: 11 steps in x by 10 in y, 110
    // rays.
    const float half = 0.5f * float(side);
    // Steps of 0.37 and 0.41 do not divide the unit quads evenly, so the rays fall on varied
    // places of the triangles rather than the same spot in each.
    for (float x = -half - 0.5f; x <= half + 0.5f; x += 0.37f)
        for (float y = -half - 0.5f; y <= half + 0.5f; y += 0.41f)
        {
            hkpWorldRayCastInput input;
            input.m_from.set(x, y, 3.0f);
            input.m_to.set(x + 0.6f * std::sin(x), y - 0.4f, -3.0f);
            hkpWorldRayCastOutput output;
            world->castRay(input, output);
            // A miss is stored as a fraction of -1, which no hit can have, with the invalid key.
            // Each ray thus leaves one entry, and two lists from the same side can be compared
            // element by element.
            hits.push_back(output.hasHit() ? std::make_pair(output.m_hitFraction, output.m_shapeKeys[0])
                                           : std::make_pair(hkReal(-1), HK_INVALID_SHAPE_KEY));
        }
    world->removeReference();
    return hits;
}

// The caller gets one reference to the tree and keeps its own to the mesh and the code. The code
// may be null, as in the welding test at the end.
hkpMoppBvTreeShape* MakeTree(const hkpExtendedMeshShape* mesh, const hkpMoppCode* code)
{
    return new hkpMoppBvTreeShape(mesh, code);
}

// Depends on the wording of the report: if the message stops containing this word, the test that
// expects no rebuild passes without checking anything.
bool Rebuilt(const std::vector<std::string>& reports)
{
    for (const std::string& report : reports)
        if (report.find("rebuilt") != std::string::npos)
            return true;
    return false;
}

// Adds nothing to the base fixture, whose m_kit gathers the reports that the tests read.
class KitShapeCache : public CKitTest
{
};

TEST_F(KitShapeCache, BlocksLoadBackToBackAndTheLoadedTreeHitsAsTheSavedOne)
{
    // 33 x 33 quads take the unquantized hierarchy, 3 x 3 the quantized one.
    for (int side : {3, 33})
    {
        SCOPED_TRACE(side);
        const CBumpyMesh buffers(side);
        hkpExtendedMeshShape* mesh = buffers.Make();
        hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
        ASSERT_TRUE(code->hasTree());
        hkpMoppBvTreeShape* tree = MakeTree(mesh, code);

        // The code goes first and the mesh second; the two loads below must follow the same order,
        // since a block is taken from wherever the reader stands.
        Bytes stream = SaveBlock(code, hkpMoppCode::staticClass());
        const Bytes meshBlock = SaveBlock(mesh, hkpExtendedMeshShape::staticClass());
        stream.insert(stream.end(), meshBlock.begin(), meshBlock.end());
        // Four more bytes follow the blocks, so a loader that reads ahead would move the reader
        // past the second block's end and fail the position check.
        const Bytes after = {'n', 'e', 'x', 't'};
        stream.insert(stream.end(), after.begin(), after.end());

        // Pieces of 7 bytes end inside the 8 bytes that precede a block's payload, so even these
        // cannot arrive in one read.
        CStepReader reader(stream, 7);
        const hkSerializeUtil::LoadOptions options(hkSerializeUtil::LoadOptions::LOAD_FAIL_IF_VERSIONING);
        hkResource* codeResource = hkSerializeUtil::load(&reader, nullptr, options);
        hkResource* meshResource = hkSerializeUtil::load(&reader, nullptr, options);
        ASSERT_TRUE(codeResource && meshResource);
        EXPECT_EQ(reader.m_at, stream.size() - after.size()) << "each load stops at its block's end";

        hkpMoppCode* loadedCode = Contents<hkpMoppCode>(codeResource);
        hkpExtendedMeshShape* loadedMesh = Contents<hkpExtendedMeshShape>(meshResource);
        ASSERT_TRUE(loadedCode && loadedMesh);
        // Asking for the wrong class has to give null, not the mesh under a code's type.
        EXPECT_EQ(Contents<hkpMoppCode>(meshResource), nullptr);
        EXPECT_EQ(loadedMesh->getRadius(), 0.01f);
        EXPECT_EQ(loadedMesh->getNumBitsForSubpartIndex(), 16);
        EXPECT_EQ(loadedMesh->getUserData(), 7u);
        ASSERT_EQ(loadedMesh->getNumTrianglesSubparts(), side * side);
        const hkpExtendedMeshShape::TrianglesSubpart& last = loadedMesh->getTrianglesSubpartAt(side * side - 1);
        EXPECT_EQ(last.m_userData, hkUlong(100 + side * side - 1));
        EXPECT_EQ(last.m_stridingType, hkpExtendedMeshShape::INDICES_INT16);
        // Three floats of 4 bytes make the vertex stride 12, and three 16-bit indices make the
        // index stride 6.
        EXPECT_EQ(last.m_vertexStriding, 12);
        EXPECT_EQ(last.m_indexStriding, 6);
        EXPECT_EQ(last.m_vertexBase, nullptr) << "buffers are the caller's to give again";

        // The buffers go in before the tree is made, because the tree's constructor is where a
        // code that does not fit its mesh gets noticed and rebuilt.
        buffers.Fill(loadedMesh);
        hkpMoppBvTreeShape* loadedTree = MakeTree(loadedMesh, loadedCode);
        // The resource owns what it loaded: the reference the tree took may
        // be given back, and releasing both later frees the mesh once.
        EXPECT_FALSE(loadedMesh->isReferenceCounted());
        loadedMesh->removeReference();
        const auto hits = CastRays(tree, side);
        // Both hits and misses must be present, or two lists of nothing but misses would compare
        // equal and prove nothing. Of the 110 rays for side 3, more than 27 have to hit.
        const auto misses = std::count(hits.begin(), hits.end(), std::make_pair(hkReal(-1), HK_INVALID_SHAPE_KEY));
        EXPECT_GT(misses, 0);
        EXPECT_GT(hits.size() - size_t(misses), hits.size() / 4);
        // Fractions are compared exactly, without a tolerance: the same tree over the same
        // vertices should do the same arithmetic.
        EXPECT_EQ(CastRays(loadedTree, side), hits);
        // A rebuilt tree could give the same hits, so equal hits alone do not show that the saved
        // tree was used; the lack of a report does.
        EXPECT_FALSE(Rebuilt(m_kit.Reports()));

        // The tree goes before the resources, as it refers to the code and mesh they own.
        loadedTree->removeReference();
        codeResource->removeReference();
        meshResource->removeReference();
        tree->removeReference();
        code->removeReference();
        mesh->removeReference();
    }
}

TEST_F(KitShapeCache, ALoadedMeshWithoutItsBuffersIsEmpty)
{
    const CBumpyMesh buffers(2);
    hkpExtendedMeshShape* mesh = buffers.Make();
    const Bytes block = SaveBlock(mesh, hkpExtendedMeshShape::staticClass());
    // The block is a copy of the mesh's data, so the mesh can go before the load.
    mesh->removeReference();
    hkResource* resource = hkSerializeUtil::load(block.data(), int(block.size()));
    ASSERT_NE(resource, nullptr);
    hkpExtendedMeshShape* loaded = resource->getContents<hkpExtendedMeshShape>();
    // The loaded mesh still counts four subparts, but they have no vertices or indices; building a
    // code and a tree over it must cope with that.
    hkpMoppCode* code = hkpMoppUtility::buildCode(loaded, hkpMoppCompilerInput());
    hkpMoppBvTreeShape* tree = MakeTree(loaded, code);
    for (const auto& hit : CastRays(tree, 2))
        EXPECT_EQ(hit.second, HK_INVALID_SHAPE_KEY);
    tree->removeReference();
    code->removeReference();
    resource->removeReference();
}

TEST_F(KitShapeCache, ACodeThatDoesNotFitItsMeshIsRebuilt)
{
    // A code over 3 x 3 quads under a tree over 2 x 2: its leaves name
    // subparts the mesh does not have.
    const CBumpyMesh small(2);
    const CBumpyMesh large(3);
    hkpExtendedMeshShape* smallMesh = small.Make();
    hkpExtendedMeshShape* largeMesh = large.Make();
    hkpMoppCode* largeCode = hkpMoppUtility::buildCode(largeMesh, hkpMoppCompilerInput());
    hkpMoppCode* smallCode = hkpMoppUtility::buildCode(smallMesh, hkpMoppCompilerInput());
    // Subparts are numbered from 0, so the large code can name 4 to 8 where the small mesh has
    // only 0 to 3. The constructor has to find this out before a ray follows such a leaf.
    hkpMoppBvTreeShape* misfit = MakeTree(smallMesh, largeCode);
    EXPECT_TRUE(Rebuilt(m_kit.Reports()));
    hkpMoppBvTreeShape* fitting = MakeTree(smallMesh, smallCode);
    // After the rebuild the misfit must match a tree made with the right code in keys as well as
    // fractions.
    EXPECT_EQ(CastRays(misfit, 2), CastRays(fitting, 2));
    // The list's type is spelled out because the pointers are of different classes and no common
    // type would be deduced.
    for (hkReferencedObject* object :
         std::initializer_list<hkReferencedObject*>{misfit, fitting, largeCode, smallCode, smallMesh, largeMesh})
        object->removeReference();
}

TEST_F(KitShapeCache, EveryCutBlockIsRefused)
{
    const CBumpyMesh buffers(3);
    hkpExtendedMeshShape* mesh = buffers.Make();
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    // Saved before the welding below changes the mesh, so the loop gets both forms of a mesh
    // block: this one without welded triangles and a later one with them.
    const Bytes plain = SaveBlock(mesh, hkpExtendedMeshShape::staticClass());
    hkpMoppBvTreeShape* tree = MakeTree(mesh, code);
    hkpMeshWeldingUtility::computeWeldingInfo(mesh, tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED);
    tree->removeReference();
    for (const Bytes& block :
         {SaveBlock(code, hkpMoppCode::staticClass()), plain, SaveBlock(mesh, hkpExtendedMeshShape::staticClass())})
    {
        // Starts at no bytes at all and stops one short of the whole block, which would load.
        for (size_t size = 0; size < block.size(); ++size)
        {
            hkResource* resource = hkSerializeUtil::load(block.data(), int(size));
            // A cut that loads is reported and released, and the loop goes on, so one run lists
            // all the sizes that fail.
            EXPECT_EQ(resource, nullptr) << "cut at " << size;
            if (resource)
                resource->removeReference();
            // Through a stream, the block's length asks for more than there is.
            const Bytes cut(block.begin(), block.begin() + ptrdiff_t(size));
            CStepReader reader(cut, 5);
            resource = hkSerializeUtil::load(&reader);
            EXPECT_EQ(resource, nullptr) << "streamed, cut at " << size;
            if (resource)
                resource->removeReference();
        }
    }
    code->removeReference();
    mesh->removeReference();
}

// Copies bytes because the fields need not be aligned: the node count sits at offset 46. Callers
// name T, which fixes how many bytes are overwritten, and must keep at + sizeof(T) within the
// block, as nothing here checks it.
template <class T>
void Put(Bytes& bytes, size_t at, T value)
{
    std::memcpy(&bytes[at], &value, sizeof(T));
}

// Damaged blocks: each case damages a good block in one place.
TEST_F(KitShapeCache, DamagedBlocksAreRefused)
{
    // The side matters: 3 x 3 quads take the quantized hierarchy, whose 16-byte nodes the offsets
    // below assume.
    const CBumpyMesh buffers(3);
    hkpExtendedMeshShape* mesh = buffers.Make();
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    const Bytes codeBlock = SaveBlock(code, hkpMoppCode::staticClass());
    const Bytes meshBlock = SaveBlock(mesh, hkpExtendedMeshShape::staticClass());
    hkpMoppBvTreeShape* tree = MakeTree(mesh, code);
    hkpMeshWeldingUtility::computeWeldingInfo(mesh, tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED);
    const Bytes weldedBlock = SaveBlock(mesh, hkpExtendedMeshShape::staticClass());
    // A welded triangle takes five 4-byte fields: key, flags and three angles. The last cases
    // count back from the end of the block (20 for the key, 16 for the flags, 4 for the last
    // angle), so the block must really end with such entries.
    ASSERT_GT(weldedBlock.size(), meshBlock.size() + 20);
    tree->removeReference();
    code->removeReference();
    mesh->removeReference();

    // The code's payload: has-tree byte, kind byte, nine floats (bounds and
    // quantization), node count, nodes of 16 bytes (boxes, then the escape
    // index or triangle). The mesh's: radius, key bits, user data, subpart
    // count, then per subpart vertex count, vertex stride, index type,
    // index stride, triangle count.
    constexpr size_t Payload = 8;
    // Past the two flag bytes and the six floats of the bounds: 8 + 2 + 24 = 34. The three
    // quantization floats that follow end at 46, where the node count begins.
    constexpr size_t Quantization = Payload + 2 + 24;
    constexpr size_t NodeCount = Payload + 2 + 36;
    // Skips the 4-byte count and the first 12 bytes of the root node, its boxes, to reach 62.
    constexpr size_t RootEscape = NodeCount + 4 + 12;
    constexpr size_t Bits = Payload + 4;
    // Radius and key bits take 4 bytes each and the user data 8, which puts the subpart count at
    // 24.
    constexpr size_t Subparts = Payload + 16;
    constexpr size_t VertexStride = Subparts + 4 + 4;
    constexpr size_t IndexType = VertexStride + 4;
    constexpr size_t IndexStride = IndexType + 1;
    constexpr size_t Triangles = IndexStride + 4;
    struct SCase
    {
        const char* what;
        const Bytes* block;
        // The functions can name the offsets without capturing them because these are constants
        // used by value.
        std::function<void(Bytes&)> damage;
    };
    // Some values aim at the arithmetic of the checks. 1 << 28 nodes of 16 bytes are 2^32 bytes,
    // which wraps to 0 in 32 bits and would seem to fit. Escape indices are stored negative, and
    // the lowest int32 has no positive counterpart, so negating it overflows. A stride of 4 is
    // under both the 12 bytes of a vertex and the 6 of a triangle's indices.
    const SCase cases[] = {
        {"a length beyond the block", &codeBlock, [](Bytes& b) { Put<uint32_t>(b, 4, uint32_t(b.size())); }},
        {"bytes after the block's length", &codeBlock, [](Bytes& b) { b.push_back(0); }},
        {"a has-tree byte of 2", &codeBlock, [](Bytes& b) { b[Payload] = 2; }},
        {"an unknown tree kind", &codeBlock, [](Bytes& b) { b[Payload + 1] = 7; }},
        {"a quantization of 0", &codeBlock, [](Bytes& b) { Put<float>(b, Quantization, 0.0f); }},
        {"a quantization beyond 16 bits over the bounds", &codeBlock,
         [](Bytes& b) { Put<float>(b, Quantization, 1e30f); }},
        {"a bound that is not a number", &codeBlock,
         [](Bytes& b) { Put<float>(b, Payload + 2, std::numeric_limits<float>::quiet_NaN()); }},
        {"a node count beyond the bytes left", &codeBlock, [](Bytes& b) { Put<uint32_t>(b, NodeCount, 1u << 28); }},
        {"an escape index beyond the nodes", &codeBlock, [](Bytes& b) { Put<int32_t>(b, RootEscape, -(1 << 20)); }},
        {"the lowest escape index", &codeBlock,
         [](Bytes& b) { Put<int32_t>(b, RootEscape, std::numeric_limits<int32_t>::min()); }},
        {"no key bits", &meshBlock, [](Bytes& b) { Put<int32_t>(b, Bits, 0); }},
        {"32 key bits", &meshBlock, [](Bytes& b) { Put<int32_t>(b, Bits, 32); }},
        {"a negative radius", &meshBlock, [](Bytes& b) { Put<float>(b, Payload, -1.0f); }},
        {"a subpart count beyond the bytes left", &meshBlock, [](Bytes& b) { Put<uint32_t>(b, Subparts, 1u << 28); }},
        {"a vertex stride under a vertex", &meshBlock, [](Bytes& b) { Put<int32_t>(b, VertexStride, 4); }},
        {"8-bit indices", &meshBlock, [](Bytes& b) { b[IndexType] = 1; }},
        {"an index stride under a triangle", &meshBlock, [](Bytes& b) { Put<int32_t>(b, IndexStride, 4); }},
        {"a negative triangle count", &meshBlock, [](Bytes& b) { Put<int32_t>(b, Triangles, -1); }},
        // A welded mesh ends with its welded triangles: key, flags, angles.
        {"a negative welded triangle key", &weldedBlock, [](Bytes& b) { Put<int32_t>(b, b.size() - 20, -1); }},
        {"welding flags out of range", &weldedBlock, [](Bytes& b) { Put<int32_t>(b, b.size() - 16, 64); }},
        {"a welding angle that is not a number", &weldedBlock,
         [](Bytes& b) { Put<float>(b, b.size() - 4, std::numeric_limits<float>::quiet_NaN()); }},
    };
    for (const SCase& c : cases)
    {
        // Each case damages its own copy, so the good block stays whole for the next one.
        Bytes bytes = *c.block;
        c.damage(bytes);
        hkSerializeUtil::ErrorDetails details;
        hkResource* resource = hkSerializeUtil::load(bytes.data(), int(bytes.size()), &details);
        EXPECT_EQ(resource, nullptr) << c.what;
        EXPECT_EQ(details.id, hkSerializeUtil::ErrorDetails::ERRORID_LOAD_FAILED) << c.what;
        if (resource)
            resource->removeReference();
    }
}

TEST_F(KitShapeCache, DegenerateTriangles)
{
    struct SCase
    {
        const char* what;
        hkVector4f a, b, c;
        bool degenerate;
    };
    // The small triangle and the sliver set shape against size. The first has legs of 0.001 but a
    // height about half its longest edge, and is sound; the second is 10 long with a height of
    // 1e-9, a ratio of 1e-10, and is not.
    const SCase cases[] = {
        {"a right triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {"a small but sound one", {0, 0, 0}, {1e-3f, 0, 0}, {0, 1e-3f, 0}, false},
        {"two corners in one place", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, true},
        {"all corners in one place", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, true},
        {"corners on one line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, true},
        {"a sliver thinner than the tolerance", {0, 0, 0}, {10, 0, 0}, {5, 1e-9f, 0}, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(hkcdTriangleUtil::isDegenerate(c.a, c.b, c.c, hkDefaultTriangleDegeneracyTolerance), c.degenerate)
            << c.what;
}
// A welded flat floor of unit quads, a subpart each, under its tree, alone
// or in a list under a tree as level geometry is; from the cache, its mesh
// and code are saved and the tree is made over what loads back, without
// welding it again (the resources are the caller's to release after the
// floor).
hkpMoppBvTreeShape* MakeFloor(const CBumpyMesh& flat, bool listed, bool fromCache, std::vector<hkResource*>& held)
{
    hkpExtendedMeshShape* mesh = flat.Make();
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    auto* tree = new hkpMoppBvTreeShape(mesh, code);
    // Welding comes before the save, so the mesh block carries its results and the loaded floor
    // needs no welding of its own.
    EXPECT_EQ(
        hkpMeshWeldingUtility::computeWeldingInfo(mesh, tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED, true, false),
        HK_SUCCESS);
    if (fromCache)
    {
        const Bytes codeBlock = SaveBlock(code, hkpMoppCode::staticClass());
        const Bytes meshBlock = SaveBlock(mesh, hkpExtendedMeshShape::staticClass());
        tree->removeReference();
        // The code is pushed first and the mesh second, and below they are taken back as front and
        // back. The list must therefore be empty on entry, or front would be another floor's
        // resource.
        held.push_back(hkSerializeUtil::load(codeBlock.data(), int(codeBlock.size())));
        held.push_back(hkSerializeUtil::load(meshBlock.data(), int(meshBlock.size())));
        hkpExtendedMeshShape* loaded = held.back()->getContents<hkpExtendedMeshShape>();
        flat.Fill(loaded);
        tree = new hkpMoppBvTreeShape(loaded, held.front()->getContents<hkpMoppCode>());
    }
    // From the cache, these are the last references to the originals, so the floor rests on the
    // loaded objects alone; otherwise the tree keeps them alive.
    code->removeReference();
    mesh->removeReference();
    if (!listed)
        return tree;
    const hkpShape* children[] = {tree};
    auto* list = new hkpListShape(children, 1);
    // The list holds the tree from here on, and the compound tree in turn holds the list, so the
    // caller again has a single reference to release.
    tree->removeReference();
    hkpMoppCode* listCode = hkpMoppUtility::buildCode(list, hkpMoppCompilerInput());
    auto* compound = new hkpMoppBvTreeShape(list, listCode);
    listCode->removeReference();
    list->removeReference();
    return compound;
}

// A box sliding without friction over a welded floor keeps its speed and
// does not bump at the triangles' edges (over an unwelded one it is thrown
// up by more than 1 m/s and slowed); a floor from the cache stays welded.
TEST_F(KitShapeCache, ABoxSlidesOverAWeldedFloorWithoutBumping)
{
    struct SCase
    {
        const char* what;
        bool listed;
        bool boxFirst;
        bool fromCache;
    };
    const SCase cases[] = {
        {"a tree over the mesh", false, false, false},
        {"a list of the tree, the floor added first", true, false, false},
        {"a list of the tree, the box added first", true, true, false},
        {"a list of a tree from the cache", true, false, true},
    };
    CBumpyMesh flat(12);
    // Every third float from index 2 is a height. Zeroing them leaves a flat floor from -6 to 6,
    // wide enough for the box to go from x = -4 to 2.
    for (size_t v = 2; v < flat.m_vertices.size(); v += 3)
        flat.m_vertices[v] = 0.0f;
    for (const SCase& c : cases)
    {
        // A new list for each case, as MakeFloor expects an empty one.
        std::vector<hkResource*> held;
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        hkpMoppBvTreeShape* floor = MakeFloor(flat, c.listed, c.fromCache, held);
        hkpRigidBody* ground = SKitScene::MakeBody(floor, hkVector4f(), hkpMotion::MOTION_FIXED);
        floor->removeReference();
        // On the mesh's triangle radius of 0.01.
        hkpRigidBody* box =
            SKitScene::MakeBox(hkVector4f(0.3f, 0.3f, 0.3f), hkVector4f(-4.0f, 0.5f, 0.31f), hkpMotion::MOTION_DYNAMIC);
        SKitScene::Add(world, c.boxFirst ? box : ground);
        SKitScene::Add(world, c.boxFirst ? ground : box);
        box->setFriction(0.0f);
        SKitScene::Step(world, 30); // comes to rest first
        const hkVector4f rest = box->getPosition();
        // The sideways 0.7 takes the box across the grid at a slant, so it meets edges that run in
        // different directions.
        box->setLinearVelocity(hkVector4f(6.0f, 0.7f, 0.0f));
        hkReal highest = 0.0f;
        for (int step = 0; step < 60; ++step)
        {
            world->stepDeltaTime(1.0f / 60.0f);
            // Sampled after each step, because a bump may have died away by the end of the slide.
            // Starting from 0, only upward speed counts.
            highest = std::max(highest, box->getLinearVelocity()(2));
        }
        EXPECT_LT(highest, 0.05f) << c.what;
        // 60 steps of 1/60 s make one second, so at 6 m/s the box should be 6 m further on; one
        // slowed at the edges falls short.
        EXPECT_NEAR(box->getPosition()(0), rest(0) + 6.0f, 0.05f) << c.what;
        EXPECT_NEAR(box->getPosition()(2), rest(2), 0.005f) << c.what;
        // The world goes first, as its ground still uses the code and mesh that the held resources
        // own.
        world->removeReference();
        for (hkResource* resource : held)
            resource->removeReference();
    }
}

TEST_F(KitShapeCache, WeldingTakesOnlyATreeOverItsMesh)
{
    const CBumpyMesh quads(2);
    hkpExtendedMeshShape* mesh = quads.Make();
    // Equal in content to the first mesh but a separate object: the tree has to be over this very
    // mesh, not one that looks the same.
    hkpExtendedMeshShape* other = quads.Make();
    hkpMoppBvTreeShape* tree = MakeTree(mesh, nullptr);
    EXPECT_EQ(hkpMeshWeldingUtility::computeWeldingInfo(other, tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED),
              HK_FAILURE);
    EXPECT_EQ(hkpMeshWeldingUtility::computeWeldingInfo(mesh, nullptr, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED),
              HK_FAILURE);
    // Comes after the two refusals, so it also shows that they leave the mesh and the tree fit for
    // welding.
    EXPECT_EQ(hkpMeshWeldingUtility::computeWeldingInfo(mesh, tree, hkpWeldingUtility::WELDING_TYPE_TWO_SIDED),
              HK_SUCCESS);
    tree->removeReference();
    other->removeReference();
    mesh->removeReference();
}
} // namespace
