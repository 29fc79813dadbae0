#pragma once
// CLightMesh: one closed volume mesh through which a local light is drawn
// (point, spot, tube), or the box mesh, in GPU buffers, with the bounding
// scale the camera-inside tests use (scale x range + 0.1). Each mesh is read
// from its cache file under "data/meshes/" when that file is there and valid,
// else generated and put in the vertex cache optimiser's order.
//
// Failure: a missing cache file is not an error; a cache whose size does not
// match its counts, whose index count is not a multiple of 3 or whose indices
// reach past its vertices is refused with a log line, and the mesh is
// generated.
//
// Thread-safety: created and released with the renderer's common resources
// on the thread that holds the GL context.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/resource/VertexFormats.h"

#include <cstddef>
#include <cstdint>

class CLightMesh
{
public:
    // A generated mesh before it has buffers (the tests read it).
    struct SData
    {
        TDynArray<SimplePos4Vertex> m_vertices;
        TDynArray<uint16_t> m_indices;
        float m_boundingScale = 0.0f;
    };
    static SData GeneratePointLight();
    static SData GenerateSpotlight();
    static SData GenerateTubeLight();
    static SData GenerateBox();

    // The cache file image (little-endian, no header): vertex count V, V
    // vertices of four floats, index count N, N 16-bit indices, the bounding
    // scale. ReadCache takes an image only when its size is exactly what its
    // counts declare, N is a multiple of 3 and every index is below V; else
    // it returns false with the reason and leaves out alone.
    static bool ReadCache(const uint8_t* data, size_t size, SData& out, const char** reason);
    static void WriteCache(const SimplePos4Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount, float boundingScale, TDynArray<uint8_t>& out);

    CLightMesh() = default;
    ~CLightMesh();
    CLightMesh(const CLightMesh&) = delete;
    CLightMesh& operator=(const CLightMesh&) = delete;

    void InitPointLight();
    void InitSpotlight();
    void InitTubeLight();
    void InitBox();
    // False when the file cannot be opened or is refused (nothing changes);
    // on success the mesh's buffers are replaced.
    bool Load(const String& path);
    // Writes the mesh's counts, the given vertices and indices and its scale;
    // false when the file could not be written whole or closed.
    bool Save(String& path, SimplePos4Vertex* vertices, unsigned short* indices);
    void Release();

    CVertexBufferOpenGL m_vertexBuffer;
    CIndexBufferOpenGL m_indexBuffer;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    float m_boundingScale = 0.0f;

private:
    void Init(const char* path, SData (*generate)());
    void CreateBuffers(const SData& data);
};
