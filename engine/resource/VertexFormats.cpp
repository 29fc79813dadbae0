#include "engine/resource/VertexFormats.h"

namespace
{
// A format of one vertex stream and its stride.
template <class TVertex>
constexpr SVertexFormatDesc VertexStream(uint32_t stride)
{
    return {TVertex::m_formatElems, TVertex::m_formatElemNum, nullptr, 0, stride, TVertex::m_dummyVS};
}

// Geometry of one vertex type drawn with instances of another; the buffer
// that uses the format holds the instances.
template <class TVertex, class TInstance>
constexpr SVertexFormatDesc InstanceStream(uint32_t stride)
{
    return {
        TVertex::m_formatElems, TVertex::m_formatElemNum, TInstance::m_formatElems, TInstance::m_formatElemNum, stride,
        TInstance::m_dummyVS};
}
} // namespace

constinit const SVertexFormatDesc GVertexFormatDescArr[VF_COUNT] = {
    VertexStream<MeshVertex>(32),
    VertexStream<WaterVertex>(28),
    VertexStream<SkinnedVertex>(32),
    VertexStream<UtilVertex>(24),
    VertexStream<PosHDRColUV2Vertex>(48),
    VertexStream<ParticleLightVertex>(44),
    VertexStream<SimplePos4Vertex>(16),
    VertexStream<ParticleVertex>(32),
    InstanceStream<MeshVertex, ParticleInstancingVertex>(64),
    VertexStream<FlareVertex>(28),
    VertexStream<LensFlareVertex>(44),
    VertexStream<LightningVertex>(48),
};
