// The kit file's scene block and the mesh bindings' records.
//
// A scene is its texture files, materials, meshes and skin bindings, each
// list in the scene's order, then its node tree from the root; objects name
// the ones they use by their places in the lists before them (materials
// their textures, sections their materials, skin bindings and nodes their
// meshes), so reading never meets a name it has not read. A section carries
// its vertex buffer (the description, then the vertices' bytes in the
// buffer's layout) and its index buffers inline (a buffer two sections
// share loads as two equal ones). Mesh bindings of the animation container
// name their mesh among the file's meshes (every scene's, in file order).
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitFileObjects.h"
#include "platform/havok/KitScene.h"

#include <cmath>
#include <cstring>

using namespace KitFileFormat;

namespace
{
// Least bytes of one item of each list.
constexpr int KitSceneStageBytes = 4 + 1 + 4;
constexpr int KitSceneMaterialBytes = NameBytes + 4;
constexpr int KitSceneDeclBytes = 2 + 1 + 1;
constexpr int KitSceneIndexBufferBytes = 1 + 4 + 4 + 4 + 4;
constexpr int KitSceneSectionBytes = 4 + 4 + 4 + 4;
constexpr int KitSceneNodeBytes = NameBytes + 1 + 4 + 4;
constexpr int KitSceneKeyFrameBytes = 16 * 4;

// Deepest node tree a file may hold.
constexpr int KitSceneMaxNodeDepth = 64;

// A node's attached object.
enum EKitSceneObject : hkUint8
{
    SCENE_OBJECT_NONE = 0,
    SCENE_OBJECT_SKIN_BINDING = 1,
    SCENE_OBJECT_MESH = 2,
};

// A reference to an object of table by its place there (-1: none, where
// allowed). Writing fails for an object that is not in the table.
template <class TArchive, class T, class TTable>
bool KitSceneTransferRef(TArchive& archive, const TTable& table, hkRefPtr<T>& ref, bool allowNone)
{
    hkInt32 index = -1;
    if constexpr (!TArchive::Reading)
    {
        index = ref ? table.indexOf(ref.val()) : -1;
        if (ref && index < 0)
            return archive.Fail();
    }
    if (!archive.Index(index, table.getSize(), allowNone))
        return false;
    if constexpr (TArchive::Reading)
        ref = index >= 0 ? static_cast<T*>(table[index]) : nullptr;
    return true;
}

// A list of objects each made by the reader (the list holds its one
// reference) and read or written by transfer.
template <class TArchive, class T, class TTransfer>
bool KitSceneTransferList(TArchive& archive, hkArray<hkRefPtr<T>>& list, int itemBytes, TTransfer transfer)
{
    int count = list.getSize();
    archive.Count(count, itemBytes);
    for (int i = 0; i < count && archive.Ok(); ++i)
    {
        if constexpr (TArchive::Reading)
        {
            T* object = new T();
            list.pushBack(object);
            object->removeReference();
        }
        if (!list[i])
            return archive.Fail();
        transfer(*list[i]);
    }
    return archive.Ok();
}

bool KitSceneIsUsage(hkUint16 usage) { return usage == 0 || (usage <= 256 && (usage & (usage - 1)) == 0); }

template <class TArchive>
bool KitSceneTransferMaterial(TArchive& archive, hkxScene& scene, hkxMaterial& material)
{
    archive.Name(material.m_name);
    archive.Array(material.m_stages, KitSceneStageBytes);
    for (hkxMaterial::TextureStage& stage : material.m_stages)
    {
        // A stage's texture is one of the scene's texture files, or none.
        hkRefPtr<hkxTextureFile> texture;
        if constexpr (!TArchive::Reading)
        {
            if (stage.m_texture.val() && stage.m_texture.getClass() != &hkxTextureFile::staticClass())
                return archive.Fail();
            texture = static_cast<hkxTextureFile*>(stage.m_texture.val());
        }
        KitSceneTransferRef(archive, scene.m_externalTextures, texture, true);
        if constexpr (TArchive::Reading)
            stage.m_texture = hkRefVariant(texture.val());
        archive.Enum(stage.m_usageHint, hkxMaterial::TEX_UNKNOWN, hkxMaterial::TEX_NOTEXPORTED);
        archive.Value(stage.m_tcoordChannel);
    }
    return archive.Ok();
}

// Reading checks every float element for being finite.
bool KitSceneVerticesFinite(const hkxVertexBuffer& buffer)
{
    for (const hkxVertexDescription::ElementDecl& decl : buffer.getVertexDesc().m_decls)
    {
        if (decl.m_type != hkxVertexDescription::HKX_DT_FLOAT)
            continue;
        const auto* at = static_cast<const hkUint8*>(buffer.getVertexDataPtr(decl));
        for (int vertex = 0; vertex < buffer.getNumVertices(); ++vertex, at += decl.m_byteStride)
        {
            for (int i = 0; i < decl.m_numElements; ++i)
            {
                float value = 0.0f;
                std::memcpy(&value, at + 4 * i, 4);
                if (!std::isfinite(value))
                    return false;
            }
        }
    }
    return true;
}

template <class TArchive>
bool KitSceneTransferVertexBuffer(TArchive& archive, hkxVertexBuffer& buffer)
{
    hkxVertexDescription desc;
    if constexpr (!TArchive::Reading)
        desc = buffer.getVertexDesc();
    archive.Array(desc.m_decls, KitSceneDeclBytes);
    for (hkxVertexDescription::ElementDecl& decl : desc.m_decls)
    {
        archive.Value(decl.m_usage);
        archive.Enum(decl.m_type, hkxVertexDescription::HKX_DT_UINT8, hkxVertexDescription::HKX_DT_FLOAT);
        archive.Value(decl.m_numElements);
        if constexpr (TArchive::Reading)
        {
            if (!KitSceneIsUsage(decl.m_usage) || decl.m_numElements < 1 || decl.m_numElements > 4)
                return archive.Fail();
        }
    }
    if (!archive.Ok())
        return false;
    int vertices = buffer.getNumVertices();
    if constexpr (TArchive::Reading)
    {
        hkxVertexBuffer layout;
        layout.setNumVertices(0, desc);
        archive.Count(vertices, layout.getVertexStride() > 0 ? layout.getVertexStride() : 1);
        buffer.setNumVertices(vertices, desc);
        if (vertices * buffer.getVertexStride() > 0)
            archive.Bytes(buffer.getVertexData(), vertices * buffer.getVertexStride());
        return (archive.Ok() && KitSceneVerticesFinite(buffer)) || archive.Fail();
    }
    else
    {
        archive.Count(vertices, 0);
        return archive.Bytes(buffer.getVertexData(), vertices * buffer.getVertexStride());
    }
}

// Indices of the width the buffer uses (the other list empty), m_length of
// them, each naming a vertex of the section's buffer from the base offset.
template <class TArchive>
bool KitSceneTransferIndexBuffer(TArchive& archive, hkxIndexBuffer& buffer, int vertices)
{
    archive.Enum(buffer.m_indexType, hkxIndexBuffer::INDEX_TYPE_TRI_LIST, hkxIndexBuffer::INDEX_TYPE_TRI_FAN);
    archive.Value(buffer.m_vertexBaseOffset);
    archive.Value(buffer.m_length);
    archive.Array(buffer.m_indices16, 2);
    for (hkUint16& index : buffer.m_indices16)
        archive.Value(index);
    archive.Array(buffer.m_indices32, 4);
    for (hkUint32& index : buffer.m_indices32)
        archive.Value(index);
    if constexpr (TArchive::Reading)
    {
        const hkUint32 stored = hkUint32(buffer.m_indices16.getSize() + buffer.m_indices32.getSize());
        if (stored != buffer.m_length || (!buffer.m_indices16.isEmpty() && !buffer.m_indices32.isEmpty()))
            return archive.Fail();
        const hkUint64 limit = hkUint64(vertices);
        for (hkUint16 index : buffer.m_indices16)
            if (hkUint64(index) + buffer.m_vertexBaseOffset >= limit)
                return archive.Fail();
        for (hkUint32 index : buffer.m_indices32)
            if (hkUint64(index) + buffer.m_vertexBaseOffset >= limit)
                return archive.Fail();
    }
    return archive.Ok();
}

template <class TArchive>
bool KitSceneTransferSection(TArchive& archive, hkxScene& scene, hkxMeshSection& section)
{
    KitSceneTransferRef(archive, scene.m_materials, section.m_material, true);
    if constexpr (TArchive::Reading)
    {
        auto* buffer = new hkxVertexBuffer();
        section.m_vertexBuffer = buffer;
        buffer->removeReference();
    }
    if (!section.m_vertexBuffer || !KitSceneTransferVertexBuffer(archive, *section.m_vertexBuffer))
        return archive.Fail();
    const int vertices = section.m_vertexBuffer->getNumVertices();
    return KitSceneTransferList(archive, section.m_indexBuffers, KitSceneIndexBufferBytes,
                                [&](hkxIndexBuffer& buffer)
                                { return KitSceneTransferIndexBuffer(archive, buffer, vertices); });
}

template <class TArchive>
bool KitSceneTransferMesh(TArchive& archive, hkxScene& scene, hkxMesh& mesh)
{
    return KitSceneTransferList(archive, mesh.m_sections, KitSceneSectionBytes,
                                [&](hkxMeshSection& section)
                                { return KitSceneTransferSection(archive, scene, section); });
}

template <class TArchive>
bool KitSceneTransferNode(TArchive& archive, hkxScene& scene, hkxNode& node, int depth)
{
    if (TArchive::Reading && depth >= KitSceneMaxNodeDepth)
        return archive.Fail();
    archive.Name(node.m_name);
    hkUint8 kind = SCENE_OBJECT_NONE;
    hkRefPtr<hkxSkinBinding> binding;
    hkRefPtr<hkxMesh> mesh;
    if constexpr (!TArchive::Reading)
    {
        const hkClass* objectClass = node.m_object.getClass();
        if (objectClass == &hkxSkinBinding::staticClass())
        {
            kind = SCENE_OBJECT_SKIN_BINDING;
            binding = static_cast<hkxSkinBinding*>(node.m_object.val());
        }
        else if (objectClass == &hkxMesh::staticClass())
        {
            kind = SCENE_OBJECT_MESH;
            mesh = static_cast<hkxMesh*>(node.m_object.val());
        }
        else if (objectClass)
        {
            return archive.Fail(); // an object of a class the file does not carry
        }
    }
    archive.Value(kind);
    if (kind == SCENE_OBJECT_SKIN_BINDING)
        KitSceneTransferRef(archive, scene.m_skinBindings, binding, false);
    else if (kind == SCENE_OBJECT_MESH)
        KitSceneTransferRef(archive, scene.m_meshes, mesh, false);
    else if (kind != SCENE_OBJECT_NONE)
        return archive.Fail();
    if constexpr (TArchive::Reading)
    {
        if (binding)
            node.m_object = hkRefVariant(binding.val());
        else if (mesh)
            node.m_object = hkRefVariant(mesh.val());
    }
    archive.Array(node.m_keyFrames, KitSceneKeyFrameBytes);
    for (hkMatrix4f& frame : node.m_keyFrames)
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                archive.Real(frame(row, column));
    return KitSceneTransferList(archive, node.m_children, KitSceneNodeBytes,
                                [&](hkxNode& child) { return KitSceneTransferNode(archive, scene, child, depth + 1); });
}

template <class TArchive>
bool KitSceneTransfer(TArchive& archive, hkxScene& scene)
{
    archive.Name(scene.m_modeller);
    archive.Name(scene.m_asset);
    KitSceneTransferList(archive, scene.m_externalTextures, NameBytes,
                         [&](hkxTextureFile& texture) { return archive.Name(texture.m_filename); });
    KitSceneTransferList(archive, scene.m_materials, KitSceneMaterialBytes,
                         [&](hkxMaterial& material) { return KitSceneTransferMaterial(archive, scene, material); });
    KitSceneTransferList(archive, scene.m_meshes, 4,
                         [&](hkxMesh& mesh) { return KitSceneTransferMesh(archive, scene, mesh); });
    KitSceneTransferList(archive, scene.m_skinBindings, 4,
                         [&](hkxSkinBinding& binding)
                         { return KitSceneTransferRef(archive, scene.m_meshes, binding.m_mesh, false); });
    hkBool hasRoot = scene.m_rootNode.val() != nullptr;
    archive.Bool(hasRoot);
    if (!archive.Ok() || !hasRoot)
        return archive.Ok();
    if constexpr (TArchive::Reading)
    {
        auto* root = new hkxNode();
        scene.m_rootNode = root;
        root->removeReference();
    }
    return KitSceneTransferNode(archive, scene, *scene.m_rootNode, 0);
}
} // namespace

namespace KitFileObjects
{
bool ReadScene(CKitFileIn& in, const char* name, SMeshTable& meshes, hkResource& resource)
{
    auto* scene = new hkxScene();
    resource.adoptObject(name, scene);
    if (!KitSceneTransfer(in, *scene))
        return false;
    AddSceneMeshes(scene, meshes);
    return true;
}

bool WriteScene(CKitFileOut& out, const void* object)
{
    return KitSceneTransfer(out, *static_cast<hkxScene*>(const_cast<void*>(object)));
}

void AddSceneMeshes(const void* scene, SMeshTable& meshes)
{
    for (hkxMesh* mesh : static_cast<const hkxScene*>(scene)->m_meshes)
        meshes.pushBack(mesh);
}

template <class TArchive>
bool TransferMeshBinding(TArchive& archive, const SMeshTable& meshes, hkaMeshBinding& binding)
{
    archive.Name(binding.m_name);
    hkInt32 index = -1;
    if constexpr (!TArchive::Reading)
    {
        index = binding.m_mesh ? meshes.indexOf(binding.m_mesh.val()) : -1;
        if (binding.m_mesh && index < 0)
            return archive.Fail(); // its mesh is in none of the file's scenes
    }
    if (!archive.Index(index, meshes.getSize(), true))
        return false;
    if constexpr (TArchive::Reading)
        binding.m_mesh = index >= 0 ? const_cast<hkxMesh*>(meshes[index]) : nullptr;
    archive.Array(binding.m_boneFromSkinMeshTransforms, TransformBytes);
    for (hkTransformf& transform : binding.m_boneFromSkinMeshTransforms)
        TransferTransform(archive, transform);
    return archive.Ok();
}

template bool TransferMeshBinding(CKitFileIn&, const SMeshTable&, hkaMeshBinding&);
template bool TransferMeshBinding(CKitFileOut&, const SMeshTable&, hkaMeshBinding&);
} // namespace KitFileObjects
