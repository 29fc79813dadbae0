// The kit writer's skinned scenes: MakeSceneFile and the scene fixtures
// (the humanoid, the large grid mesh, two disagreeing bindings, index
// buffers the import refuses).
#include "tools/kitwriter/KitWriter.h"

#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitScene.h"

#include <cstdio>
#include <cstring>

namespace KitWriter
{
namespace
{
// Colour and binormals are declared when the section asks for them. MakeSceneVertexBuffer still
// offers both for each vertex, because SceneSetElement drops a value whose usage has no
// declaration. The component counts here have to match the byte counts passed there: four floats
// are 16 bytes, two floats 8, four UINT8s 4.
hkxVertexDescription SceneVertexFormat(const SSceneSection& section)
{
    using Desc = hkxVertexDescription;
    hkxVertexDescription format;
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_POSITION, Desc::HKX_DT_FLOAT, 4));
    // The colour early, so that readers must go by the declared offsets.
    if (section.colours)
        format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_COLOR, Desc::HKX_DT_UINT32, 1));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_NORMAL, Desc::HKX_DT_FLOAT, 4));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_TANGENT, Desc::HKX_DT_FLOAT, 4));
    if (section.binormals)
        format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_BINORMAL, Desc::HKX_DT_FLOAT, 4));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_TEXCOORD, Desc::HKX_DT_FLOAT, 2));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_BLENDWEIGHTS, Desc::HKX_DT_UINT8, 4));
    format.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_BLENDINDICES, Desc::HKX_DT_UINT8, 4));
    return format;
}

// Writes count bytes of value into element of vertex i (when declared).
void SceneSetElement(hkxVertexBuffer& buffer, hkxVertexDescription::DataUsage usage, int i, const void* value,
                     int count)
{
    // A null declaration is the normal case for a section without colours or binormals, so it
    // skips the write without reporting an error.
    const hkxVertexDescription::ElementDecl* decl = buffer.getVertexDesc().getElementDecl(usage, 0);
    if (!decl)
        return;
    // Elements are interleaved, so vertex i lies i strides past the first one. The stride is in
    // bytes, hence the byte pointer.
    auto* at = static_cast<hkUint8*>(buffer.getVertexDataPtr(*decl)) + std::size_t(i) * decl->m_byteStride;
    std::memcpy(at, value, count);
}

hkxVertexBuffer* MakeSceneVertexBuffer(const SSceneSection& section)
{
    using Desc = hkxVertexDescription;
    auto* buffer = new hkxVertexBuffer();
    // The description has to be set before the loop, since SceneSetElement takes its offsets and
    // strides from it.
    buffer->setNumVertices(static_cast<int>(section.vertices.size()), SceneVertexFormat(section));
    for (int i = 0; i < buffer->getNumVertices(); ++i)
    {
        const SSceneVertex& vertex = section.vertices[i];
        // Directions and positions as four floats, w 0.
        const float* vectors[] = {vertex.position, vertex.normal, vertex.tangent, vertex.binormal};
        const Desc::DataUsage usages[] = {Desc::HKX_DU_POSITION, Desc::HKX_DU_NORMAL, Desc::HKX_DU_TANGENT,
                                          Desc::HKX_DU_BINORMAL};
        // The padded value is 16 bytes, the size of the FLOAT x 4 declarations. Copying the three
        // source floats directly would leave w unwritten.
        for (int k = 0; k < 4; ++k)
        {
            const float value[4] = {vectors[k][0], vectors[k][1], vectors[k][2], 0.0f};
            SceneSetElement(*buffer, usages[k], i, value, sizeof(value));
        }
        SceneSetElement(*buffer, Desc::HKX_DU_COLOR, i, &vertex.colour, 4);
        SceneSetElement(*buffer, Desc::HKX_DU_TEXCOORD, i, vertex.uv, 8);
        SceneSetElement(*buffer, Desc::HKX_DU_BLENDWEIGHTS, i, vertex.weights, 4);
        SceneSetElement(*buffer, Desc::HKX_DU_BLENDINDICES, i, vertex.bones, 4);
    }
    return buffer;
}

// A buffer fills one of the two index arrays, chosen by the wide flag and not by the index values.
// Without wide, an index must stay below 65536, because the cast to 16 bits would turn 65536 into
// 0. The caller receives the creating reference and releases it.
hkxIndexBuffer* MakeSceneIndexBuffer(const SSceneIndexBuffer& source)
{
    auto* buffer = new hkxIndexBuffer();
    buffer->m_indexType = source.strip ? hkxIndexBuffer::INDEX_TYPE_TRI_STRIP : hkxIndexBuffer::INDEX_TYPE_TRI_LIST;
    buffer->m_vertexBaseOffset = source.vertexBaseOffset;
    // The length counts indices, not triangles: a single box as a list has 36.
    buffer->m_length = static_cast<hkUint32>(source.indices.size());
    for (uint32_t index : source.indices)
    {
        if (source.wide)
            buffer->m_indices32.pushBack(index);
        else
            buffer->m_indices16.pushBack(static_cast<hkUint16>(index));
    }
    return buffer;
}

// Runs once per section that has a material, so two sections with the same material name give two
// entries in the scene, and their textures are not shared either. The returned pointer still
// carries the creating reference, which MakeSceneMesh gives up after storing the material in the
// section.
hkxMaterial* MakeSceneMaterial(const SSceneSection& section, hkxScene& scene)
{
    auto* material = new hkxMaterial();
    material->m_name = section.material.c_str();
    for (const SSceneStage& stage : section.stages)
    {
        auto* texture = new hkxTextureFile();
        texture->m_filename = stage.fileName.c_str();
        scene.m_externalTextures.pushBack(texture);
        // The hint's number becomes the texture type unchanged, so a stage must be written with
        // the enum's own values.
        material->addTextureStage(texture, static_cast<hkxMaterial::TextureType>(stage.usageHint));
        texture->removeReference();
    }
    scene.m_materials.pushBack(material);
    return material;
}

// Children are built first, stored in their owner and then released, which leaves the owner
// holding them. The mesh itself is returned with its creating reference still held, because
// MakeSceneFile has to put it into two bindings before letting go.
hkxMesh* MakeSceneMesh(const SSceneSkin& skin, hkxScene& scene)
{
    auto* mesh = new hkxMesh();
    for (const SSceneSection& source : skin.sections)
    {
        auto* section = new hkxMeshSection();
        hkxVertexBuffer* vertices = MakeSceneVertexBuffer(source);
        section->m_vertexBuffer = vertices;
        vertices->removeReference();
        for (const SSceneIndexBuffer& indexSource : source.indexBuffers)
        {
            hkxIndexBuffer* indices = MakeSceneIndexBuffer(indexSource);
            section->m_indexBuffers.pushBack(indices);
            indices->removeReference();
        }
        // A section without a material leaves m_material untouched and adds nothing to the scene's
        // material or texture lists.
        if (source.hasMaterial)
        {
            hkxMaterial* material = MakeSceneMaterial(source, scene);
            section->m_material = material;
            material->removeReference();
        }
        mesh->m_sections.pushBack(section);
        section->removeReference();
    }
    scene.m_meshes.pushBack(mesh);
    return mesh;
}

// A child of parent with a key frame at the translation.
hkxNode* AddSceneNode(hkxNode& parent, const char* name, float x, float y, float z)
{
    auto* node = new hkxNode();
    node->m_name = name;
    hkMatrix4f& frame = node->m_keyFrames.expandOne();
    frame.setIdentity();
    // The translation is the matrix's fourth column, with w 1 as for a point. It replaces the
    // column setIdentity wrote, so it must come after that call.
    frame.m_col3 = hkVector4f(x, y, z, 1.0f);
    parent.m_children.pushBack(node);
    // The parent's child list now keeps the node alive. The returned pointer is borrowed: callers
    // may fill the node in but must not release it.
    node->removeReference();
    return node;
}

// The inverse of each bone's bind pose in model space (the poses hold
// translations only).
hkArray<hkTransformf> SceneInverseBindPose(const std::vector<SBone>& bones)
{
    // Holds model space positions, filled in bone order. A parent must therefore come before its
    // children in the list, or its position would be read before it is computed.
    std::vector<hkVector4f> world(bones.size());
    hkArray<hkTransformf> inverse;
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        const float* t = bones[i].translation;
        const hkVector4f parent = bones[i].parent >= 0 ? world[bones[i].parent] : hkVector4f(0, 0, 0);
        // For the humanoid's l_clavicle the z offsets 1.0, 0.15, 0.2 and 0.15 add up to 1.5,
        // giving (0.05, 0, 1.5) and an inverse translation of (-0.05, 0, -1.5).
        world[i] = hkVector4f(parent(0) + t[0], parent(1) + t[1], parent(2) + t[2]);
        hkTransformf& transform = inverse.expandOne();
        transform.setIdentity();
        transform.m_translation = hkVector4f(-world[i](0), -world[i](1), -world[i](2));
    }
    return inverse;
}

// One face of a box after another (+z, -z, +x, -x, +y, -y), four corners
// each, every vertex on the bone; two triangles a face.
void AddSceneBox(SSceneSection& section, const float centre[3], const float half[3], int bone)
{
    // A normal and a tangent per face. The binormal below is their cross product, so tangent x
    // binormal gives the normal again and the corners run counterclockwise seen from outside. A
    // new entry needs two perpendicular unit axes to keep that winding.
    static const float faces[6][2][3] = {
        {{0, 0, 1}, {1, 0, 0}},   {{0, 0, -1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {-1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}},
    };
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (section.indexBuffers.empty())
        section.indexBuffers.emplace_back();
    for (const auto& face : faces)
    {
        const float* n = face[0];
        const float* t = face[1];
        const float b[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
        // Indices count from the section's first vertex, so boxes can share a section: a box adds
        // 24 vertices, and the second one's indices start at 24.
        const auto first = static_cast<uint32_t>(section.vertices.size());
        for (const auto& corner : corners)
        {
            SSceneVertex vertex;
            for (int axis = 0; axis < 3; ++axis)
            {
                // Normal, tangent and binormal lie on three different axes, so this is -1 or 1 on
                // each axis and picks a side of the box. On the +z face, corner (1, -1) gives (1,
                // -1, 1).
                const float along = n[axis] + corner[0] * t[axis] + corner[1] * b[axis];
                vertex.position[axis] = centre[axis] + along * half[axis];
                vertex.normal[axis] = n[axis];
                vertex.tangent[axis] = t[axis];
                vertex.binormal[axis] = b[axis];
            }
            vertex.uv[0] = (corner[0] + 1.0f) * 0.5f;
            vertex.uv[1] = (corner[1] + 1.0f) * 0.5f;
            // Sets the first bone slot and leaves the weights at SSceneVertex's defaults. The
            // index is stored in a byte, so it must be below 256.
            vertex.bones[0] = static_cast<uint8_t>(bone);
            section.vertices.push_back(vertex);
        }
        // Both triangles share the diagonal from corner 0 to corner 2 and keep the corners'
        // winding.
        for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
            section.indexBuffers.back().indices.push_back(first + index);
    }
}

// The box stands on the origin, from z 0 to 1, which is the stretch between the two bones of
// ScenePairBones. AddSceneBox creates the section's index buffer, so callers may use
// indexBuffers[0] straight away.
SSceneSection SceneBoxSection(const char* material, int bone)
{
    SSceneSection section;
    const float centre[3] = {0, 0, 0.5f};
    const float half[3] = {0.25f, 0.25f, 0.5f};
    AddSceneBox(section, centre, half, bone);
    section.material = material;
    section.stages.push_back({1, "textures\\props\\box.dds"});
    return section;
}

const std::vector<SBone>& ScenePairBones()
{
    static const std::vector<SBone> bones = {{"root", -1, {0, 0, 0}}, {"arm", 0, {0, 0, 1}}};
    return bones;
}

// BoxA's empty transform list makes MakeSceneFile use the skeleton's bind pose, while BoxB brings
// its own list. The two agree on the root and differ at the arm: (0, 0, -1) for BoxA, (0.5, 0, -1)
// for BoxB.
SSceneFile MakeTwoBindings()
{
    SSceneFile file;
    file.skeleton = "Pair";
    file.bones = ScenePairBones();
    file.skins.push_back({"BoxA", {SceneBoxSection("box_a", 0)}, {}});
    file.skins.push_back({"BoxB", {SceneBoxSection("box_b", 1)}, {}});
    // B's arm transform is off by half a unit along x.
    hkArray<hkTransformf> poses = SceneInverseBindPose(file.bones);
    for (const hkTransformf& pose : poses)
        file.skins[1].boneFromSkinMesh.push_back(pose);
    file.skins[1].boneFromSkinMesh[1].m_translation(0) += 0.5f;
    return file;
}

SSceneFile MakeRefusedIndices(bool strip)
{
    SSceneFile file;
    file.skeleton = "Pair";
    file.bones = ScenePairBones();
    // Both variants start from an ordinary box, so the index buffer alone sets them apart. The
    // wide one keeps the same 36 indices, all below 24 and thus small enough for 16 bits. The
    // strip replaces them with four indices that cover the box's first face, its order 0, 1, 3, 2
    // zigzagging across the corners.
    SSceneSection section = SceneBoxSection("box", 0);
    if (strip)
        section.indexBuffers[0] = {{0, 1, 3, 2}, false, true, 0};
    else
        section.indexBuffers[0].wide = true;
    file.skins.push_back({strip ? "BoxStrip" : "Box32", {section}, {}});
    return file;
}

// A flat grid of width x height vertices 1 cm apart at height z, two
// triangles a cell, indices from the section's first vertex.
SSceneSection SceneGridSection(int width, int height, float z)
{
    // Width and height must be at least 2, since the texture coordinates divide by width - 1 and
    // height - 1. Normals, tangents, bones and weights keep the vertex defaults.
    SSceneSection section;
    section.binormals = false;
    section.colours = false;
    section.material = "grid";
    section.vertices.resize(std::size_t(width) * height);
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            SSceneVertex& vertex = section.vertices[std::size_t(row) * width + column];
            vertex.position[0] = 0.01f * column;
            vertex.position[1] = 0.01f * row;
            vertex.position[2] = z;
            vertex.uv[0] = float(column) / float(width - 1);
            vertex.uv[1] = float(row) / float(height - 1);
        }
    }
    SSceneIndexBuffer& buffer = section.indexBuffers.emplace_back();
    // Six indices a cell: 256 x 160 vertices make 255 x 159 cells and 243270 indices. The cast
    // comes first so that the product is computed as size_t.
    buffer.indices.reserve(std::size_t(width - 1) * (height - 1) * 6);
    for (int row = 0; row + 1 < height; ++row)
    {
        for (int column = 0; column + 1 < width; ++column)
        {
            // Uses the same row by row numbering as the vertices above. With a width of 256 the
            // first cell gives 0, 1, 257 and 0, 257, 256, counterclockwise seen from +z.
            const auto at = static_cast<uint32_t>(row * width + column);
            const auto w = static_cast<uint32_t>(width);
            for (uint32_t index : {at, at + 1, at + w + 1, at, at + w + 1, at + w})
                buffer.indices.push_back(index);
        }
    }
    return section;
}

SSceneFile MakeBigMesh()
{
    SSceneFile file;
    file.skeleton = "Grid";
    file.bones = {{"root", -1, {0, 0, 0}}, {"tip", 0, {1, 0, 0}}};
    // The sections have 40960 and 25600 vertices. Each fits 16-bit indices by itself, but together
    // they make 66560, more than 65536, so a reader that merges them cannot keep 16-bit indices.
    file.skins.push_back({"GridMesh", {SceneGridSection(256, 160, 0.0f), SceneGridSection(256, 100, 0.5f)}, {}});
    return file;
}
} // namespace

// Builds the skeleton, the scene and the animation container side by side, with the meshes
// referenced from both of the latter. The three top objects are not released here, because
// adoptObject takes over their creating references; everything beneath them is released once its
// owner holds it.
hkResource* MakeSceneFile(const SSceneFile& file)
{
    hkaSkeleton* skeleton = MakeSkeleton(file.skeleton.c_str(), file.bones);
    // Names and reference values are parallel arrays, so both must grow together.
    for (const SFloatSlot& slot : file.floatSlots)
    {
        skeleton->m_floatSlots.pushBack(slot.name.c_str());
        skeleton->m_referenceFloats.pushBack(slot.reference);
    }
    auto* scene = new hkxScene();
    scene->m_modeller = "kitwrite";
    auto* root = new hkxNode();
    root->m_name = "Scene Root";
    scene->m_rootNode = root;
    root->removeReference();
    auto* container = new hkaAnimationContainer();
    container->addSkeleton(skeleton);
    // Computed once for the file, as all skins without transforms of their own share it.
    const hkArray<hkTransformf> bindPose = SceneInverseBindPose(file.bones);
    for (const SSceneSkin& skin : file.skins)
    {
        hkxMesh* mesh = MakeSceneMesh(skin, *scene);
        auto* binding = new hkxSkinBinding();
        binding->m_mesh = mesh;
        scene->m_skinBindings.pushBack(binding);
        // The node's object is the skin binding, which ties the skin's node name to its mesh. The
        // same name goes to the mesh binding below, so the scene side and the animation side can
        // be matched.
        AddSceneNode(*root, skin.node.c_str(), 0, 0, 0)->m_object = hkRefVariant(binding);
        binding->removeReference();
        auto* meshBinding = new hkaMeshBinding();
        meshBinding->m_name = skin.node.c_str();
        meshBinding->m_mesh = mesh;
        // Either this assignment or the loop after it fills the list: with no transforms given the
        // loop has nothing to add. A skin that brings its own must list one per bone, in bone
        // order.
        if (skin.boneFromSkinMesh.empty())
            meshBinding->m_boneFromSkinMeshTransforms = bindPose;
        for (const hkTransformf& transform : skin.boneFromSkinMesh)
            meshBinding->m_boneFromSkinMeshTransforms.pushBack(transform);
        container->addSkin(meshBinding);
        meshBinding->removeReference();
        // Released last, after the scene, the skin binding and the mesh binding have all been
        // given the mesh.
        mesh->removeReference();
    }
    for (std::size_t i = 0; i < file.boundingPoints.size(); ++i)
    {
        const std::vector<float>& point = file.boundingPoints[i];
        // Room for the longest case: 11 letters, the 20 digits of the largest 64-bit number and
        // the terminator. Numbering starts at 1, so eight points end at boundingbox8.
        char name[32];
        std::snprintf(name, sizeof(name), "boundingbox%zu", i + 1);
        // A point with fewer than three coordinates is filled up with zeros.
        AddSceneNode(*root, name, point.size() > 0 ? point[0] : 0.0f, point.size() > 1 ? point[1] : 0.0f,
                     point.size() > 2 ? point[2] : 0.0f);
    }
    auto* resource = new hkResource();
    resource->adoptObject(file.skeleton.c_str(), skeleton);
    resource->adoptObject("Scene", scene);
    resource->adoptObject("Animation Container", container);
    return resource;
}

// The order of the bones is shared knowledge: parents, the limb table below and the clips'
// EHumanoidBone all use positions in this list, so inserting or moving a bone means changing them
// together. The ragdoll instead finds its bones by name, and looks the skeleton up as "Humanoid".
SSceneFile MakeHumanoid()
{
    SSceneFile file;
    file.skeleton = "Humanoid";
    file.bones = {
        {"root", -1, {0, 0, 0}},
        {"pelvis", 0, {0, 0, 1.0f}},
        {"spine1", 1, {0, 0, 0.15f}},
        {"spine2", 2, {0, 0, 0.2f}},
        {"neck", 3, {0, 0, 0.2f}},
        {"head", 4, {0, 0, 0.1f}},
        {"l_clavicle", 3, {0.05f, 0, 0.15f}},
        {"l_upperarm", 6, {0.15f, 0, 0}},
        {"l_forearm", 7, {0.3f, 0, 0}},
        {"l_hand", 8, {0.25f, 0, 0}},
        {"r_clavicle", 3, {-0.05f, 0, 0.15f}},
        {"r_upperarm", 10, {-0.15f, 0, 0}},
        {"r_forearm", 11, {-0.3f, 0, 0}},
        {"r_hand", 12, {-0.25f, 0, 0}},
        {"l_thigh", 1, {0.1f, 0, -0.05f}},
        {"l_calf", 14, {0, 0, -0.45f}},
        {"l_foot", 15, {0, 0, -0.45f}},
        {"r_thigh", 1, {-0.1f, 0, -0.05f}},
        {"r_calf", 17, {0, 0, -0.45f}},
        {"r_foot", 18, {0, 0, -0.45f}},
    };
    // The walk clip's two float tracks follow this order, left foot first.
    file.floatSlots = {{"l_foot_contact", 0.0f}, {"r_foot_contact", 0.0f}};
    // A box per bone but the root: its centre, half extents, whether it is
    // in the head's section, and the bone of its mirror image across x = 0
    // (0: none).
    struct SLimb
    {
        int bone;
        float centre[3];
        float half[3];
        bool head;
        int mirror;
    };
    // Centres are in model space, not relative to the bone. The l_upperarm joint is at x 0.2 and
    // the forearm's at 0.5, so its box has centre 0.35 and half extent 0.15. The pelvis must stay
    // first, as the blended vertex below is taken from the first box.
    const SLimb limbs[] = {
        {1, {0, 0, 1.05f}, {0.15f, 0.1f, 0.08f}, false, 0},
        {2, {0, 0, 1.25f}, {0.14f, 0.09f, 0.1f}, false, 0},
        {3, {0, 0, 1.45f}, {0.16f, 0.1f, 0.1f}, false, 0},
        {4, {0, 0, 1.6f}, {0.04f, 0.04f, 0.05f}, true, 0},
        {5, {0, 0, 1.75f}, {0.1f, 0.1f, 0.1f}, true, 0},
        {6, {0.125f, 0, 1.5f}, {0.075f, 0.04f, 0.04f}, false, 10},
        {7, {0.35f, 0, 1.5f}, {0.15f, 0.05f, 0.05f}, false, 11},
        {8, {0.625f, 0, 1.5f}, {0.125f, 0.045f, 0.045f}, false, 12},
        {9, {0.8f, 0, 1.5f}, {0.05f, 0.03f, 0.05f}, false, 13},
        {14, {0.1f, 0, 0.725f}, {0.07f, 0.07f, 0.225f}, false, 17},
        {15, {0.1f, 0, 0.275f}, {0.06f, 0.06f, 0.225f}, false, 18},
        {16, {0.1f, 0.05f, 0.025f}, {0.05f, 0.1f, 0.025f}, false, 19},
    };
    SSceneSection body;
    body.material = "humanoid_body";
    body.stages = {{1, "textures\\characters\\humanoid_body.dds"},
                   {4, "textures\\characters\\humanoid_body_n.dds"},
                   {6, "textures\\characters\\humanoid_body_s.tga"},
                   {3, "textures\\characters\\humanoid_body_b.dds"}};
    SSceneSection head;
    head.material = "humanoid_head";
    head.stages = {{1, "textures\\characters\\humanoid_head.dds"}, {9, "humanoid_head_glow.png"}};
    for (const SLimb& limb : limbs)
    {
        AddSceneBox(limb.head ? head : body, limb.centre, limb.half, limb.bone);
        // The mirrored side is built as a new box about the negated centre instead of by flipping
        // vertices, which would turn the triangles inside out.
        const float mirrored[3] = {-limb.centre[0], limb.centre[1], limb.centre[2]};
        if (limb.mirror)
            AddSceneBox(limb.head ? head : body, mirrored, limb.half, limb.mirror);
    }
    // The first vertex (on the pelvis box's top) blends four bones, weights
    // out of order.
    SSceneVertex& first = body.vertices[0];
    // The weights add up to 255, the full range of a byte. The edit has to come after the loop,
    // whose insertions could move the vertices and invalidate the reference, and before the
    // section is copied into the skin.
    const uint8_t weights[4] = {10, 200, 30, 15};
    const uint8_t bones[4] = {1, 2, 3, 4};
    std::memcpy(first.weights, weights, 4);
    std::memcpy(first.bones, bones, 4);
    first.uv[0] = 0.5f;
    first.uv[1] = 0.25f;
    file.skins.push_back({"HumanoidMesh", {body, head}, {}});
    // The eight corners of the figure's bounds: the hands end at x 0.8 + 0.05 = 0.85, the head's
    // top is at 1.75 + 0.1 = 1.85, and the feet reach y 0.05 + 0.1 = 0.15.
    for (float z : {0.0f, 1.85f})
        for (float y : {-0.15f, 0.15f})
            for (float x : {-0.85f, 0.85f})
                file.boundingPoints.push_back({x, y, z});
    return file;
}

SSceneFile MakeFlameJet()
{
    SSceneFile file;
    file.skeleton = "FlameJet";
    file.bones = {{"root", -1, {0, 0, 0}}};
    // A chain along +y. The first jet bone sits on the root and each later one is a segment
    // further on, so bone i stands at (i - 1) segments.
    for (int i = 1; i < FlameJetBones; ++i)
        file.bones.push_back({"jet" + std::to_string(i), i - 1, {0, i == 1 ? 0.0f : FlameJetSegment, 0}});
    // A thin box along each segment, on the segment's first bone.
    SSceneSection flame;
    flame.material = "flamejet";
    flame.stages = {{1, "textures\\flamejet.dds"}};
    for (int i = 1; i < FlameJetBones; ++i)
    {
        // Box i runs from i - 1 to i segments, starting at its bone: the box of bone 2 is centred
        // at 1.5 segments.
        const float centre[3] = {0, (float(i) - 0.5f) * FlameJetSegment, 0};
        const float half[3] = {0.03f, FlameJetSegment * 0.5f, 0.03f};
        AddSceneBox(flame, centre, half, i);
    }
    file.skins.push_back({"FlameJetMesh", {flame}, {}});
    // The far end of the last box. The bounds use it unchanged along y, but leave 0.02 around the
    // box's 0.03 half width.
    const float reach = FlameJetSegment * float(FlameJetBones - 1);
    for (float y : {0.0f, reach})
        for (float z : {-0.05f, 0.05f})
            for (float x : {-0.05f, 0.05f})
                file.boundingPoints.push_back({x, y, z});
    return file;
}

// Returns a new resource that the caller owns, or null for a name it does not know, so a caller
// can go on to try other fixture makers.
hkResource* MakeSceneFixture(const std::string& name)
{
    if (name == "humanoid")
    {
        // The scene has to exist first: AddHumanoidRagdoll searches this resource for the skeleton
        // and returns without adding anything if it is not there.
        hkResource* resource = MakeSceneFile(MakeHumanoid());
        AddHumanoidRagdoll(*resource);
        return resource;
    }
    if (name == "bigmesh")
        return MakeSceneFile(MakeBigMesh());
    if (name == "flamejet")
        return MakeSceneFile(MakeFlameJet());
    if (name == "twobindings")
        return MakeSceneFile(MakeTwoBindings());
    if (name == "index32" || name == "indexstrip")
        return MakeSceneFile(MakeRefusedIndices(name == "indexstrip"));
    return nullptr;
}
} // namespace KitWriter
