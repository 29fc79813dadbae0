#pragma once
// A scene's meshes: hkxMesh, its sections; hkxMeshSection, one vertex buffer
// with the index buffers over it and its material; hkxVertexBuffer, vertices
// laid out by an hkxVertexDescription (element declarations by usage);
// hkxIndexBuffer, 16-bit or 32-bit indices as triangle lists, strips or fans.
//
// A vertex buffer keeps its vertices interleaved: setNumVertices lays the
// description's elements out one after another, each on a 4-byte boundary,
// and gives every declaration its byte offset in a vertex and the stride
// (the vertex size). getVertexDataPtr with one of the buffer's own
// declarations (getVertexDesc().getElementDecl) points at that element of
// the first vertex; the next vertex's is m_byteStride bytes further.
//
// An index buffer's m_length is the number of its indices, held in
// m_indices16 or m_indices32 (the other empty); indices count from the
// section's vertex m_vertexBaseOffset.
//
// The mesh holds a reference on each section, a section on its buffers and
// material. Kit files carry meshes in the scene block
// (platform/havok/KitFile.h).
//
// Failure: an index or a declaration that is not the buffer's own is the
// caller's fault (unchecked).
// Threads: one object belongs to one thread at a time; a loaded scene that
// no one changes may be read from several.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitRefPtr.h"
#include "platform/havok/KitSceneMaterial.h"

class hkxVertexDescription
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    enum DataType : hkInt8
    {
        HKX_DT_NONE = 0,
        HKX_DT_UINT8 = 1,
        HKX_DT_INT16 = 2,
        HKX_DT_UINT32 = 3,
        HKX_DT_FLOAT = 4
    };

    enum DataUsage : hkUint16
    {
        HKX_DU_NONE = 0,
        HKX_DU_POSITION = 1,
        HKX_DU_COLOR = 2,
        HKX_DU_NORMAL = 4,
        HKX_DU_TANGENT = 8,
        HKX_DU_BINORMAL = 16,
        HKX_DU_TEXCOORD = 32,
        HKX_DU_BLENDWEIGHTS = 64,
        HKX_DU_BLENDINDICES = 128,
        HKX_DU_USERDATA = 256
    };

    struct ElementDecl
    {
        ElementDecl() = default;
        ElementDecl(DataUsage usage, DataType type, int numElements = 1)
            : m_type(type)
            , m_usage(usage)
            , m_numElements(static_cast<hkUint8>(numElements))
        {
        }

        hkUint32 m_byteOffset = 0; // in a vertex (set by the vertex buffer)
        DataType m_type = HKX_DT_NONE;
        DataUsage m_usage = HKX_DU_NONE;
        hkUint32 m_byteStride = 0; // from one vertex's element to the next's
        hkUint8 m_numElements = 0; // values of m_type, 1 to 4
    };

    // The bytes of one value of the type (0 for none).
    static int getByteSizeForType(DataType type);

    // The index-th declaration of that usage, or null.
    const ElementDecl* getElementDecl(DataUsage usage, int index) const;

    hkArray<ElementDecl> m_decls;
};

class hkxVertexBuffer : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    // Takes the description's layout (see above) and room for numVertices
    // zeroed vertices; what the buffer held is dropped.
    void setNumVertices(int numVertices, const hkxVertexDescription& format);
    int getNumVertices() const { return m_numVertices; }
    const hkxVertexDescription& getVertexDesc() const { return m_desc; }
    // The bytes of one vertex.
    int getVertexStride() const { return m_stride; }

    void* getVertexDataPtr(const hkxVertexDescription::ElementDecl& decl);
    const void* getVertexDataPtr(const hkxVertexDescription::ElementDecl& decl) const;

    // All vertices, getNumVertices() x getVertexStride() bytes.
    hkUint8* getVertexData() { return m_data.begin(); }
    const hkUint8* getVertexData() const { return m_data.begin(); }

private:
    hkxVertexDescription m_desc;
    int m_numVertices = 0;
    int m_stride = 0;
    hkArray<hkUint8> m_data;
};

class hkxIndexBuffer : public hkReferencedObject
{
public:
    enum IndexType : hkInt8
    {
        INDEX_TYPE_INVALID = 0,
        INDEX_TYPE_TRI_LIST = 1,
        INDEX_TYPE_TRI_STRIP = 2,
        INDEX_TYPE_TRI_FAN = 3
    };

    static const hkClass& staticClass();

    // A list's m_length / 3; a strip's or fan's m_length - 2 (0 below 3).
    hkUint32 getNumTriangles() const;

    IndexType m_indexType = INDEX_TYPE_TRI_LIST;
    hkArray<hkUint16> m_indices16;
    hkArray<hkUint32> m_indices32;
    hkUint32 m_vertexBaseOffset = 0;
    hkUint32 m_length = 0;
};

class hkxMeshSection : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkRefPtr<hkxVertexBuffer> m_vertexBuffer;
    hkArray<hkRefPtr<hkxIndexBuffer>> m_indexBuffers;
    hkRefPtr<hkxMaterial> m_material; // may be null
};

class hkxMesh : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkArray<hkRefPtr<hkxMeshSection>> m_sections;
};
