// Packing the skinning matrices of many skinned meshes (114 bones each, as
// many meshes as the argument says) in place into 48-byte records, as the
// transform tick does, against a plain two-buffer multiply of the same
// matrices: S = N·B·W into a separate array of full 4×4 matrices, then the
// three columns copied out. Both extend a box by every bone's origin. Each
// reports the time per frame of all meshes and the bones per second.

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "engine/world/EntitySkinnedMesh.h"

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

void BM_PackInPlace(benchmark::State& state)
{
    const uint32_t meshes = static_cast<uint32_t>(state.range(0));
    const SScene scene(meshes);
    std::vector<Matrix> buffers(scene.m_poses.size());
    for (auto _ : state)
    {
        // The skeleton's copy-out, then the packing over the same buffer.
        std::memcpy(buffers.data(), scene.m_poses.data(), buffers.size() * sizeof(Matrix));
        for (uint32_t mesh = 0; mesh < meshes; ++mesh)
        {
            Box box = Box::Empty();
            CEntitySkinnedMesh::PackSkinningMatrices(buffers.data() + size_t(mesh) * Bones, Bones,
                                                     scene.m_inverseBind.data(), Bones, scene.m_worlds[mesh], box);
            benchmark::DoNotOptimize(box);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * meshes * Bones);
}

void BM_PlainTwoBuffers(benchmark::State& state)
{
    const uint32_t meshes = static_cast<uint32_t>(state.range(0));
    const SScene scene(meshes);
    std::vector<Matrix> buffers(scene.m_poses.size());
    std::vector<Matrix> skins(Bones);
    std::vector<float> packed(size_t(meshes) * Bones * 12);
    for (auto _ : state)
    {
        std::memcpy(buffers.data(), scene.m_poses.data(), buffers.size() * sizeof(Matrix));
        for (uint32_t mesh = 0; mesh < meshes; ++mesh)
        {
            Box box = Box::Empty();
            const Matrix* model = buffers.data() + size_t(mesh) * Bones;
            for (uint32_t bone = 0; bone < Bones; ++bone)
            {
                const Matrix boneWorld = model[bone] * scene.m_worlds[mesh];
                skins[bone] = scene.m_inverseBind[bone] * boneWorld;
                ExtendBox(box, boneWorld.GetTranslation());
            }
            float* out = packed.data() + size_t(mesh) * Bones * 12;
            for (uint32_t bone = 0; bone < Bones; ++bone)
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 4; ++r)
                        out[bone * 12 + 4 * c + r] = skins[bone](r, c);
            benchmark::DoNotOptimize(box);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * meshes * Bones);
}
} // namespace

BENCHMARK(BM_PackInPlace)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTwoBuffers)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
