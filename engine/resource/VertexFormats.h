#pragma once
// The vertex formats of the renderer: each vertex type's element list and the
// declaration text that names the format to the shader compiler, gathered in
// GVertexFormatDescArr by EVertexFormat. An element's offset is the running
// sum of the sizes (GetGPUFormatSize) of the elements before it.
//
// A format with an instance list describes an instance stream: a buffer of
// that format holds instances and is declared from the instance list.
//
// Thread-safety: constant data, initialised before any code runs.

#include "core/math/Vector.h"
#include "engine/resource/GPUFormat.h"

#include <cstdint>
#include <iterator>

enum EVertexFormat
{
    VF_MESH = 0,
    VF_WATER = 1,
    VF_SKINNED = 2,
    VF_UTIL = 3,
    VF_POS_HDR_COL_UV2 = 4,
    VF_PARTICLE_LIGHT = 5,
    VF_SIMPLE_POS4 = 6,
    VF_PARTICLE = 7,
    VF_MESH_INSTANCING = 8,
    VF_FLARE = 9,
    VF_LENS_FLARE = 10,
    VF_LIGHTNING = 11,
    VF_COUNT = 12
};

struct SVertexElement
{
    const char* m_semanticName;
    uint32_t m_semanticIndex;
    EGPUFormat m_format;
};

struct SVertexFormatDesc
{
    const SVertexElement* m_elems;
    uint32_t m_elemNum;
    const SVertexElement* m_instanceElems; // null when there is no instance stream
    uint32_t m_instanceElemNum;
    uint32_t m_stride;
    const char* m_declaration;
};

extern const SVertexFormatDesc GVertexFormatDescArr[VF_COUNT];

// --- The format data of each vertex type ---
// The vertex layouts themselves come with the code that fills the buffers;
// these members are what the table and the shader compiler need. The mesh
// and water vertices are also the records of the raw geometry files, and the
// skinned vertex the record of the skin file, so they carry their data
// members.
#define IRONVALE_VERTEX_FORMAT(declaration, ...)                          \
    static constexpr SVertexElement m_formatElems[] = {__VA_ARGS__};      \
    static constexpr uint32_t m_formatElemNum = std::size(m_formatElems); \
    static constexpr const char* m_dummyVS = declaration;

struct MeshVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Mesh", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"TANGENT", 0, GPU_FORMAT_R10G10B10A2_UNORM}, {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM},
                           {"NORMAL", 0, GPU_FORMAT_R10G10B10A2_UNORM}, {"TEXCOORD", 0, GPU_FORMAT_R16G16_FLOAT},
                           {"TEXCOORD", 1, GPU_FORMAT_R16G16_FLOAT})

    float m_position[3];
    uint32_t m_tangent; // RGB10 A2, normalised
    uint32_t m_color;   // RGBA8, normalised
    uint32_t m_normal;  // RGB10 A2, normalised
    uint16_t m_uv0[2];  // half floats
    uint16_t m_uv1[2];  // half floats
};
static_assert(sizeof(MeshVertex) == 32, "a mesh vertex is the 32-byte file record");

struct WaterVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Water", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"TEXCOORD", 0, GPU_FORMAT_R16G16_FLOAT}, {"TEXCOORD", 1, GPU_FORMAT_R16G16_FLOAT},
                           {"TEXCOORD", 2, GPU_FORMAT_R32_FLOAT}, {"TEXCOORD", 3, GPU_FORMAT_R32_FLOAT})

    float m_position[3];
    uint16_t m_uv0[2]; // half floats
    uint16_t m_uv1[2]; // half floats
    float m_uv2;
    float m_uv3;
};
static_assert(sizeof(WaterVertex) == 28, "a water vertex is the 28-byte file record");

struct SkinnedVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Mesh\\SKINNED", {"POSITION", 0, GPU_FORMAT_R16G16B16A16_FLOAT},
                           {"TANGENT", 0, GPU_FORMAT_R10G10B10A2_UNORM}, {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM},
                           {"NORMAL", 0, GPU_FORMAT_R10G10B10A2_UNORM}, {"TEXCOORD", 0, GPU_FORMAT_R16G16_FLOAT},
                           {"BLENDWEIGHT", 0, GPU_FORMAT_R8G8B8A8_UNORM}, {"BLENDINDICES", 0, GPU_FORMAT_R8G8B8A8_UINT})

    uint16_t m_position[4]; // half floats; w is 1.0
    uint32_t m_tangent;     // 10:10:10 codes (value + 1) × 511.5; bits 30-31 are 3 for a mirrored frame
    uint32_t m_color;       // always 0xFFFFFFFF
    uint32_t m_normal;      // 10:10:10 codes as the tangent; bits 30-31 are 0
    uint16_t m_uv[2];       // half floats: u and 1 - v
    uint8_t m_weights[4];   // largest first
    uint8_t m_bones[4];     // in the order of their weights
};
static_assert(sizeof(SkinnedVertex) == 32, "a skinned vertex is the 32-byte skin file record");

// The line renderer's vertex: position, colour 0xAARRGGBB (fetched as
// BGRA bytes, so the shader sees red, green, blue, alpha), texture
// coordinates.
struct UtilVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Util", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"COLOR", 0, GPU_FORMAT_B8G8R8A8_UNORM}, {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT})

    Vec3 m_pos;
    uint32_t m_color;
    Vec2 m_uv;
};
static_assert(sizeof(UtilVertex) == 24, "the line renderer's vertex is 24 bytes");

struct PosHDRColUV2Vertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=PosHDRColUV2", {"POSITION", 0, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"COLOR", 0, GPU_FORMAT_R32G32B32A32_FLOAT}, {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT},
                           {"TEXCOORD", 1, GPU_FORMAT_R32G32_FLOAT})
};

struct ParticleLightVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=ParticleLight", {"POSITION", 0, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"TEXCOORD", 0, GPU_FORMAT_R32G32B32A32_FLOAT}, {"TEXCOORD", 1, GPU_FORMAT_R32G32B32_FLOAT})
};

// A light-volume vertex: the position and the shape parameter w.
struct SimplePos4Vertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=SimplePos4", {"POSITION", 0, GPU_FORMAT_R32G32B32A32_FLOAT})

    float x, y, z, w; // a light volume's position and shape parameter
};

struct ParticleVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Particle", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"COLOR", 0, GPU_FORMAT_B8G8R8A8_UNORM}, {"TEXCOORD", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"BINORMAL", 0, GPU_FORMAT_R8G8B8A8_UNORM})

    Vec3 m_position;  // world space
    uint32_t m_color; // 0xAARRGGBB
    float m_u;
    float m_v;
    float m_intensity;  // the colour's HDR multiplier (third texture coordinate)
    uint32_t m_tangent; // bytes x, y, z of the quad's first axis; 0 unless lit
};
static_assert(sizeof(ParticleVertex) == 32, "a particle vertex is 32 bytes");

// The instance stream drawn with MeshVertex geometry.
struct ParticleInstancingVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Mesh\\INSTANCING", {"TEXCOORD", 2, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"TEXCOORD", 3, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"TEXCOORD", 4, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"TEXCOORD", 5, GPU_FORMAT_R32G32B32A32_FLOAT})
};

// A flare quad's vertex: world position, colour 0xAARRGGBB (seen by the
// shader as red, green, blue, alpha), texture coordinates and the flare's
// vertex parameter (the third texture coordinate).
struct FlareVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Flare", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"COLOR", 0, GPU_FORMAT_B8G8R8A8_UNORM}, {"TEXCOORD", 0, GPU_FORMAT_R32G32B32_FLOAT})

    Vec3 m_position;
    uint32_t m_color;
    Vec2 m_uv;
    float m_param;
};
static_assert(sizeof(FlareVertex) == 28, "a flare vertex is 28 bytes");

// A lens-flare part's vertex: normalised device position (z 0), atlas
// coordinates and the place in the quarter-size glow image (TEXCOORD0), and
// the colour with a zero (TEXCOORD1).
struct LensFlareVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=LensFlare", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"TEXCOORD", 0, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"TEXCOORD", 1, GPU_FORMAT_R32G32B32A32_FLOAT})

    Vec3 m_position;
    Vec2 m_uv;
    Vec2 m_screenUV;
    Vec3 m_color;
    float m_zero;
};
static_assert(sizeof(LensFlareVertex) == 44, "a lens-flare vertex is 44 bytes");

struct LightningVertex
{
    IRONVALE_VERTEX_FORMAT("decl\\DECL_NAME=Lightning", {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT},
                           {"COLOR", 0, GPU_FORMAT_B8G8R8A8_UNORM}, {"TEXCOORD", 0, GPU_FORMAT_R32G32B32A32_FLOAT},
                           {"TEXCOORD", 1, GPU_FORMAT_R32G32B32A32_FLOAT})
};

#undef IRONVALE_VERTEX_FORMAT
