// The sample breakable systems as the sample level places them: loaded by
// the physics system, their roots attached to a world whose floor is the
// level's floor section (a triangle mesh), they stay where they were placed
// for half a minute: the wall's pieces stand on each other, the crate on its
// core, the door's leaf on its hinge, the platform on the floor.
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "tests/engine/physics/PhysicsSystemTestSupport.h"
#include "tools/meshwriter/SampleLevelMeshes.h"

TEST_F(CPhysicsSystemTest, SampleSystemsRestWhereTheLevelPlacesThem)
{
    AddMaterial("floor", 1);
    std::filesystem::create_directories("data/levels/sample");
    ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeSampleLevelSections()[0].mesh, "data/levels/sample/floor"));
    CPhysicsObjectStatic floor;
    ASSERT_TRUE(floor.Init(String("data\\levels\\sample\\floor"), Vec3(0.0f, 0.0f, 0.0f), kSystemNoRotation));
    floor.AttachToPhysicsWorld(m_world);
    for (const std::string& name : MeshWriter::SystemNames())
    {
        WriteSampleSystem(name);
        CPhysicsSystem* system = LoadSystem(name, Vec3(3.0f, 2.0f, 0.0f));
        ASSERT_NE(system, nullptr) << name;
        AttachActiveParts(*system);
        std::vector<hkVector4f> start;
        for (uint32_t i = 0; i < system->GetObjectNum(); ++i)
            start.push_back(system->GetRigidBody(i)->getPosition());
        Frames(30 * 60);
        for (uint32_t i = 0; i < system->GetObjectNum(); ++i)
        {
            if (system->GetObject(i).GetState() != PSS_ACTIVE)
                continue;
            hkVector4f moved = system->GetRigidBody(i)->getPosition();
            moved.sub(start[i]);
            EXPECT_LT(moved.length3(), 0.02f) << name << " " << system->GetRigidBody(i)->getName();
        }
        ReleaseSystem(m_systems.back());
        m_systems.pop_back();
    }
    floor.DetachFromPhysicsWorld(m_world);
}
