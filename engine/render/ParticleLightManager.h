#pragma once
// CParticleLightManager (global GParticleLightManager): the particles of
// light-emitting emitters as screen-facing quads. While a render list is
// gathered, each such emitter hands its particle array to GatherLightsMT,
// which writes one quad per lit particle into a shared dynamic stream and
// counts the quads in the list; deferred lighting draws them all additively
// in one call (CRender::DrawParticleLights).
//
// Failure: a stream without room for an emitter's quads drops that
// emitter's particle lights for the frame with a warning.
//
// Thread-safety: GatherLightsMT runs on gather job threads, many emitters at
// once; the stream's lock keeps each emitter's quads together and the count
// is added atomically. Init and Shutdown run on the main thread.

#include "core/math/Matrix.h"
#include "engine/effects/Particle.h"

#include <cstdint>

class CParticleLightManager
{
public:
    static constexpr unsigned MaxVertices = 4096; // 1024 quads
    static constexpr unsigned IndexCount = 6144;

    CParticleLightManager() = default;
    // Builds the fixed index list and creates the dynamic stream.
    void Init();
    void Shutdown();
    // One emitter's particles: count records of stride bytes; positions are
    // taken to the world by localToWorld when it is given.
    void GatherLightsMT(Particle* particles, unsigned stride, unsigned count, float radiusScale, float colourScale,
                        float falloff, const Matrix* localToWorld);

    uint16_t m_stream = 0; // the renderer's stream; 0 before Init
};

extern CParticleLightManager GParticleLightManager;
