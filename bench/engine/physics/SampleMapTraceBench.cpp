// Closest-hit traces per second on the sample level: through the engine's
// CPhysicsWorld::Trace over the level's sections as the map loads them (the
// mesh writer's files, each section's static physics object over its shape
// resource, collision groups from the level's material list), the hit's
// owner and mesh indices read from the keys, against plain Bullet's rayTest
// with a closest-hit callback over one indexed mesh under its quantized tree
// per section, on the same triangles. The rays are the same seeded set in
// both: from above the floor and under the low ceiling towards the floor,
// the steps, the ramp and the walls.

#include "bench/engine/physics/PhysicsBenchKit.h"
#include "bench/engine/physics/TraceBenchRays.h"
#include "core/base/ByteStream.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsObjectStatic.h"
#include "engine/physics/PhysicsShapeRes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "tools/matcachewriter/MatCacheWriter.h"
#include "tools/meshwriter/SampleLevelMeshes.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kTraceRays = 1024;
// Every section's layer: level geometry and both blockers.
constexpr unsigned kRayMask = All_HardGeometry | EPL_LevelBlockerPlayer | EPL_LevelBlockerCharacter;

// From a point inside the walls, 0.3 to 3 m up, to a point up to 6 m away
// sideways that lies between 1 m under the floor and 0.5 m above it.
const std::vector<SBenchRay>& BenchRays()
{
    static const std::vector<SBenchRay> rays = MakeBenchRays(
        kTraceRays,
        [](auto& next)
        {
            const float x = -9.5f + 19.0f * next(), y = -9.5f + 19.0f * next(), z = 0.3f + 2.7f * next();
            return SBenchRay{{x, y, z}, {x + 12.0f * next() - 6.0f, y + 12.0f * next() - 6.0f, -1.0f + 1.5f * next()}};
        });
    return rays;
}

// The sample level's files and material cache in a folder of their own for
// the process's lifetime, the folder the current one.
class CBenchSampleLevel
{
public:
    CBenchSampleLevel()
        : m_sections(MeshWriter::MakeSampleLevelSections())
    {
        m_folder = std::filesystem::temp_directory_path() / ("ironvale-samplemapbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "data" / "levels" / "sample");
        std::filesystem::current_path(m_folder);
        m_ready = MeshWriter::WriteLevelSections(m_sections, "data/levels/sample");

        std::ifstream list(std::string(IRONVALE_SOURCE_DATA) + "/materials/level.matlist", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>()};
        std::vector<MatCacheWriter::SMaterial> materials;
        std::string error;
        m_ready = m_ready && MatCacheWriter::ReadMaterialList(text, materials, error) && !materials.empty();
        const std::vector<uint8_t> cache = MatCacheWriter::WriteMatCache(materials);
        CBufferByteSource source(cache.data(), cache.size());
        GMatCache.Load(source);
    }
    ~CBenchSampleLevel()
    {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    bool IsReady() const { return m_ready; }
    const std::vector<MeshWriter::SLevelSection>& GetSections() const { return m_sections; }
    static String PathOf(const MeshWriter::SLevelSection& section)
    {
        return String(("data\\levels\\sample\\" + section.name).c_str());
    }

private:
    std::filesystem::path m_folder;
    std::vector<MeshWriter::SLevelSection> m_sections;
    bool m_ready = false;
};

CBenchSampleLevel& BenchSampleLevel()
{
    static CBenchSampleLevel level;
    return level;
}

void BenchEngineSampleMapTrace(benchmark::State& state)
{
    BenchStartKit();
    const CBenchSampleLevel& level = BenchSampleLevel();
    if (!level.IsReady())
    {
        state.SkipWithError("the sample level cannot be written");
        return;
    }
    CPhysicsWorld world;
    world.Init();
    CPhysicsWorld* const previous = GPhysicsWorld;
    GPhysicsWorld = &world;
    // Each section's object owned by a static mesh the host does not know, as
    // a level mesh's is: the trace reads the indices, the host no materials.
    int owner = 0;
    std::vector<std::unique_ptr<CPhysicsObjectStatic>> objects;
    for (const MeshWriter::SLevelSection& section : level.GetSections())
    {
        auto object = std::make_unique<CPhysicsObjectStatic>();
        if (!object->Init(CBenchSampleLevel::PathOf(section), Vec3(0.0f, 0.0f, 0.0f),
                          Quaternion(1.0f, 0.0f, 0.0f, 0.0f)))
        {
            state.SkipWithError("a section has no physics shape");
            break;
        }
        object->m_userData.m_owner = reinterpret_cast<CEntity*>(&owner);
        object->m_userData.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
        object->AttachToPhysicsWorld(world);
        objects.push_back(std::move(object));
    }
    world.PostTransformTick();

    if (objects.size() == level.GetSections().size())
        RunEngineTraces(state, world, BenchRays(), kRayMask);
    for (const auto& object : objects)
        object->DetachFromPhysicsWorld(world);
    objects.clear();
    GPhysicsShapeRes.Shutdown();
    GGeomRes.Shutdown();
    GMaterialRes.Shutdown();
    world.Shutdown();
    GPhysicsWorld = previous;
}

void BenchBulletSampleMapTrace(benchmark::State& state)
{
    BenchStartKit();
    const CBenchSampleLevel& level = BenchSampleLevel();
    // One indexed mesh a chunk, its positions copied out of the vertices.
    struct SSectionMesh
    {
        std::vector<std::vector<float>> m_positions;
        btTriangleIndexVertexArray m_triangles;
        std::unique_ptr<btBvhTriangleMeshShape> m_shape;
        btCollisionObject m_object;
    };
    std::vector<std::unique_ptr<SSectionMesh>> meshes;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    for (const MeshWriter::SLevelSection& section : level.GetSections())
    {
        auto& mesh = *meshes.emplace_back(std::make_unique<SSectionMesh>());
        const MeshWriter::SMeshData& data = section.mesh;
        for (const MeshWriter::SChunk& chunk : data.chunks)
        {
            std::vector<float>& positions = mesh.m_positions.emplace_back();
            for (uint32_t v = 0; v < chunk.numVertices; ++v)
            {
                const float* p = data.vertices[chunk.baseIndex + v].m_position;
                positions.insert(positions.end(), {p[0], p[1], p[2]});
            }
            btIndexedMesh part;
            part.m_numTriangles = int(chunk.primCount);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data.indices.data() + chunk.startIndex);
            part.m_triangleIndexStride = 6;
            part.m_numVertices = int(chunk.numVertices);
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
            part.m_vertexStride = 12;
            part.m_vertexType = PHY_FLOAT;
            mesh.m_triangles.addIndexedMesh(part, PHY_SHORT);
        }
        mesh.m_shape = std::make_unique<btBvhTriangleMeshShape>(&mesh.m_triangles, true);
        mesh.m_object.setCollisionShape(mesh.m_shape.get());
        world.addCollisionObject(&mesh.m_object);
    }
    world.updateAabbs();

    RunBulletTraces(state, world, BenchRays());
    for (const auto& mesh : meshes)
        world.removeCollisionObject(&mesh->m_object);
}
} // namespace

BENCHMARK(BenchEngineSampleMapTrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchBulletSampleMapTrace)->Unit(benchmark::kMicrosecond);
