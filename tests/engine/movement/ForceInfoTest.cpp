// The force record's operations and its script-table form, over the
// movement fixture's script host.
#include "engine/physics/ForceInfo.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/movement/MovementFixture.h"

namespace
{
using ForceInfo = Movement;

TEST_F(ForceInfo, ATableKeepsEveryFieldButTheEntityAndOneWithoutRangeRestoresTheReset)
{
    CForceInfo force;
    force.m_type = EXPLOSION;
    force.OverwriteForce(3.0f, 0.0f, 4.0f);
    // (3, 0, 4) has length 5; doubled it becomes (6, 0, 8) with length 10, the direction fields
    // expected in the table.
    force.MultiplyForce(2.0f);
    EXPECT_FLOAT_EQ(force.GetForceValue(), 10.0f);
    force.m_fRange = 7.5f;
    force.m_pos.x = 1.0f, force.m_pos.y = 2.0f, force.m_pos.z = 3.0f;
    force.m_childIndex = 4;
    force.m_boneHit = 5;
    force.SetEntityHit(reinterpret_cast<CEntity*>(&force)); // never read

    const CScriptObject table = force.Serialize();
    const std::vector<std::pair<const char*, float>> fields = {
        {"m_fRange", 7.5f}, {"m_childIndex", 4.0f}, {"m_boneHit", 5.0f}, {"m_type", 1.0f}, {"m_posX", 1.0f},
        {"m_posY", 2.0f},   {"m_posZ", 3.0f},       {"m_dirX", 6.0f},    {"m_dirY", 0.0f}, {"m_dirZ", 8.0f},
    };
    // Counting the fields shows that the table holds the ten listed below and no eleventh for the
    // entity.
    int count = 0;
    for (CScriptObjectIteration it(table); it.Next();)
        ++count;
    EXPECT_EQ(count, 10);
    for (const auto& [key, value] : fields)
        EXPECT_FLOAT_EQ(table.GetFloat(key), value) << key;

    CForceInfo restored;
    ASSERT_TRUE(restored.Deserialize(table));
    EXPECT_EQ(restored.m_type, EXPLOSION);
    EXPECT_EQ(restored.GetForce(), Vec3(6.0f, 0.0f, 8.0f));
    EXPECT_EQ(restored.GetHitPos(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(restored.m_childIndex, 4);
    EXPECT_EQ(restored.GetBoneHit(), 5);
    EXPECT_EQ(restored.GetEntityHit(), nullptr);

    CScriptObject noRange = force.Serialize();
    noRange.DeleteField("m_fRange");
    // restored still holds the values read before, so the ones checked next must come from the
    // reset. A table without m_fRange is no failure: Deserialize still returns true.
    ASSERT_TRUE(restored.Deserialize(noRange));
    EXPECT_EQ(restored.m_type, 2);
    EXPECT_EQ(restored.GetRange(), -1.0f);
    EXPECT_EQ(restored.GetForce(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(restored.m_childIndex, -1);

    CScriptObject partial = CScriptObject::CreateTable();
    partial.CreateField(CScriptObject("m_fRange"), CScriptObject(2.0f));
    // With m_fRange present the table is read in full, and the fields it lacks become 0. The bone
    // hit and the type thus do not keep what the reset left.
    ASSERT_TRUE(restored.Deserialize(partial));
    EXPECT_EQ(restored.GetRange(), 2.0f);
    EXPECT_EQ(restored.m_type, 0) << "a missing field reads 0";
    EXPECT_EQ(restored.GetBoneHit(), 0);
}
} // namespace
