// The skinned mesh's dissolve over the hand-made resource: timed fades per
// duration (the console variable's default, at once, explicit) down to the
// hidden chunk, fAlphaMultiplier on every step, the once-only start that
// still lets single chunks fade, the parts following, dissolving by hand;
// and the CPU skinning of a vertex frame against the matrices applied
// directly.
#include "core/math/HalfFloat.h"
#include "engine/resource/VertexFormats.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
// The test resource whose chunks carry fAlphaMultiplier, so its writes show.
class CDissolveResource : public CSkinnedResource
{
public:
    // Each chunk's material gets its own constant under SP_fAlphaMultiplier, starting at all ones.
    // GetMaterialParamChunk then has an entry to read for each chunk, and a write to one chunk
    // shows apart from the others.
    CDissolveResource()
    {
        for (uint32_t chunk = 0; chunk < ChunkCount; ++chunk)
            Material(chunk).m_shaderBind.m_constants.PushBack(CBParam{Vec4(1, 1, 1, 1), SP_fAlphaMultiplier});
    }
};

// The second component rises as alpha falls, from slightly below zero to one: alpha 1 gives
// -0.0039, alpha 0.5 gives about 0.498 and alpha 0 gives 1. The last two components stay 1 during
// a dissolve.
Vec4 ExpectedMultiplier(float alpha) { return Vec4(alpha, (1.0f - alpha) * 1.0039216f - 0.003921569f, 1.0f, 1.0f); }

class EntitySkinnedMeshDissolve : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        // The dissolve steps by the clock's delta, so the test's own clock has to be installed
        // before a mesh ticks. Tick then chooses the exact step.
        GWorldHost.Install(m_clock);
        // Fixes the default duration at 2 s, which the cases with a negative duration rely on: a
        // speed of 1 / 2 = 0.5 per second.
        VDissolveTime.ForceSet(2.0f);
        m_resource = std::make_unique<CDissolveResource>();
        m_mesh = NewMesh();
    }
    void TearDown() override
    {
        for (CSkinnedProbe* mesh : m_meshes)
        {
            // The part records point at meshes that m_meshes lists as well. They are dropped
            // first, so that no mesh is deleted while its records still name another one that this
            // loop deletes itself.
            mesh->m_parts.Clear();
            mesh->Forget();
            delete mesh;
        }
        // Holds only when each mesh has given back exactly one reference, so a leaked or doubled
        // release in any test of the fixture shows up here.
        EXPECT_EQ(m_resource->m_references, 0);
        GWorldHost.Reset();
        CResourceTest::TearDown();
    }

    // A mesh showing every chunk of the resource, with a reference of its own.
    CSkinnedProbe* NewMesh()
    {
        auto* mesh = new CSkinnedProbe();
        // The first mesh takes over the reference the resource starts with, and each later one
        // adds its own before Show. The count has to go up by hand here, or TearDown would find it
        // below zero with several meshes.
        m_resource->m_references += m_meshes.empty() ? 0 : 1;
        mesh->Show(m_resource.get());
        m_meshes.push_back(mesh);
        return mesh;
    }
    void Tick(CSkinnedProbe& mesh, float dt)
    {
        // The delta is set before the tick because the fade reads it there: alpha falls by speed
        // times dt, so 0.5 s at speed 0.5 takes off 0.25.
        m_clock.m_delta = dt;
        mesh.PostPhysicsTick();
    }
    Vec4 Multiplier(CSkinnedProbe& mesh, unsigned chunk)
    {
        Vec4 value;
        // A chunk whose material lacks the constant fails here, with the chunk's lookup as the
        // cause, instead of only through a wrong value later.
        EXPECT_TRUE(mesh.GetMaterialParamChunk(SP_fAlphaMultiplier, value, chunk));
        return value;
    }
    void ExpectMultiplier(CSkinnedProbe& mesh, unsigned chunk, const Vec4& expected)
    {
        const Vec4 value = Multiplier(mesh, chunk);
        EXPECT_NEAR(value.x, expected.x, 1e-6f);
        EXPECT_NEAR(value.y, expected.y, 1e-6f);
        EXPECT_NEAR(value.z, expected.z, 1e-6f);
        EXPECT_NEAR(value.w, expected.w, 1e-6f);
    }

    CTestWorld m_world;
    CWorldStepClock m_clock;
    std::unique_ptr<CDissolveResource> m_resource;
    std::vector<CSkinnedProbe*> m_meshes;
    CSkinnedProbe* m_mesh = nullptr;
};

TEST_F(EntitySkinnedMeshDissolve, ATimedDissolveFallsAtItsRateUntilTheChunksAreHidden)
{
    // Alpha after a tick is the last one minus dt / duration, never below 0. With 2 s and 0.5 s
    // ticks that is 0.25 a tick, so four ticks reach 0. A zero or tiny duration gets there in one
    // tick. The length of alphas is also the number of ticks run.
    const struct
    {
        const char* name;
        float duration;
        float dt;
        std::vector<float> alphas; // after each tick; the last is 0
    } cases[] = {
        {"the console variable's 2 s", -1.0f, 0.5f, {0.75f, 0.5f, 0.25f, 0.0f}},
        {"at once", 0.0f, 0.016f, {0.0f}},
        {"below the shortest duration", 1e-5f, 0.016f, {0.0f}},
        {"an explicit second", 1.0f, 0.25f, {0.75f, 0.5f, 0.25f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkinnedProbe& mesh = *NewMesh();
        EXPECT_EQ(mesh.GetChunkDissolveAlpha(0), 1.0f) << "before any dissolve";
        mesh.StartDissolving(0.0f, c.duration);
        EXPECT_TRUE(mesh.IsAutoDissolveStarted());
        EXPECT_EQ(mesh.m_shaderBind, SB_Dissolve);
        // The multiplier is written by the start itself, before any tick. Its second component is
        // already -0.0039 there, not the 0 of a mesh that is shown normally.
        ExpectMultiplier(mesh, 0, ExpectedMultiplier(1.0f));
        for (size_t step = 0; step < c.alphas.size(); ++step)
        {
            SCOPED_TRACE(testing::Message() << "tick " << step);
            // Checked before each tick, the last one included, so a fade that stops too early is
            // caught at the tick where it happens.
            ASSERT_TRUE(mesh.m_chunkDissolveRunning);
            Tick(mesh, c.dt);
            for (unsigned chunk = 0; chunk < ChunkCount; ++chunk)
            {
                EXPECT_FLOAT_EQ(mesh.GetChunkDissolveAlpha(chunk), c.alphas[step]);
                ExpectMultiplier(mesh, chunk, ExpectedMultiplier(c.alphas[step]));
            }
        }
        // The tick that brings the last chunk to 0 also ends the fade: the running flag drops, the
        // chunks leave the visible set and the speed goes back to 0.
        EXPECT_FALSE(mesh.m_chunkDissolveRunning);
        EXPECT_EQ(mesh.GetVisibleChunks().Count(), 0u) << "every chunk hidden once gone";
        EXPECT_EQ(mesh.GetDissolveParams()[0].m_speed, 0.0f);
    }
}

TEST_F(EntitySkinnedMeshDissolve, TheDissolveStartsOnceWithThePartsAndSingleChunksFadeAfterIt)
{
    CSkinnedProbe& part = *NewMesh();
    CEntitySkinnedMesh::CPart record;
    record.m_entity = &part;
    // The record holds a plain pointer and the part stays in m_meshes, so TearDown deletes it
    // once, through that list.
    m_mesh->m_parts.PushBack(record);

    m_mesh->StartDissolving(3.0f, 4.0f);
    // A duration of 0 would hide everything at the next tick. The speed of 1 / 4 = 0.25 below
    // shows that the first call's duration still counts, on the mesh and on its part.
    m_mesh->StartDissolving(0.0f, 0.0f); // ignored
    for (CSkinnedProbe* mesh : {m_mesh, &part})
        for (unsigned chunk = 0; chunk < ChunkCount; ++chunk)
            EXPECT_FLOAT_EQ(mesh->GetDissolveParams()[chunk].m_speed, 0.25f);

    // A single chunk may still change its rate after the whole dissolve started: 1 / 0.5 = 2 per
    // second for chunk 1, on the part too, while chunk 0 keeps 0.25.
    m_mesh->StartDissolvingChunkByIndex(1, 0.5f);
    for (CSkinnedProbe* mesh : {m_mesh, &part})
    {
        EXPECT_FLOAT_EQ(mesh->GetDissolveParams()[1].m_speed, 2.0f);
        EXPECT_FLOAT_EQ(mesh->GetDissolveParams()[0].m_speed, 0.25f);
    }
    // Chunk 1 loses 2 * 0.5 = 1 and is hidden. Chunk 0 loses 0.25 * 0.5 = 0.125 and stays at
    // 0.875, which keeps the fade running.
    Tick(*m_mesh, 0.5f);
    EXPECT_FALSE(m_mesh->IsChunkVisible(1));
    EXPECT_TRUE(m_mesh->IsChunkVisible(0));
    EXPECT_FLOAT_EQ(m_mesh->GetChunkDissolveAlpha(0), 0.875f);
    EXPECT_TRUE(m_mesh->m_chunkDissolveRunning);

    // Chunk fades work without a started dissolve too, and a chunk the mesh
    // lacks fades nothing.
    CSkinnedProbe& other = *NewMesh();
    // ChunkCount is one past the last index. The call changes no chunk's speed, and asking for the
    // alpha of such a chunk answers 1, as for one that never faded.
    other.StartDissolvingChunkByIndex(ChunkCount, 1.0f);
    other.StartDissolvingChunkByIndex(2, 1.0f);
    EXPECT_FALSE(other.IsAutoDissolveStarted());
    EXPECT_EQ(other.GetDissolveParams()[0].m_speed, 0.0f);
    EXPECT_EQ(other.GetDissolveParams()[2].m_speed, 1.0f);
    EXPECT_EQ(other.GetChunkDissolveAlpha(ChunkCount), 1.0f);
}

TEST_F(EntitySkinnedMeshDissolve, DissolvingByHandSetsTheAlphasAndZeroShowsTheMeshAgain)
{
    // The argument is how much is dissolved, not the alpha: alpha is 1 minus the amount, held
    // between 0 and 1. So 0 means fully shown and 3 counts as 1.
    m_mesh->ManualDissolve(0.5f);
    EXPECT_EQ(m_mesh->m_shaderBind, SB_Dissolve);
    for (unsigned chunk = 0; chunk < ChunkCount; ++chunk)
    {
        EXPECT_EQ(m_mesh->GetChunkDissolveAlpha(chunk), 0.5f);
        ExpectMultiplier(*m_mesh, chunk, ExpectedMultiplier(0.5f));
    }
    m_mesh->ManualDissolve(0.0f);
    EXPECT_EQ(m_mesh->m_shaderBind, SB_Normal);
    for (unsigned chunk = 0; chunk < ChunkCount; ++chunk)
    {
        EXPECT_EQ(m_mesh->GetChunkDissolveAlpha(chunk), 1.0f);
        // Back at the normal shader the multiplier is (1, 0, 0, 0). This differs from
        // ExpectedMultiplier(1), which belongs to a dissolve that has not progressed yet.
        ExpectMultiplier(*m_mesh, chunk, Vec4(1.0f, 0.0f, 0.0f, 0.0f));
    }
    m_mesh->ManualDissolve(3.0f);
    EXPECT_EQ(m_mesh->GetChunkDissolveAlpha(0), 0.0f) << "at most fully dissolved";

    const struct
    {
        float amount;
        float alpha;
    } chunkCases[] = {{0.25f, 0.75f}, {-1.0f, 1.0f}, {2.0f, 0.0f}};
    for (const auto& c : chunkCases)
    {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount);
        CSkinnedProbe& mesh = *NewMesh();
        mesh.ManualDissolveChunk(2, c.amount);
        EXPECT_EQ(mesh.GetChunkDissolveAlpha(2), c.alpha);
        EXPECT_EQ(mesh.GetChunkDissolveAlpha(0), 1.0f);
        ExpectMultiplier(mesh, 2, ExpectedMultiplier(c.alpha));
        // Even the amount -1, which leaves the chunk at alpha 1, selects the dissolve shader. Only
        // the call for the whole mesh with 0 goes back to the normal one.
        EXPECT_EQ(mesh.m_shaderBind, SB_Dissolve);
    }
    // Nothing has warned up to here, so the single message expected at the end can come only from
    // the mesh that was fading already.
    EXPECT_EQ(Logged(LOG_WARNING), std::vector<std::string>{});

    // After the timed dissolve started the whole-mesh hand is ignored; a
    // chunk's hand warns and still stops that chunk.
    CSkinnedProbe& fading = *NewMesh();
    fading.StartDissolving(0.0f, 1.0f);
    fading.ManualDissolve(1.0f);
    EXPECT_EQ(fading.GetChunkDissolveAlpha(0), 1.0f);
    EXPECT_EQ(fading.GetDissolveParams()[0].m_speed, 1.0f);
    // Setting a chunk by hand takes it out of the timed fade: its speed becomes 0, so later ticks
    // would not pull it away from 0.5.
    fading.ManualDissolveChunk(0, 0.5f);
    EXPECT_EQ(fading.GetChunkDissolveAlpha(0), 0.5f);
    EXPECT_EQ(fading.GetDissolveParams()[0].m_speed, 0.0f);
    EXPECT_EQ(Logged(LOG_WARNING),
              std::vector<std::string>{"ManualDissolveChunk used after auto dissolving stared!\n"});
}

TEST_F(EntitySkinnedMeshDissolve, AutoDeleteStoresTheMeshOrDissolvesItAtOnce)
{
    const int id = m_mesh->GetId();
    // A positive time only files the mesh in the world's list under its id. A negative one takes
    // it out of that list and starts the dissolve with the default duration, at speed 1 / 2 = 0.5.
    m_mesh->SetAutoDelete(5.0f);
    EXPECT_FALSE(m_mesh->IsAutoDissolveStarted());
    EXPECT_NE(m_world->m_dissolveLater.Find(uint32_t(id)), nullptr);
    m_mesh->SetAutoDelete(-1.0f);
    EXPECT_EQ(m_world->m_dissolveLater.Find(uint32_t(id)), nullptr);
    EXPECT_TRUE(m_mesh->IsAutoDissolveStarted());
    EXPECT_FLOAT_EQ(m_mesh->GetDissolveParams()[0].m_speed, 0.5f) << "the console variable's duration";
    m_mesh->SetAutoDelete(5.0f);
    EXPECT_EQ(m_world->m_dissolveLater.Find(uint32_t(id)), nullptr) << "too late once dissolving";
}

// A 10-bit code of a direction component as the vertex holds it.
uint32_t Code(float value) { return uint32_t(value * 512.0f + 511.0f); }
// Three 10-bit codes from the low bits up, then two bits for top, so top must be 0 to 3. A
// component of 0 is stored as 511 and one of 1 as 1023, the largest code that fits.
uint32_t PackDirection(const Vec3& v, uint32_t top)
{
    return Code(v.x) | (Code(v.y) << 10) | (Code(v.z) << 20) | (top << 30);
}

TEST(EntitySkinnedMeshVertexFrame, ASkinnedFrameMatchesTheWeightedMatricesAppliedDirectly)
{
    CTestWorld world;
    CSkinnedProbe mesh;
    // Two bones' skinning matrices S = N·B·W, packed as the transform tick
    // does (the entity holds room for 64-byte sources).
    const Matrix inverseBind[2] = {TurnAndShift(0.0f, 0.0f, -1.0f), Matrix::Translation(Vec3(0.0f, -2.0f, 0.0f))};
    Matrix bones[2] = {TurnAndShift(1.0f, 2.0f, 3.0f), Matrix::Translation(Vec3(0.5f, 0.0f, 0.25f))};
    bones[1](0, 0) = 2.0f; // a stretch, so the normal's weighting shows
    const Matrix worldMatrix = Matrix::Translation(Vec3(10.0f, 0.0f, 0.0f));
    // Packing overwrites the matrices in place, so it gets a copy. The untouched bones are needed
    // later to work out the expected frame.
    Matrix packed[2] = {bones[0], bones[1]};
    Box box = Box::Empty();
    CEntitySkinnedMesh::PackSkinningMatrices(packed, 2, inverseBind, 2, worldMatrix, box);
    // The mesh only borrows this local array. It is destroyed before the mesh, which was declared
    // earlier, so the pointer has to be cleared at the end of the test.
    mesh.m_skinningMatrices = packed;
    mesh.m_boneCount = 2;

    const Vec3 p(0.5f, -1.25f, 2.0f);
    const Vec3 n(0.0f, 0.0f, 1.0f);
    const Vec3 t(1.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        uint32_t handedness;
        uint8_t weights[2];
        uint8_t bones[2];
    } cases[] = {
        {"two bones, handedness 0", 0, {191, 64}, {0, 1}},
        {"two bones, handedness 3", 3, {191, 64}, {0, 1}},
        {"one bone", 0, {255, 0}, {1, 0}},
        {"a bone past the count adds nothing", 0, {191, 64}, {0, 7}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkinnedVertex vertex{};
        // 0.5, -1.25 and 2 are exact as half floats, so storing them adds no rounding error to the
        // comparison.
        vertex.m_position[0] = Half4::FloatToHalf(p.x);
        vertex.m_position[1] = Half4::FloatToHalf(p.y);
        vertex.m_position[2] = Half4::FloatToHalf(p.z);
        vertex.m_tangent = PackDirection(t, c.handedness);
        vertex.m_normal = PackDirection(n, 0);
        vertex.m_weights[0] = c.weights[0];
        vertex.m_weights[1] = c.weights[1];
        vertex.m_bones[0] = c.bones[0];
        vertex.m_bones[1] = c.bones[1];

        // The frame as the unpacked values through each S directly.
        const Vec3 un = Vec3(Code(n.x) - 511.0f, Code(n.y) - 511.0f, Code(n.z) - 511.0f) * (1.0f / 512.0f);
        const Vec3 ut = Vec3(Code(t.x) - 511.0f, Code(t.y) - 511.0f, Code(t.z) - 511.0f) * (1.0f / 512.0f);
        // The two top bits minus 1 scale the bitangent: 0 gives -1 and 3 gives 2, so the second
        // case expects one of double length on the other side.
        const Vec3 ub = Cross(un, ut) * (float(c.handedness) - 1.0f);
        Vec3 ep(0, 0, 0), en(0, 0, 0), et(0, 0, 0), eb(0, 0, 0);
        for (int k = 0; k < 2; ++k)
        {
            // The weight of a missing bone is not shared out among the rest. With bone 7 the sums
            // keep only 191 / 255, about 0.75, of a full frame.
            if (c.bones[k] >= 2)
                continue;
            // The order matters: a point goes through the inverse bind matrix first, then the
            // bone, then the world matrix.
            const Matrix s = inverseBind[c.bones[k]] * (bones[c.bones[k]] * worldMatrix);
            const float w = c.weights[k] / 255.0f;
            ep = ep + s.TransformPoint(p) * w;
            en = en + s.TransformVector(un) * w;
            et = et + s.TransformVector(ut) * w;
            eb = eb + s.TransformVector(ub) * w;
        }
        Vec3 position, tangent, bitangent, normal;
        mesh.GetSkinnedTBN(vertex, position, tangent, bitangent, normal, false);
        for (const auto& [got, expected] :
             {std::pair{position, ep}, std::pair{normal, en}, std::pair{tangent, et}, std::pair{bitangent, eb}})
        {
            EXPECT_NEAR(got.x, expected.x, 1e-5f);
            EXPECT_NEAR(got.y, expected.y, 1e-5f);
            EXPECT_NEAR(got.z, expected.z, 1e-5f);
        }
        // Positions and normals only leave the other two alone.
        Vec3 keptT(7, 7, 7), keptB(8, 8, 8);
        mesh.GetSkinnedTBN(vertex, position, keptT, keptB, normal, true);
        EXPECT_NEAR(position.y, ep.y, 1e-5f);
        EXPECT_EQ(keptT.x, 7.0f);
        EXPECT_EQ(keptB.x, 8.0f);
    }
    mesh.m_skinningMatrices = nullptr;
}
} // namespace
