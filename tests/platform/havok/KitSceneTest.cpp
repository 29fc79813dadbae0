// Kit scenes: the scene fixtures load back into equal objects (nodes, meshes,
// sections, vertex and index buffers, materials, texture files, mesh
// bindings with their mesh and bone transforms, shared as in the source);
// the humanoid carries what the skinned mesh import reads; node search,
// vertex layout and triangle counts; cut and damaged scene files are
// refused, and what the format cannot say is not saved.
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitScene.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Desc = hkxVertexDescription;
using ErrorDetails = hkSerializeUtil::ErrorDetails;

// Finds the first top-level object whose class name is T's, so the cast holds only because the
// lookup went by that same name. The result is borrowed: it lives as long as the resource does,
// and callers must finish with it before dropping their reference. A file with no such object
// gives null.
template <class T>
T* SceneFind(const hkResource* resource)
{
    return static_cast<T*>(resource->getContents<hkRootLevelContainer>()->findObjectByType(T::staticClass().getName()));
}

// The bytes stand apart from the resource, so a caller may release the source as soon as this
// returns.
Bytes SceneSave(const hkResource* resource)
{
    return KitWriter::SaveToBytes(*resource->getContents<hkRootLevelContainer>());
}

// A refused file gives null. Otherwise the caller owns one reference and gives it up with
// removeReference. Pass details to learn the error id of a refusal.
hkResource* SceneLoad(const Bytes& bytes, ErrorDetails* details = nullptr)
{
    return hkSerializeUtil::load(bytes.data(), static_cast<int>(bytes.size()), details);
}

// The value of one element of a vertex, as floats or bytes.
template <class T>
T Element(const hkxVertexBuffer& buffer, Desc::DataUsage usage, int vertex, int component)
{
    // The 0 asks for the first element of that usage. The buffer must have one, as decl is used
    // without a check, and T must match the stored component type: float for normals, uint8_t for
    // blend weights.
    const Desc::ElementDecl* decl = buffer.getVertexDesc().getElementDecl(usage, 0);
    // getVertexDataPtr gives the element's place in vertex 0; stepping by the stride reaches the
    // same element in a later vertex. With a stride of 20, vertex 2 lies 40 bytes on.
    const auto* at = static_cast<const uint8_t*>(buffer.getVertexDataPtr(*decl)) + vertex * decl->m_byteStride;
    T value;
    // Copying the bytes out avoids reading a T through a pointer that may not be aligned for it.
    std::memcpy(&value, at + component * sizeof(T), sizeof(T));
    return value;
}

void ExpectSameTransform(const hkTransformf& a, const hkTransformf& b)
{
    // Values are compared exactly, with no tolerance, because saving and loading should not round
    // them. Only the first three components of each column count; the fourth carries no part of a
    // rotation or translation.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(a.m_rotation.getColumn(column)(row), b.m_rotation.getColumn(column)(row));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.m_translation(i), b.m_translation(i));
}

void ExpectSameMaterial(const hkxMaterial* a, const hkxMaterial* b)
{
    // Both must be null or both set, so the test of a alone below covers b too. A failed ASSERT
    // leaves only this helper; the calling helper or test runs on.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_STREQ(a->m_name, b->m_name);
    ASSERT_EQ(a->m_stages.getSize(), b->m_stages.getSize());
    for (int i = 0; i < a->m_stages.getSize(); ++i)
    {
        const hkxMaterial::TextureStage& sa = a->m_stages[i];
        const hkxMaterial::TextureStage& sb = b->m_stages[i];
        EXPECT_EQ(sa.m_usageHint, sb.m_usageHint);
        EXPECT_EQ(sa.m_tcoordChannel, sb.m_tcoordChannel);
        // Checked before b's texture is cast below. The source's texture is taken to be a texture
        // file, as the fixtures are built that way.
        ASSERT_EQ(sb.m_texture.getClass(), &hkxTextureFile::staticClass());
        EXPECT_STREQ(static_cast<const hkxTextureFile*>(sa.m_texture.val())->m_filename,
                     static_cast<const hkxTextureFile*>(sb.m_texture.val())->m_filename);
    }
}

void ExpectSameMesh(const hkxMesh& a, const hkxMesh& b)
{
    // Counts are asserted before the elements are walked, here and in the loops below, since the
    // loops run over a's count and index b with it.
    ASSERT_EQ(a.m_sections.getSize(), b.m_sections.getSize());
    for (int s = 0; s < a.m_sections.getSize(); ++s)
    {
        const hkxMeshSection& sa = *a.m_sections[s];
        const hkxMeshSection& sb = *b.m_sections[s];
        const hkxVertexBuffer& va = *sa.m_vertexBuffer;
        const hkxVertexBuffer& vb = *sb.m_vertexBuffer;
        // Vertex count and stride must agree before the memcmp further down, which takes its
        // length from a alone and would otherwise read past the end of a shorter b.
        ASSERT_EQ(va.getNumVertices(), vb.getNumVertices());
        ASSERT_EQ(va.getVertexStride(), vb.getVertexStride());
        ASSERT_EQ(va.getVertexDesc().m_decls.getSize(), vb.getVertexDesc().m_decls.getSize());
        for (int d = 0; d < va.getVertexDesc().m_decls.getSize(); ++d)
        {
            const Desc::ElementDecl& da = va.getVertexDesc().m_decls[d];
            const Desc::ElementDecl& db = vb.getVertexDesc().m_decls[d];
            EXPECT_EQ(da.m_usage, db.m_usage);
            EXPECT_EQ(da.m_type, db.m_type);
            EXPECT_EQ(da.m_numElements, db.m_numElements);
            EXPECT_EQ(da.m_byteOffset, db.m_byteOffset);
            EXPECT_EQ(da.m_byteStride, db.m_byteStride);
        }
        // The whole block is compared, padding between elements included. Widening the count to
        // size_t first keeps the product from overflowing int on a large mesh.
        EXPECT_EQ(
            std::memcmp(va.getVertexData(), vb.getVertexData(), size_t(va.getNumVertices()) * va.getVertexStride()), 0);
        ASSERT_EQ(sa.m_indexBuffers.getSize(), sb.m_indexBuffers.getSize());
        for (int i = 0; i < sa.m_indexBuffers.getSize(); ++i)
        {
            const hkxIndexBuffer& ia = *sa.m_indexBuffers[i];
            const hkxIndexBuffer& ib = *sb.m_indexBuffers[i];
            EXPECT_EQ(ia.m_indexType, ib.m_indexType);
            EXPECT_EQ(ia.m_vertexBaseOffset, ib.m_vertexBaseOffset);
            EXPECT_EQ(ia.m_length, ib.m_length);
            // The form of std::equal with both ends also compares lengths, so arrays of different
            // size fail here instead of being read past their end.
            EXPECT_TRUE(
                std::equal(ia.m_indices16.begin(), ia.m_indices16.end(), ib.m_indices16.begin(), ib.m_indices16.end()));
            EXPECT_TRUE(
                std::equal(ia.m_indices32.begin(), ia.m_indices32.end(), ib.m_indices32.begin(), ib.m_indices32.end()));
        }
        // Materials are compared by content, not by identity: the two scenes hold separate
        // objects.
        ExpectSameMaterial(sa.m_material, sb.m_material);
    }
}

// Nodes of a and b alike; an attached object of b is b's scene's object at
// the place a's has in a's scene.
void ExpectSameNode(const hkxNode& a, const hkxScene& sceneA, const hkxNode& b, const hkxScene& sceneB)
{
    EXPECT_STREQ(a.m_name, b.m_name);
    // Class descriptions are single objects, so comparing their addresses compares the classes.
    // Two nodes with nothing attached agree as well.
    ASSERT_EQ(a.m_object.getClass(), b.m_object.getClass()) << a.m_name.cString();
    // Only skin bindings are followed further; for an object of another class, the class alone is
    // compared.
    if (a.m_object.getClass() == &hkxSkinBinding::staticClass())
    {
        // indexOf gives -1 for an object that is not in the list, hence the check before the place
        // is used as an index.
        const int place = sceneA.m_skinBindings.indexOf(static_cast<hkxSkinBinding*>(a.m_object.val()));
        ASSERT_GE(place, 0);
        EXPECT_EQ(b.m_object.val(), sceneB.m_skinBindings[place].val());
    }
    ASSERT_EQ(a.m_keyFrames.getSize(), b.m_keyFrames.getSize());
    for (int k = 0; k < a.m_keyFrames.getSize(); ++k)
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(a.m_keyFrames[k](row, column), b.m_keyFrames[k](row, column));
    // Children are paired by position, so a changed order fails even when the same nodes are
    // present.
    ASSERT_EQ(a.m_children.getSize(), b.m_children.getSize());
    for (int i = 0; i < a.m_children.getSize(); ++i)
        ExpectSameNode(*a.m_children[i], sceneA, *b.m_children[i], sceneB);
}

void ExpectSameSceneFile(const hkResource* a, const hkResource* b)
{
    const hkxScene* sceneA = SceneFind<hkxScene>(a);
    const hkxScene* sceneB = SceneFind<hkxScene>(b);
    ASSERT_NE(sceneB, nullptr);
    EXPECT_STREQ(sceneA->m_modeller, sceneB->m_modeller);
    // Only the counts of textures and materials are compared here. Their contents are reached
    // through the sections in ExpectSameMesh, so an entry no section uses is checked by count
    // alone.
    EXPECT_EQ(sceneA->m_externalTextures.getSize(), sceneB->m_externalTextures.getSize());
    EXPECT_EQ(sceneA->m_materials.getSize(), sceneB->m_materials.getSize());
    ASSERT_EQ(sceneA->m_meshes.getSize(), sceneB->m_meshes.getSize());
    for (int i = 0; i < sceneA->m_meshes.getSize(); ++i)
        ExpectSameMesh(*sceneA->m_meshes[i], *sceneB->m_meshes[i]);
    ASSERT_EQ(sceneA->m_skinBindings.getSize(), sceneB->m_skinBindings.getSize());
    // This proves sharing, not mere likeness: if binding 0 of a uses mesh 1 of a, binding 0 of b
    // must point at the very object b lists as mesh 1. An equal copy would fail.
    for (int i = 0; i < sceneB->m_skinBindings.getSize(); ++i)
        EXPECT_EQ(sceneB->m_skinBindings[i]->m_mesh.val(),
                  sceneB->m_meshes[sceneA->m_meshes.indexOf(sceneA->m_skinBindings[i]->m_mesh.val())].val());
    // Runs after the skin binding counts were asserted equal, because ExpectSameNode uses a place
    // found in sceneA to index sceneB's list.
    ExpectSameNode(*sceneA->m_rootNode, *sceneA, *sceneB->m_rootNode, *sceneB);

    const hkaAnimationContainer* containerA = SceneFind<hkaAnimationContainer>(a);
    const hkaAnimationContainer* containerB = SceneFind<hkaAnimationContainer>(b);
    // Of the animation container only the skins are compared; skeletons and animations are not
    // looked at here.
    ASSERT_EQ(containerA->m_skins.getSize(), containerB->m_skins.getSize());
    for (int i = 0; i < containerA->m_skins.getSize(); ++i)
    {
        const hkaMeshBinding& ba = *containerA->m_skins[i];
        const hkaMeshBinding& bb = *containerB->m_skins[i];
        EXPECT_STREQ(ba.m_name, bb.m_name);
        // The loaded binding's mesh is the loaded scene's, at the same place.
        EXPECT_EQ(bb.m_mesh.val(), sceneB->m_meshes[sceneA->m_meshes.indexOf(ba.m_mesh.val())].val());
        ASSERT_EQ(ba.m_boneFromSkinMeshTransforms.getSize(), bb.m_boneFromSkinMeshTransforms.getSize());
        for (int t = 0; t < ba.m_boneFromSkinMeshTransforms.getSize(); ++t)
            ExpectSameTransform(ba.m_boneFromSkinMeshTransforms[t], bb.m_boneFromSkinMeshTransforms[t]);
    }
}

// Names that KitWriter::MakeFixture knows. A scene fixture added here gets the full round trip
// comparison below.
const char* const SceneFixtures[] = {"humanoid", "bigmesh", "twobindings", "index32", "indexstrip"};

class KitScene : public CKitTest
{
protected:
    // The messages gathered so far. Tests note the size before a call and compare it afterwards,
    // so earlier messages do not matter.
    const std::vector<std::string>& Reports() const { return m_kit.Reports(); }
};
} // namespace

TEST_F(KitScene, FixturesLoadBackIntoEqualObjects)
{
    for (const char* name : SceneFixtures)
    {
        SCOPED_TRACE(name);
        // MakeFixture hands over a reference, released at the end of the loop body together with
        // the loaded file's, after the last comparison has used pointers into both.
        hkResource* source = KitWriter::MakeFixture(name);
        ASSERT_NE(source, nullptr);
        hkResource* loaded = SceneLoad(SceneSave(source));
        ASSERT_NE(loaded, nullptr);
        ExpectSameSceneFile(source, loaded);
        // The scene is found through the built-in registry as well.
        EXPECT_EQ(loaded->getContentsPointer("hkxScene", hkBuiltinTypeRegistry::getInstance().getTypeInfoRegistry()),
                  SceneFind<hkxScene>(loaded));
        loaded->removeReference();
        source->removeReference();
    }
}

// What the import reads of the humanoid, from its file.
TEST_F(KitScene, HumanoidCarriesWhatTheImportReads)
{
    hkResource* source = KitWriter::MakeFixture("humanoid");
    hkResource* loaded = SceneLoad(SceneSave(source));
    // With the source released, the checks below rest on what the loaded file holds by itself.
    source->removeReference();
    ASSERT_NE(loaded, nullptr);
    const hkxScene* scene = SceneFind<hkxScene>(loaded);
    const hkaAnimationContainer* container = SceneFind<hkaAnimationContainer>(loaded);
    ASSERT_EQ(container->m_skeletons.getSize(), 1);
    EXPECT_EQ(container->m_skeletons[0]->m_bones.getSize(), 20);
    ASSERT_EQ(container->m_skins.getSize(), 1);
    const hkaMeshBinding& binding = *container->m_skins[0];
    // One transform for each of the 20 bones, asserted before number 5 is read. The transforms
    // lead from skin space into bone space, so a bone above the origin has a negative height here.
    ASSERT_EQ(binding.m_boneFromSkinMeshTransforms.getSize(), 20);
    // The head sits at 1.65 above the origin.
    EXPECT_FLOAT_EQ(binding.m_boneFromSkinMeshTransforms[5].m_translation(2), -1.65f);

    const hkxNode* node = scene->findNodeByName("HumanoidMesh");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->m_object.getClass(), &hkxSkinBinding::staticClass());
    // The node's skin binding and the container's mesh binding must meet in the same mesh object,
    // not in two equal ones.
    EXPECT_EQ(static_cast<const hkxSkinBinding*>(node->m_object.val())->m_mesh.val(), binding.m_mesh.val());

    const hkxMesh& mesh = *binding.m_mesh;
    ASSERT_EQ(mesh.m_sections.getSize(), 2);
    // Boxes per section. A box has 24 vertices, four for each of its six faces, and 12 triangles,
    // thus 36 indices. The body with 17 boxes comes to 408 vertices, 204 triangles and 612
    // indices; the head with 2 to 48, 24 and 72.
    const int boxes[] = {17, 2};
    const char* const materials[] = {"humanoid_body", "humanoid_head"};
    for (int s = 0; s < 2; ++s)
    {
        const hkxMeshSection& section = *mesh.m_sections[s];
        EXPECT_EQ(section.m_vertexBuffer->getNumVertices(), 24 * boxes[s]);
        ASSERT_EQ(section.m_indexBuffers.getSize(), 1);
        const hkxIndexBuffer& indices = *section.m_indexBuffers[0];
        EXPECT_EQ(indices.m_indexType, hkxIndexBuffer::INDEX_TYPE_TRI_LIST);
        EXPECT_EQ(indices.getNumTriangles(), hkUint32(12 * boxes[s]));
        // The indices are in the 16-bit array and the 32-bit one stays empty; the loader refuses a
        // buffer that fills both, as DamagedScenesAreRefused shows.
        EXPECT_EQ(indices.m_indices16.getSize(), 36 * boxes[s]);
        EXPECT_TRUE(indices.m_indices32.isEmpty());
        EXPECT_STREQ(section.m_material->m_name, materials[s]);
    }
    const hkxMaterial& body = *mesh.m_sections[0]->m_material;
    ASSERT_EQ(body.m_stages.getSize(), 4);
    EXPECT_EQ(body.m_stages[0].m_usageHint, hkxMaterial::TEX_DIFFUSE);
    EXPECT_STREQ(static_cast<const hkxTextureFile*>(body.m_stages[0].m_texture.val())->m_filename,
                 "textures\\characters\\humanoid_body.dds");

    const hkxVertexBuffer& vertices = *mesh.m_sections[0]->m_vertexBuffer;
    // The first vertex's normal is (0, 0, 1), so only component 2 is one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Element<float>(vertices, Desc::HKX_DU_NORMAL, 0, i), i == 2 ? 1.0f : 0.0f);
    EXPECT_EQ(Element<float>(vertices, Desc::HKX_DU_TEXCOORD, 0, 1), 0.25f);
    // The four weights add up to 255, the full weight in bytes. They are unequal and unsorted, and
    // go with bones 1 to 4, so a swap of components or a reordering by weight would show.
    const uint8_t weights[] = {10, 200, 30, 15};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Element<uint8_t>(vertices, Desc::HKX_DU_BLENDWEIGHTS, 0, i), weights[i]);
        EXPECT_EQ(Element<uint8_t>(vertices, Desc::HKX_DU_BLENDINDICES, 0, i), i + 1);
    }
    // The next vertex is on the pelvis alone.
    EXPECT_EQ(Element<uint8_t>(vertices, Desc::HKX_DU_BLENDWEIGHTS, 1, 0), 255);
    // Bone 1 with the whole 255. Reading vertex 1 also proves that the stride is right, which
    // vertex 0 cannot.
    EXPECT_EQ(Element<uint8_t>(vertices, Desc::HKX_DU_BLENDINDICES, 1, 0), 1);

    // Eight bounding-box nodes, corners of the figure.
    for (int i = 1; i <= 8; ++i)
    {
        const hkxNode* corner = scene->findNodeByName(("boundingbox" + std::to_string(i)).c_str());
        ASSERT_NE(corner, nullptr) << i;
        ASSERT_EQ(corner->m_keyFrames.getSize(), 1);
        // Column 3 of the key frame is the node's position. The corners lie on both sides of the
        // middle, so the sign of x is dropped before comparing.
        EXPECT_FLOAT_EQ(std::fabs(corner->m_keyFrames[0].getColumn(3)(0)), 0.85f);
    }
    EXPECT_EQ(scene->findNodeByName("boundingbox9"), nullptr);
    // Component 2 is the height: this corner is at the top of the box, above the head bone's 1.65.
    EXPECT_FLOAT_EQ(scene->findNodeByName("boundingbox8")->m_keyFrames[0].getColumn(3)(2), 1.85f);
    loaded->removeReference();
}

// The root first, then depth first in child order; ASCII case ignored.
TEST_F(KitScene, NodesAreFoundDepthFirstIgnoringCase)
{
    auto* scene = new hkxScene();
    // A scene without a root node finds nothing, whatever the name.
    EXPECT_EQ(scene->findNodeByName("Root"), nullptr);
    // The caller gets the node with its creator's reference still held, and must drop it once the
    // tree holds the node.
    auto node = [](const char* name)
    {
        auto* made = new hkxNode();
        made->m_name = name;
        return made;
    };
    hkxNode* root = node("Root");
    hkxNode* a = node("A");
    hkxNode* deep = node("Twin");
    hkxNode* b = node("twin");
    scene->m_rootNode = root;
    // The tree is Root with children A and twin, and Twin below A. The two names differ only in
    // case, so both match the same search.
    root->m_children.pushBack(a);
    root->m_children.pushBack(b);
    a->m_children.pushBack(deep);
    // The references from creation go only now, when scene and parents hold the nodes. Dropped
    // earlier, they would have freed the nodes.
    for (hkxNode* made : {root, a, deep, b})
        made->removeReference();
    EXPECT_EQ(scene->findNodeByName("ROOT"), root);
    // A and all below it come before Root's second child, so the deeper Twin wins. A search level
    // by level would give b.
    EXPECT_EQ(scene->findNodeByName("TWIN"), deep);
    EXPECT_EQ(scene->findNodeByName("a"), a);
    // The whole name must match: a node whose name is only the start of the one sought does not
    // count. A null name finds nothing.
    EXPECT_EQ(scene->findNodeByName("Twin2"), nullptr);
    EXPECT_EQ(scene->findNodeByName(nullptr), nullptr);
    // The node's own search covers what lies below it, not itself, while the scene's search starts
    // with the root.
    EXPECT_EQ(root->findDescendantByName("Root"), nullptr);
    scene->removeReference();
}

TEST_F(KitScene, VertexLayoutAndTriangleCounts)
{
    // Elements one after another, each on a 4-byte boundary.
    hkxVertexDescription format;
    // The declarations give usage, type and count; setNumVertices works out the places. Three
    // bytes round up to 4, three 16-bit values take 6 and round up to 8, two floats take 8:
    // offsets 0, 4 and 12, stride 20.
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_BLENDINDICES, Desc::HKX_DT_UINT8, 3));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_TEXCOORD, Desc::HKX_DT_INT16, 3));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_TEXCOORD, Desc::HKX_DT_FLOAT, 2));
    auto* buffer = new hkxVertexBuffer();
    buffer->setNumVertices(3, format);
    EXPECT_EQ(buffer->getVertexStride(), 4 + 8 + 8);
    ASSERT_NE(buffer->getVertexDesc().getElementDecl(Desc::HKX_DU_TEXCOORD, 1), nullptr);
    // The index counts elements of the same usage, not all declarations: texture coordinate 1 is
    // the third element, at 4 + 8 = 12. Index 2 finds nothing although there are three
    // declarations.
    EXPECT_EQ(buffer->getVertexDesc().getElementDecl(Desc::HKX_DU_TEXCOORD, 1)->m_byteOffset, 12u);
    EXPECT_EQ(buffer->getVertexDesc().getElementDecl(Desc::HKX_DU_TEXCOORD, 1)->m_byteStride, 20u);
    EXPECT_EQ(buffer->getVertexDesc().getElementDecl(Desc::HKX_DU_TEXCOORD, 2), nullptr);
    EXPECT_EQ(buffer->getVertexDesc().getElementDecl(Desc::HKX_DU_POSITION, 0), nullptr);
    // New vertex data is zeroed, padding included: three vertices of 20 bytes.
    for (int i = 0; i < 3 * 20; ++i)
        EXPECT_EQ(buffer->getVertexData()[i], 0);
    buffer->removeReference();

    struct SCase
    {
        hkxIndexBuffer::IndexType type;
        hkUint32 length;
        hkUint32 triangles;
    };
    // A list counts whole triples, so 7 indices make 2 triangles and one is left over. Strips and
    // fans make two fewer than their indices: 5 give 3, 4 give 2, and 2 give none. An invalid type
    // gives 0 at any length.
    const SCase cases[] = {
        {hkxIndexBuffer::INDEX_TYPE_TRI_LIST, 0, 0},  {hkxIndexBuffer::INDEX_TYPE_TRI_LIST, 7, 2},
        {hkxIndexBuffer::INDEX_TYPE_TRI_STRIP, 2, 0}, {hkxIndexBuffer::INDEX_TYPE_TRI_STRIP, 5, 3},
        {hkxIndexBuffer::INDEX_TYPE_TRI_FAN, 4, 2},   {hkxIndexBuffer::INDEX_TYPE_INVALID, 9, 0},
    };
    for (const SCase& c : cases)
    {
        // Type and length alone decide the count; the index arrays stay empty here.
        hkxIndexBuffer indices;
        indices.m_indexType = c.type;
        indices.m_length = c.length;
        EXPECT_EQ(indices.getNumTriangles(), c.triangles) << int(c.type) << " " << c.length;
    }
}

// Every prefix of a small scene file is refused; the large ones are cut
// just before and after each block edge and at a spread of places.
TEST_F(KitScene, CutSceneFilesAreRefused)
{
    auto expectCutsRefused = [](const Bytes& bytes, const std::vector<size_t>& sizes, const char* name)
    {
        for (size_t size : sizes)
        {
            // The full size is an intact file, which would load, and the block edges below can lie
            // past the end; neither is a cut.
            if (size >= bytes.size())
                continue;
            // Only the stated size shrinks, while the buffer behind it stays whole. A loader that
            // ignored the size would find good data and load it, which fails the test.
            hkResource* resource = hkSerializeUtil::load(bytes.data(), static_cast<int>(size));
            EXPECT_EQ(resource, nullptr) << name << " cut at " << size;
            if (resource)
                resource->removeReference();
        }
    };
    for (const char* name : {"twobindings", "indexstrip"})
    {
        hkResource* fixture = KitWriter::MakeFixture(name);
        const Bytes bytes = SceneSave(fixture);
        fixture->removeReference();
        std::vector<size_t> sizes;
        for (size_t size = 0; size < bytes.size(); ++size)
            sizes.push_back(size);
        expectCutsRefused(bytes, sizes, name);
    }
    for (const char* name : {"humanoid", "bigmesh"})
    {
        hkResource* fixture = KitWriter::MakeFixture(name);
        const Bytes bytes = SceneSave(fixture);
        fixture->removeReference();
        std::vector<size_t> sizes;
        // Blocks start at byte 8, each with a four-byte tag and a four-byte length that counts
        // only the contents. A block at 8 of length 100 puts the next at 8 + 8 + 100 = 116. The
        // loop's condition keeps the header read inside the file.
        for (size_t at = 8; at + 8 <= bytes.size();)
        {
            uint32_t length = 0;
            std::memcpy(&length, &bytes[at + 4], 4);
            // Cuts around the start of the block header and around its end, where the contents
            // begin. As at is 8 or more, at - 1 cannot wrap.
            for (size_t edge : {at - 1, at, at + 1, at + 7, at + 8, at + 9})
                sizes.push_back(edge);
            at += 8 + length;
        }
        // At most 97 cuts spread over the file: 97000 bytes give a step of 1001. The added 1 keeps
        // the step from being zero for a file under 97 bytes.
        for (size_t size = 0; size < bytes.size(); size += bytes.size() / 97 + 1)
            sizes.push_back(size);
        sizes.push_back(bytes.size() - 1);
        expectCutsRefused(bytes, sizes, name);
    }
}

// Scenes whose values the loader refuses: the writer saves them as they are
// and the file loads refused.
TEST_F(KitScene, DamagedScenesAreRefused)
{
    struct SCase
    {
        const char* what;
        std::function<void(hkResource*)> damage;
    };
    // The cases work on the first section of the second mesh, which has 24 vertices, numbered 0 to
    // 23. These lambdas return references into the file, so a change through them is what gets
    // saved.
    auto section = [](hkResource* file) -> hkxMeshSection&
    { return *SceneFind<hkxScene>(file)->m_meshes[1]->m_sections[0]; };
    auto indices = [&](hkResource* file) -> hkxIndexBuffer& { return *section(file).m_indexBuffers[0]; };
    auto vertices = [&](hkResource* file) -> hkxVertexBuffer& { return *section(file).m_vertexBuffer; };
    auto relayout = [&](hkResource* file, std::function<void(hkxVertexDescription&)> change)
    {
        hkxVertexBuffer& buffer = vertices(file);
        // A copy is changed and handed back through setNumVertices, which lays the buffer out for
        // the new format. Editing the buffer's own description would leave offsets and data of the
        // old layout.
        hkxVertexDescription format = buffer.getVertexDesc();
        change(format);
        buffer.setNumVertices(buffer.getNumVertices(), format);
    };
    // The first two cases go one step over the limit: index 24 with 24 vertices, and a base offset
    // of 1 that turns index 23 into 24.
    const SCase cases[] = {
        {"an index naming the vertex past the last", [&](hkResource* f) { indices(f).m_indices16[4] = 24; }},
        {"a base offset that moves an index past the last vertex",
         [&](hkResource* f) { indices(f).m_vertexBaseOffset = 1; }},
        {"a length that is not the number of indices", [&](hkResource* f) { indices(f).m_length += 1; }},
        {"indices of both widths",
         [&](hkResource* f)
         {
             indices(f).m_indices32.pushBack(0);
             // The length grows with the added index, so it still equals the total of both arrays
             // and the mixed widths are what remains to refuse.
             indices(f).m_length += 1;
         }},
        {"a position that is not a number",
         [&](hkResource* f)
         {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             const Desc::ElementDecl* decl = vertices(f).getVertexDesc().getElementDecl(Desc::HKX_DU_POSITION, 0);
             // Four bytes into the position of vertex 5 is its y value, so the bad number sits
             // neither in the first vertex nor in the first component.
             std::memcpy(static_cast<uint8_t*>(vertices(f).getVertexDataPtr(*decl)) + 5 * decl->m_byteStride + 4, &nan,
                         4);
         }},
        {"a usage of two bits", [&](hkResource* f)
         { relayout(f, [](hkxVertexDescription& d) { d.m_decls[0].m_usage = Desc::DataUsage(3); }); }},
        {"an element of no values",
         [&](hkResource* f) { relayout(f, [](hkxVertexDescription& d) { d.m_decls[1].m_numElements = 0; }); }},
        {"an element of five values",
         [&](hkResource* f) { relayout(f, [](hkxVertexDescription& d) { d.m_decls[1].m_numElements = 5; }); }},
        {"a node tree 65 deep",
         [&](hkResource* f)
         {
             hkxNode* at = SceneFind<hkxScene>(f)->m_rootNode;
             // The root is level 1 and the loop adds 64 nodes below one another, which makes 65
             // levels. Each child is held by its parent before its own reference goes, so at stays
             // valid.
             for (int depth = 1; depth < 65; ++depth)
             {
                 auto* child = new hkxNode();
                 at->m_children.pushBack(child);
                 child->removeReference();
                 at = child;
             }
         }},
    };
    for (const SCase& c : cases)
    {
        // A new fixture for each case, so one damage cannot hide behind another.
        hkResource* file = KitWriter::MakeFixture("twobindings");
        c.damage(file);
        const Bytes bytes = SceneSave(file);
        file->removeReference();
        // The save must succeed, or the refusal below would say nothing about the loader.
        ASSERT_FALSE(bytes.empty()) << c.what;
        // Taken after the save, so the one new message expected below comes from the load.
        const size_t reports = Reports().size();
        ErrorDetails details;
        hkResource* loaded = SceneLoad(bytes, &details);
        EXPECT_EQ(loaded, nullptr) << c.what;
        if (loaded)
            loaded->removeReference();
        EXPECT_EQ(details.id, ErrorDetails::ERRORID_LOAD_FAILED) << c.what;
        EXPECT_EQ(Reports().size(), reports + 1) << c.what;
    }

    // A tree of 64 levels is the deepest that loads.
    hkResource* file = KitWriter::MakeFixture("twobindings");
    hkxNode* at = SceneFind<hkxScene>(file)->m_rootNode;
    // One node fewer than in the case above: root plus 63 makes 64 levels. Together the two pin
    // the limit from both sides.
    for (int depth = 1; depth < 64; ++depth)
    {
        auto* child = new hkxNode();
        at->m_children.pushBack(child);
        child->removeReference();
        at = child;
    }
    hkResource* loaded = SceneLoad(SceneSave(file));
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        loaded->removeReference();
    file->removeReference();
}

// A mesh binding names its mesh by its place among the file's meshes: a
// place past them, or below none, is refused; none (-1) loads as no mesh.
TEST_F(KitScene, MeshBindingsNamingNoMeshOfTheFileAreRefused)
{
    hkResource* fixture = KitWriter::MakeFixture("twobindings");
    const Bytes bytes = SceneSave(fixture);
    fixture->removeReference();
    int block = -1;
    // The same walk over the blocks as in CutSceneFilesAreRefused, here to find the block tagged
    // ANIC, whose bytes are then patched directly.
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "ANIC", 4) == 0)
            block = static_cast<int>(at);
        at += 8 + length;
    }
    ASSERT_GT(block, 0);
    // The entry name, one skeleton, no animations, bindings or attachments,
    // two skins: the first one's name "BoxA", then its mesh.
    const int meshAt = block + 8 + (2 + 19) + (4 + 4) + 4 + 4 + 4 + 4 + (2 + 4);
    // meshAt is block + 59: 8 for the header, 21 for the entry name, 8 for the skeletons, 16 for
    // four counts and 6 for "BoxA", strings having two bytes before their characters. The file has
    // meshes 0 and 1, so 2 is the first place past them and -2 the first below "none"; 1 << 30 no
    // longer fits 32 bits once multiplied by an element size.
    for (int32_t place : {2, -2, 1 << 30})
    {
        Bytes damaged = bytes;
        std::memcpy(&damaged[meshAt], &place, 4);
        EXPECT_EQ(SceneLoad(damaged), nullptr) << place;
    }
    Bytes none = bytes;
    const int32_t noMesh = -1;
    std::memcpy(&none[meshAt], &noMesh, 4);
    hkResource* loaded = SceneLoad(none);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(SceneFind<hkaAnimationContainer>(loaded)->m_skins[0]->m_mesh.val(), nullptr);
    // The second binding keeps its mesh, so a binding without one does not disturb its neighbour.
    EXPECT_NE(SceneFind<hkaAnimationContainer>(loaded)->m_skins[1]->m_mesh.val(), nullptr);
    loaded->removeReference();
}

// Whatever order the container lists them in, a scene is saved before the
// container whose bindings name its meshes.
TEST_F(KitScene, ScenesAreSavedBeforeTheBindingsThatNameThem)
{
    hkResource* fixture = KitWriter::MakeFixture("twobindings");
    const hkRootLevelContainer& source = *fixture->getContents<hkRootLevelContainer>();
    // The reversed container lists the fixture's own objects, so the fixture is kept until the
    // comparison is done. With the fixtures test saving the usual order, both orders are covered.
    hkRootLevelContainer reversed;
    for (int i = source.m_namedVariants.getSize() - 1; i >= 0; --i)
        reversed.m_namedVariants.pushBack(source.m_namedVariants[i]);
    hkResource* loaded = SceneLoad(KitWriter::SaveToBytes(reversed));
    ASSERT_NE(loaded, nullptr);
    // Objects are looked up by class, so the order of the entries does not affect the comparison.
    ExpectSameSceneFile(fixture, loaded);
    loaded->removeReference();
    fixture->removeReference();
}

// What the format cannot say is not saved, with a warning.
TEST_F(KitScene, SavingRefusesWhatTheFormatCannotSay)
{
    struct SCase
    {
        const char* what;
        std::function<void(hkResource*)> change;
    };
    auto scene = [](hkResource* file) { return SceneFind<hkxScene>(file); };
    // Several cases take an object out of a list while something still refers to it. That
    // reference keeps the object alive, so the pointer stays valid but has no place in the list
    // that the file could name.
    const SCase cases[] = {
        {"a mesh binding whose mesh is in no scene",
         [&](hkResource* f)
         {
             auto* mesh = new hkxMesh();
             SceneFind<hkaAnimationContainer>(f)->m_skins[0]->m_mesh = mesh;
             // The binding holds the new mesh now, so dropping the creator's reference does not
             // free it.
             mesh->removeReference();
         }},
        {"a skin binding whose mesh is not the scene's", [&](hkResource* f) { scene(f)->m_meshes.removeAtAndCopy(0); }},
        {"a section's material not in the scene's list",
         [&](hkResource* f) { scene(f)->m_materials.removeAtAndCopy(1); }},
        {"a stage's texture not in the scene's list",
         [&](hkResource* f) { scene(f)->m_externalTextures.removeAtAndCopy(0); }},
        {"a stage's texture of another class", [&](hkResource* f)
         { scene(f)->m_materials[0]->m_stages[0].m_texture = hkRefVariant(scene(f)->m_materials[1].val()); }},
        {"a node's object of a class kit files do not carry", [&](hkResource* f)
         { scene(f)->m_rootNode->m_children[0]->m_object = hkRefVariant(scene(f)->m_materials[0].val()); }},
        {"a section without vertex buffer",
         [&](hkResource* f) { scene(f)->m_meshes[0]->m_sections[0]->m_vertexBuffer = nullptr; }},
    };
    for (const SCase& c : cases)
    {
        hkResource* file = KitWriter::MakeFixture("twobindings");
        c.change(file);
        const size_t reports = Reports().size();
        KitWriter::CByteStreamWriter writer;
        // Saves through hkSerializeUtil directly, not SceneSave, to see both the result and what
        // reached the stream.
        EXPECT_EQ(hkSerializeUtil::save(*file->getContents<hkRootLevelContainer>(), &writer), HK_FAILURE) << c.what;
        // Nothing at all may be written: a refusal must come before the first byte goes out, so
        // that no partial file is left behind.
        EXPECT_TRUE(writer.bytes.empty()) << c.what;
        EXPECT_EQ(Reports().size(), reports + 1) << c.what;
        file->removeReference();
    }
}
