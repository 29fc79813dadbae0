// What a physics system controller answers about its parts on the sample
// level: names and indices, the box of the visible parts (cached until the
// next update) and of named parts, corner visibility past blockers, the
// distance to the box's border, the camera's selection, the collision
// layers saved into a script table and restored (damaged tables refused),
// those of the animated bodies alone, and the same through the script class.
#include "core/log/LogPriority.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/EntitiesManagerLastHit.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "tests/support/ScriptVectorClasses.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/WorldVars.h"
#include "platform/havok/KitShapes.h"
#include "squirrel/bind/EntitiesManager.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// One centimetre for anything measured on settled bodies. Comparisons that start from a box
// already in hand pass a tighter tolerance of their own, 1e-4 or 1e-6.
constexpr float Tolerance = 1e-2f; // the parts settle on the floor

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = Tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectBoxNear(const Box& actual, const Box& expected)
{
    ExpectNear(actual.min, expected.min);
    ExpectNear(actual.max, expected.max);
}

// The box of a sample system's piece placed at the position.
Box PieceBox(const std::string& system, const std::string& piece, const Vec3& at)
{
    // Takes the first piece with that exact name and shifts its centre by the placement. No
    // rotation is applied, so the result holds just for systems placed unrotated.
    for (const MeshWriter::SSystemPiece& p : MeshWriter::MakeSystemPieces(system))
        if (p.name == piece)
        {
            const Vec3 centre = at + Vec3(p.centre[0], p.centre[1], p.centre[2]);
            const Vec3 half(p.halfExtents[0], p.halfExtents[1], p.halfExtents[2]);
            return Box(centre - half, centre + half);
        }
    // ADD_FAILURE marks the test as failed but doesn't leave the function, so a value still has to
    // be returned.
    ADD_FAILURE() << "no piece " << piece;
    return Box::Empty();
}

// The smallest box around both. Joining the parts that reach furthest is enough: the wall's base
// ends at 0.5 and its top part at 1.5, so these two stand for all four.
Box Join(const Box& a, const Box& b) { return Box(Min(a.min, b.min), Max(a.max, b.max)); }

// A script array of the names.
CScriptObject Names(std::initializer_list<const char*> names)
{
    // Starts with no elements and grows by pushing, so an empty list gives an empty array and not
    // a null object. The tests use both, as they are different inputs to the controller.
    CScriptObject array = CScriptObject::CreateArray(0);
    for (const char* name : names)
        array.ArrayPush(CScriptObject(name));
    return array;
}

class PhysicsSystemQueriesControllerTest : public CPhysicsSystemControllerScene
{
protected:
    // Each is the whole name of a single part, dots included. One section of it, such as
    // d_wallbase, doesn't find the part.
    static constexpr const char* WallBase = "d_wallbase.d_wallleft.d_wallright";
    static constexpr const char* WallLeft = "d_wallleft.d_walltop";

    // Placed, with its parts' bodies in the physics world and their entities
    // where the bodies are.
    CPhysicsSystemController& Standing(const std::string& name, const Vec3& at, int agentId = 5)
    {
        // The default agent 5 is the owner that the corner visibility rows pass to have the
        // crate's own parts ignored.
        CPhysicsSystemController& controller = Place(name, at, agentId);
        // The step goes first and the transforms second; the other way round, the entities would
        // be brought up to date before the step that moves their bodies.
        Frame();
        GTransformManager->Update();
        return controller;
    }

    // A fixed box of the level's static layer (a body without an entity).
    void AddBlocker(const Vec3& at, float half)
    {
        // The size is half an edge, so 0.1 gives a cube 0.2 wide around the position.
        Bodies().AddBox(hkVector4f(half, half, half), hkVector4f(at.x, at.y, at.z), EPL_LevelStatic,
                        hkpMotion::MOTION_FIXED);
        Physics().PostTransformTick();
    }
    // Drops the whole holder, so all cubes of a row go together. Calling it after a row without
    // blockers does no harm.
    void RemoveBlockers() { m_bodies.reset(); }

    // The layer of every key of the part's list shape.
    static std::vector<uint32_t> ObjectLayers(const CPhysicsSystemController& controller, uint32_t object)
    {
        std::vector<uint32_t> layers;
        // A part may have no list shape; it then has no keys and gives an empty vector, so callers
        // that look at the first or last layer must check for that.
        const hkpListShape* list = controller.GetPhysicsSystem()->GetObject(object).m_listShape;
        // Keys are walked with getNextKey until the invalid key, not counted up. The result keeps
        // the list's key order, which the animated test relies on when it checks the first and the
        // last layer.
        for (hkpShapeKey key = list ? list->getFirstKey() : HK_INVALID_SHAPE_KEY; key != HK_INVALID_SHAPE_KEY;
             key = list->getNextKey(key))
            layers.push_back(CPhysicsCollisionFilter::GetLayerFromFilterInfo(list->getCollisionFilterInfo(key)));
        return layers;
    }
    // The same for every part, in order.
    static std::vector<uint32_t> ShapeLayers(const CPhysicsSystemController& controller)
    {
        // Part boundaries are lost here. Comparing two results still checks the number of keys and
        // each layer in order; use ObjectLayers where it matters which part a layer belongs to.
        std::vector<uint32_t> layers;
        for (uint32_t i = 0; i < controller.GetPhysicsSystem()->GetObjectNum(); ++i)
        {
            const std::vector<uint32_t> own = ObjectLayers(controller, i);
            layers.insert(layers.end(), own.begin(), own.end());
        }
        return layers;
    }
    static std::pair<uint32_t, uint32_t> StoredLayers(const CPhysicsSystemController& controller)
    {
        // This is the pair the system remembers, high first, as opposed to what its shapes carry.
        // The two can differ: the update for animated meshes changes shapes and leaves this pair
        // alone, so tests check both.
        EPhysicsLayer high, low;
        controller.GetPhysicsSystem()->GetCollisionGroup(high, low);
        return {high, low};
    }

    // Matches a part of a message, in whatever has been recorded at that priority. Clear the
    // recorder before the call under test, or a message from an earlier row would satisfy the
    // check.
    bool LoggedContaining(eLogSystemPriority priority, const std::string& text) const
    {
        const std::vector<std::string> logged = Logged(priority);
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(PhysicsSystemQueriesControllerTest, NamesAndIndicesOfThePartsAnswerByFullBodyName)
{
    CPhysicsSystemController& wall = Standing("wall", Vec3(-3.0f, -3.0f, 0.0f));
    const char* parts[] = {WallBase, WallLeft, "d_wallright", "d_walltop"};
    // Must stop the test on a mismatch, because the loop below uses indices 0 to 3 without another
    // check.
    ASSERT_EQ(wall.GetEntitiesCount(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(parts[i]);
        // The expected index is the place in the list above, so this also fixes the order of the
        // parts. The entity's id then has to lead back to the same name.
        EXPECT_EQ(wall.GetEntityIndexByName(parts[i]), i);
        EXPECT_EQ(wall.GetEntityNameByIndex(unsigned(i)), String(parts[i]));
        EXPECT_EQ(wall.GetEntityNameById(unsigned(wall.GetEntity(i)->GetId())), String(parts[i]));
    }
    // Only the whole name, as it is written.
    for (const char* other : {"d_wallbase", "D_WALLRIGHT", "", "s_crate"})
        EXPECT_EQ(wall.GetEntityIndexByName(other), -1) << other;
    EXPECT_EQ(wall.GetEntityIndexByName(nullptr), -1);
    // 4 is the first index past the end. 0xFFFFFFFF is what the not-found answer -1 becomes as an
    // unsigned index, so handing a failed lookup straight on gives an empty name.
    for (unsigned index : {4u, 0xFFFFFFFFu})
        EXPECT_EQ(wall.GetEntityNameByIndex(index), String()) << index;
    // A level section is no part; neither is an id that no entity has.
    for (unsigned id : {unsigned(LevelMesh(FLOOR)->GetId()), 0u, 100000u})
        EXPECT_EQ(wall.GetEntityNameById(id), String()) << id;
}

TEST_F(PhysicsSystemQueriesControllerTest, TheBoxOfTheVisiblePartsIsComputedOnceBetweenTwoUpdates)
{
    const Vec3 at(-3.0f, -3.0f, 0.0f);
    CPhysicsSystemController& wall = Standing("wall", at);
    const Box whole = Join(PieceBox("wall", WallBase, at), PieceBox("wall", "d_walltop", at));
    ExpectBoxNear(wall.GetBoundingBox(), whole);

    // Hidden between two calls of one frame: still in the second answer.
    wall.GetEntity(3)->SetVisible(false);
    // Entity 3 is d_walltop, the highest part. A fresh computation would end at 1.0 and not 1.5,
    // so a match with the whole box proves that the stored one was returned.
    ExpectBoxNear(wall.GetBoundingBox(), whole);
    // The named form is not cached.
    ExpectBoxNear(wall.GetBoundingBox(Names({"d_walltop", "d_wallright"})), PieceBox("wall", "d_wallright", at));
    // Drops the stored box. From here the hidden top no longer counts, and the upper side falls
    // from 1.5 to 1.0.
    wall.Update();
    const Box lower = Join(PieceBox("wall", WallBase, at), PieceBox("wall", "d_wallright", at));
    ExpectBoxNear(wall.GetBoundingBox(), lower);
    // Both named parts stand on the base, from 0.5 to 1.0, which puts the middle at 0.75.
    ExpectNear(wall.GetCenterOfBoundingBox(Names({"d_wallright", WallLeft})), Vec3(-3.0f, -3.0f, 0.75f));

    // A null or empty array stands for all visible parts; names of no
    // visible part give the empty box.
    ExpectBoxNear(wall.GetBoundingBox(CScriptObject()), lower);
    ExpectBoxNear(wall.GetBoundingBox(Names({})), lower);
    EXPECT_EQ(wall.GetBoundingBox(Names({"d_walltop", "nothing"})), Box::Empty());

    for (uint32_t i = 0; i < wall.GetEntitiesCount(); ++i)
        wall.GetEntity(int(i))->SetVisible(false);
    // Needed before the next check: without it the box stored above would still be the answer,
    // although every part is now hidden.
    wall.Update();
    EXPECT_EQ(wall.GetBoundingBox(), Box::Empty());
    // Box::Empty's centre: nothing meets it, and nothing is seen.
    EXPECT_EQ(wall.NearestBoundingBoxBorder(-3.0f, -3.0f, 0.5f, 0.0f), -1.0f);
    EXPECT_FALSE(wall.IsBoundingBoxCornerVisible(0.0f, 0.0f, 3.0f, 5, -1, 0.0f));
}

TEST_F(PhysicsSystemQueriesControllerTest, GrowingByAMarginScalesForNegativeMarginsAndMovesTheSidesOtherwise)
{
    // Three different edge lengths, so that a side grown by another axis's amount shows up in the
    // negative rows.
    const Box box(Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 4.0f, 1.0f));
    const struct
    {
        // A margin of zero or more moves each side out by that distance. A negative one moves it
        // by its absolute value times half the edge: with -0.5 and edges of 2, 4 and 1 the sides
        // move by 0.5, 1.0 and 0.25, and -1 doubles the box.
        float margin;
        Box grown;
    } rows[] = {
        {0.0f, box},
        {0.5f, Box(Vec3(-0.5f, -0.5f, -0.5f), Vec3(2.5f, 4.5f, 1.5f))},
        {-1.0f, Box(Vec3(-1.0f, -2.0f, -0.5f), Vec3(3.0f, 6.0f, 1.5f))},
        {-0.5f, Box(Vec3(-0.5f, -1.0f, -0.25f), Vec3(2.5f, 5.0f, 1.25f))},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.margin);
        // A static function, so the rule is tested on a plain box without placing a system.
        const Box grown = CPhysicsSystemController::GrowBoundingBox(box, row.margin);
        ExpectNear(grown.min, row.grown.min, 1e-6f);
        ExpectNear(grown.max, row.grown.max, 1e-6f);
    }
}

TEST_F(PhysicsSystemQueriesControllerTest, CornerVisibilityTracesToTheChosenCornerPastTheOwnersParts)
{
    CPhysicsSystemController& crate = Standing("crate", Vec3(-3.0f, -3.0f, 0.0f));
    // The core shows alone: (-3.4, -3.4, 0) to (-2.6, -2.6, 1); corner 5 is
    // (-2.6, -3.4, 1) and, of the box grown to double size, (-2.2, -3.8, 1.5).
    const Box box = crate.GetBoundingBox();
    ExpectBoxNear(box, PieceBox("crate", "s_crate", Vec3(-3.0f, -3.0f, 0.0f)));
    const Vec3 eye(0.0f, 0.0f, 3.0f);
    const Vec3 below(-3.0f, -3.0f, -2.0f); // under the floor
    const struct
    {
        const char* what;
        // Position and half edge of each cube. They sit on the traced lines: (-1.3, -1.7, 2) is
        // halfway from the eye to corner 5, and (-1.5, -1.5, 1.75) halfway from the eye to the
        // centre at (-3, -3, 0.5). If the crate or the eye moves, these must move too.
        std::vector<std::pair<Vec3, float>> blockers;
        Vec3 eye;
        // The agent whose parts the trace passes through. The crate belongs to 5; asked on behalf
        // of 6, the same part blocks the view of its own centre.
        int agent;
        // -1 asks for the centre, 5 for a corner of the box itself, and 13, which is 5 + 8, for
        // the same corner of the grown box. The margin matters for the last kind: corner 5 stays
        // visible with a margin of -1 and a cube just beyond it.
        int corner;
        float margin;
        bool visible;
    } rows[] = {
        {"the centre, through the owner's own part", {}, eye, 5, -1, 0.0f, true},
        {"the centre, the part of another agent in the way", {}, eye, 6, -1, 0.0f, false},
        {"corner 5 in the open", {}, eye, 5, 5, 0.0f, true},
        {"corner 13 of the doubled box in the open", {}, eye, 5, 13, -1.0f, true},
        {"the floor in the way", {}, below, 5, -1, 0.0f, false},
        {"a blocker on the way to corner 5", {{Vec3(-1.3f, -1.7f, 2.0f), 0.1f}}, eye, 5, 5, 0.0f, false},
        {"that blocker is not on the way to corner 4", {{Vec3(-1.3f, -1.7f, 2.0f), 0.1f}}, eye, 5, 4, 0.0f, true},
        // Off the way from the eye, between the corner and the grown corner:
        // only the second trace of a corner from 8 on meets it.
        {"a blocker beyond corner 5", {{Vec3(-2.4f, -3.6f, 1.25f), 0.1f}}, eye, 5, 5, -1.0f, true},
        {"that blocker on the way out to corner 13", {{Vec3(-2.4f, -3.6f, 1.25f), 0.1f}}, eye, 5, 13, -1.0f, false},
        {"the same with a margin of 0.5", {{Vec3(-2.4f, -3.6f, 1.25f), 0.1f}}, eye, 5, 13, 0.5f, false},
        {"a blocker before the centre", {{Vec3(-1.5f, -1.5f, 1.75f), 0.2f}}, eye, 5, -1, 0.0f, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        for (const auto& [at, half] : row.blockers)
            AddBlocker(at, half);
        EXPECT_EQ(crate.IsBoundingBoxCornerVisible(row.eye.x, row.eye.y, row.eye.z, row.agent, row.corner, row.margin),
                  row.visible);
        // Has to happen before the next row, which may expect a free view along the same line. The
        // check above doesn't end the loop on failure, so this is reached either way.
        RemoveBlockers();
    }
}

TEST_F(PhysicsSystemQueriesControllerTest, NearestBorderIsTheWayToTheCentreOutsideTheGrownBox)
{
    CPhysicsSystemController& crate = Standing("crate", Vec3(-3.0f, -3.0f, 0.0f));
    // The expected values are built from the measured box, not from the piece's nominal size, so
    // settling on the floor cancels out and 1e-4 is enough.
    const Box box = crate.GetBoundingBox();
    const Vec3 centre = box.Center();
    const struct
    {
        // The outside points lie on an axis through the centre, so the way to the centre meets a
        // side at a right angle and its length is the plain gap. Example: 2.0 above the top with
        // margin -1, the crate being 1 high, the top rises by 0.5 and 1.5 is left.
        Vec3 point;
        float margin;
        float distance;
        // Where the way to the centre enters the grown box. For a point already inside, the
        // distance is 0 and this is the point itself.
        Vec3 entry;
    } rows[] = {
        {centre, 0.0f, 0.0f, centre},
        {Vec3(box.min.x + 0.1f, centre.y, centre.z), 0.0f, 0.0f, Vec3(box.min.x + 0.1f, centre.y, centre.z)},
        {Vec3(box.max.x + 3.0f, centre.y, centre.z), 0.0f, 3.0f, Vec3(box.max.x, centre.y, centre.z)},
        {Vec3(box.max.x + 3.0f, centre.y, centre.z), 0.5f, 2.5f, Vec3(box.max.x + 0.5f, centre.y, centre.z)},
        {Vec3(centre.x, centre.y, box.max.z + 2.0f), -1.0f, 1.5f, Vec3(centre.x, centre.y, box.max.z + 0.5f)},
        // Outside the grown box by the margin's own width: on its border.
        {Vec3(centre.x, box.min.y - 1.0f, centre.z), 1.0f, 0.0f, Vec3(centre.x, box.min.y - 1.0f, centre.z)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.point.x << " " << row.point.y << " " << row.point.z << " margin "
                                        << row.margin);
        // A position that no row expects, so a hit left over from the previous row can't pass for
        // this one's.
        GSetCEntitiesManagerLastHit(Vec3(99.0f, 99.0f, 99.0f));
        EXPECT_NEAR(crate.NearestBoundingBoxBorder(row.point.x, row.point.y, row.point.z, row.margin), row.distance,
                    1e-4f);
        ExpectNear(SquirrelBind::CEntitiesManager::GetLastHit(), row.entry, 1e-4f);
    }
}

TEST_F(PhysicsSystemQueriesControllerTest, SelectionIsWhereTheCameraRayEntersTheNamedPartsBox)
{
    const Vec3 at(-3.0f, -3.0f, 0.0f);
    CPhysicsSystemController& wall = Standing("wall", at);
    // Has to come before a camera is set on the world below. The answer is the same -1 as for a
    // ray that misses.
    EXPECT_EQ(wall.BoundingBoxSelected(CScriptObject(), 0.0f), -1.0f) << "no camera";

    // The render size and the clip distances are global and outlive this test, so they are kept
    // here and put back at the end.
    const uint32_t savedWidth = GRender.m_renderWidth, savedHeight = GRender.m_renderHeight;
    const float savedNear = VNearZ.GetFloat(), savedFar = VFarZ.GetFloat();
    GRender.m_renderWidth = 1280;
    GRender.m_renderHeight = 720;
    VNearZ.ForceSet(0.5f);
    VFarZ.ForceSet(100.0f);
    CEntityCamera camera;
    camera.Attach(&World());
    // The world gets a plain pointer to a local object. It must be cleared before the camera goes
    // out of scope, as the end of the test does.
    World().m_camera = &camera;
    // Looking straight down from 10 m: the ray runs from z = 9.5 to -90.
    const auto lookDownAt = [&](float x, float y)
    {
        camera.SetLocalTransform(Vec3(x, y, 10.0f), Quaternion::Identity());
        camera.TransformUpdateCamera();
    };
    // The selection answers with the fraction of the ray from near to far plane, not with metres.
    // The ray is 99.5 long, so entering at height 1.5 gives 8 / 99.5, about 0.08.
    const auto parameter = [](float z) { return (9.5f - z) / 99.5f; };
    const struct
    {
        // The height is compared for selected rows alone; in the others it is a filler. With the
        // wall's top at 1.5, a margin of 0.25 gives 1.75, and -1 adds half of the 1.5 height to
        // give 2.25.
        Vec3 look; // x, y looked at; z the expected entry height
        // An empty list stands for all visible parts, as with the bounding box.
        std::vector<const char*> names;
        float margin;
        bool selected;
    } rows[] = {
        {Vec3(-3.0f, -3.0f, 1.5f), {}, 0.0f, true},         {Vec3(-3.0f, -3.0f, 1.75f), {}, 0.25f, true},
        {Vec3(-3.0f, -3.0f, 2.25f), {}, -1.0f, true},       {Vec3(-2.5f, -3.0f, 1.0f), {"d_wallright"}, 0.0f, true},
        {Vec3(-3.0f, -3.0f, 0.5f), {WallBase}, 0.0f, true}, {Vec3(-3.5f, -3.0f, 0.0f), {"d_wallright"}, 0.0f, false},
        {Vec3(0.0f, 0.0f, 0.0f), {}, 0.0f, false},          {Vec3(0.0f, 0.0f, 0.0f), {}, -1.0f, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.look.x << " " << row.look.y << " margin " << row.margin);
        lookDownAt(row.look.x, row.look.y);
        CScriptObject names = CScriptObject::CreateArray(0);
        for (const char* name : row.names)
            names.ArrayPush(CScriptObject(name));
        const float t = wall.BoundingBoxSelected(names, row.margin);
        // A miss has no entry point, so the last hit isn't looked at.
        if (!row.selected)
        {
            EXPECT_EQ(t, -1.0f);
            continue;
        }
        EXPECT_NEAR(t, parameter(row.look.z), 1e-4f);
        ExpectNear(SquirrelBind::CEntitiesManager::GetLastHit(), row.look);
    }

    // The world lets go of the camera first, then the camera is detached, and the globals are
    // restored last.
    World().m_camera = nullptr;
    camera.Detach(&World());
    GRender.m_renderWidth = savedWidth;
    GRender.m_renderHeight = savedHeight;
    VNearZ.ForceSet(savedNear);
    VFarZ.ForceSet(savedFar);
}

TEST_F(PhysicsSystemQueriesControllerTest, SavedLayersRoundTripIntoAnotherController)
{
    CPhysicsSystemController& first = Standing("crate", Vec3(-3.0f, -3.0f, 0.0f));
    // Another agent and another place, but the same system, so the shapes of both have the same
    // keys and their layers can be compared one by one.
    CPhysicsSystemController& second = Standing("crate", Vec3(3.0f, -3.0f, 0.0f), 6);
    CScriptObject table = CScriptObject::CreateTable();
    EXPECT_TRUE(first.Serialize(table));
    EXPECT_EQ(table.GetInt("Phys_CollisionGroupHi"), int(EPL_LevelDynamic));
    EXPECT_EQ(table.GetInt("Phys_CollisionGroupLo"), int(EPL_LevelDynamicLowRes));

    // Every key gets its layer: the simplified ones low, the meshes high.
    ASSERT_TRUE(first.UpdateCollisionGroup(EPL_Projectile, EPL_ProjectileLowRes));
    const std::vector<uint32_t> changed = ShapeLayers(first);
    ASSERT_FALSE(changed.empty());
    EXPECT_NE(std::count(changed.begin(), changed.end(), uint32_t(EPL_Projectile)), 0);
    EXPECT_NE(std::count(changed.begin(), changed.end(), uint32_t(EPL_ProjectileLowRes)), 0);
    // Both layers occur, and their counts add up to the number of keys, so no key was left with
    // its old layer.
    EXPECT_EQ(std::count(changed.begin(), changed.end(), uint32_t(EPL_Projectile)) +
                  std::count(changed.begin(), changed.end(), uint32_t(EPL_ProjectileLowRes)),
              std::ptrdiff_t(changed.size()));
    // Saving again into the same table replaces the earlier values.
    EXPECT_TRUE(first.Serialize(table));
    EXPECT_EQ(table.GetInt("Phys_CollisionGroupHi"), int(EPL_Projectile));
    EXPECT_EQ(table.GetInt("Phys_CollisionGroupLo"), int(EPL_ProjectileLowRes));

    EXPECT_TRUE(second.Deserialize(table));
    // Restoring has to set the remembered pair and also the layer on each shape key, hence two
    // checks.
    EXPECT_EQ(StoredLayers(second), StoredLayers(first));
    EXPECT_EQ(ShapeLayers(second), changed);

    // A table without the layers changes nothing.
    CScriptObject other = CScriptObject::CreateTable();
    // With the high layer absent, the table counts as one without saved layers, even though the
    // low one is there: it is accepted and ignored. The reverse, high without low, is refused as
    // damaged in the next test.
    other.Set("Phys_CollisionGroupLo", int(EPL_PickableLowRes));
    EXPECT_TRUE(second.Deserialize(other));
    EXPECT_EQ(StoredLayers(second), StoredLayers(first));
    EXPECT_EQ(ShapeLayers(second), changed);
}

TEST_F(PhysicsSystemQueriesControllerTest, DamagedTablesAndRefusedLayersChangeNothing)
{
    CPhysicsSystemController& crate = Standing("crate", Vec3(-3.0f, -3.0f, 0.0f));
    const std::vector<uint32_t> before = ShapeLayers(crate);
    const auto stored = StoredLayers(crate);
    // The two messages separate two kinds of refusal: this one is for whole numbers that are not
    // usable layers, the other for a value that is missing or of another type.
    const char* const invalid = "Invalid collision group! Setting this collision group will lead to crash.";
    const char* const damaged = "damaged collision groups";
    const struct
    {
        const char* what;
        // Run as script, so that a text or a float reaches the controller as a real script value.
        // A layer is a single bit: 48 is 16 + 32 and 192 is 64 + 128, so both hold two, and 0
        // holds none.
        const char* table; // script text
        const char* message;
    } rows[] = {
        {"a low layer of the level's geometry", "{Phys_CollisionGroupHi = 16, Phys_CollisionGroupLo = 8}", invalid},
        {"two bits high", "{Phys_CollisionGroupHi = 48, Phys_CollisionGroupLo = 128}", invalid},
        {"no bit low", "{Phys_CollisionGroupHi = 16, Phys_CollisionGroupLo = 0}", invalid},
        {"two bits low", "{Phys_CollisionGroupHi = 16, Phys_CollisionGroupLo = 192}", invalid},
        {"the low layer missing", "{Phys_CollisionGroupHi = 16}", damaged},
        {"a text", "{Phys_CollisionGroupHi = \"16\", Phys_CollisionGroupLo = 32}", damaged},
        {"a float", "{Phys_CollisionGroupHi = 16, Phys_CollisionGroupLo = 32.0}", damaged},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_recorder.m_messages.clear();
        ASSERT_TRUE(GSquirrel.RunCode((std::string("::q_Table <- ") + row.table + ";").c_str()));
        CScriptObject table = GSquirrel.m_rootTable.GetSubElement("q_Table");
        EXPECT_FALSE(crate.Deserialize(table));
        EXPECT_TRUE(LoggedContaining(LOG_ERROR, row.message));
        // A refused table must leave no half-finished change. Several rows have a valid high
        // layer, which must not be taken over before the low one has been tested.
        EXPECT_EQ(StoredLayers(crate), stored);
        EXPECT_EQ(ShapeLayers(crate), before);
    }

    // Straight from a script: the level's static layer as the low one.
    m_recorder.m_messages.clear();
    // The same refusal without a table in between, so the test of the layers isn't limited to
    // restoring.
    EXPECT_FALSE(crate.UpdateCollisionGroup(EPL_LevelDynamic, EPL_LevelStatic));
    EXPECT_TRUE(LoggedContaining(LOG_ERROR, invalid));
    EXPECT_EQ(StoredLayers(crate), stored);
    EXPECT_EQ(ShapeLayers(crate), before);
}

TEST_F(PhysicsSystemQueriesControllerTest, AnimatedMeshesLayersReachOnlyTheBodiesTheSkeletonDrives)
{
    // Without animation data nothing changes.
    CPhysicsSystemController& crate = Standing("crate", Vec3(-3.0f, -3.0f, 0.0f));
    const std::vector<uint32_t> crateLayers = ShapeLayers(crate);
    crate.UpdateCollisionGroupForAnimatedMeshes(EPL_Projectile, EPL_ProjectileLowRes);
    EXPECT_EQ(ShapeLayers(crate), crateLayers);

    // Lives on the stack while the world refers to it, so it has to be detached before the test
    // ends.
    CMoveAgent agent{7, 0};
    World().AttachAgent(&agent);
    const Vec3 at(2.0f, -3.0f, 0.0f);
    CPhysicsSystemController& animated = Standing("animated", at, 7);
    ASSERT_TRUE(animated.CreateSkeleton(AnimatedSystemTree(), Path("animated").c_str(), at, Quaternion::Identity(),
                                        false, false));
    const CPhysicsSystem& system = *animated.GetPhysicsSystem();
    const TDynArray<uint16_t>& mapping = animated.GetAnimationData()->GetMapping();
    // The mapping has one entry per part, a bone or NO_BONE. Equal counts make it valid to index
    // it with the part's number below.
    ASSERT_EQ(mapping.Count(), system.GetObjectNum());
    std::vector<std::vector<uint32_t>> before;
    // Kept part by part, because the parts without a bone are each compared with their own former
    // layers.
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
        before.push_back(ObjectLayers(animated, i));
    const auto stored = StoredLayers(animated);

    // The low layer is not tested against the level's layers here.
    animated.UpdateCollisionGroupForAnimatedMeshes(EPL_Projectile, EPL_LevelStatic);
    int driven = 0;
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<uint32_t> layers = ObjectLayers(animated, i);
        if (mapping[i] == CPhysicsAnimationData::NO_BONE)
        {
            EXPECT_EQ(layers, before[i]);
            continue;
        }
        ++driven;
        ASSERT_FALSE(layers.empty());
        // In key order, the first shape carries the low layer and the last one the high layer.
        EXPECT_EQ(layers.front(), uint32_t(EPL_LevelStatic));
        EXPECT_EQ(layers.back(), uint32_t(EPL_Projectile));
        for (uint32_t layer : layers)
            EXPECT_TRUE(layer == EPL_LevelStatic || layer == EPL_Projectile) << layer;
    }
    // Together with the next check this shows that both branches of the loop ran; with none or all
    // of the parts driven, one half of the test would check nothing.
    EXPECT_GT(driven, 0);
    EXPECT_LT(driven, int(system.GetObjectNum())) << "the fixed post is not driven";
    EXPECT_EQ(StoredLayers(animated), stored);

    // A word of no or several layers is refused.
    const std::vector<uint32_t> applied = ShapeLayers(animated);
    // Each pair has one bad word and one good one: 0x30 has two bits set, and 0 has none. A single
    // bad word is enough to refuse both.
    for (const auto& [high, low] : {std::pair{0x30, 0x80}, std::pair{0x10, 0}})
    {
        m_recorder.m_messages.clear();
        animated.UpdateCollisionGroupForAnimatedMeshes(high, low);
        EXPECT_EQ(ShapeLayers(animated), applied);
        EXPECT_TRUE(LoggedContaining(LOG_WARNING, "not one layer each"));
    }
    // The controller goes before the agent it was placed for. The references to its system and
    // mapping taken above are dead from here on.
    Destroy(animated);
    World().DetachAgent(&agent);
}

TEST_F(PhysicsSystemQueriesControllerTest, TheScriptClassAnswersQueriesAndSavesTheLayers)
{
    PhysicsSystemControllerScript::RegisterClass();
    RegisterScriptVectorClasses();
    ASSERT_TRUE(GSquirrel.RunCode("class Vector { X = 0.0; Y = 0.0; Z = 0.0; }"
                                  "::q_Crate <- CPhysicsSystemController(42);"
                                  "::q_Crate.InitializePhysicSystem(\"data\\\\meshes\\\\systems\\\\crate\", "
                                  "\"data\\\\meshes\\\\systems\\\\crate\", {X = 2.0, Y = -3.0, Z = 0.0}, "
                                  "{W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, 16, 32, 1.0, 2, 0, \"\", false, true);"
                                  "CPhysicsSystemController.AttachToWorld(::q_Crate);"));
    // A script-made system gets the same step and transform update that Standing gives the others,
    // before anything is asked about its parts.
    Frame();
    GTransformManager->Update();
    CPhysicsSystemController* controller = GAgentsManager.GetPhysicsSystem(42);
    ASSERT_NE(controller, nullptr);
    const int id = controller->GetEntity(0)->GetId();
    // The entity's id is known only at run time, so it is spliced into the text. The answers are
    // read back by their place in this array, so a new question belongs at the end.
    const std::string script =
        "::q_Answers <- [::q_Crate.GetEntityIndexByName(\"s_crate\"), ::q_Crate.GetEntityIndexByName(\"x\"), "
        "::q_Crate.GetEntityNameByIndex(0), ::q_Crate.GetEntityNameByIndex(3), ::q_Crate.GetEntityNameById(" +
        std::to_string(id) +
        "), ::q_Crate.GetCenterOfBoundingBox(null), ::q_Crate.NearestBoundingBoxBorder(5.0, -3.0, 0.5, 0.0), "
        "::q_Crate.IsBoundingBoxCornerVisible(2.0, -3.0, 4.0, 42, -1, 0.0), "
        "::q_Crate.BoundingBoxSelected([\"s_crate\"], 0.0)];"
        "::q_Crate.UpdateCollisionGroup(64, 128);"
        "::q_Saved <- {}\n"
        "::q_Crate.Serialize(::q_Saved);"
        "::q_Refused <- ::q_Crate.Deserialize({Phys_CollisionGroupHi = 64, Phys_CollisionGroupLo = 8});";
    ASSERT_TRUE(GSquirrel.RunCode(script.c_str())) << GSquirrel.GetLastError();
    const CScriptObject answers = GSquirrel.m_rootTable.GetSubElement("q_Answers");
    EXPECT_EQ(answers.GetInt(0), 0);
    EXPECT_EQ(answers.GetInt(1), -1);
    EXPECT_STREQ(answers.GetString(2), "s_crate");
    // Index 3 is past the crate's parts, and the script gets an empty text, not null.
    EXPECT_STREQ(answers.GetString(3), "");
    EXPECT_STREQ(answers.GetString(4), "s_crate");
    const CScriptObject centre = answers.GetSubElement(5);
    EXPECT_NEAR(centre.GetFloat("X"), 2.0f, Tolerance);
    EXPECT_NEAR(centre.GetFloat("Y"), -3.0f, Tolerance);
    EXPECT_NEAR(centre.GetFloat("Z"), 0.5f, Tolerance);
    // The crate stands at x = 2 and reaches 0.4 to each side, so from x = 5 the way to its side at
    // 2.4 is 2.6.
    EXPECT_NEAR(answers.GetFloat(6), 2.6f, Tolerance);
    // The eye is straight above the crate, whose own part lies before its centre; 42 is the owner,
    // so the part doesn't block.
    EXPECT_TRUE(answers.GetBool(7));
    EXPECT_EQ(answers.GetFloat(8), -1.0f) << "no camera";
    const CScriptObject saved = GSquirrel.m_rootTable.GetSubElement("q_Saved");
    EXPECT_EQ(saved.GetInt("Phys_CollisionGroupHi"), 64);
    EXPECT_EQ(saved.GetInt("Phys_CollisionGroupLo"), 128);
    EXPECT_FALSE(GSquirrel.m_rootTable.GetBool("q_Refused"));
    // The refused table had the same high layer but 8 as the low one, so the 128 shows that
    // nothing of it was applied.
    EXPECT_EQ(StoredLayers(*controller), std::make_pair(64u, 128u));
    // Taken out of the world first, while the script still holds the object; then the script's
    // reference is dropped.
    ASSERT_TRUE(GSquirrel.RunCode("CPhysicsSystemController.DetachFromWorld(::q_Crate); ::q_Crate = null;"));
}
} // namespace
