#pragma once
// The fixture of the breakable physics system tests: the shape tests' folder,
// physics world and materials (CPhysicsShapeTest), the sample systems of
// tools/meshwriter/SystemMeshes.h written to disk as their render mesh and kit
// file under "data\meshes\systems\<name>", systems of the test's own pieces,
// loading a system, attaching its active parts as the controller does, frames,
// and a floor to drop parts on.
//
// Handed-out part objects belong to entities in the engine; here the fixture
// plays the entities: ReleaseSystem detaches and deletes the objects of the
// parts that are not "not active", then the system.

#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/physics/PhysicsShapeResTestSupport.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline constexpr Quaternion kSystemNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

class CPhysicsSystemTest : public CPhysicsShapeTest
{
protected:
    static constexpr float kStep = CSceneBodies::kStep;

    void SetUp() override
    {
        GPhysicsEngine.m_multithreaded = false;
        CPhysicsShapeTest::SetUp();
        // Group 1: the simplified shapes take the system's low layer.
        for (const char* material : {"crate", "wall", "door", "platform", "piece"})
            AddMaterial(material, 1);
    }

    void TearDown() override
    {
        for (std::unique_ptr<CPhysicsSystem>& system : m_systems)
            ReleaseSystem(system);
        m_systems.clear();
        m_scene.Clear();
        GHavokRes.Shutdown();
        CPhysicsShapeTest::TearDown();
    }

    // The kit and shape resource name of a system written by the fixture.
    static std::string SystemPath(const std::string& name) { return "data\\meshes\\systems\\" + name; }

    static std::string DiskPath(const std::string& path)
    {
        std::string file = path;
        for (char& c : file)
            c = c == '\\' ? '/' : c;
        return file;
    }

    // The sample system's mesh and kit file.
    static void WriteSampleSystem(const std::string& name)
    {
        const std::string path = DiskPath(SystemPath(name));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(MeshWriter::WriteSystemMesh(name, path));
        hkResource* made = KitWriter::MakeFixture(name);
        ASSERT_NE(made, nullptr);
        const bool written =
            KitWriter::WriteKitFile(*made->getContents<hkRootLevelContainer>(), path + CHavokRes::HAVOK_EXT);
        made->removeReference();
        ASSERT_TRUE(written);
    }

    // A box body of the piece (fixed for mass 0), named name (the piece's
    // name when empty); the caller holds the reference.
    static hkpRigidBody* MakePieceBody(const MeshWriter::SSystemPiece& piece, const std::string& name = "")
    {
        hkpBoxShape* shape =
            new hkpBoxShape(hkVector4f(piece.halfExtents[0], piece.halfExtents[1], piece.halfExtents[2]));
        return KitWriter::MakeBody(name.empty() ? piece.name.c_str() : name.c_str(), shape,
                                   piece.mass > 0.0f ? hkpMotion::MOTION_DYNAMIC : hkpMotion::MOTION_FIXED,
                                   hkVector4f(piece.centre[0], piece.centre[1], piece.centre[2]), piece.mass);
    }

    // A system of the test's own: the render mesh of the pieces and a kit
    // file of the bodies and constraints (both handed over).
    static void WriteSystem(const std::string& name, const std::vector<MeshWriter::SSystemPiece>& pieces,
                            const std::vector<hkpRigidBody*>& bodies,
                            const std::vector<hkpConstraintInstance*>& constraints = {})
    {
        const std::string path = DiskPath(SystemPath(name));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeSystemMesh(pieces), path));
        hkpPhysicsData* data = KitWriter::MakeData(KitWriter::MakeSystem(name.c_str(), bodies, constraints));
        hkRootLevelContainer container;
        container.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Physics Data", data, hkpPhysicsData::staticClass()));
        const bool written = KitWriter::WriteKitFile(container, path + CHavokRes::HAVOK_EXT);
        data->removeReference();
        ASSERT_TRUE(written);
    }

    // A piece of a test system: a box of the half extents at the centre.
    static MeshWriter::SSystemPiece Piece(const std::string& name, Vec3 centre, Vec3 halfExtents, float mass,
                                          uint32_t childNum = 0)
    {
        MeshWriter::SSystemPiece piece;
        piece.name = name;
        piece.centre[0] = centre.x;
        piece.centre[1] = centre.y;
        piece.centre[2] = centre.z;
        piece.halfExtents[0] = halfExtents.x;
        piece.halfExtents[1] = halfExtents.y;
        piece.halfExtents[2] = halfExtents.z;
        piece.mass = mass;
        piece.childNum = childNum;
        piece.material = "piece";
        return piece;
    }

    // Loads a written system; null when Init fails. The fixture releases it
    // at the end of the test.
    CPhysicsSystem* LoadSystem(const std::string& name, const Vec3& position, const Quaternion& rotation,
                               TDynArray<uint32_t>& roots, float massScale = 1.0f,
                               hkpCollidableQualityType quality = HK_COLLIDABLE_QUALITY_DEBRIS)
    {
        auto system = std::make_unique<CPhysicsSystem>(nullptr);
        const String path(SystemPath(name).c_str());
        if (!system->Init(path, path, position, rotation, roots, massScale, quality))
            return nullptr;
        m_systems.push_back(std::move(system));
        return m_systems.back().get();
    }

    CPhysicsSystem* LoadSystem(const std::string& name, const Vec3& position = Vec3(0.0f, 0.0f, 0.0f))
    {
        TDynArray<uint32_t> roots;
        return LoadSystem(name, position, kSystemNoRotation, roots);
    }

    // Attaches the objects of the listed parts, as the controller does with
    // the parts it makes entities for.
    void AttachParts(CPhysicsSystem& system, const TDynArray<uint32_t>& parts)
    {
        for (uint32_t index : parts)
            system.GetObject(index).m_object->AttachToPhysicsWorld(m_world);
    }

    void AttachActiveParts(CPhysicsSystem& system)
    {
        TDynArray<uint32_t> active;
        for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
        {
            if (system.GetObject(i).GetState() == PSS_ACTIVE && system.GetObject(i).m_object)
                active.PushBack(i);
        }
        AttachParts(system, active);
    }

    // The entities' side of the system's end: handed-out objects are detached
    // and deleted first, then the system goes.
    void ReleaseSystem(std::unique_ptr<CPhysicsSystem>& system)
    {
        if (!system)
            return;
        for (uint32_t i = 0; i < system->GetObjectNum(); ++i)
        {
            CPhysicsObjectDynamic* object = system->GetObject(i).m_object;
            if (!object || system->GetObject(i).GetState() == PSS_NOT_ACTIVE)
                continue;
            if (object->IsAttached())
                object->DetachFromPhysicsWorld(m_world);
            delete object;
        }
        system.reset();
    }

    // A fixed floor slab whose top is at height, on the level's static layer.
    hkpRigidBody* AddFloor(float height = 0.0f)
    {
        return m_scene.AddBox(hkVector4f(20.0f, 20.0f, 0.5f), hkVector4f(0.0f, 0.0f, height - 0.5f), EPL_LevelStatic,
                              hkpMotion::MOTION_FIXED);
    }

    void Frames(int count) { m_scene.Frames(count); }

    CSceneBodies m_scene{m_world};
    std::vector<std::unique_ptr<CPhysicsSystem>> m_systems;
};
