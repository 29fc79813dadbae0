// The breakable physics system's operations on what stands above the physics
// layer, with a test world (its transform manager) and the real script host:
// a root found for a skeleton attachment and placed at the attachment's
// pose, the rotation watch of a static mesh's part body, and the debugging
// tables of the sample crate and wall.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/physics/PhysicsSystemAgentHost.h"
#include "tests/engine/physics/PhysicsSystemTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A turn of 90 degrees about Z holds the cosine and sine of half the angle, 45 degrees, in w and
// z. Both are sqrt(0.5), about 0.7071, so the squares add up to 1 and the quaternion needs no
// normalising.
const Quaternion kQuarterTurnZ(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));

// Sorted because a Squirrel table gives its keys in no fixed order. Expected lists must therefore
// be written in byte order: s_crate_py comes before sm_crate_nx, since the underscore sorts below
// the letter m.
std::vector<std::string> FieldNames(const CScriptObject& table)
{
    TDynArray<String> names;
    table.GetFieldsName(names);
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(name.c_str());
    std::sort(out.begin(), out.end());
    return out;
}

// A missing key and a null string both give "(none)", so the expectations can compare plain
// strings. The key is looked up first, and GetString is called only for one that exists.
std::string Text(const CScriptObject& table, const char* key)
{
    const char* text = table.Exist(key) ? table.GetString(key) : nullptr;
    return text ? text : "(none)";
}

// Adds the script host, a world and mesh entities to the base fixture's physics and file support.
// Tests get systems from Sample or LoadSystem and leave the release to TearDown, whose order
// matters more than that of the tests.
class PhysicsSystemEntitiesTest : public CPhysicsSystemTest
{
protected:
    void SetUp() override
    {
        CPhysicsSystemTest::SetUp();
        // The allocator in use before the host opened is kept, because CloseScriptHost needs it
        // back at the end.
        m_previousAllocator = OpenScriptHost();
        m_testWorld = std::make_unique<CTestWorld>();
    }

    void TearDown() override
    {
        // Entities and systems before the world whose listeners they use.
        m_meshes.clear();
        // Each system passes through ReleaseSystem while the test world still stands; clearing the
        // vector alone would skip that step.
        for (std::unique_ptr<CPhysicsSystem>& system : m_systems)
            ReleaseSystem(system);
        m_systems.clear();
        m_testWorld.reset();
        // The script host closes after the world is gone. Script objects held by a test body are
        // locals, destroyed before TearDown runs, so none outlives the host.
        CloseScriptHost(m_previousAllocator);
        CPhysicsSystemTest::TearDown();
    }

    CPhysicsSystem* Sample(const std::string& name)
    {
        WriteSampleSystem(name);
        return LoadSystem(name);
    }

    // A static mesh entity that owns the part's object, as a part entity
    // does.
    CEntityStaticMesh* PartEntity(CPhysicsSystem& system, uint32_t part)
    {
        // The raw pointer stays valid when m_meshes grows, because the vector moves the unique_ptr
        // and not the mesh it owns.
        CEntityStaticMesh* mesh = m_meshes.emplace_back(std::make_unique<CEntityStaticMesh>()).get();
        CPhysicsObjectDynamic* object = system.GetObject(part).m_object;
        // The link is made in both directions: the object's user data names the mesh and the kind
        // of owner it is, and the mesh holds the object. TrackRotation is handed only the mesh and
        // reaches the body from there.
        object->m_userData.m_owner = mesh;
        object->m_userData.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
        mesh->SetPhysicsObject(object);
        return mesh;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CTestWorld> m_testWorld;
    std::vector<std::unique_ptr<CEntityStaticMesh>> m_meshes;
};

// The root named like the attachment goes to the attachment's world pose;
// an attachment without a transform or with a name no root has finds
// nothing.
TEST_F(PhysicsSystemEntitiesTest, GetObjectForAttachmentPlacesTheRootAtTheAttachment)
{
    CPhysicsSystem* crate = Sample("crate");
    ASSERT_NE(crate, nullptr);
    const int id = GTransformManager->GetTransformId(nullptr);
    GTransformManager->SetLocalPosition(id, Vec3(4, 5, 6));
    GTransformManager->SetLocalRotation(id, kQuarterTurnZ);
    // The position and rotation above are local values. No frame runs in this test, so the world
    // pose has to be brought up to date by hand before the attachment is resolved.
    GTransformManager->ForceUpdateWithAllDescendants(id);

    struct SCase
    {
        const char* what;
        const char* name;
        int transformId;
        bool placed;
    };
    // The first two rows each spoil one condition: a root's name with transform -1, then a valid
    // transform with the name of one of the crate's children. The last row meets both conditions.
    const SCase cases[] = {{"a skeleton not attached", "s_crate", -1, false},
                           {"a name no root has", "sm_crate_px", id, false},
                           {"the crate's core", "s_crate", id, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Resetting the state in each pass makes PSS_ACTIVE below a result of the call and not a
        // leftover from loading or from an earlier row.
        crate->SetObjectState(0, PSS_NOT_ACTIVE);
        const Vec3 before = crate->GetObject(0).m_object->GetWorldPosition();
        CAnimAttachment attachment;
        attachment.m_name = String(c.name);
        attachment.m_transformId = c.transformId;
        // The answer is 0 in all three rows, because 0 is also the index of the crate's core. The
        // return value cannot tell a match from a miss here, so the state and the position decide.
        EXPECT_EQ(crate->GetObjectForAttachment(attachment), 0u);
        const Vec3 after = crate->GetObject(0).m_object->GetWorldPosition();
        if (!c.placed)
        {
            EXPECT_EQ(crate->GetObject(0).GetState(), uint32_t(PSS_NOT_ACTIVE));
            EXPECT_LT((after - before).Length(), 1e-6f);
            continue;
        }
        EXPECT_EQ(crate->GetObject(0).GetState(), uint32_t(PSS_ACTIVE));
        EXPECT_LT((after - Vec3(4, 5, 6)).Length(), 1e-4f);
        const Quaternion rotation = crate->GetObject(0).m_object->GetWorldRotation();
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1 and its absolute value is compared. The tolerance of 1e-4 allows a half angle of
        // about 0.014 rad, which is a turn of about 1.6 degrees.
        const float dot = rotation.w * kQuarterTurnZ.w + rotation.z * kQuarterTurnZ.z + rotation.x * kQuarterTurnZ.x +
                          rotation.y * kQuarterTurnZ.y;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    }
    GTransformManager->FreeTransformId(id);
}

// The watch goes to the contact listener with the values as given and the
// rolling event; a mesh without a body, or none, gets nothing.
TEST_F(PhysicsSystemEntitiesTest, TrackRotationWatchesTheStaticMeshsBody)
{
    CPhysicsSystemAgentHost host;
    const std::vector<MeshWriter::SSystemPiece> pieces = {
        Piece("s_ball", Vec3(0, 0, 0.5f), Vec3(0.3f, 0.3f, 0.3f), 2.0f)};
    WriteSystem("ball", pieces,
                {KitWriter::MakeBody("s_ball", new hkpSphereShape(0.3f), hkpMotion::MOTION_DYNAMIC,
                                     hkVector4f(0, 0, 0.5f), 2.0f)});
    CPhysicsSystem* ball = LoadSystem("ball");
    ASSERT_NE(ball, nullptr);
    CPhysicsObjectDynamic* object = ball->GetObject(0).m_object;
    CEntityStaticMesh* mesh = PartEntity(*ball, 0);

    // The three numbers differ so that arguments swapped on the way to the listener settings would
    // show in the checks below.
    EXPECT_TRUE(ball->TrackRotation(mesh, 0.1f, 0.2f, 0.3f, CPhysicsContactEvents::AXIS_Z));
    const CPhysicsContactEvents* settings = object->m_userData.m_rollingSettings;
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->m_minDistance, 0.1f);
    EXPECT_FLOAT_EQ(settings->m_secondThreshold, 0.2f);
    EXPECT_FLOAT_EQ(settings->m_minAngularSpeed, 0.3f);
    // Compared for equality and not as a mask: the watch must set the rolling flag and no other.
    EXPECT_EQ(settings->m_eventFlags, uint8_t(CPhysicsContactEvents::EVENT_ROLLING));
    EXPECT_EQ(settings->m_axis, CPhysicsContactEvents::AXIS_Z);
    EXPECT_FALSE(ball->TrackRotation(mesh, 0.1f, 0.2f, 0.3f, CPhysicsContactEvents::AXIS_Z)) << "watched already";

    // This mesh never gets SetPhysicsObject, so there is no body to watch. It still goes into
    // m_meshes to be destroyed with the others.
    CEntityStaticMesh* bare = m_meshes.emplace_back(std::make_unique<CEntityStaticMesh>()).get();
    EXPECT_FALSE(ball->TrackRotation(bare, 0.1f, 0.2f, 0.3f, CPhysicsContactEvents::AXIS_ANY));
    EXPECT_FALSE(ball->TrackRotation(nullptr, 0.1f, 0.2f, 0.3f, CPhysicsContactEvents::AXIS_ANY));
}

// One field per root named by its body, with its state, type, animation
// flag and its children's tables by their names.
TEST_F(PhysicsSystemEntitiesTest, DebugTablesOfTheCrateAndTheWall)
{
    CPhysicsSystem* crate = Sample("crate");
    ASSERT_NE(crate, nullptr);
    TDynArray<uint32_t> destroyed, activated;
    // Break answers false here, yet it leaves its mark on the tables below: sm_crate_px reads
    // "Active" while its three siblings read "Not Active", and the core itself stays active.
    ASSERT_FALSE(crate->Break(0, 0, destroyed, activated));

    const CScriptObject info = crate->GetDebugInfo(nullptr);
    ASSERT_EQ(FieldNames(info), std::vector<std::string>{"s_crate"});
    const CScriptObject core = info.GetSubElement("s_crate");
    EXPECT_EQ(Text(core, "State"), "Active");
    EXPECT_EQ(Text(core, "Type"), "Shootable");
    EXPECT_FALSE(core.GetBool("Animated"));
    const CScriptObject children = core.GetSubElement("Children");
    ASSERT_EQ(FieldNames(children),
              (std::vector<std::string>{"s_crate_ny", "s_crate_py", "sm_crate_nx", "sm_crate_px"}));
    for (const char* name : {"s_crate_ny", "s_crate_py", "sm_crate_nx", "sm_crate_px"})
    {
        const CScriptObject child = children.GetSubElement(name);
        EXPECT_EQ(Text(child, "State"), std::string(name) == "sm_crate_px" ? "Active" : "Not Active") << name;
        EXPECT_EQ(Text(child, "Type"), "Shootable") << name;
        // A part without children has no Children field at all, not an empty table, so readers
        // have to test for the field first.
        EXPECT_FALSE(child.Exist("Children")) << name;
    }

    // Any animation data marks every table animated.
    const auto* animation = reinterpret_cast<const CPhysicsAnimationData*>(&info);
    const CScriptObject animated = crate->GetDebugInfo(animation);
    EXPECT_TRUE(animated.GetSubElement("s_crate").GetBool("Animated"));
    EXPECT_TRUE(
        animated.GetSubElement("s_crate").GetSubElement("Children").GetSubElement("s_crate_py").GetBool("Animated"));

    CPhysicsSystem* wall = Sample("wall");
    ASSERT_NE(wall, nullptr);
    const CScriptObject wallInfo = wall->GetDebugInfo(nullptr);
    // A body name may contain dots, as the first one does. It is a single key of the table and not
    // a path through nested tables.
    ASSERT_EQ(FieldNames(wallInfo), (std::vector<std::string>{"d_wallbase.d_wallleft.d_wallright",
                                                              "d_wallleft.d_walltop", "d_wallright", "d_walltop"}));
    const CScriptObject top = wallInfo.GetSubElement("d_walltop");
    EXPECT_EQ(Text(top, "Type"), "Destructible");
    EXPECT_EQ(FieldNames(top.GetSubElement("Children")), (std::vector<std::string>{"s_walltop_a", "s_walltop_b"}));
}

// The state and type names, and no field for values that have none.
TEST_F(PhysicsSystemEntitiesTest, DebugTableStateAndTypeNames)
{
    CPhysicsSystem* crate = Sample("crate");
    ASSERT_NE(crate, nullptr);
    struct SState
    {
        EPhysicsSystemState state;
        const char* name;
    };
    // PSS_NONE and the unnamed value 3 write no State field, which Text reports as "(none)".
    // PSS_UNKNOWN is different: it writes the word "Unknown".
    const SState states[] = {{PSS_NONE, "(none)"},           {PSS_UNKNOWN, "Unknown"},
                             {PSS_NOT_ACTIVE, "Not Active"}, {EPhysicsSystemState(3), "(none)"},
                             {PSS_ACTIVE, "Active"},         {PSS_DESTROYED, "Destroyed"}};
    for (const SState& s : states)
    {
        crate->SetObjectState(1, s.state);
        String name;
        EXPECT_EQ(Text(crate->GetObjectDebugInfo(1, nullptr, name), "State"), s.name) << s.state;
        // The name comes back through the last argument whatever the state is, even when the table
        // has no State field.
        EXPECT_STREQ(name.c_str(), "sm_crate_px");
    }
    struct SType
    {
        int32_t type;
        const char* name;
    };
    const SType types[] = {{0, "Unknown"}, {1, "Shootable"}, {2, "Destructible"}, {5, "(none)"}};
    for (const SType& t : types)
    {
        crate->GetObject(1).m_type = t.type;
        String name;
        EXPECT_EQ(Text(crate->GetObjectDebugInfo(1, nullptr, name), "Type"), t.name) << t.type;
    }
}

// Roots whose objects were handed back give entries named by the empty
// string.
TEST_F(PhysicsSystemEntitiesTest, DebugTableOfARootWithoutObject)
{
    CPhysicsSystem* crate = Sample("crate");
    ASSERT_NE(crate, nullptr);
    delete crate->GetObject(0).m_object;
    // Deleting the object must clear the system's pointer to it. GetDebugInfo below would
    // otherwise follow a dangling pointer.
    ASSERT_EQ(crate->GetObject(0).m_object, nullptr);
    const CScriptObject info = crate->GetDebugInfo(nullptr);
    ASSERT_EQ(FieldNames(info), std::vector<std::string>{""});
    // The state is kept in the system's own entry and not in the physics object, so it is still
    // reported after the object is gone.
    EXPECT_EQ(Text(info.GetSubElement(""), "State"), "Active");
    // Starts with text so that an empty result shows the call overwrote the name and did not just
    // leave it alone.
    String name("unchanged");
    crate->GetObjectDebugInfo(0, nullptr, name);
    EXPECT_TRUE(name.IsEmpty());
}
} // namespace
