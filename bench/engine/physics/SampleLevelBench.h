#pragma once
// The sample level as the physics benchmarks use it: its section files and
// material cache written once per process into a folder of their own (the
// current folder from then on), the sections as static physics objects in a
// physics world, as a level mesh's are, and the same triangles as plain
// Bullet meshes, one indexed mesh per chunk under a quantized tree. The
// folder and the material lists serve other benchmarks' sample files too.
//
// Failure: IsReady answers false when the files cannot be written;
// BenchLoadMaterialList false when the list does not read;
// CBenchEngineSampleLevel::IsReady false when a section has no physics shape.
// Threads: the benchmark's thread.

#include "core/base/ByteStream.h"
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "tools/matcachewriter/MatCacheWriter.h"
#include "tools/meshwriter/SampleLevelMeshes.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A folder of its own under the temporary folder, the current folder from
// then on; removed, with the temporary folder current again, at the end.
class CBenchFolder
{
public:
    explicit CBenchFolder(const std::string& name)
        : m_folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
    }
    ~CBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

private:
    std::filesystem::path m_folder;
};

// The sample data's material list of that file name (under its materials
// folder) loaded into the material cache; false when it does not read or
// holds no material.
inline bool BenchLoadMaterialList(const char* fileName)
{
    std::ifstream list(std::string(IRONVALE_SOURCE_DATA) + "/materials/" + fileName, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>()};
    std::vector<MatCacheWriter::SMaterial> materials;
    std::string error;
    const bool read = MatCacheWriter::ReadMaterialList(text, materials, error) && !materials.empty();
    const std::vector<uint8_t> cache = MatCacheWriter::WriteMatCache(materials);
    CBufferByteSource source(cache.data(), cache.size());
    GMatCache.Load(source);
    return read;
}

class CBenchSampleLevel
{
public:
    CBenchSampleLevel()
        : m_folder("ironvale-samplelevelbench")
        , m_sections(MeshWriter::MakeSampleLevelSections())
    {
        std::filesystem::create_directories("data/levels/sample");
        m_ready = MeshWriter::WriteLevelSections(m_sections, "data/levels/sample");
        m_ready = BenchLoadMaterialList("level.matlist") && m_ready;
    }
    CBenchSampleLevel(const CBenchSampleLevel&) = delete;
    CBenchSampleLevel& operator=(const CBenchSampleLevel&) = delete;

    bool IsReady() const { return m_ready; }
    const std::vector<MeshWriter::SLevelSection>& GetSections() const { return m_sections; }
    static String PathOf(const MeshWriter::SLevelSection& section)
    {
        return String(("data\\levels\\sample\\" + section.name).c_str());
    }

private:
    CBenchFolder m_folder;
    std::vector<MeshWriter::SLevelSection> m_sections;
    bool m_ready = false;
};

inline CBenchSampleLevel& BenchSampleLevel()
{
    static CBenchSampleLevel level;
    return level;
}

// Each section's static object in the world, owned by a static mesh the host
// does not know, as a level mesh's is: traces read its indices, the host no
// materials. The destructor takes them out and ends the shape resources.
class CBenchEngineSampleLevel
{
public:
    CBenchEngineSampleLevel(const CBenchSampleLevel& level, CPhysicsWorld& world)
        : m_world(world)
    {
        for (const MeshWriter::SLevelSection& section : level.GetSections())
        {
            auto object = std::make_unique<CPhysicsObjectStatic>();
            if (!object->Init(CBenchSampleLevel::PathOf(section), Vec3(0.0f, 0.0f, 0.0f),
                              Quaternion(1.0f, 0.0f, 0.0f, 0.0f)))
                return;
            object->m_userData.m_owner = reinterpret_cast<CEntity*>(&m_owner);
            object->m_userData.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
            object->AttachToPhysicsWorld(world);
            m_objects.push_back(std::move(object));
        }
        world.PostTransformTick();
        m_ready = true;
    }
    ~CBenchEngineSampleLevel()
    {
        for (const auto& object : m_objects)
            object->DetachFromPhysicsWorld(m_world);
        m_objects.clear();
        GPhysicsShapeRes.Shutdown();
        GGeomRes.Shutdown();
        GMaterialRes.Shutdown();
    }
    CBenchEngineSampleLevel(const CBenchEngineSampleLevel&) = delete;
    CBenchEngineSampleLevel& operator=(const CBenchEngineSampleLevel&) = delete;

    bool IsReady() const { return m_ready; }

private:
    CPhysicsWorld& m_world;
    int m_owner = 0;
    std::vector<std::unique_ptr<CPhysicsObjectStatic>> m_objects;
    bool m_ready = false;
};

// The sections' triangles as fixed Bullet collision objects in a Bullet world
// (a collision or a dynamics world), one mesh shape per section with an
// indexed mesh per chunk, its positions copied out of the vertices. The
// world must outlive this.
class CBenchBulletSampleLevel
{
public:
    CBenchBulletSampleLevel(const CBenchSampleLevel& level, btCollisionWorld& world)
        : m_world(world)
    {
        for (const MeshWriter::SLevelSection& section : level.GetSections())
        {
            auto& mesh = *m_meshes.emplace_back(std::make_unique<SSectionMesh>());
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
                part.m_triangleIndexBase =
                    reinterpret_cast<const unsigned char*>(data.indices.data() + chunk.startIndex);
                part.m_triangleIndexStride = 6;
                part.m_numVertices = int(chunk.numVertices);
                part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
                part.m_vertexStride = 12;
                part.m_vertexType = PHY_FLOAT;
                mesh.m_triangles.addIndexedMesh(part, PHY_SHORT);
            }
            mesh.m_shape = std::make_unique<btBvhTriangleMeshShape>(&mesh.m_triangles, true);
            // As the layer simulates the sections: no margin, welded (the
            // stepping peer corrects its points in the contact-added
            // callback).
            mesh.m_shape->setMargin(0.0f);
            btGenerateInternalEdgeInfo(mesh.m_shape.get(), &mesh.m_welding);
            mesh.m_object.setCollisionShape(mesh.m_shape.get());
            mesh.m_object.setCollisionFlags(mesh.m_object.getCollisionFlags() |
                                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
            world.addCollisionObject(&mesh.m_object);
        }
        world.updateAabbs();
    }
    ~CBenchBulletSampleLevel()
    {
        for (const auto& mesh : m_meshes)
            m_world.removeCollisionObject(&mesh->m_object);
    }
    CBenchBulletSampleLevel(const CBenchBulletSampleLevel&) = delete;
    CBenchBulletSampleLevel& operator=(const CBenchBulletSampleLevel&) = delete;

private:
    struct SSectionMesh
    {
        std::vector<std::vector<float>> m_positions;
        btTriangleIndexVertexArray m_triangles;
        std::unique_ptr<btBvhTriangleMeshShape> m_shape;
        btTriangleInfoMap m_welding;
        btCollisionObject m_object;
    };
    btCollisionWorld& m_world;
    std::vector<std::unique_ptr<SSectionMesh>> m_meshes;
};
