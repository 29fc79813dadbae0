// Collision phantoms made and moved from script on the kit writer's
// humanoid: a ragdoll bone's body and a body of the mesh's physics file at
// an attachment, what gives no phantom (a name differing in case, a bone out
// of range, an entity without a ragdoll), negative hit limits, and removed
// phantoms reached by nothing.
#include "engine/physics/PhysicsCollisionPhantom.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "squirrel/bind/CollisionPhantoms.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/squirrel/bind/HumanoidScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace SkinnedMeshTest;

namespace
{
class CollisionPhantomsTest : public CHumanoidScriptTest
{
protected:
    void TearDown() override
    {
        SquirrelBind::CPhysicsManager::DeleteScriptPhantoms();
        CHumanoidScriptTest::TearDown();
    }
    // The phantom of the instance the expression gives (the class has no
    // IsNull).
    CCollisionPhantom* PhantomOf(const std::string& expression)
    {
        return static_cast<CCollisionPhantom*>(
            ScriptValue(expression).GetInstanceUP(SqPlus::ClassType<CCollisionPhantom>::Get()));
    }
};

TEST_F(CollisionPhantomsTest, PhantomsComeFromExistingBodiesOnly)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    CSkinnedProbe* bare = Make(HumanoidPath, Vec3(5.0f, 0.0f, 0.0f), Quaternion::Identity(), false);
    const std::string m = Instance(mesh);
    struct SCase
    {
        std::string m_create;
        bool m_made;
    };
    const SCase cases[] = {
        {"Phantom_Create_FromBone(" + m + ", 2, 5, -1, false, true)", true},
        {"Phantom_Create_FromBone(" + m + ", 15, 5, -1, false, true)", false},
        {"Phantom_Create_FromBone(" + m + ", -1, 5, -1, false, true)", false},
        {"Phantom_Create_FromBone(" + Instance(bare) + ", 2, 5, -1, false, true)", false},
        {"Phantom_Create_FromBone(null, 2, 5, -1, false, true)", false},
        {"Phantom_CreateFromAttachment(" + m + ", \"head\", \"l_hand\", -1, 5)", true},
        {"Phantom_CreateFromAttachment(" + m + ", \"Head\", \"l_hand\", -1, 5)", false},
        {"Phantom_CreateFromAttachment(" + m + ", \"head\", \"no_such_attachment\", -1, 5)", false},
        {"Phantom_CreateFromAttachment(" + Instance(bare) + ", \"head\", \"l_hand\", -1, 5)", false},
        {"Phantom_CreateBox(0, 0, 0, 1, 0, 0, 0, 0.5, 0.5, 0.5, -1, 5)", true},
        {"Phantom_CreateDisc(0, 0, 0, 0.5, -1, 5)", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_create);
        EXPECT_EQ(PhantomOf("CCollisionPhantom." + c.m_create) == nullptr, !c.m_made);
    }
}

TEST_F(CollisionPhantomsTest, ABonePhantomFollowsItsBoneAndARemovedOneReadsNull)
{
    CSkinnedProbe* mesh = Make(HumanoidPath);
    Tick(1);
    const std::string m = Instance(mesh);
    ASSERT_TRUE(GSquirrel.RunCode(
        ("::p <- CCollisionPhantom.Phantom_Create_FromBone(" + m + ", 2, 5, -1, false, true);").c_str()));
    const int touching =
        ScriptValue("CCollisionPhantom.Phantom_UpdateAndCheckCollision_FromBone(::p, " + m + ", 2)").GetInt();
    EXPECT_GT(touching, 0) << "the head's body touches its neighbours";
    EXPECT_EQ(ScriptValue("CCollisionPhantom.Phantom_UpdateAndCheckCollision_FromBone(::p, " + m + ", 99)").GetInt(),
              0);
    // A negative limit reports nothing.
    EXPECT_FALSE(
        ScriptValue("CCollisionPhantom.Phantom_UpdateAndCheckCollision(::p, " + m + ", \"head\", -4)").GetBool());
    EXPECT_TRUE(
        ScriptValue("CCollisionPhantom.Phantom_UpdateAndCheckCollision(::p, " + m + ", \"head\", 4)").GetBool());
    // Far from everything it touches nothing.
    EXPECT_EQ(ScriptValue("CCollisionPhantom.Phantom_UpdateAndCheckCollisionsAt(::p, 50, 50, 50, 1, 0, 0, 0)").GetInt(),
              0);

    ASSERT_TRUE(GSquirrel.RunCode("CCollisionPhantom.Phantom_Remove(::p); CCollisionPhantom.Phantom_Remove(null);"));
    EXPECT_EQ(SquirrelBind::CPhysicsManager::LivePhantom(PhantomOf("::p")), nullptr);
    EXPECT_EQ(ScriptValue("CCollisionPhantom.Phantom_UpdateAndCheckCollision_FromBone(::p, " + m + ", 2)").GetInt(), 0);
}
} // namespace
