// Packing the skinning matrices of many skinned meshes (114 bones each, as
// many meshes as the argument says) in place into 48-byte records, as the
// transform tick does (subject), against a plain two-buffer multiply of the
// same matrices (peer): S = N·B·W into a separate array of full 4×4
// matrices, then the three columns copied out. Both extend a box by every
// bone's origin; both first give the same records and boxes, then run
// interleaved. Reports the time per frame of all meshes and the bones per
// second.

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "engine/world/EntitySkinnedMesh.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t Bones = CEntitySkinnedMesh::MaxBones;

Matrix RandomRigid(std::mt19937& random)
{
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), offset(-1.0f, 1.0f);
    const float a = angle(random), c = std::cos(a), s = std::sin(a);
    Matrix m = Matrix::Identity();
    m(0, 0) = c;
    m(0, 1) = s;
    m(1, 0) = -s;
    m(1, 1) = c;
    m.SetTranslation(Vec3(offset(random), offset(random), offset(random)));
    return m;
}

// The model-space poses of every mesh, the shared inverse bind matrices and
// each mesh's world matrix.
struct SScene
{
    explicit SScene(uint32_t meshes)
    {
        std::mt19937 random(7);
        m_poses.resize(size_t(meshes) * Bones);
        for (Matrix& m : m_poses)
            m = RandomRigid(random);
        m_inverseBind.resize(Bones);
        for (Matrix& m : m_inverseBind)
            m = RandomRigid(random);
        m_worlds.resize(meshes);
        for (Matrix& m : m_worlds)
            m = RandomRigid(random);
    }
    std::vector<Matrix> m_poses;
    std::vector<Matrix> m_inverseBind;
    std::vector<Matrix> m_worlds;
};

void ExtendBox(Box& box, const Vec3& p)
{
    box.min = Min(box.min, p);
    box.max = Max(box.max, p);
}

// The subject: the skeleton's copy-out, then the packing over the same
// buffer; the records are at the start of each mesh's part of the buffer.
class CPackInPlace
{
public:
    explicit CPackInPlace(const SScene& scene)
        : m_scene(scene)
        , m_buffers(scene.m_poses.size())
        , m_boxes(scene.m_worlds.size())
    {
    }
    void operator()()
    {
        std::memcpy(m_buffers.data(), m_scene.m_poses.data(), m_buffers.size() * sizeof(Matrix));
        for (size_t mesh = 0; mesh < m_boxes.size(); ++mesh)
        {
            Box& box = m_boxes[mesh] = Box::Empty();
            CEntitySkinnedMesh::PackSkinningMatrices(m_buffers.data() + mesh * Bones, Bones,
                                                     m_scene.m_inverseBind.data(), Bones, m_scene.m_worlds[mesh], box);
            benchmark::DoNotOptimize(box);
        }
        benchmark::ClobberMemory();
    }
    const float* Records(size_t mesh) const { return reinterpret_cast<const float*>(m_buffers.data() + mesh * Bones); }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    const SScene& m_scene;
    std::vector<Matrix> m_buffers;
    std::vector<Box> m_boxes;
};

// The peer: the same products into a second buffer of full matrices, then
// their columns copied out.
class CPlainTwoBuffers
{
public:
    explicit CPlainTwoBuffers(const SScene& scene)
        : m_scene(scene)
        , m_buffers(scene.m_poses.size())
        , m_skins(Bones)
        , m_packed(scene.m_poses.size() * 12)
        , m_boxes(scene.m_worlds.size())
    {
    }
    void operator()()
    {
        std::memcpy(m_buffers.data(), m_scene.m_poses.data(), m_buffers.size() * sizeof(Matrix));
        for (size_t mesh = 0; mesh < m_boxes.size(); ++mesh)
        {
            Box& box = m_boxes[mesh] = Box::Empty();
            const Matrix* model = m_buffers.data() + mesh * Bones;
            for (uint32_t bone = 0; bone < Bones; ++bone)
            {
                const Matrix boneWorld = model[bone] * m_scene.m_worlds[mesh];
                m_skins[bone] = m_scene.m_inverseBind[bone] * boneWorld;
                ExtendBox(box, boneWorld.GetTranslation());
            }
            float* out = m_packed.data() + mesh * Bones * 12;
            for (uint32_t bone = 0; bone < Bones; ++bone)
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 4; ++r)
                        out[bone * 12 + 4 * c + r] = m_skins[bone](r, c);
            benchmark::DoNotOptimize(box);
        }
        benchmark::ClobberMemory();
    }
    const float* Records(size_t mesh) const { return m_packed.data() + mesh * Bones * 12; }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    const SScene& m_scene;
    std::vector<Matrix> m_buffers;
    std::vector<Matrix> m_skins;
    std::vector<float> m_packed;
    std::vector<Box> m_boxes;
};

bool SameBox(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.min[axis] != b.min[axis] || a.max[axis] != b.max[axis])
            return false;
    return true;
}

void BM_PackInPlace(benchmark::State& state)
{
    const uint32_t meshes = static_cast<uint32_t>(state.range(0));
    const SScene scene(meshes);
    CPackInPlace subject(scene);
    CPlainTwoBuffers peer(scene);
    subject();
    peer();
    bool same = true;
    for (uint32_t mesh = 0; mesh < meshes; ++mesh)
        same = same && SameBox(subject.Boxes()[mesh], peer.Boxes()[mesh]) &&
               std::equal(subject.Records(mesh), subject.Records(mesh) + Bones * 12, peer.Records(mesh));
    if (!PeerPair::SameResult(state, same, "the packed records or the boxes"))
        return;
    PeerPair::Run(state, subject, peer);
    state.SetItemsProcessed(int64_t(state.iterations()) * meshes * Bones);
}
} // namespace

BENCHMARK(BM_PackInPlace)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
