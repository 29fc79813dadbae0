// The scene classes: names, the vertex buffer's layout, triangle counts and
// the node search.
#include "platform/havok/KitScene.h"

#include <cstring>

namespace
{
// Folds only 'A' to 'Z', so the result does not depend on the locale, and bytes outside ASCII have
// to match exactly.
bool KitSceneNameEquals(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const char ca = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        const char cb = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
        // Both characters are equal here, so a zero ends both names. A mere prefix has already
        // failed above: "Bip" against "Bip01" compares 0 with '0'.
        if (ca == 0)
            return true;
    }
}
} // namespace

const hkClass& hkxTextureFile::staticClass()
{
    // Made on the first call and shared by later ones, so the returned reference stays valid.
    static const hkClass textureFileClass("hkxTextureFile");
    return textureFileClass;
}

const hkClass& hkxMaterial::staticClass()
{
    static const hkClass materialClass("hkxMaterial");
    return materialClass;
}

void hkxMaterial::addTextureStage(hkxTextureFile* texture, TextureType usageHint, int tcoordChannel)
{
    TextureStage& stage = m_stages.expandOne();
    stage.m_texture = hkRefVariant(texture);
    stage.m_usageHint = usageHint;
    stage.m_tcoordChannel = tcoordChannel;
}

int hkxVertexDescription::getByteSizeForType(DataType type)
{
    switch (type)
    {
        case HKX_DT_UINT8: return 1;
        case HKX_DT_INT16: return 2;
        case HKX_DT_UINT32:
        case HKX_DT_FLOAT: return 4;
        // HKX_DT_NONE and unknown types take no room: such an element gets the same offset as the
        // one after it.
        default: return 0;
    }
}

const hkxVertexDescription::ElementDecl* hkxVertexDescription::getElementDecl(DataUsage usage, int index) const
{
    for (const ElementDecl& decl : m_decls)
    {
        // The index counts down only on a matching usage, so index 1 skips the first match and
        // returns the second. A negative index finds nothing.
        if (decl.m_usage == usage && index-- == 0)
            return &decl;
    }
    return nullptr;
}

const hkClass& hkxVertexBuffer::staticClass()
{
    static const hkClass vertexBufferClass("hkxVertexBuffer");
    return vertexBufferClass;
}

void hkxVertexBuffer::setNumVertices(int numVertices, const hkxVertexDescription& format)
{
    m_desc = format;
    int offset = 0;
    for (hkxVertexDescription::ElementDecl& decl : m_desc.m_decls)
    {
        decl.m_byteOffset = hkUint32(offset);
        const int size = hkxVertexDescription::getByteSizeForType(decl.m_type) * decl.m_numElements;
        // Rounds the element's size up to a multiple of 4: three floats stay at 12 bytes, three
        // bytes take 4, three 16-bit values take 8.
        offset += (size + 3) & ~3;
    }
    // Needs a second pass, as the stride is known only once the last element is placed. Float3,
    // float3 and four bytes give offsets 0, 12 and 24 and a stride of 28.
    for (hkxVertexDescription::ElementDecl& decl : m_desc.m_decls)
        decl.m_byteStride = hkUint32(offset);
    m_stride = offset;
    m_numVertices = numVertices > 0 ? numVertices : 0;
    // Emptied first so that no old bytes survive the resize and the zero fill covers the whole
    // buffer.
    m_data.clear();
    m_data.setSize(m_numVertices * m_stride, hkUint8(0));
}

void* hkxVertexBuffer::getVertexDataPtr(const hkxVertexDescription::ElementDecl& decl)
{
    return m_data.begin() + decl.m_byteOffset;
}

const void* hkxVertexBuffer::getVertexDataPtr(const hkxVertexDescription::ElementDecl& decl) const
{
    return m_data.begin() + decl.m_byteOffset;
}

const hkClass& hkxIndexBuffer::staticClass()
{
    static const hkClass indexBufferClass("hkxIndexBuffer");
    return indexBufferClass;
}

hkUint32 hkxIndexBuffer::getNumTriangles() const
{
    switch (m_indexType)
    {
        // Leftover indices are dropped: 7 indices make 2 triangles.
        case INDEX_TYPE_TRI_LIST: return m_length / 3;
        case INDEX_TYPE_TRI_STRIP:
        // The length is unsigned, so without the test a length of 1 would wrap to a huge count.
        case INDEX_TYPE_TRI_FAN: return m_length >= 3 ? m_length - 2 : 0;
        default: return 0;
    }
}

const hkClass& hkxMeshSection::staticClass()
{
    static const hkClass sectionClass("hkxMeshSection");
    return sectionClass;
}

const hkClass& hkxMesh::staticClass()
{
    static const hkClass meshClass("hkxMesh");
    return meshClass;
}

const hkClass& hkxSkinBinding::staticClass()
{
    static const hkClass skinBindingClass("hkxSkinBinding");
    return skinBindingClass;
}

const hkClass& hkxNode::staticClass()
{
    static const hkClass nodeClass("hkxNode");
    return nodeClass;
}

hkxNode* hkxNode::findDescendantByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (hkxNode* child : m_children)
    {
        if (!child)
            continue;
        // A child is tested before its subtree, and its subtree before the next child, so a deep
        // match under the first child wins over a second child of that name.
        if (KitSceneNameEquals(child->m_name, name))
            return child;
        if (hkxNode* found = child->findDescendantByName(name))
            return found;
    }
    return nullptr;
}

const hkClass& hkxScene::staticClass()
{
    static const hkClass sceneClass("hkxScene");
    return sceneClass;
}

hkxNode* hkxScene::findNodeByName(const char* name) const
{
    if (!m_rootNode || !name)
        return nullptr;
    // The root is tested here because the descendant search leaves out the node it starts from.
    if (KitSceneNameEquals(m_rootNode->m_name, name))
        return m_rootNode;
    return m_rootNode->findDescendantByName(name);
}
