#pragma once
// CParticleRender (global GParticleRender): turns an emitter's particles into
// one draw fragment. DrawMT writes camera-facing or fixed quads, trails or
// one ribbon into the shared particle stream, picks one of the 512 particle_sprites variants and
// adds the fragment to the gather job's list. The index buffer is static:
// blocks of strips of 1 to 16 segments (the first block is the quad list)
// and one long strip for ribbons.
//
// Failure: a full stream drops the emitter's drawing for the frame with a
// warning. An emitter draws at most one block (QuadsPerBlock quads or trail
// particles, 16 trail segments, the long strip's points) with one warning;
// the rest simulates undrawn.
//
// Threads: Init and Shutdown on the main thread; DrawMT on gather-job
// threads, one emitter per call, the stream handing out disjoint ranges.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/resource/VertexFormats.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class CEntityParticleEmitter;
class CFragmentListMT;
class CGeometryObject;
struct Matrix;
struct Particle;
class CShaderRes;
struct SFragmentObject;

// Where the particles are seen from: the camera's world position and axes.
struct SParticleCamera
{
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 m_axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

class CParticleRender
{
public:
    static constexpr unsigned VariantCount = 512;
    static constexpr unsigned MaxTrailSegments = 16;
    // Quads or strips one index block holds; an emitter draws at most these.
    static constexpr unsigned QuadsPerBlock = 1024;

    CParticleRender();
    ~CParticleRender();
    CParticleRender(const CParticleRender&) = delete;
    CParticleRender& operator=(const CParticleRender&) = delete;

    // Keeps the capacities, builds the index buffer and makes both streams.
    void Init(unsigned vertexCapacity, unsigned meshInstanceCapacity, unsigned ribbonCount);
    // Discards both streams.
    void Shutdown();

    // The index buffer for ribbonCount strips a block: its entries, and the
    // first index of each of the sixteen blocks and of the long strip.
    static std::vector<uint16_t> BuildIndices(unsigned ribbonCount, unsigned firstIndex[MaxTrailSegments + 1]);
    // "particle_sprites" with the variant's defines, each after "//".
    static String VariantName(unsigned variant);

    // The emitter's shader variant (not offscreen, no fog volume).
    static unsigned VariantOf(const CEntityParticleEmitter& emitter);
    // The emitter's fragment into the list; nothing when it draws nothing.
    void DrawMT(CFragmentListMT& list, const CEntityParticleEmitter& emitter);
    // The quads' right, up and normal axes for the emitter's align mode.
    static void QuadFrame(const CEntityParticleEmitter& emitter, const SParticleCamera& camera, Vec3 axes[3]);
    // Four vertices a drawn particle for the first count particles (newest
    // first when sorted); answers the particles skipped as faded out. normal
    // gets the quads' plane normal.
    static unsigned DrawQuadsMT(const CEntityParticleEmitter& emitter, const SParticleCamera& camera,
                                ParticleVertex* vertices, unsigned count, Vec3& normal, float distance,
                                bool wantTangents, float fade);

    // Two vertices a point of each particle's trail, from where it is back
    // through segments history points, for the first count particles.
    static void DrawTrailsMT(const CEntityParticleEmitter& emitter, const SParticleCamera& camera,
                             ParticleVertex* vertices, unsigned count, unsigned segments);
    // One ribbon strip through the first count particles, two vertices each.
    static void DrawTrailMT(const CEntityParticleEmitter& emitter, const SParticleCamera& camera,
                            ParticleVertex* vertices, unsigned count);

    // One instance a particle in front of the camera (nearest first in the
    // sorted translucent group), one fragment a pass of the mesh's first
    // chunk that has a shader.
    void DrawMeshesMT(CFragmentListMT& list, const CEntityParticleEmitter& emitter, const SParticleCamera& camera);
    // A mesh particle's instance: its axes times its size and its position,
    // in world space.
    static ParticleInstancingVertex MeshInstance(const CEntityParticleEmitter& emitter, const Particle& particle,
                                                 const Matrix& world);

    // The stream DrawMT writes; tests hand in their own.
    CGeometryObject* m_stream = nullptr;
    CGeometryObject* m_meshStream = nullptr;
    uint16_t m_streamId = 0;
    uint16_t m_meshStreamId = 0;
    unsigned m_vertexCapacity = 0;
    unsigned m_meshInstanceCapacity = 0;
    unsigned m_ribbonCount = 0;
    unsigned m_firstIndex[MaxTrailSegments + 1] = {};
    CShaderRes* m_shaders[VariantCount] = {};
    uint16_t m_shaderIds[VariantCount] = {}; // for variants without a shader resource
    // The world camera's position and axes, else m_camera.
    SParticleCamera CameraMT() const;
    // Where the camera is when the world has none.
    SParticleCamera m_camera;
    float m_viewportRatio = 1.0f; // viewport height / width
    // Emitters cut to one block, and trails cut to the longest strip, each
    // warned once.
    std::atomic<bool> m_blockWarned{false};
    std::atomic<bool> m_segmentsWarned{false};

    // Mesh particles by depth, one array a fragment list of the render list.
    std::vector<std::pair<unsigned, float>> m_sortArrays[8];

private:
    std::vector<uint16_t> m_indices;
};

extern CParticleRender GParticleRender;
