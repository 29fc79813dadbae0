// The decal renderer. A decal's two fragments share their box, vertex range,
// sort key, flags and constants (SDraw); the normal-pass fragment exists only
// with a normal texture, and the compose fragment adds the mirror flag.
// Skinned decals draw one pair of fragments per batch of visible chunks with
// one dissolve alpha, so a dissolving part fades its decal with it.
#include "engine/effects/decals/DecalRender.h"

#include "core/base/Path.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/effects/DecalManager.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

// Limits read by GetEnvMapTexture: the first for the distance of a decal's centre from the mirror
// plane, the second for each component of the difference between the two normals.
extern CVar VDecalsMirrorPositionThreshold; // "r_decals_mirror_position_threshold"
extern CVar VDecalsMirrorNormalThreshold;   // "r_decals_mirror_normal_threshold"

CDecalRender GDecalRender;

namespace
{
// The fragment flags every decal fragment carries (bit 0: culled and
// measured for streaming).
constexpr uint32_t DecalFragmentFlags = 0x81;
constexpr uint8_t NormalBlendState = BS_OPAQUE;
constexpr uint8_t MainBlendState = BS_ALPHA_RGB;
constexpr uint8_t NormalDepthStencil = DSS_17;
// Replaces NormalDepthStencil in the normal pass when the skinned mesh has X-ray enabled; the
// compose pass uses the same state either way.
constexpr uint8_t NormalDepthStencilXRay = DSS_19;
constexpr uint8_t MainDepthStencil = DSS_26;
// Decals are seen from their front only (the gather checks), so culling
// gains nothing and would depend on the cut triangles' winding.
constexpr uint8_t DecalRasterizerState = RS_SOLID_CULL_NONE;
constexpr unsigned DiffuseSlot = 0;
constexpr unsigned SpecularSlot = 1;
constexpr unsigned EmissiveSlot = 2;
constexpr unsigned NormalSlot = 3;

// Index 0 stands for a missing texture or shader.
uint16_t RenderIndexOf(const CRenderingRes* res) { return res ? res->GetRenderObjectIndex() : 0; }

// Keeps a type from outside the known range within the shader and layout tables: -1 uses slot 0,
// and a type that is too large uses the last slot.
int TypeIndex(int type) { return std::clamp(type, 0, int(CDecalRender::TypeCount) - 1); }

// Room for count vertices in the stream, held (with the stream's lock)
// until UnlockVertices; null, with the warning, when the stream lacks it.
// The callers copy every vertex in, so the room is not cleared first.
void WarnStreamFull(unsigned count, unsigned capacity)
{
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Decal vertex buffer too small! (wanted to lock %d verts, max is %d)\n",
                      int(count), int(capacity));
}

// On success, first receives the number of the first vertex in the stream, which becomes the
// fragment's base vertex. A stream id of 0 or beyond the geometry table ends like a full stream,
// with the warning and null, and then there is nothing to unlock.
uint8_t* LockVertices(uint16_t stream, unsigned count, unsigned capacity, unsigned& first)
{
    uint8_t* room = nullptr;
    if (stream != 0 && stream < GRender.m_geometries.Count())
        room = GRender.m_geometries[stream].TryLockBufForOverwrite(count, &first);
    if (!room)
        WarnStreamFull(count, capacity);
    return room;
}

// Passes 0 because the callers fill exactly the count they locked. Call it only after LockVertices
// gave room, as the id is not checked again here.
void UnlockVertices(uint16_t stream) { GRender.m_geometries[stream].UnlockBuf(0); }

// The decal parameters, by their place in a constant layout.
constexpr EShaderParam DecalParams[] = {SP_ObjectToWorld,      SP_DecalProjection,       SP_DecalTBN,
                                        SP_DecalUVScaleScroll, SP_DecalEmissiveAlphaEnv, SP_DecalAllowMirror,
                                        SP_DecalDissolveAlpha};
// These values index SConstLayout's offsets, which ConstLayout fills in the order of DecalParams.
// Both lists must change together: the assertion there compares the count but not the order, so a
// swap would send data to the wrong parameter.
enum EDecalParam : unsigned
{
    DP_ObjectToWorld,
    DP_Projection,
    DP_TangentSpace,
    DP_UVScaleScroll,
    DP_EmissiveAlphaEnv,
    DP_AllowMirror,
    DP_DissolveAlpha,
};

// Writes bytes of a parameter into an open block at the layout's offset, as
// the fragment list's SetConst does: nothing for a parameter the shader
// lacks, nothing past the block's end.
template <uint32_t Bytes>
void PutConst(uint8_t* block, uint32_t blockSize, uint16_t offset, const void* data)
{
    // Testing the offset first keeps blockSize - offset from wrapping below zero. A 48-byte matrix
    // at offset 240 of a 256-byte block gets its first 16 bytes written.
    if (offset == CShaderReflection::NoOffset || offset >= blockSize)
        return;
    // The whole parameter in one copy of its size, as nearly every layout
    // has it; a block that ends inside it takes what fits.
    if (Bytes <= blockSize - offset)
        std::memcpy(block + offset, data, Bytes);
    else
        std::memcpy(block + offset, data, blockSize - offset);
}

// The skinned decal's chunk: its first vertex and its vertex count.
void ChunkRange(const CSkinnedDecal& decal, uint16_t chunk, uint32_t& first, uint32_t& count)
{
    // With starts 0, 30, 30, 90 and 100 vertices, chunk 1 is empty, chunk 2 has 60 vertices from
    // 30 and chunk 3 has 10 from 90. A chunk past the table is empty too. Both ends are clamped to
    // the vertex count and the end is held at or above first, so the unsigned difference cannot
    // wrap.
    first = count = 0;
    const uint32_t chunks = decal.m_chunkStarts.Count();
    if (chunk >= chunks)
        return;
    first = std::min(decal.m_chunkStarts[chunk], decal.m_vertexCount);
    const uint32_t next = chunk + 1u < chunks ? decal.m_chunkStarts[chunk + 1u] : decal.m_vertexCount;
    count = std::max(first, std::min(next, decal.m_vertexCount)) - first;
}

// The manager's drawing of one built skinned decal.
void DrawSkinnedDecal(CFragmentListMT& list, const CEntity* mesh, uint16_t boneBuffer, CSkinnedDecal* decal)
{
    // An entity that is not a skinned mesh gives null here and nothing is drawn.
    const CEntitySkinnedMesh* skinned = mesh ? mesh->As<CEntitySkinnedMesh>() : nullptr;
    if (skinned && decal)
        GDecalRender.DrawSkinnedMT(list, skinned, skinned->GetVisibleChunks(), boneBuffer, decal);
}
} // namespace

// What the two fragments of one draw have in common, filled by DrawMT or DrawSkinnedMT and read by
// PushFragments. The pointers are borrowed, some from the caller's stack, so they need to stay
// valid only until PushFragments returns, which copies the constants out.
struct CDecalRender::SDraw
{
    const SDecalCommon* m_common = nullptr;
    Box m_box;
    uint16_t m_stream = 0;
    uint32_t m_first = 0;
    uint32_t m_count = 0;
    uint32_t m_sortKey = 0;
    bool m_skinned = false;
    uint16_t m_boneBuffer = 0;
    uint8_t m_normalDepthStencil = NormalDepthStencil;
    // The decal's own alpha times its visibility.
    float m_alpha = 1.0f;
    // World decals: ObjectToWorld, DecalProjection and DecalTBN as their
    // parameters hold them (three Vec4 each); null for skinned decals.
    const Vec4* m_objectToWorld = nullptr;
    const Vec4* m_projection = nullptr;
    const Vec4* m_tangentSpace = nullptr;
    float m_dissolveAlpha = 0.0f; // skinned decals: the batch's dissolve alpha - 1
    const CTextureRes* m_envMap = nullptr;
    bool m_usedMirror = false;
};

// --- Names, keys and parameters ---

String CDecalRender::ShaderName(bool skinned, bool normals, bool displacement, int type)
{
    // The normal pass always has the alpha test and returns early; the compose pass has it only
    // for the animated alpha test type. A skinned, scrolling normal pass with displacement is
    // decal//SKINNED//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP//UV_SCROLL. Types without
    // a define of their own share one name.
    std::string name = "decal";
    auto add = [&name](const char* define) { name += std::string("//") + define; };
    if (skinned)
        add("SKINNED");
    if (normals)
    {
        add("ONLY_NORMALS");
        add("USE_ALPHA_TEST");
        if (displacement)
            add("USE_DISPLACEMENT_MAP");
        if (type == EDT_UVScroll)
            add("UV_SCROLL");
        return String(name.c_str());
    }
    if (displacement)
        add("USE_DISPLACEMENT_MAP");
    if (type == EDT_AnimatedAlphaTest)
        add("USE_ALPHA_TEST");
    else if (type == EDT_UVScroll)
        add("UV_SCROLL");
    return String(name.c_str());
}

uint32_t CDecalRender::WorldSortKey(int entityId, int type)
{
    // Entity 5 with a plain type gives 0x00050000. Only the low 16 bits of the sum survive the
    // shift, so ids that are 65536 apart share a key.
    return (uint32_t(entityId) + (type == EDT_UVScroll ? ScrollKeyOffset : 0u)) << 16;
}

uint32_t CDecalRender::SkinnedSortKey(int meshId, uint16_t decalId, int type)
{
    // The sum is cut to 16 bits before it is joined, so the scroll offset can wrap but not carry
    // into the mesh's half. Mesh 3 with plain decal 7 gives 0x00030007.
    const uint16_t low = uint16_t(decalId + (type == EDT_UVScroll ? ScrollKeyOffset : 0u));
    return (uint32_t(meshId) << 16) | low;
}

void CDecalRender::MatrixColumns(const Matrix& m, Vec4 out[3])
{
    // Each output vector gathers one column over the four rows, so row 3 lands in the w
    // components. The fourth column is dropped, which leaves the three vectors the shader
    // parameters hold.
    for (int c = 0; c < 3; ++c)
        out[c] = Vec4(m(0, c), m(1, c), m(2, c), m(3, c));
}

// --- Start and stop ---

CShaderRes*& CDecalRender::ShaderSlot(bool skinned, bool normals, bool displacement, int type)
{
    // Returns the slot itself, not a copy: Init assigns through it, while Shutdown and GetShader
    // only read it.
    auto& table = skinned ? (normals ? m_skinnedNormalShaders : m_skinnedMainShaders)
                          : (normals ? m_worldNormalShaders : m_worldMainShaders);
    return table[displacement ? 1 : 0][TypeIndex(type)];
}

const CShaderRes* CDecalRender::GetShader(bool skinned, bool normals, bool displacement, int type) const
{
    // The cast only lets the const getter share the lookup; nothing is written through it.
    return const_cast<CDecalRender*>(this)->ShaderSlot(skinned, normals, displacement, type);
}

void CDecalRender::Init(unsigned capacity)
{
    m_capacity = capacity;
    // Fills one table pair, four pass and displacement combinations for each type. Each slot makes
    // its own GetRes call, even where two types share a name, and Shutdown gives the references
    // back slot by slot.
    auto takeShaders = [this](bool skinned)
    {
        for (bool normals : {true, false})
            for (bool displacement : {false, true})
                for (int type = 0; type < int(TypeCount); ++type)
                {
                    CPath path;
                    path.Set(ShaderName(skinned, normals, displacement, type));
                    ShaderSlot(skinned, normals, displacement, type) = GShaderRes.GetRes(path, 0);
                }
    };
    m_worldStream = GRender.CreateStream(VF_UTIL, capacity, 0, nullptr, true, false, "decal");
    // The lists' runs are written after the lock is given back: the stream
    // must never move.
    if (m_worldStream != 0)
        GRender.m_geometries[m_worldStream].ReserveWhole();
    // Runs left from an earlier stream point into memory that is no longer theirs, so they are
    // dropped before anything is drawn.
    std::fill(std::begin(m_worldRuns), std::end(m_worldRuns), SVertexRun());
    takeShaders(false);
    m_skinnedStream = GRender.CreateStream(VF_SKINNED, SkinnedCapacity, 0, nullptr, true, false, "skinned decal");
    takeShaders(true);
    // Comes last because the callback can lead to DrawSkinnedMT, which uses the skinned stream and
    // shaders set up above.
    GSkinnedDecalDrawer.Install(DrawSkinnedDecal);
}

void CDecalRender::Shutdown()
{
    // Removed first, so that the callback is no longer installed while the shaders and streams it
    // relies on are released.
    GSkinnedDecalDrawer.Uninstall(DrawSkinnedDecal);
    for (bool skinned : {false, true})
        for (bool normals : {true, false})
            for (bool displacement : {false, true})
                for (int type = 0; type < int(TypeCount); ++type)
                    if (CShaderRes* shader = ShaderSlot(skinned, normals, displacement, type))
                        shader->RemoveRef(0);
    for (uint16_t stream : {m_worldStream, m_skinnedStream})
        if (stream != 0)
            GRender.DiscardGeometry(stream);
    ClearPointers();
}

// Forgets shaders, streams and runs without releasing them, so whatever holds a reference must be
// given back first, as Shutdown does. The cached constant layouts stay; ConstLayout refreshes them
// when the shader or frame differs.
void CDecalRender::ClearPointers()
{
    for (auto* table : {&m_worldNormalShaders, &m_worldMainShaders, &m_skinnedNormalShaders, &m_skinnedMainShaders})
        for (auto& row : *table)
            std::fill(std::begin(row), std::end(row), nullptr);
    m_worldStream = m_skinnedStream = 0;
    std::fill(std::begin(m_worldRuns), std::end(m_worldRuns), SVertexRun());
}

// --- Environment ---

const CTextureRes* CDecalRender::GetEnvMapTexture(unsigned view, const SDecalCommon& common, const Box& worldBox,
                                                  EAlwaysVisibleLevel level, bool allowMirror, const Vec3& worldNormal,
                                                  bool& usedMirror) const
{
    // Source 1 gathers from the world, 2 tries the mirror and then the decal's own map, 3 tries
    // the mirror and then gathers, and other values use the own map. Sources that gather or try
    // the mirror need GWorld to exist.
    usedMirror = false;
    const int source = common.m_envMapSource;
    const bool mayMirror = (source == 2 || source == 3) && allowMirror;
    const CEntityMirror* mirror = mayMirror && GWorld->IsMirrorEnabled() ? GWorld->GetEffectiveMirror() : nullptr;
    if (mirror)
    {
        // The mirror's plane holds its world z axis and the offset along it:
        // the distance is the z of the centre in the mirror's space.
        const Vec4& plane = mirror->GetPlane();
        const Vec3 axis = plane.Xyz();
        // For the plane (0, 0, 1, -2) and a centre at z 2.05 the distance is 0.05. The distance
        // passes on either side of the plane, but the normal is compared with its direction: one
        // facing the opposite way differs by 2 on that axis.
        const float distance = Dot(axis, worldBox.Center()) + plane.w;
        const Vec3 difference = worldNormal - axis;
        const float normalLimit = VDecalsMirrorNormalThreshold.GetFloat();
        if (std::fabs(distance) < VDecalsMirrorPositionThreshold.GetFloat() && std::fabs(difference.x) <= normalLimit &&
            std::fabs(difference.y) <= normalLimit && std::fabs(difference.z) <= normalLimit)
        {
            // PushFragments turns this flag into the AllowMirror constant, while the black cube
            // fills the environment map slot.
            usedMirror = true;
            return GResourceSystem.m_systemTextures[CResourceSystem::SystemTextureBlackCube];
        }
    }
    if (source == 1 || source == 3)
        return GWorld->GatherEnvMap(view, worldBox, level);
    return common.m_envMap;
}

// --- Drawing ---

const CDecalRender::SConstLayout& CDecalRender::ConstLayout(unsigned list, bool skinned, bool normals,
                                                            bool displacement, int type,
                                                            const CShaderReflection* shader)
{
    static_assert(std::size(DecalParams) == ParamCount && ListCount == CRenderList::FragmentListCount);
    // Each list index has entries of its own, so lists with different indices below ListCount can
    // be filled at the same time without sharing one.
    SConstLayout& layout =
        m_constLayouts[list % ListCount][skinned ? 1 : 0][normals ? 1 : 0][displacement ? 1 : 0][TypeIndex(type)];
    const int64_t frame = GRender.GetFrameNumber();
    // The offsets are looked up again once per frame as well as on a new shader, so reflection
    // data that changes at the same address is picked up by the next frame.
    if (layout.m_shader != shader || layout.m_frame != frame)
    {
        layout.m_shader = shader;
        layout.m_frame = frame;
        // Without a shader the size is 0 and the offsets are NoOffset, and PutConst then writes
        // nothing.
        layout.m_size = shader ? shader->m_constantBufferSize : 0;
        for (unsigned i = 0; i < ParamCount; ++i)
            layout.m_offsets[i] = shader ? shader->GetParamOffset(DecalParams[i]) : CShaderReflection::NoOffset;
    }
    return layout;
}

uint8_t* CDecalRender::TakeWorldVertices(unsigned list, unsigned count, unsigned& first)
{
    // Each list carves its vertices from a run of its own, so the stream is asked only when the
    // run is short or was taken under another generation. If 10 vertices are left and 12 are
    // wanted, the 10 are abandoned and a new run is taken.
    SVertexRun& run = m_worldRuns[list % ListCount];
    if (m_worldStream == 0 || m_worldStream >= GRender.m_geometries.Count())
    {
        WarnStreamFull(count, m_capacity);
        return nullptr;
    }
    CGeometryObject& stream = GRender.m_geometries[m_worldStream];
    if (run.m_generation != stream.m_generation || run.m_left < count)
    {
        // Resetting first means that a failed request leaves a default run behind, not the stale
        // one.
        run = SVertexRun();
        unsigned taken = std::max(count, WorldRunVertices);
        uint8_t* room = stream.TryTakeRange(taken, &run.m_first);
        // When the large run does not fit, exactly the wanted count is tried, so a nearly full
        // stream can still serve a small decal.
        if (!room && taken > count)
        {
            taken = count;
            room = stream.TryTakeRange(taken, &run.m_first);
        }
        if (!room)
        {
            WarnStreamFull(count, m_capacity);
            return nullptr;
        }
        run = SVertexRun{stream.m_generation, room, run.m_first, taken};
    }
    first = run.m_first;
    uint8_t* room = run.m_next;
    // The pointer moves in bytes, the other two fields in vertices. DrawMT copies count *
    // sizeof(UtilVertex) bytes, so the stream's stride must equal that size or neighbouring decals
    // would overlap.
    run.m_next += size_t(count) * stream.m_stride;
    run.m_first += count;
    run.m_left -= count;
    return room;
}

void CDecalRender::PushFragments(CFragmentListMT& list, const SDraw& draw)
{
    const SDecalCommon& common = *draw.m_common;
    const bool displacement = common.m_displacementTexture;
    const bool scroll = common.m_type == EDT_UVScroll;
    // The component order is fixed by the shader parameter: emissive multiplier, alpha, alpha test
    // reference, environment map multiplier.
    const Vec4 emissiveAlphaEnv(common.m_emissiveMultiplier, draw.m_alpha, common.m_alphaTestRef,
                                common.m_envMapMultiplier);
    const Vec4 allowMirror(draw.m_usedMirror ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
    // Adds one fragment for the chosen pass. A return inside ends only that fragment, so a
    // normal-pass shader without constants does not stop the compose fragment.
    auto fragment = [&](bool normals)
    {
        const CShaderRes* shader = GetShader(draw.m_skinned, normals, displacement, common.m_type);
        SFragmentObject& f = *list.CreateFragment();
        f.m_bounds = draw.m_box;
        f.m_sortGroup = normals ? SG_GBufferDecals : SG_ComposeDecalsSorted1;
        f.m_geometry = draw.m_stream;
        f.m_baseVertex = draw.m_first;
        f.m_startIndex = 0;
        f.m_count = draw.m_count;
        f.m_flags = DecalFragmentFlags;
        f.m_sortKey = draw.m_sortKey;
        f.m_sortKey2 = 0;
        f.m_shader = RenderIndexOf(shader);
        // Stays 0 for world decals, which have no bones.
        f.m_constantBuffer = draw.m_boneBuffer;
        f.m_blendState = normals ? NormalBlendState : MainBlendState;
        f.m_depthStencilState = normals ? draw.m_normalDepthStencil : MainDepthStencil;
        f.m_rasterizerState = DecalRasterizerState;
        f.m_textures[DiffuseSlot] = RenderIndexOf(common.m_diffuse);
        f.m_textures[NormalSlot] = RenderIndexOf(common.m_normal);
        if (!normals)
        {
            f.m_textures[SpecularSlot] = RenderIndexOf(common.m_specular);
            f.m_textures[EmissiveSlot] = RenderIndexOf(common.m_emissive);
            f.m_textures[EnvMapSlot] = RenderIndexOf(draw.m_envMap);
        }
        f.m_constBlock = list.BeginConstBlock(f.m_shader);
        // The open block's layout; none (an empty block) for a shader
        // without constants.
        const CShaderReflection* reflection = list.m_currentShader;
        if (!reflection)
        {
            list.EndConstBlock();
            return;
        }
        const SConstLayout& layout =
            ConstLayout(list.m_index, draw.m_skinned, normals, displacement, common.m_type, reflection);
        // m_constBlock is a byte offset into the list's constant memory, so the block is written
        // in place.
        uint8_t* block = list.m_constMemory + f.m_constBlock;
        constexpr uint32_t matrixBytes = 3 * sizeof(Vec4);
        const auto at = [&layout](EDecalParam param) { return layout.m_offsets[param]; };
        // World decals set all three matrix pointers together, so testing one is enough.
        if (draw.m_objectToWorld)
        {
            PutConst<matrixBytes>(block, layout.m_size, at(DP_ObjectToWorld), draw.m_objectToWorld);
            PutConst<matrixBytes>(block, layout.m_size, at(DP_Projection), draw.m_projection);
            PutConst<matrixBytes>(block, layout.m_size, at(DP_TangentSpace), draw.m_tangentSpace);
        }
        if (scroll)
            PutConst<sizeof(Vec4)>(block, layout.m_size, at(DP_UVScaleScroll), &common.m_uvScaleScroll);
        if (draw.m_skinned)
            PutConst<sizeof(float)>(block, layout.m_size, at(DP_DissolveAlpha), &draw.m_dissolveAlpha);
        PutConst<sizeof(Vec4)>(block, layout.m_size, at(DP_EmissiveAlphaEnv), &emissiveAlphaEnv);
        if (!normals)
            PutConst<sizeof(Vec4)>(block, layout.m_size, at(DP_AllowMirror), &allowMirror);
        list.EndConstBlock();
    };
    if (common.m_normal)
        fragment(true);
    fragment(false);
}

void CDecalRender::DrawMT(CFragmentListMT& list, const CEntityDecal* decal, float visibility)
{
    if (!decal)
        return;
    unsigned triangles = 0;
    const UtilVertex* vertices = nullptr;
    decal->GetTris(triangles, vertices);
    // Tested before any room is taken, so a decal that cut no triangles uses none of the run.
    if (triangles == 0)
        return;

    const unsigned count = 3 * triangles;
    unsigned first = 0;
    uint8_t* room = TakeWorldVertices(list.m_index, count, first);
    // TakeWorldVertices has already logged the warning.
    if (!room)
        return;
    // The room belongs to this list's run, so there is no lock to give back after the copy.
    std::memcpy(room, vertices, count * sizeof(UtilVertex));

    const SDecalCommon& common = decal->GetCommon();
    const Matrix& world = decal->WorldMatrix();
    Vec4 objectToWorld[3];
    MatrixColumns(world, objectToWorld);
    SDraw draw;
    draw.m_common = &common;
    CEntityDecal::WorldBox(decal->GetLocalBox(), world, draw.m_box);
    // The box must be ready by now: its centre is measured against the mirror plane, and it is
    // also what the environment map is gathered for.
    draw.m_envMap = GetEnvMapTexture(list.m_index, common, draw.m_box,
                                     static_cast<EAlwaysVisibleLevel>(decal->m_alwaysVisibleLevel), true,
                                     world.TransformVector(decal->GetLocalNormal()), draw.m_usedMirror);
    draw.m_stream = m_worldStream;
    draw.m_first = first;
    draw.m_count = count;
    draw.m_sortKey = WorldSortKey(decal->GetId(), common.m_type);
    // Visibility only scales the alpha. Unlike DrawSkinnedMT, a value of 0 does not end the draw
    // here.
    draw.m_alpha = visibility * common.m_alpha;
    // Points at the local array above, which outlives the PushFragments call.
    draw.m_objectToWorld = objectToWorld;
    draw.m_projection = decal->GetProjectionColumns();
    draw.m_tangentSpace = decal->GetTangentSpaceColumns();
    PushFragments(list, draw);
}

void CDecalRender::DrawSkinnedMT(CFragmentListMT& list, const CEntitySkinnedMesh* mesh, const TChunks& visibleChunks,
                                 uint16_t boneBuffer, CSkinnedDecal* decal)
{
    if (!mesh || !decal || visibleChunks.Count() == 0)
        return;
    const SDecalCommon& common = decal->m_common;
    const Vec3 centre = mesh->GetWorldPosition();
    // The box is a cube of side m_size around the mesh's position, not around the decal's place on
    // the body. Size 2 at x = 10 spans 9 to 11.
    const Vec3 half(decal->m_size * 0.5f, decal->m_size * 0.5f, decal->m_size * 0.5f);
    SDraw draw;
    draw.m_common = &common;
    draw.m_box = Box(centre - half, centre + half);
    const float visibility = mesh->GetChunkDistanceVisibility(nullptr, draw.m_box, EVM_Decals);
    // Leaves before the environment map is gathered or any vertex is locked.
    if (visibility <= 0.0f)
        return;
    draw.m_sortKey = SkinnedSortKey(mesh->GetId(), decal->m_id, common.m_type);
    draw.m_alpha = common.m_alpha * visibility;
    draw.m_skinned = true;
    draw.m_boneBuffer = boneBuffer;
    draw.m_stream = m_skinnedStream;
    draw.m_normalDepthStencil = mesh->IsXRayEnabled() ? NormalDepthStencilXRay : NormalDepthStencil;
    // Skinned decals do not try the mirror: source 2 uses the decal's own map and 3 gathers, as 1
    // does.
    const int source = common.m_envMapSource;
    draw.m_envMap = (source == 1 || source == 3)
                        ? GWorld->GatherEnvMap(list.m_index, draw.m_box,
                                               static_cast<EAlwaysVisibleLevel>(mesh->m_alwaysVisibleLevel))
                        : common.m_envMap;

    const uint32_t chunks = visibleChunks.Count();
    for (uint32_t begin = 0; begin < chunks;)
    {
        // A batch is a run of neighbouring chunks with exactly equal alpha. Alphas 1, 1, 0.5, 1
        // make three batches, as the last chunk is not joined to the first two. Since end starts
        // at begin + 1, the loop always advances.
        const float dissolve = mesh->GetChunkDissolveAlpha(visibleChunks[begin]);
        uint32_t end = begin + 1;
        while (end < chunks && mesh->GetChunkDissolveAlpha(visibleChunks[end]) == dissolve)
            ++end;
        // Counted before the lock, which needs the total. The copy below walks the same chunks
        // through ChunkRange, so it fills exactly this many vertices.
        uint32_t count = 0;
        for (uint32_t i = begin; i < end; ++i)
        {
            uint32_t first = 0, n = 0;
            ChunkRange(*decal, visibleChunks[i], first, n);
            count += n;
        }
        if (count != 0)
        {
            unsigned first = 0;
            uint8_t* room = LockVertices(m_skinnedStream, count, SkinnedCapacity, first);
            // Gives up the remaining batches as well; the fragments of earlier batches stay in the
            // list.
            if (!room)
                return;
            SkinnedVertex* out = reinterpret_cast<SkinnedVertex*>(room);
            for (uint32_t i = begin; i < end; ++i)
            {
                uint32_t from = 0, n = 0;
                ChunkRange(*decal, visibleChunks[i], from, n);
                // std::copy answers the end of what it wrote, so the chunks are packed without
                // gaps and one fragment covers the batch.
                out = std::copy(decal->m_vertices + from, decal->m_vertices + from + n, out);
            }
            // Unlocked once the vertices are in; the fragments need only the vertex range.
            UnlockVertices(m_skinnedStream);
            draw.m_first = first;
            draw.m_count = count;
            // An alpha of 1 gives 0, and 0.25 gives -0.75.
            draw.m_dissolveAlpha = dissolve - 1.0f;
            PushFragments(list, draw);
        }
        begin = end;
    }
}
