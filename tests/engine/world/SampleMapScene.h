#pragma once
// The sample map standing solid, for tests: its sections written by the mesh
// writer's level form and its material cache by the material cache writer
// into a data folder of the test's own, loaded as the map from the sample
// data's level script on the real script host, with the application's
// physics world host installed and the level's bodies in the physics world.
// Boxes for the test come from a scene over the world's physics.
//
// Threads: main thread only.

#include "core/base/ByteStream.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/shell/run/ShellPhysicsWorldHost.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/physics/PhysicsShapeResTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"
#include "tools/matcachewriter/MatCacheWriter.h"
#include "tools/meshwriter/SampleLevelMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline std::string ReadSampleMapFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class CSampleMapScene : public CPhysicsShapeTest
{
protected:
    // The sections in the level script's order.
    enum ESection : uint32_t
    {
        FLOOR,
        RAMP,
        STEPS,
        CEILING,
        WALLS,
        CONVEYOR,
        BLOCKERS,
        SECTION_COUNT
    };

    void SetUp() override
    {
        GPhysicsEngine.m_multithreaded = false;
        CPhysicsShapeTest::SetUp();

        // The data as the build makes it, in this test's folder.
        m_sections = MeshWriter::MakeSampleLevelSections();
        std::filesystem::create_directories("data/levels/sample");
        ASSERT_TRUE(MeshWriter::WriteLevelSections(m_sections, "data/levels/sample"));
        std::vector<MatCacheWriter::SMaterial> materials;
        std::string error;
        ASSERT_TRUE(MatCacheWriter::ReadMaterialList(
            ReadSampleMapFile(std::string(IRONVALE_SOURCE_DATA) + "/materials/level.matlist"), materials, error))
            << error;
        ASSERT_TRUE(MatCacheWriter::WriteMatCacheFile(materials, "data/matCache.matbin"));
        const std::string cache = ReadSampleMapFile("data/matCache.matbin");
        CBufferByteSource source(reinterpret_cast<const unsigned char*>(cache.data()), cache.size());
        GMatCache.Load(source);

        m_previousAllocator = OpenScriptHost();
        sq_pushroottable(SquirrelVM::_VM);
        GSquirrel.m_rootTable.GetFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        SetScriptHostRootTable(GSquirrel.m_rootTable);
        const std::string script = ReadSampleMapFile(std::string(IRONVALE_SOURCE_DATA) + "/scripts/levels/sample.nut");
        ASSERT_FALSE(script.empty());
        ASSERT_TRUE(GSquirrel.RunCode(script.c_str()));

        m_world = std::make_unique<CTestWorld>();
        GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
        const CScriptObject level = GSquirrel.m_rootTable.GetSubElement("q_SampleLevel");
        World().LoadMapDelayed(level.GetSubElement("Sections"), level.GetSubElement("States"),
                               level.GetString("InitialState"), "", "");
        ASSERT_EQ(World().GetLevelMeshes().Count(), uint32_t(SECTION_COUNT));
        for (uint32_t section = 0; section < SECTION_COUNT; ++section)
        {
            ASSERT_NE(LevelMesh(section), nullptr) << section;
            ASSERT_NE(LevelMesh(section)->GetPhysicsObject(), nullptr) << section;
        }
        // The level's bodies enter the physics world.
        Physics().PostTransformTick();
    }

    void TearDown() override
    {
        m_bodies.reset();
        GPhysicsWorldHost.Reset();
        m_world.reset();
        SetScriptHostRootTable(CScriptObject());
        CloseScriptHost(m_previousAllocator);
        CPhysicsShapeTest::TearDown();
    }

    CWorld& World() const { return **m_world; }
    CPhysicsWorld& Physics() const { return World().m_physicsWorld; }
    CEntityStaticMesh* LevelMesh(uint32_t section) const { return World().GetLevelMeshes()[section]; }
    CSceneBodies& Bodies()
    {
        if (!m_bodies)
            m_bodies = std::make_unique<CSceneBodies>(Physics());
        return *m_bodies;
    }

    // A dynamic box of the half size at the position on the layer of dynamic
    // props, of mass 1 with a solid box's inertia.
    hkpRigidBody* AddBox(float half, const Vec3& position)
    {
        hkpRigidBody* box = Bodies().AddBox(hkVector4f(half, half, half),
                                            hkVector4f(position.x, position.y, position.z), EPL_LevelDynamicLowRes);
        hkMatrix3f inertia;
        inertia.setIdentity();
        for (int axis = 0; axis < 3; ++axis)
            inertia(axis, axis) = 2.0f / 3.0f * half * half;
        box->setInertiaLocal(inertia);
        return box;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::vector<MeshWriter::SLevelSection> m_sections;
    std::unique_ptr<CTestWorld> m_world;
    std::unique_ptr<CSceneBodies> m_bodies;
};
