// Breaking the sample crate and wall through their controllers on the sample
// level: the pieces a point hit makes and how they are pushed, the hit
// part's switch to its pieces' look, the history entries of point hits,
// explosions and passive breaks, the explosion's push and its stop at the
// first destroying break, passive breaks of pinned and loose parts, systems
// rebuilt from the history, and the refusals (hits on another controller's
// parts, history reads outside the history, parts of others destroyed).
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "engine/world/TransformManager.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using SHistoryEntry = CPhysicsSystemController::SHistoryEntry;
using CBreakInfo = CPhysicsSystemController::CBreakInfo;

constexpr int kCrateChildren = 4;

class PhysicsSystemBreakingTest : public CPhysicsSystemControllerScene
{
protected:
    // A force of the type on the part at key, pushing along push from at.
    static CForceInfo Hit(CEntity* part, int key, const Vec3& push, const Vec3& at, int type = POINT)
    {
        CForceInfo force;
        force.m_type = type;
        force.m_dir.x = push.x, force.m_dir.y = push.y, force.m_dir.z = push.z;
        force.m_pos.x = at.x, force.m_pos.y = at.y, force.m_pos.z = at.z;
        force.m_childIndex = key;
        force.SetEntityHit(part);
        return force;
    }
    static CForceInfo PointHit(CEntityStaticMesh* part, int key, const Vec3& push = Vec3(0.0f, 6.0f, 0.0f))
    {
        return Hit(part, key, push, part->GetCenterOfMass());
    }

    static std::string Name(const CPhysicsSystemController& controller, uint32_t object)
    {
        const char* name = controller.GetPhysicsSystem()->GetObject(object).m_body->getName();
        return name ? name : "";
    }
    static const hkpRigidBody& Body(const CEntityStaticMesh* part)
    {
        return *part->GetPhysicsObject()->GetHavokRigidBody();
    }
    static Vec3 Velocity(const CEntityStaticMesh* part)
    {
        const hkVector4f v = Body(part).getLinearVelocity();
        return Vec3(v(0), v(1), v(2));
    }

    // Per part, in part order: its object and the sub-meshes it shows.
    static std::vector<std::string> Look(const CPhysicsSystemController& controller)
    {
        std::vector<std::string> look;
        for (uint32_t i = 0; i < controller.GetEntitiesCount(); ++i)
        {
            const CEntityStaticMesh* part = controller.GetEntity(int(i));
            std::string line = std::to_string(ObjectOf(part)) + ":";
            for (uint32_t mesh = 0; mesh < part->GetVisibleMeshes().GetBitCount(); ++mesh)
                if (part->IsMeshVisible(mesh))
                    line += " " + std::to_string(mesh);
            look.push_back(line);
        }
        std::sort(look.begin(), look.end());
        return look;
    }
    static std::vector<SHistoryEntry> History(const CPhysicsSystemController& controller)
    {
        std::vector<SHistoryEntry> history;
        for (int i = 0; i < controller.HistoryBreaksCount(); ++i)
            history.push_back({uint32_t(controller.HistoryBreakParentIdx(i)), controller.HistoryBreakChildIdx(i)});
        return history;
    }
    static std::vector<std::string> Text(const std::vector<SHistoryEntry>& history)
    {
        std::vector<std::string> text;
        for (const SHistoryEntry& entry : history)
            text.push_back(std::to_string(entry.m_objectIndex) + "/" + std::to_string(entry.m_childIndex));
        return text;
    }
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const std::string& call : Calls())
            if (call.rfind("AgentEvent", 0) == 0)
                events.push_back(call);
        return events;
    }
    // "pane": a destructible pane without children ("d_pane.d_frame") whose
    // dependant, the destructible frame beside it, falls apart into two
    // halves.
    void WritePaneSystem()
    {
        const auto piece = [](const char* name, float x, float y, float halfX, float mass, uint32_t children)
        {
            MeshWriter::SSystemPiece made;
            made.name = name;
            made.centre[0] = x, made.centre[1] = y, made.centre[2] = 0.5f;
            made.halfExtents[0] = halfX, made.halfExtents[1] = 0.05f, made.halfExtents[2] = 0.5f;
            made.mass = mass;
            made.childNum = children;
            made.material = "crate";
            return made;
        };
        const std::vector<MeshWriter::SSystemPiece> pieces = {
            piece("d_pane.d_frame", 0.0f, 0.0f, 0.5f, 5.0f, 0), piece("d_frame", 0.0f, 0.3f, 0.5f, 8.0f, 2),
            piece("s_frame_a", -0.25f, 0.3f, 0.25f, 4.0f, 0), piece("s_frame_b", 0.25f, 0.3f, 0.25f, 4.0f, 0)};
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeSystemMesh(pieces), "data/meshes/systems/pane"));
        std::vector<hkpRigidBody*> bodies;
        for (const MeshWriter::SSystemPiece& made : pieces)
            bodies.push_back(KitWriter::MakeBody(
                made.name.c_str(),
                new hkpBoxShape(hkVector4f(made.halfExtents[0], made.halfExtents[1], made.halfExtents[2])),
                hkpMotion::MOTION_DYNAMIC, hkVector4f(made.centre[0], made.centre[1], made.centre[2]), made.mass));
        hkpPhysicsData* data = KitWriter::MakeData(KitWriter::MakeSystem("pane", bodies, {}));
        hkRootLevelContainer container;
        container.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Physics Data", data, hkpPhysicsData::staticClass()));
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(container);
        data->removeReference();
        const std::string file = Path("pane") + CHavokRes::HAVOK_EXT;
        GFileSystem.SetVirtualFile(String(file.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   uint32_t(bytes.size()));
        m_files.push_back(file);
    }

    size_t Warnings(const char* text) const
    {
        const std::vector<std::string> warnings = Logged(LOG_WARNING);
        return size_t(std::count_if(warnings.begin(), warnings.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

TEST_F(PhysicsSystemBreakingTest, APointHitBreaksOffAPushedPieceAndSwitchesTheHitPartToItsPiecesLook)
{
    CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 0.0f));
    ASSERT_TRUE(GSquirrel.RunCode("::q_Autodelete <- true;"));
    CEntityStaticMesh* core = crate.GetEntity(0);
    const uint32_t panel = crate.GetPhysicsSystem()->GetChildIndex(0, 1);
    const Vec3 push(0.0f, 6.0f, 0.0f);

    const CBreakInfo info = crate.Break(PointHit(core, MeshKeyOfSlot(kCrateChildren, 1), push), true, true);
    EXPECT_EQ(info.m_flags, CBreakInfo::SUCCESS | CBreakInfo::NEW_ENTITIES);
    EXPECT_EQ(info.NewEntitiesIndex(), 1);
    ASSERT_EQ(crate.GetEntitiesCount(), 2u);
    CEntityStaticMesh* piece = crate.GetEntity(1);
    EXPECT_EQ(ObjectOf(piece), panel);
    // The piece draws its own sub-mesh of the system's mesh, in the world
    // and the map, owned by the crate's agent.
    EXPECT_EQ(Look(crate).size(), 2u);
    EXPECT_TRUE(piece->IsMeshVisible(String(Name(crate, panel).c_str())));
    EXPECT_TRUE(piece->IsAttached());
    EXPECT_TRUE(Listed(piece->GetEntityMapObject()));
    EXPECT_EQ(piece->GetAgent(), 5);
    // Both pushed by the force: the piece on its own, the core's body
    // re-entered with its new shape.
    const Vec3 pieceVelocity = Velocity(piece);
    EXPECT_NEAR(pieceVelocity.y, push.y / Body(piece).getMass(), 1e-3f);
    EXPECT_NEAR(pieceVelocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(Velocity(core).y, push.y / Body(core).getMass(), 1e-3f);
    // The core shows the three panels still on it, neither itself nor the
    // one that left.
    EXPECT_FALSE(core->IsMeshVisible(String("s_crate")));
    for (int slot = 0; slot < kCrateChildren; ++slot)
    {
        const uint32_t child = crate.GetPhysicsSystem()->GetChildIndex(0, slot);
        EXPECT_EQ(core->IsMeshVisible(String(Name(crate, child).c_str())), slot != 1) << slot;
    }
    EXPECT_EQ(Text(History(crate)), std::vector<std::string>{"0/1"});
    // The light piece was offered to the script and, allowed, set to dissolve.
    const std::vector<std::string> calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TestAutodelete 5 " + Name(crate, panel)), calls.end());
    EXPECT_TRUE(piece->IsDissolving());
    EXPECT_TRUE(Events().empty());
    // The pieces fly apart.
    const float gap = (piece->GetCenterOfMass() - core->GetCenterOfMass()).Length();
    Seconds(0.2f);
    EXPECT_TRUE(core->GetPhysicsObject()->IsAttachedToPhysicsWorld());
    EXPECT_GT((piece->GetCenterOfMass() - core->GetCenterOfMass()).Length(), gap);
}

TEST_F(PhysicsSystemBreakingTest, APointHitWritesTheComputedChildIndexOnlyWhenItChangedSomething)
{
    const struct
    {
        const char* name;
        const char* system;
        std::vector<int> keys; // hits on part 0, in turn
        std::vector<std::string> history;
        std::vector<uint32_t> flags;
    } rows[] = {
        // A key that is no child's mesh shape, a child slot, the same slot
        // again (its child is gone): only the real break is written.
        {"crate",
         "crate",
         {0, MeshKeyOfSlot(4, 2), MeshKeyOfSlot(4, 2)},
         {"0/2"},
         {CBreakInfo::SUCCESS, CBreakInfo::SUCCESS | CBreakInfo::NEW_ENTITIES, CBreakInfo::SUCCESS}},
        // A destructible part names no child: its break is written with -1.
        {"wall base", "wall", {-1}, {"0/-1"}, {7u}},
        // The crate's last panel takes the core with it.
        {"crate to the end",
         "crate",
         {MeshKeyOfSlot(4, 0), MeshKeyOfSlot(4, 1), MeshKeyOfSlot(4, 2), MeshKeyOfSlot(4, 3)},
         {"0/0", "0/1", "0/2", "0/3"},
         {5u, 5u, 5u, 7u}},
    };
    int agent = 40;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CPhysicsSystemController& controller = Place(row.system, Vec3(-3.0f, 3.0f, 0.0f), ++agent);
        CEntityStaticMesh* hit = controller.GetEntity(0);
        for (size_t i = 0; i < row.keys.size(); ++i)
            EXPECT_EQ(controller.Break(PointHit(hit, row.keys[i]), false, false).m_flags, row.flags[i]) << i;
        EXPECT_EQ(Text(History(controller)), row.history);
        controller.OnDetach(&World());
        Destroy(controller);
    }
}

TEST_F(PhysicsSystemBreakingTest, AnExplosionPushesEachPieceAwayWithALinearFalloffToItsRange)
{
    // Distances of the first panel from the blast (its local centre of mass
    // taken off), with the share of the force it gets.
    const struct
    {
        float distance;
        float range;
        float share; // -1: no impulse at all
    } rows[] = {
        {0.049f, 5.0f, -1.0f}, // at the blast: none
        {0.06f, 5.0f, 1.0f - 0.06f / 5.0f},
        {2.0f, 5.0f, 0.6f},
        {6.0f, 5.0f, 0.0f},  // beyond the range: a zero push
        {2.0f, -1.0f, 1.0f}, // no range given: the whole force
    };
    int agent = 60;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.distance);
        SCOPED_TRACE(row.range);
        CPhysicsSystemController& crate = Make("crate", Vec3(-3.0f, -3.0f, 0.0f), ++agent);
        crate.OnAttach(&World());
        CEntityStaticMesh* core = crate.GetEntity(0);
        const CPhysicsObject* panel = crate.GetPhysicsSystem()->GetObject(1).m_object;
        const Vec3 away = Vec3(0.6f, 0.0f, 0.8f) * row.distance;
        const Vec3 at = core->GetCenterOfMass() - panel->GetLocalCenterOfMass() - away;
        CForceInfo blast = Hit(core, -1, Vec3(0.0f, 0.0f, 30.0f), at, EXPLOSION);
        blast.m_fRange = row.range;
        const CBreakInfo info = crate.Break(blast, false, false);
        EXPECT_EQ(info.m_flags, 7u);
        ASSERT_EQ(crate.GetEntitiesCount(), uint32_t(kCrateChildren));
        const CEntityStaticMesh* piece = crate.GetEntity(0);
        ASSERT_EQ(ObjectOf(piece), 1u);
        const Vec3 velocity = Velocity(piece);
        const float share = std::max(row.share, 0.0f);
        const Vec3 expected = away * (share * 30.0f / row.distance / Body(piece).getMass());
        EXPECT_NEAR(velocity.x, expected.x, 1e-3f);
        EXPECT_NEAR(velocity.y, expected.y, 1e-3f);
        EXPECT_NEAR(velocity.z, expected.z, 1e-3f);
        if (row.share < 0.0f)
        {
            EXPECT_EQ(velocity.Length(), 0.0f);
        }
        crate.OnDetach(&World());
        Destroy(crate);
    }
}

TEST_F(PhysicsSystemBreakingTest, AnExplosionBreaksChildByChildAndStopsAtTheFirstDestroyingBreak)
{
    const struct
    {
        const char* name;
        const char* system;
        int brokenBefore; // a slot broken by a point hit first; -1 none
        std::vector<std::string> history;
        uint32_t parts; // after the explosion
    } rows[] = {
        // Slot 1 was gone: no entry for it; the core goes with the last.
        {"crate", "crate", 1, {"0/1", "0/0", "0/2", "0/3"}, 4},
        // The base goes with its first child, taking the other and its
        // dependants along: one entry.
        {"wall", "wall", -1, {"0/0"}, 8},
    };
    int agent = 70;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CPhysicsSystemController& controller = Place(row.system, Vec3(-3.0f, 3.0f, 0.0f), ++agent);
        CEntityStaticMesh* hit = controller.GetEntity(0);
        const int hitId = hit->GetId();
        if (row.brokenBefore >= 0)
            controller.Break(PointHit(hit, MeshKeyOfSlot(kCrateChildren, row.brokenBefore)), false, false);
        ClearCalls();
        CForceInfo blast =
            Hit(hit, -1, Vec3(0.0f, 40.0f, 0.0f), hit->GetCenterOfMass() - Vec3(0.0f, 1.0f, 0.0f), EXPLOSION);
        blast.m_fRange = 4.0f;
        const CBreakInfo info = controller.Break(blast, false, false);
        EXPECT_EQ(info.m_flags, 7u);
        EXPECT_EQ(Text(History(controller)), row.history);
        EXPECT_EQ(controller.GetEntitiesCount(), row.parts);
        // The hit part went, and the owner heard of it first.
        for (uint32_t i = 0; i < controller.GetEntitiesCount(); ++i)
            EXPECT_NE(controller.GetEntity(int(i)), hit);
        const std::vector<std::string> events = Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "AgentEvent " + std::to_string(agent) + " 11 " + std::to_string(hitId));
        controller.OnDetach(&World());
        Destroy(controller);
    }

    // A piece without children only takes the push: no piece, no entry.
    CPhysicsSystemController& crate = Place("crate", Vec3(3.0f, 3.0f, 0.0f), 80);
    crate.Break(PointHit(crate.GetEntity(0), MeshKeyOfSlot(kCrateChildren, 0)), false, false);
    CEntityStaticMesh* panel = crate.GetEntity(1);
    const Vec3 before = Velocity(panel);
    CForceInfo blast = Hit(panel, -1, Vec3(0.0f, 0.0f, 8.0f), panel->GetCenterOfMass(), EXPLOSION);
    const CBreakInfo info = crate.Break(blast, false, false);
    EXPECT_EQ(info.m_flags, CBreakInfo::SUCCESS);
    EXPECT_EQ(info.NewEntitiesIndex(), 2);
    EXPECT_EQ(crate.GetEntitiesCount(), 2u);
    EXPECT_EQ(crate.HistoryBreaksCount(), 1);
    EXPECT_NEAR(Velocity(panel).z - before.z, 8.0f / Body(panel).getMass(), 1e-3f);
}

TEST_F(PhysicsSystemBreakingTest, AnExplosionThatDestroysAChildlessPartIsRecordedAndMakesItsDependantsPieces)
{
    WritePaneSystem();
    CPhysicsSystemController& pane = Place("pane", Vec3(-3.0f, 3.0f, 0.0f));
    ASSERT_EQ(pane.GetEntitiesCount(), 2u);
    CEntityStaticMesh* glass = pane.GetEntity(0);
    ASSERT_EQ(ObjectOf(glass), 0u);
    CForceInfo blast =
        Hit(glass, -1, Vec3(0.0f, 20.0f, 0.0f), glass->GetCenterOfMass() - Vec3(0.0f, 1.0f, 0.0f), EXPLOSION);
    blast.m_fRange = 5.0f;
    const CBreakInfo info = pane.Break(blast, false, false);
    // The pane and its dependant frame go; the frame's halves come, pushed.
    EXPECT_EQ(info.m_flags, 7u);
    EXPECT_EQ(info.NewEntitiesIndex(), 0);
    ASSERT_EQ(pane.GetEntitiesCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const CEntityStaticMesh* half = pane.GetEntity(int(i));
        EXPECT_EQ(ObjectOf(half), i + 2);
        EXPECT_TRUE(half->IsAttached());
        EXPECT_GT(Velocity(half).Length(), 0.1f) << i;
    }
    EXPECT_EQ(Text(History(pane)), std::vector<std::string>{"0/-1"});

    // Rebuilt from its history: the same halves, no pane.
    CPhysicsSystemController& again = Place("pane", Vec3(3.0f, 3.0f, 0.0f), 6, History(pane));
    TDynArray<uint32_t> active, rebuilt;
    pane.GetPhysicsSystem()->GetActiveMeshes(active);
    again.GetPhysicsSystem()->GetActiveMeshes(rebuilt);
    EXPECT_EQ(std::vector<uint32_t>(rebuilt.begin(), rebuilt.end()), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(std::vector<uint32_t>(active.begin(), active.end()), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(Look(again), Look(pane));
}

TEST_F(PhysicsSystemBreakingTest, APassiveBreakGivesThePiecesThePartsMotionAndPinnedPiecesStayAtRest)
{
    const struct
    {
        bool pinned;
        hkpMotion::MotionType pieces;
    } rows[] = {{true, hkpMotion::MOTION_KEYFRAMED}, {false, hkpMotion::MOTION_DYNAMIC}};
    int agent = 90;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pinned);
        // In the air, so that loose pieces fall.
        CPhysicsSystemController& crate = Place("crate", Vec3(-3.0f, -3.0f, 2.0f), ++agent);
        crate.Pin(row.pinned);
        CEntityStaticMesh* core = crate.GetEntity(0);
        ClearCalls();
        const CBreakInfo info = crate.BreakPassive(core);
        // Every panel goes, the core with the last; no success bit.
        EXPECT_EQ(info.m_flags, CBreakInfo::PARENT_ENTITY_DESTROYED | CBreakInfo::NEW_ENTITIES);
        EXPECT_EQ(info.NewEntitiesIndex(), 0);
        EXPECT_EQ(Text(History(crate)), (std::vector<std::string>{"0/0", "0/1", "0/2", "0/3"}));
        ASSERT_EQ(crate.GetEntitiesCount(), uint32_t(kCrateChildren));
        // Not offered to the script for deletion.
        for (const std::string& call : Calls())
            EXPECT_EQ(call.rfind("TestAutodelete", 0), std::string::npos) << call;
        std::vector<Vec3> placed;
        for (uint32_t i = 0; i < crate.GetEntitiesCount(); ++i)
        {
            const CEntityStaticMesh* piece = crate.GetEntity(int(i));
            EXPECT_EQ(Body(piece).getMotionType(), row.pieces);
            EXPECT_EQ(Velocity(piece).Length(), 0.0f);
            EXPECT_TRUE(piece->IsAttached());
            placed.push_back(piece->GetCenterOfMass());
        }
        Seconds(0.5f);
        for (uint32_t i = 0; i < crate.GetEntitiesCount(); ++i)
        {
            const float moved = (crate.GetEntity(int(i))->GetCenterOfMass() - placed[i]).Length();
            // Pinned pieces stay where they broke off; loose ones fall.
            EXPECT_EQ(moved < 1e-5f, row.pinned) << i << ": " << moved;
            EXPECT_EQ(moved > 0.5f, !row.pinned) << i << ": " << moved;
        }
        crate.OnDetach(&World());
        Destroy(crate);
    }

    // A part without children is only re-entered; the wall's base goes at
    // its first child.
    CPhysicsSystemController& wall = Place("wall", Vec3(3.0f, 3.0f, 0.0f), 99);
    CEntityStaticMesh* base = wall.GetEntity(0);
    EXPECT_EQ(wall.BreakPassive(base).m_flags, CBreakInfo::PARENT_ENTITY_DESTROYED | CBreakInfo::NEW_ENTITIES);
    EXPECT_EQ(Text(History(wall)), std::vector<std::string>{"0/0"});
    const uint32_t parts = wall.GetEntitiesCount();
    CEntityStaticMesh* half = wall.GetEntity(int(parts) - 1);
    const CBreakInfo info = wall.BreakPassive(half);
    EXPECT_EQ(info.m_flags, 0u);
    EXPECT_EQ(info.NewEntitiesIndex(), int(parts));
    EXPECT_EQ(wall.GetEntitiesCount(), parts);
    Frame();
    EXPECT_TRUE(half->GetPhysicsObject()->IsAttachedToPhysicsWorld());
}

TEST_F(PhysicsSystemBreakingTest, ASystemRebuiltFromTheHistoryHasTheSameActivePartsAndLook)
{
    const struct
    {
        const char* name;
        const char* system;
        std::vector<int> steps; // per step: a key for a point hit on part 0, -2 an explosion, -3 a passive break
    } rows[] = {
        {"crate: point hits then an explosion", "crate", {MeshKeyOfSlot(4, 2), MeshKeyOfSlot(4, 0), -2}},
        {"crate: a point hit then a passive break", "crate", {MeshKeyOfSlot(4, 3), -3}},
        {"wall: the top, then the base blown up", "wall", {-4, -2}},
    };
    int agent = 100;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CPhysicsSystemController& first = Place(row.system, Vec3(-3.0f, -3.0f, 0.0f), ++agent);
        for (int step : row.steps)
        {
            CEntityStaticMesh* part = first.GetEntity(0);
            if (step == -4) // the wall's top, the last root part
                first.Break(PointHit(first.GetEntity(int(first.GetEntitiesCount()) - 1), -1), false, false);
            else if (step == -3)
                first.BreakPassive(part);
            else if (step == -2)
                first.Break(Hit(part, -1, Vec3(0.0f, 20.0f, 0.0f), part->GetCenterOfMass(), EXPLOSION), false, false);
            else
                first.Break(PointHit(part, step), false, false);
        }
        const std::vector<SHistoryEntry> history = History(first);
        ASSERT_FALSE(history.empty());
        TDynArray<uint32_t> active;
        first.GetPhysicsSystem()->GetActiveMeshes(active);

        CPhysicsSystemController& again = Place(row.system, Vec3(3.0f, 3.0f, 0.0f), ++agent, history);
        TDynArray<uint32_t> rebuilt;
        again.GetPhysicsSystem()->GetActiveMeshes(rebuilt);
        EXPECT_EQ(std::vector<uint32_t>(rebuilt.begin(), rebuilt.end()),
                  std::vector<uint32_t>(active.begin(), active.end()));
        EXPECT_EQ(Look(again), Look(first));
        EXPECT_EQ(Text(History(again)), Text(history));
        // Rebuilt without parts: nothing of the destroyed parts is left over.
        CPhysicsSystemController& bare = Make(row.system, Vec3(0.0f, 0.0f, 0.0f), ++agent, history, false);
        EXPECT_TRUE(bare.IsDead());
        for (uint32_t object = 0; object < bare.GetPhysicsSystem()->GetObjectNum(); ++object)
        {
            const SPhysicsSystemObject& record = bare.GetPhysicsSystem()->GetObject(object);
            EXPECT_TRUE(record.GetState() != PSS_DESTROYED || !record.m_object) << object;
        }
        Destroy(bare);
        first.OnDetach(&World());
        again.OnDetach(&World());
        Destroy(first);
        Destroy(again);
    }
}

TEST_F(PhysicsSystemBreakingTest, HitsOnAnotherControllersPartsAndReadsOutsideTheHistoryAreRefused)
{
    CPhysicsSystemController& mine = Place("crate", Vec3(-3.0f, -3.0f, 0.0f), 5);
    CPhysicsSystemController& theirs = Place("crate", Vec3(3.0f, 3.0f, 0.0f), 6);
    CEntityStaticMesh* their = theirs.GetEntity(0);
    const std::vector<std::string> theirLook = Look(theirs);

    const CBreakInfo point = mine.Break(PointHit(their, MeshKeyOfSlot(kCrateChildren, 0)), false, false);
    EXPECT_EQ(point.m_flags, 0u);
    EXPECT_EQ(point.NewEntitiesIndex(), 1);
    CForceInfo blast = PointHit(their, -1);
    blast.m_type = EXPLOSION;
    EXPECT_EQ(mine.Break(blast, false, false).m_flags, 0u);
    const CBreakInfo passive = mine.BreakPassive(their);
    EXPECT_EQ(passive.m_flags, 0u);
    EXPECT_EQ(passive.NewEntitiesIndex(), -1);
    // A level section is no part either.
    EXPECT_EQ(mine.BreakPassive(LevelMesh(FLOOR)).m_flags, 0u);
    EXPECT_EQ(Warnings("is not a part of this physics system"), 4u);
    // Nothing changed on either side.
    for (const CPhysicsSystemController* controller : {&mine, &theirs})
    {
        EXPECT_EQ(controller->GetEntitiesCount(), 1u);
        EXPECT_EQ(controller->HistoryBreaksCount(), 0);
        for (int slot = 0; slot < kCrateChildren; ++slot)
            EXPECT_EQ(controller->GetPhysicsSystem()->GetObject(uint32_t(slot + 1)).GetState(),
                      uint32_t(PSS_NOT_ACTIVE));
    }
    EXPECT_EQ(Look(theirs), theirLook);
    EXPECT_TRUE(mine.GetEntity(0)->IsMeshVisible(String("s_crate")));

    // Reads outside the history answer -1, natively and from scripts.
    mine.Break(PointHit(mine.GetEntity(0), MeshKeyOfSlot(kCrateChildren, 3)), false, false);
    ASSERT_EQ(mine.HistoryBreaksCount(), 1);
    for (int i : {-1, 1, 1000})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mine.HistoryBreakParentIdx(i), -1);
        EXPECT_EQ(mine.HistoryBreakChildIdx(i), -1);
    }
    EXPECT_EQ(mine.HistoryBreakParentIdx(0), 0);
    EXPECT_EQ(mine.HistoryBreakChildIdx(0), 3);
    PhysicsSystemControllerScript::RegisterClass();
    ASSERT_TRUE(GSquirrel.RunCode("::q_Crate <- CPhysicsSystemController(42); ::q_Crate.HistoryPush(3, 1);"
                                  "::q_Reads <- [::q_Crate.HistoryBreakParentIdx(0), ::q_Crate.HistoryBreakChildIdx(0),"
                                  " ::q_Crate.HistoryBreakParentIdx(1), ::q_Crate.HistoryBreakChildIdx(-1)];"
                                  "::q_Crate = null;"));
    const CScriptObject reads = GSquirrel.m_rootTable.GetSubElement("q_Reads");
    EXPECT_EQ(reads.GetInt(0), 3);
    EXPECT_EQ(reads.GetInt(1), 1);
    EXPECT_EQ(reads.GetInt(2), -1);
    EXPECT_EQ(reads.GetInt(3), -1);
}

TEST_F(PhysicsSystemBreakingTest, DestroyingAPartTellsTheOwnerLetsItGoAndKeepsTheOthersInOrder)
{
    CPhysicsSystemController& wall = Place("wall", Vec3(-3.0f, 3.0f, 0.0f), 8);
    CPhysicsSystemController& other = Place("crate", Vec3(3.0f, 3.0f, 0.0f), 9);
    CMoveAgent owner(8, 0);
    World().AttachAgent(&owner);
    std::vector<CEntityStaticMesh*> parts;
    for (uint32_t i = 0; i < wall.GetEntitiesCount(); ++i)
        parts.push_back(wall.GetEntity(int(i)));
    owner.ControlEntity(parts[1]);
    const CEntityMapObject* listed = parts[1]->GetEntityMapObject();
    const int id = parts[1]->GetId();
    ClearCalls();

    wall.DestroySubMesh(parts[1]);
    EXPECT_EQ(Events(), std::vector<std::string>{"AgentEvent 8 11 " + std::to_string(id)});
    EXPECT_EQ(owner.GetEntity(), nullptr);
    // Out of the world, handed to it for deletion.
    EXPECT_FALSE(parts[1]->IsAttached());
    EXPECT_EQ(World().GetEntity(id), nullptr);
    EXPECT_FALSE(Listed(listed));
    ASSERT_EQ(wall.GetEntitiesCount(), 3u);
    EXPECT_EQ(wall.GetEntity(0), parts[0]);
    EXPECT_EQ(wall.GetEntity(1), parts[2]);
    EXPECT_EQ(wall.GetEntity(2), parts[3]);

    // An agent that controls another entity keeps it.
    owner.ControlEntity(parts[0]);
    wall.DestroySubMesh(parts[3]);
    EXPECT_EQ(owner.GetEntity(), parts[0]);
    EXPECT_EQ(wall.GetEntitiesCount(), 2u);

    // Another controller's part, or none: nothing at all.
    ClearCalls();
    wall.DestroySubMesh(other.GetEntity(0));
    wall.DestroySubMesh(nullptr);
    wall.RemoveSubMesh(other.GetEntity(0));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(wall.GetEntitiesCount(), 2u);
    EXPECT_EQ(other.GetEntitiesCount(), 1u);
    EXPECT_TRUE(other.GetEntity(0)->IsAttached());
    owner.ControlEntity(nullptr); // the part is the controller's
    World().DetachAgent(&owner);
}
} // namespace
