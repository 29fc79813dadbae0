// Flyer zones made by a script through the CTriggerZone class, as a level
// script makes them: type FLYER gives CFlyerZones, which the level's start
// files, connects and paints; the id of a plain zone names no flyer zone.
#include "engine/world/TriggerZoneScript.h"
#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/engine/movement/FlyerZoneTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

namespace
{
class FlyerZoneScript : public CFlyerZonesTest
{
protected:
    void SetUp() override
    {
        CFlyerZonesTest::SetUp();
        // The host must be open before classes are registered, since registration needs a running
        // VM. The allocator returned here is kept so that TearDown can hand it back.
        m_previousAllocator = OpenScriptHostWithRootTable();
        TriggerZoneScript::RegisterClasses();
        sq_pushconsttable(SquirrelVM::_VM);
        // The object takes the constant table from the top of the stack, so the pop has to come
        // after it; the pop leaves the stack as it was.
        CExporterImplRuntime constants(CScriptObject::CopyFromStack(-1));
        sq_poptop(SquirrelVM::_VM);
        TriggerZoneScript::ExportConstants(constants);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the script host closes before the zone fixture beneath it.
        CloseScriptHostWithRootTable(m_previousAllocator);
        CFlyerZonesTest::TearDown();
    }
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

TEST_F(FlyerZoneScript, ScriptZonesOfTypeFlyerAreFlyerZonesOfTheGraph)
{
    // The two flyer zones overlap from x = 8 to 10 and are 8 high, so the door expected below is
    // the middle of the overlap: (9, 5, 4). The script leaves the ids in a root table slot for the
    // test to read.
    ASSERT_TRUE(GSquirrel.RunCode(R"SQ(
function Zone(x0, y0, x1, y1) {
    local z = CTriggerZone.CreateNew(ETriggerType.FLYER, -1);
    foreach (p in [{X = x0, Y = y0, Z = 0}, {X = x1, Y = y0, Z = 0}, {X = x1, Y = y1, Z = 0}, {X = x0, Y = y1, Z = 0}])
        z.ComputePoint({X = 0, Y = 0, Z = 0}, {W = 1, X = 0, Y = 0, Z = 0}, p);
    z.SetHeight(8.0);
    z.SetGroupId("birds");
    z.PostConstruction();
    return z.GetId();
}
::ids <- [Zone(0, 0, 10, 10), Zone(8, 0, 20, 10), CTriggerZone.CreateNew(ETriggerType.DEFAULT, -1).GetId()];
)SQ"));
    const CScriptObject ids = GSquirrel.m_rootTable.GetSubElement("ids");
    ASSERT_EQ(ids.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        m_zones.push_back(unsigned(ids.GetSubElement(i).GetInt()));
    CFlyerZone* a = GFlyerZonesManager.GetFlyerZone(m_zones[0]);
    CFlyerZone* b = GFlyerZonesManager.GetFlyerZone(m_zones[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GFlyerZonesManager.GetFlyerZone(m_zones[2]), nullptr) << "a plain zone is no flyer zone";
    EXPECT_EQ(a->GetGroup(), String("birds"));
    // All bits set marks a zone not yet painted.
    EXPECT_EQ(a->GetColor(), ~0u) << "nothing before the level starts";

    GFlyerZonesManager.StartLevel();
    ASSERT_EQ(a->GetConnections().m_doors.Count(), 1u);
    const Vec3 door = a->GetConnections().m_doors[0].m_point;
    EXPECT_FLOAT_EQ(door.x, 9.0f);
    EXPECT_FLOAT_EQ(door.y, 5.0f);
    EXPECT_FLOAT_EQ(door.z, 4.0f);
    // Zones joined by a door get the same colour; the check after this one rules out that both are
    // merely still unpainted.
    EXPECT_EQ(a->GetColor(), b->GetColor());
    EXPECT_NE(a->GetColor(), ~0u);
}
} // namespace
