// The entities manager as scripts see it: entity arguments of any entity
// class, kind tests with their failure values, number conversions, ids that
// name nothing, instances kept past their entity's deletion, and the
// creation and deletion rules.
#include "engine/render/Render.h"
#include "engine/resource/GeometryMeta.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderParams.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "engine/world/WorldVars.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// An entity of a fixed world box.
class CBoxEntity : public CEntity
{
public:
    // TYPE_DUMMY is not a mesh kind, so the material test can also use this entity as one the
    // setters must pass over. Constructing it is enough to give it an id that CEntity.GetById
    // finds; it need not be attached to the world.
    explicit CBoxEntity(const Box& box)
        : CEntity(TYPE_DUMMY)
        , m_box(box)
    {
    }
    // The bounds, screen and corner queries measure an entity through this override. The box stays
    // in world coordinates wherever the entity is placed, so the expected numbers follow from the
    // constructor's argument alone.
    Box GetBoundingBox() const override { return m_box; }
    Box m_box;
};

// A mesh without geometry that keeps the material parameters it is given.
class CRecordingMesh : public CEntityMesh
{
public:
    // A setter call that reached the mesh, kept with its arguments, so a test can check what the
    // script binding passed on without any rendering.
    struct SSet
    {
        EShaderParam param;
        Vec4 value;
        int chunk; // -1: all chunks
        bool multiply;
    };
    CRecordingMesh()
        : CEntityMesh(TYPE_MESH)
    {
    }
    // With no resource there are no named chunks or default parameters to find. The end of the
    // material test expects null from both lookups.
    CGeometryBaseRes* GetResource() const override { return nullptr; }
    void SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiply) override
    {
        m_sets.push_back({param, value, -1, multiply});
    }
    // The index becomes signed so that it shares a field with the -1 of the other setter. The
    // calls with an index out of range expect no record at all, so they do not depend on which
    // index would be stored.
    void SetMaterialParamChunk(EShaderParam param, const Vec4& value, unsigned chunk, bool multiply) override
    {
        m_sets.push_back({param, value, int(chunk), multiply});
    }
    // Calls in the order they came. The list grows until a test clears it, which has to happen
    // before a checked call because the check wants exactly one entry.
    std::vector<SSet> m_sets;
};

// A mesh-kind entity of listed chunks: (visibility id, triangles).
class CChunkedEntity : public CEntity
{
public:
    // Both vectors get their full size before the body runs, then pair i fills slot i of each. For
    // example {{3, 12}, {0xFFFF, 30}} gives the visibility ids 3 and 0xFFFF beside chunks of 12
    // and 30 primitives. An empty list makes an entity without chunks, a case of its own in the
    // polygon count test.
    explicit CChunkedEntity(std::vector<std::pair<unsigned short, uint32_t>> chunks)
        : CEntity(TYPE_MESH)
        , m_visIds(chunks.size())
        , m_chunks(chunks.size())
    {
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            m_visIds[i] = chunks[i].first;
            m_chunks[i].m_primCount = chunks[i].second;
        }
    }
    unsigned GetChunkCount() const override { return unsigned(m_chunks.size()); }
    // Slot and chunk index are the same number here, so the visibility id of a slot and the
    // triangles of its chunk come from the same pair.
    unsigned short GetChunkIndex(unsigned slot) const override { return static_cast<unsigned short>(slot); }
    // Unlike GetChunk this has no range check: the slot must be below GetChunkCount().
    unsigned short GetChunkVisId(unsigned slot) const override { return m_visIds[slot]; }
    // Past the end the answer is null. Otherwise the pointer goes into m_chunks, which is not
    // resized after construction, so it stays valid as long as the entity lives. The const_cast is
    // there because the overridden signature hands out a changeable chunk from a const method.
    CChunk* GetChunk(unsigned chunk) const override
    {
        return chunk < m_chunks.size() ? const_cast<CChunk*>(&m_chunks[chunk]) : nullptr;
    }
    std::vector<unsigned short> m_visIds;
    std::vector<CChunk> m_chunks;
};

// Console variables are put back after each test.
class EntitiesManagerTest : public TGlobalStateTest<>
{
protected:
    // The base set-up comes first and its tear-down last, so the script host opens and closes
    // inside the span the base class covers.
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        m_previousAllocator = OpenScriptHost();
    }
    // Undoes SetUp backwards. The host closes while m_world still exists, since a fixture's
    // members are destroyed after TearDown, so instances left in the root table go before the
    // world they refer to.
    void TearDown() override
    {
        CloseScriptHost(m_previousAllocator);
        // The meshes' lookups leave their (unloaded) resources listed.
        GGeomRes.Shutdown();
        TGlobalStateTest<>::TearDown();
    }

    // Runs the code with the root table as this; false when it fails.
    static bool Run(const std::string& code)
    {
        HSQUIRRELVM vm = SquirrelVM::_VM;
        const SQInteger top = sq_gettop(vm);
        // A successful compile leaves the script's closure on the stack for the call below. A
        // failed one goes straight to the clean-up with ran false, so syntax errors and runtime
        // errors look alike to the caller.
        bool ran = sq_compilebuffer(vm, code.c_str(), static_cast<SQInteger>(code.size()), "test", SQTrue) >= 0;
        if (ran)
        {
            // The root table is the hidden this of the call, which is why the argument count is 1.
            // Through it, name <- value makes root slots that later runs can still read.
            sq_pushroottable(vm);
            ran = sq_call(vm, 1, SQFalse, SQTrue) >= 0;
        }
        // Going back to the saved top drops the closure, which sq_call leaves in place. It works
        // the same after a failed compile or call, so repeated runs do not pile up values on the
        // shared stack.
        sq_settop(vm, top);
        return ran;
    }
    // The root-table slot r after running the code.
    static CScriptObject Result(const std::string& code)
    {
        // Creating r first lets the code assign with a plain =, which raises an error on a missing
        // slot, and keeps an earlier result from being read when the code runs without assigning.
        // A failed run marks the test as failed, but the read still goes on.
        EXPECT_TRUE(Run("r <- null;" + code)) << code;
        HSQUIRRELVM vm = SquirrelVM::_VM;
        const SQInteger top = sq_gettop(vm);
        // Index -1 names the root table only while it is on top, so the object is taken before the
        // stack is reset.
        sq_pushroottable(vm);
        const CScriptObject root = CScriptObject::CopyFromStack(-1);
        sq_settop(vm, top);
        return root.GetSubElement("r");
    }
    // The returned string is built before the temporary script object ends with the statement, so
    // no pointer to script-owned characters gets out.
    static std::string Text(const std::string& code) { return Result(code).GetStringEx().c_str(); }

    // A member, so the new fixture object that gtest makes for a test brings a fresh world. Tests
    // that name ids outright lean on this: the first entity gets id 1, the next 2.
    CTestWorld m_world;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

// Entities are made in C++, their ids are pasted into script text, and GetById turns them back
// into instances. The function that receives such an instance tests the kind of the entity behind
// it, so a CEntity instance can stand for a skinned mesh.
TEST_F(EntitiesManagerTest, EntityArgumentsOfAnyEntityClassAndTheirKindTests)
{
    auto* skinned = new CEntitySkinnedMesh();
    auto* staticMesh = new CEntityStaticMesh();
    const std::string skinnedId = std::to_string(skinned->GetId());
    const std::string staticId = std::to_string(staticMesh->GetId());

    // Null does nothing and raises nothing.
    EXPECT_TRUE(Run("CEntity.SetAlphaTest(null, 0.5);"));
    // A skinned mesh held by a CEntity instance is that skinned mesh; a static
    // mesh is of the wrong kind.
    EXPECT_EQ(Result("r = CEntitySkinnedMesh.GetRagdollId(CEntity.GetById(" + skinnedId + "));").GetInt(),
              skinned->GetSubRagdollId());
    // 255 is the failure value: the instance is valid, but its entity is no skinned mesh. The loop
    // below expects the same number for values that are no instance, so a script cannot tell the
    // two cases apart.
    EXPECT_EQ(Result("r = CEntitySkinnedMesh.GetRagdollId(CEntity.GetById(" + staticId + "));").GetInt(), 255);
    // Anything that is not an entity instance arrives as null.
    for (const char* value : {"null", "3", "\"text\"", "{}"})
        EXPECT_EQ(Result(std::string("r = CEntitySkinnedMesh.GetRagdollId(") + value + ");").GetInt(), 255) << value;
    // GetById of a class answers only entities of its kind.
    EXPECT_FALSE(Result("r = CEntitySkinnedMesh.IsNull(CEntitySkinnedMesh.GetById(" + skinnedId + "));").GetBool());
    // A lookup through the wrong class gives an instance that holds null, not the script's own
    // null, so the script has to ask IsNull.
    EXPECT_TRUE(Result("r = CEntitySkinnedMesh.IsNull(CEntitySkinnedMesh.GetById(" + staticId + "));").GetBool());
    EXPECT_TRUE(Result("r = CEntityLight.IsNull(CEntityLight.GetById(" + skinnedId + "));").GetBool());
    EXPECT_TRUE(Result("r = CEntity.IsNull(CEntity.Null());").GetBool());
}

TEST_F(EntitiesManagerTest, NumbersAreConvertedToTheDeclaredKind)
{
    // An integer where a float is declared: the light's parameter.
    EXPECT_TRUE(Run("CEntityLight.Create(0, 2);"));
    // The script drops what Create returns, so the light is fetched as the newest entity, in the
    // last slot of the table. The cast holds only as long as nothing else is created after it.
    const auto* created =
        static_cast<CEntityLight*>(m_world->GetEntity(static_cast<int>(m_world->GetEntityTableSize()) - 1));
    ASSERT_NE(created, nullptr);
    EXPECT_FLOAT_EQ(created->m_distanceVisibility, 2.0f);

    // A float where an integer is declared is truncated toward zero.
    const auto* dummy = new CEntityStaticMesh();
    // The light took id 1, so the mesh must have id 2 for the next check to mean anything: 2.9
    // truncates to 2 and finds the mesh, while rounding to 3 would name nothing.
    ASSERT_EQ(dummy->GetId(), 2);
    EXPECT_FALSE(Result("r = CEntity.IsNull(CEntity.GetById(2.9));").GetBool());
    CWarningLog log;
    EXPECT_TRUE(Run("CEntity.DeleteById(-2.9);"));
    // The message shows the number after conversion: -2.9 becomes -2, where rounding down would
    // print -3. The script call itself succeeds, and the refusal shows in the log alone.
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Cannot delete entity id = -2\n"});
}

TEST_F(EntitiesManagerTest, IdsThatNameNothingAndInstancesKeptPastDeletion)
{
    auto* kept = new CEntityStaticMesh();
    // The id is turned into text while the entity exists. Once DeletePendingEntities has run, the
    // C++ pointer must not be read again.
    const std::string id = std::to_string(kept->GetId());
    // The root slot holds the instance across later runs, while its entity is deleted within this
    // same script.
    EXPECT_TRUE(Run("kept <- CEntity.GetById(" + id + "); CEntity.DeleteById(" + id + ");"));
    // Deleted (still queued), 0 and past the table name nothing.
    for (const std::string& gone : {id, std::string("0"), std::string("1000")})
        EXPECT_TRUE(Result("r = CEntity.IsNull(CEntity.GetById(" + gone + "));").GetBool()) << gone;
    // Freed at the end of the tick: the kept instance reads as null and every
    // function treats it so.
    m_world->DeletePendingEntities();
    EXPECT_TRUE(Result("r = CEntity.IsNull(kept);").GetBool());
    // Here the freed entity is an argument, which counts as null, so the calls return quietly. As
    // the receiver of a method it raises an error instead, which
    // AccessorsRunOnlyOnALiveEntityOfTheirClass checks.
    EXPECT_TRUE(Run("CEntity.SetAlphaTest(kept, 0.5); CEntity.SetAlwaysVisible(kept, 2); CEntity.Delete(kept);"));
}

TEST_F(EntitiesManagerTest, CreationStoresItsAttributesAndAttaches)
{
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    // An empty path is the editor's empty mesh; physics that cannot be made
    // is logged once and the mesh stays, attached, without it.
    EXPECT_TRUE(Run("mesh <- CEntity.CreateMesh(\"\", true, 0, \"\", null);"));
    // The mesh is the first entity of this test's world, hence id 1.
    auto* mesh = static_cast<CEntityStaticMesh*>(m_world->GetEntity(1));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(std::string(mesh->GetMeshName().c_str()), "data/items/editor/empty_mesh");
    EXPECT_TRUE(mesh->IsAttached());
    EXPECT_EQ(mesh->GetPhysicsObject(), nullptr);
    // Counting this one text, and not comparing the whole log, lets other lines of the creation
    // pass and still catches a repeated message. The leading space and the line end are part of
    // the match.
    EXPECT_EQ(std::count(log.m_lines.begin(), log.m_lines.end(),
                         " Unable to create static physics object from 'data/items/editor/empty_mesh'\n"),
              1);
    // The light rows check the total number of lines, so anything left over from the mesh would
    // break the first of them.
    log.m_lines.clear();

    // Level 1 is refused for lights; 0 and 2 are stored.
    struct SCase
    {
        // What the script asks for; stored is what the light ends up with. In the row {1, 0, true}
        // the light is still made and attached, with level 0 and one log line: the level is
        // refused, not the creation.
        int level;
        int stored;
        bool logged;
    };
    for (const SCase row : {SCase{0, 0, false}, SCase{1, 0, true}, SCase{2, 2, false}})
    {
        EXPECT_TRUE(Run("CEntityLight.Create(" + std::to_string(row.level) + ", 1.0);"));
        const CEntity* light = m_world->GetEntity(static_cast<int>(m_world->GetEntityTableSize()) - 1);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->m_alwaysVisibleLevel, row.stored) << row.level;
        EXPECT_TRUE(light->IsAttached());
        EXPECT_EQ(log.m_lines.size(), row.logged ? 1u : 0u) << row.level;
        if (row.logged)
        {
            EXPECT_EQ(log.m_lines[0], "AlwaysVisible level EAVL_Normal is invalid for light");
        }
        log.m_lines.clear();
    }

    EXPECT_TRUE(Run("dummy <- CEntity.CreateDummy();"));
    EXPECT_FALSE(Result("r = CEntity.IsNull(dummy);").GetBool());
}

TEST_F(EntitiesManagerTest, EffectEntitiesAreCreatedAttachedAndFoundByTheirClass)
{
    const struct
    {
        const char* scriptClass;
        const char* create;
        uint32_t type;
        bool attached;
    } cases[] = {{"CEntityCable", "CreateCable()", CEntity::TYPE_CABLE, true},
                 {"CEntityEnvMap", "CreateEnvMap()", CEntity::TYPE_ENVMAP, true},
                 {"CEntityFogVolume", "CreateFogVolume()", CEntity::TYPE_FOG_VOLUME, true},
                 {"CEntityMirror", "CreateMirror()", CEntity::TYPE_MIRROR, true},
                 {"CEntityOccluder", "CreateOccluder()", CEntity::TYPE_OCCLUDER, true},
                 {"CEntityLightning", "CreateLightning()", CEntity::TYPE_LIGHTNING, true},
                 {"CEntityRainBox", "CreateRainBox()", CEntity::TYPE_RAIN_BOX, true},
                 {"CEntityFlare", "CreateFlare(2, 0.5)", CEntity::TYPE_FLARE, true},
                 {"CEntityVuriviru", "Create(\"hud\", \"mesh\", \"surface\", true, 2)", CEntity::TYPE_VURIVIRU, true},
                 // The script attaches an emitter once it has set it up.
                 {"CEntityParticleEmitter", "CreateEmptyEmitter(2)", CEntity::TYPE_PARTICLE_EMITTER, false}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.scriptClass);
        const std::string name = row.scriptClass;
        ASSERT_TRUE(Run("made <- " + name + "." + row.create + ";"));
        // Read after each creation, so a row does not depend on how many ids the earlier rows used
        // up.
        const int id = static_cast<int>(m_world->GetEntityTableSize()) - 1;
        const CEntity* entity = m_world->GetEntity(id);
        ASSERT_NE(entity, nullptr);
        // m_type may carry further kind bits, so the test masks it with the row's flag and does
        // not ask for equality.
        EXPECT_EQ(static_cast<uint32_t>(entity->m_type) & row.type, row.type);
        EXPECT_EQ(entity->IsAttached(), row.attached);
        const std::string lookup = name + ".GetById(" + std::to_string(id) + ")";
        EXPECT_FALSE(Result("r = " + name + ".IsNull(" + lookup + ");").GetBool());
        // Two classes meet here: the light class looks up an entity of another kind and gives an
        // instance of its own that holds null, and the row's IsNull has to accept that foreign
        // instance.
        EXPECT_TRUE(Result("r = " + name + ".IsNull(CEntityLight.GetById(" + std::to_string(id) + "));").GetBool());
        EXPECT_TRUE(Result("r = " + name + ".IsNull(" + name + ".Null());").GetBool());
        EXPECT_TRUE(Run(name + ".Delete(made);"));
        // The id names nothing as soon as the script has deleted the entity; no
        // DeletePendingEntities is needed for that.
        EXPECT_EQ(m_world->GetEntity(id), nullptr);
    }
    // What the creators and the template setter store.
    ASSERT_TRUE(Run("flare <- CEntityFlare.CreateFlare(2, 0.5); v <- CEntityVuriviru.Create(\"hud\", \"m\", \"s\", "
                    "true, 2); bolt <- CEntityLightning.CreateLightning(); CEntityLightning.SetTemplate(bolt, "
                    "{ lightningsNumber = 3 }); CEntityLightning.SetTemplate(flare, { lightningsNumber = 4 });"));
    // The root slot still holds the instance, so the native entity can be read directly. The null
    // tag names no class, so the cast has to match what the slot was filled with.
    const auto* flare = static_cast<const CEntityFlare*>(Result("r = flare;").GetInstanceUp(nullptr));
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->m_alwaysVisibleLevel, 2);
    EXPECT_FLOAT_EQ(flare->m_distanceVisibility, 0.5f) << "the flare's visibility distance";
    const auto* vuriviru = static_cast<const CEntityVuriviru*>(Result("r = v;").GetInstanceUp(nullptr));
    ASSERT_NE(vuriviru, nullptr);
    // Joining the two names checks both at once: mesh "m", then surface "s".
    EXPECT_EQ(std::string(vuriviru->m_meshName.c_str()) + vuriviru->m_surfaceName.c_str(), "ms");
    EXPECT_FALSE(vuriviru->m_renderOnMesh) << "no mesh \"m\" to draw on";
    EXPECT_EQ(vuriviru->m_alwaysVisibleLevel, 2);
    const auto* bolt = static_cast<const CEntityLightning*>(Result("r = bolt;").GetInstanceUp(nullptr));
    ASSERT_NE(bolt, nullptr);
    // The template setter was also called on the flare, with 4. That call raises nothing and must
    // leave the bolt at 3.
    EXPECT_EQ(bolt->m_lightningsNumber, 3);

    // The world's camera, from the classes that carry GetCamera.
    auto* camera = new CEntityCamera();
    m_world->m_camera = camera;
    camera->Attach(m_world.Get());
    for (const char* scriptClass : {"CEntity", "CEntityLightning", "CEntityParticleEmitter"})
        EXPECT_EQ(Result(std::string("r = ") + scriptClass + ".GetCamera();").GetInstanceUp(nullptr),
                  static_cast<CEntity*>(camera))
            << scriptClass;
}

TEST_F(EntitiesManagerTest, BoundsAndTheNearestBorderWithItsMargin)
{
    // The box is 4 by 2 by 2 with its centre at (3, 3, 4). Its half extent along x is 2, along y
    // and z 1, so the margin rows below show that the extent on the axis of the hit is used.
    auto* entity = new CBoxEntity(Box(Vec3(1.0f, 2.0f, 3.0f), Vec3(5.0f, 4.0f, 5.0f)));
    const std::string instance = "CEntity.GetById(" + std::to_string(entity->GetId()) + ")";
    EXPECT_EQ(Text("local b = CEntity.GetBoundingBox(" + instance +
                   "); r = format(\"%g %g %g %g %g %g\", b.MinX, b.MinY, b.MinZ, b.MaxX, b.MaxY, b.MaxZ);"),
              "1 2 3 5 4 5");
    EXPECT_EQ(
        Text("local c = CEntity.GetCenterOfBoundingBox(" + instance + "); r = format(\"%g %g %g\", c.X, c.Y, c.Z);"),
        "3 3 4");

    // From (-2, 3, 4) towards the centre: the face at x 1 moves out by a
    // positive margin, or by the half extent (2) times a negative one.
    const struct
    {
        const char* point;
        float margin;
        float distance;
        const char* hit;
    } cases[] = {{"-2, 3, 4", 0.0f, 3.0f, "1 3 4"},
                 {"-2, 3, 4", 0.5f, 2.5f, "0.5 3 4"},
                 {"-2, 3, 4", -0.5f, 2.0f, "0 3 4"},
                 {"2, 3, 4", 0.0f, 0.0f, "2 3 4"}};
    // In the second row the face moves from x 1 to 0.5, which is 2.5 away from -2. In the third,
    // 0.5 times 2 moves it by 1 to x 0, a distance of 2. The last point lies inside the box, so
    // the distance is 0 and the hit is the point itself.
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::string(row.point) + " margin " + std::to_string(row.margin));
        EXPECT_NEAR(Result("r = CEntity.NearestBoundingBoxBorder(" + std::string(row.point) + ", " + instance + ", " +
                           std::to_string(row.margin) + ");")
                        .GetFloat(),
                    row.distance, 1e-4f);
        // LastHit takes no argument and gives what the latest NearestBoundingBoxBorder left
        // behind, so it has to follow that call with no other border query in between.
        EXPECT_EQ(Text("local h = CEntity.LastHit(); r = format(\"%g %g %g\", h.X, h.Y, h.Z);"), row.hit);
    }
    // -1 cannot be a distance, so a missing entity stays distinct from 0, the answer for a point
    // inside the box.
    EXPECT_FLOAT_EQ(Result("r = CEntity.NearestBoundingBoxBorder(0, 0, 0, null, 0);").GetFloat(), -1.0f);
}

TEST_F(EntitiesManagerTest, TransformsAndMissingAttachments)
{
    auto* parent = CEntity::CreateDummyEntity();
    auto* child = CEntity::CreateDummyEntity();
    parent->Attach(m_world.Get());
    child->Attach(m_world.Get());
    child->SetParent(parent);
    const std::string id = std::to_string(child->GetId());
    const std::string instance = "CEntity.GetById(" + id + ")";
    // The rotation is given with W first, so 1, 0, 0, 0 means no rotation. With a parent set,
    // these are values relative to it, which is why the local position is read back.
    EXPECT_TRUE(Run("CEntity.SetPositionAndOrientation(" + id + ", 1, 2, 3, 1, 0, 0, 0);"));
    EXPECT_FLOAT_EQ(child->GetLocalPosition().z, 3.0f);
    EXPECT_EQ(Result("r = CEntity.GetParentEntityId(" + instance + ");").GetInt(), parent->GetId());
    // 0 names no entity, so it can stand for "no parent" and for a null argument.
    EXPECT_EQ(Result("r = CEntity.GetParentEntityId(null);").GetInt(), 0);
    EXPECT_FLOAT_EQ(Result("r = CEntity.GetMassTotal(0);").GetFloat(), -1.0f);
    // The world transform follows from the local one through this update, so it runs before the
    // world position is read and compared with the script's answer.
    m_world->m_transformManager.UpdateResursive(child->m_transformId);
    const Vec3 world = child->GetWorldPosition();

    // A missing attachment: the entity's own position with an error line, or
    // the stated fallback with a warning after the call stack.
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    // %g prints whole numbers without decimals, so the int casts build the same text only because
    // the coordinates are whole.
    EXPECT_EQ(Text("local p = CEntity.GetAttachmentGlobalPosition(" + instance +
                   ", \"hand\"); r = format(\"%g %g %g\", p.X, p.Y, p.Z);"),
              std::to_string(int(world.x)) + " " + std::to_string(int(world.y)) + " " + std::to_string(int(world.z)));
    ASSERT_EQ(log.m_logged.size(), 1u);
    EXPECT_EQ(log.m_logged[0].m_text, "!!!! Attachment hand not found\n");
    EXPECT_EQ(log.m_logged[0].m_priority, LOG_ERROR);
    log.m_logged.clear();
    // The same missing name through the other class has another fallback, zero and not the
    // entity's position, and a warning in place of an error.
    EXPECT_EQ(Text("local p = CEntitySkinnedMesh.GetAttachmentLocalPosition(" + instance +
                   ", \"hand\"); r = format(\"%g %g %g\", p.X, p.Y, p.Z);"),
              "0 0 0");
    ASSERT_FALSE(log.m_logged.empty());
    // The call stack is logged ahead of the message, so the last entry is checked and the number
    // of lines is left open.
    EXPECT_EQ(log.m_logged.back().m_text, "Attachment hand not found\n");
    EXPECT_EQ(log.m_logged.back().m_priority, LOG_WARNING);
}

TEST_F(EntitiesManagerTest, DeletionAndTheAlwaysVisibleLevel)
{
    CWarningLog log;
    auto* camera = new CEntityCamera();
    m_world->m_camera = camera;
    camera->Attach(m_world.Get());
    auto* first = new CEntityStaticMesh();
    auto* second = new CEntityStaticMesh();
    // The order of attaching puts the first mesh in front of the second in m_attached. The slot
    // checks below use this to see whether the first one was detached and attached again.
    first->Attach(m_world.Get());
    second->Attach(m_world.Get());

    // Id 0 is silent; the camera stays.
    EXPECT_TRUE(
        Run("CEntity.DeleteById(0); CEntity.Delete(CEntity.GetById(" + std::to_string(camera->GetId()) + "));"));
    EXPECT_EQ(m_world->GetEntity(camera->GetId()), camera);
    // Two deletions, one line: id 0 adds nothing, so the line comes from refusing the camera.
    ASSERT_EQ(log.m_lines.size(), 1u);
    log.m_lines.clear();

    // 0 to 1 stays attached; 1 to 2 crosses the menu boundary and attaches
    // again (after the second mesh).
    const std::string firstInstance = "CEntity.GetById(" + std::to_string(first->GetId()) + ")";
    EXPECT_TRUE(Run("CEntity.SetAlwaysVisible(" + firstInstance + ", 1);"));
    EXPECT_EQ(first->m_alwaysVisibleLevel, 1);
    EXPECT_TRUE(first->IsAttached());
    // The place of an entity in the attached list. One that is not listed would give the list's
    // size, so IsAttached is checked before places are compared.
    const auto slot = [this](const CEntity* entity)
    { return std::find(m_world->m_attached.begin(), m_world->m_attached.end(), entity) - m_world->m_attached.begin(); };
    EXPECT_LT(slot(first), slot(second));
    EXPECT_TRUE(Run("CEntity.SetAlwaysVisible(" + firstInstance + ", 2);"));
    EXPECT_EQ(first->m_alwaysVisibleLevel, 2);
    EXPECT_TRUE(first->IsAttached());
    // The first mesh has gone behind the second, which happens only if it left the list and was
    // added again at the end.
    EXPECT_GT(slot(first), slot(second));

    // Deleting detaches at once; the id is then refused with a log line.
    const std::string id = std::to_string(second->GetId());
    // Both calls run before the pending deletions are carried out, so the second meets an id whose
    // entity is still queued. The single line expected below also shows that the first deletion
    // logs nothing.
    EXPECT_TRUE(Run("CEntity.DeleteById(" + id + "); CEntity.DeleteById(" + id + ");"));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Cannot delete entity id = " + id + "\n"});
    m_world->DeletePendingEntities();
}
TEST_F(EntitiesManagerTest, AccessorsRunOnlyOnALiveEntityOfTheirClass)
{
    auto* skinned = new CEntitySkinnedMesh();
    auto* light = new CEntityLight();
    light->Attach(m_world.Get());
    const std::string lightInstance = "CEntityLight.GetById(" + std::to_string(light->GetId()) + ")";
    EXPECT_TRUE(Run("l <- " + lightInstance + "; l.SetTubeLen(4); l.SetClipBoxAngle(90, 0, 180); l.SetIntensity(3);"));
    // The script gives the full length of the tube, 4, and the light keeps half of it.
    EXPECT_FLOAT_EQ(light->m_tubeHalfLength, 2.0f);
    // Degrees in the script, radians in the light: 90 becomes half of pi, 180 becomes pi. Three
    // different values show that the axes are not mixed up.
    EXPECT_NEAR(light->m_clipBoxAngles.x, 1.5708f, 1e-4f);
    EXPECT_NEAR(light->m_clipBoxAngles.y, 0.0f, 1e-6f);
    EXPECT_NEAR(light->m_clipBoxAngles.z, 3.1416f, 1e-4f);
    EXPECT_FLOAT_EQ(light->m_intensity, 3.0f);
    // What a level script makes its lights of: type, range, colour and cone,
    // clamped as the light clamps them.
    EXPECT_TRUE(Run("l.SetLightType(1); l.SetRange(4, 0.5); l.SetColor(1, 0.5, 0.25); l.SetHotspotFalloff(1, 2);"));
    EXPECT_EQ(light->m_lightType, uint32_t(CEntityLight::LIGHT_SPOT));
    EXPECT_FLOAT_EQ(light->m_range, 4.0f);
    EXPECT_FLOAT_EQ(light->m_innerRange, 0.5f);
    EXPECT_FLOAT_EQ(light->m_color.y, 0.5f);
    EXPECT_FLOAT_EQ(light->m_color.z, 0.25f);
    // A falloff of 2 is over the limit, so the limit is stored, while the hotspot of 1 stays as
    // given.
    EXPECT_FLOAT_EQ(light->m_falloff, CEntityLight::MaxSpotFalloff);
    EXPECT_FLOAT_EQ(light->m_hotspot, 1.0f);
    EXPECT_TRUE(Run("CEntity.GetById(" + std::to_string(light->GetId()) + ").SetPosition(1, 2, 3);"));
    EXPECT_FLOAT_EQ(light->GetLocalPosition().y, 2.0f);

    // A light lookup of a skinned mesh holds null; a light method on it, on a
    // plain entity instance or on a deleted light fails.
    EXPECT_TRUE(
        Result("r = CEntityLight.IsNull(CEntityLight.GetById(" + std::to_string(skinned->GetId()) + "));").GetBool());
    // The order matters, because the branch for the last receiver deletes the light. The strings
    // are built before the loop starts, so light->GetId() is read while the light exists.
    for (const std::string& receiver : {"CEntityLight.GetById(" + std::to_string(skinned->GetId()) + ")",
                                        "CEntity.GetById(" + std::to_string(light->GetId()) + ")", std::string("l")})
    {
        if (receiver == "l")
        {
            EXPECT_TRUE(Run("CEntity.Delete(l);"));
            m_world->DeletePendingEntities();
        }
        // call() hands over the receiver as this, which lets a light method meet a foreign
        // instance. The try block stores the raised error in r, so the run itself succeeds and the
        // text can be compared. The CEntity instance is refused although its entity is a light.
        EXPECT_EQ(Text("try { CEntityLight.SetIntensity.call(" + receiver + ", 1.0); } catch (e) { r = e; }"),
                  "Invalid Instance Type")
            << receiver;
    }
}

TEST_F(EntitiesManagerTest, MaterialSettersPassTheirParameterScopeAndMultiplyFlag)
{
    auto* mesh = new CRecordingMesh();
    const std::string m = "CEntity.GetById(" + std::to_string(mesh->GetId()) + ")";
    // The end entry answers a name no entry has.
    ASSERT_EQ(int(SP_MAX), 87);
    // The end entry moves when a parameter is added, and the 87 above has to follow it.
    EXPECT_EQ(std::string(ShaderParam::GetDesc(SP_MAX).m_name.c_str()), "__MAX__");
    // An unknown name gives the end entry and no error. The first row of the table shows that
    // SetMaterialParamAll still passes this value on to the mesh.
    EXPECT_EQ(SquirrelBind::CEntitiesManager::FindMaterialParam("noSuchParameter"), SP_MAX);
    const struct
    {
        std::string call;
        EShaderParam param;
        int chunk;
        bool multiply;
        float x;
    } cases[] = {
        {"SetMaterialParamAll(" + m + ", \"noSuchParameter\", 1, 2, 3, 4, true)", SP_MAX, -1, true, 1.0f},
        {"SetMaterialParamAll(" + m + ", \"fColoring\", 1, 2, 3, 4, false)", SP_fColoring, -1, false, 1.0f},
        {"SetEmissiveMultiplier(" + m + ", 2)", SP_fEmissiveMultiplier, -1, false, 2.0f},
        {"SetEmissiveMultiplierMultiplier(" + m + ", 2)", SP_fEmissiveMultiplier, -1, true, 2.0f},
        {"SetEmissiveMultiplierMultiplier4f(" + m + ", 5, 6, 7, 8)", SP_fEmissiveMultiplier, -1, true, 5.0f},
        {"SetAlphaTest(" + m + ", 0.5)", SP_fAlphaTest, -1, false, 0.5f},
        {"SetAlphaMultiplier(" + m + ", 0.25)", SP_fAlphaMultiplier, -1, false, 0.25f},
        {"SetColoring(" + m + ", 3, 2, 1, 0)", SP_fColoring, -1, false, 3.0f},
        {"SetDistanceFadeOut(" + m + ", 9, 8, 7, 6)", SP_vDistanceFadeOut, -1, false, 9.0f},
    };
    // The emissive rows set one and the same parameter and differ in the flag:
    // SetEmissiveMultiplier passes false, SetEmissiveMultiplierMultiplier passes true. Of the
    // value, only x is compared.
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.call);
        mesh->m_sets.clear();
        ASSERT_TRUE(Run("CEntity." + row.call + ";"));
        ASSERT_EQ(mesh->m_sets.size(), 1u);
        EXPECT_EQ(mesh->m_sets[0].param, row.param);
        EXPECT_EQ(mesh->m_sets[0].chunk, row.chunk);
        EXPECT_EQ(mesh->m_sets[0].multiply, row.multiply);
        EXPECT_FLOAT_EQ(mesh->m_sets[0].value.x, row.x);
    }
    // A chunk index outside the mesh's chunks, and a mesh of another kind,
    // touch nothing.
    mesh->m_sets.clear();
    auto* other = new CBoxEntity(Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f)));
    // None of the three calls may leave a record: chunk 0 and chunk -1 of a mesh without geometry,
    // and an entity of the dummy kind. The script still runs through, so the refusal raises no
    // error.
    EXPECT_TRUE(Run("CEntity.SetChunkAlphaTest(" + m + ", 0.5, 0); CEntity.SetChunkColoring(" + m +
                    ", 1, 1, 1, 1, -1); CEntity.SetAlphaTest(CEntity.GetById(" + std::to_string(other->GetId()) +
                    "), 0.5);"));
    EXPECT_TRUE(mesh->m_sets.empty());
    EXPECT_TRUE(Result("r = CEntity.GetDefaultMaterialParam(" + m + ", \"fColoring\", \"none\");").IsNull());
    EXPECT_TRUE(Result("r = CEntity.GetChunkBoundingBox(" + m + ", \"none\");").IsNull());
}

TEST_F(EntitiesManagerTest, PolygonCountAddsTheChunksDrawnLastFrame)
{
    // A chunk with this id counts as drawn without the render scene knowing it, so the cases need
    // no rendered frame.
    constexpr unsigned short AlwaysDrawn = 0xFFFF;
    // Visibility id 3 is not known to the render scene: hidden last frame.
    const struct
    {
        std::vector<std::pair<unsigned short, uint32_t>> chunks;
        int count;
    } cases[] = {
        {{{AlwaysDrawn, 12}, {AlwaysDrawn, 30}}, 42},
        {{{3, 12}, {4, 30}}, 0},
        {{{3, 12}, {AlwaysDrawn, 30}}, 30},
        {{}, 0},
    };
    // Two drawn chunks of 12 and 30 add up to 42. With id 3 on the first, only the 30 of the other
    // is left. The entities are found by id and need not be attached.
    for (const auto& row : cases)
    {
        auto* entity = new CChunkedEntity(row.chunks);
        EXPECT_EQ(Result("r = CEntity.GetPolyCount(" + std::to_string(entity->GetId()) + ");").GetInt(), row.count)
            << entity->GetId();
    }
    // An id that names nothing gives 0, the same answer as an entity with no chunk drawn.
    EXPECT_EQ(SquirrelBind::CEntitiesManager::GetPolyCount(0), 0);
    EXPECT_EQ(SquirrelBind::CEntitiesManager::GetPolyCount(1000), 0);
}

TEST_F(EntitiesManagerTest, ScreenQueriesThroughTheCamera)
{
    // The render size is global and outlives the test, so it is put back at the end. The checks in
    // between are EXPECT ones, which carry on after a failure; a failing ASSERT would skip the
    // restore.
    const uint32_t savedWidth = GRender.m_renderWidth, savedHeight = GRender.m_renderHeight;
    GRender.m_renderWidth = 1280;
    GRender.m_renderHeight = 720;
    // The near distance comes back in the arithmetic below, where the ray through the centre
    // starts 0.5 under the camera.
    VNearZ.ForceSet(0.5f);
    VFarZ.ForceSet(100.0f);
    auto* camera = new CEntityCamera();
    camera->Attach(m_world.Get());
    m_world->m_camera = camera;
    // Looking straight down from 10 m.
    camera->SetLocalTransform(Vec3(0.0f, 0.0f, 10.0f), Quaternion::Identity());
    // Runs after the render size, the near and far distances and the transform are set, because
    // the queries below read the camera that results from them.
    camera->TransformUpdateCamera();

    // Above the camera: behind it, all -1; below it: a rectangle about the
    // screen's centre.
    auto* above = new CBoxEntity(Box(Vec3(-1.0f, -1.0f, 20.0f), Vec3(1.0f, 1.0f, 21.0f)));
    auto* below = new CBoxEntity(Box(Vec3(-1.0f, -1.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f)));
    const auto rect = [](const CEntity* entity)
    {
        return Text("local b = CEntity.GetBoundingBox2D(CEntity.GetById(" + std::to_string(entity->GetId()) +
                    ")); r = format(\"%g %g %g %g\", b.MinX, b.MinY, b.MaxX, b.MaxY);");
    };
    EXPECT_EQ(rect(above), "-1 -1 -1 -1");
    const CScriptObject box =
        Result("r = CEntity.GetBoundingBox2D(CEntity.GetById(" + std::to_string(below->GetId()) + "));");
    // A box centred under the camera projects evenly about the middle, so its left and right edges
    // add up to the full width, 640 on average. This needs no knowledge of the field of view.
    EXPECT_NEAR(box.GetSubElement("MinX").GetFloat() + box.GetSubElement("MaxX").GetFloat(), 1280.0f, 0.5f);
    EXPECT_NEAR(box.GetSubElement("MinY").GetFloat() + box.GetSubElement("MaxY").GetFloat(), 720.0f, 0.5f);
    // The sums would also hold for a swapped or empty rectangle, so the order of the edges is
    // checked as well.
    EXPECT_LT(box.GetSubElement("MinX").GetFloat(), box.GetSubElement("MaxX").GetFloat());
    EXPECT_LT(box.GetSubElement("MinY").GetFloat(), box.GetSubElement("MaxY").GetFloat());
    // Further along the world's y is higher up the screen (y down).
    auto* further = new CBoxEntity(Box(Vec3(-1.0f, 2.0f, 0.0f), Vec3(1.0f, 4.0f, 1.0f)));
    const CScriptObject upper =
        Result("r = CEntity.GetBoundingBox2D(CEntity.GetById(" + std::to_string(further->GetId()) + "));");
    // The whole rectangle lies in the upper half of the screen, between 0 and 360 of 720.
    EXPECT_GT(upper.GetSubElement("MinY").GetFloat(), 0.0f);
    EXPECT_LT(upper.GetSubElement("MaxY").GetFloat(), 360.0f);

    // Distance 0 is the ray's near point; further along it goes down.
    Vec3 nearPoint, farPoint;
    // GetRay counts y from the bottom and the screen functions count it from the top, so their 200
    // is 720 - 200 = 520 here.
    camera->GetRay(Vec2(100.0f, 720.0f - 200.0f), nearPoint, farPoint);
    const Vec3 atZero = SquirrelBind::CEntitiesManager::ScreenToSpacePoint(100.0f, 200.0f, 0.0f);
    EXPECT_NEAR(atZero.x, nearPoint.x, 1e-4f);
    EXPECT_NEAR(atZero.y, nearPoint.y, 1e-4f);
    EXPECT_NEAR(atZero.z, nearPoint.z, 1e-4f);
    const Vec3 centre = SquirrelBind::CEntitiesManager::ScreenToSpacePoint(640.0f, 360.0f, 2.0f);
    // The camera is at z 10, the near point 0.5 below it, and the distance adds 2 more: 7.5.
    EXPECT_NEAR(centre.z, 10.0f - 0.5f - 2.0f, 1e-3f);
    // The centre's direction is the view's forward axis in the world's order.
    const Vec3 ahead = SquirrelBind::CEntitiesManager::ScreenDirection(640.0f, 360.0f);
    // The camera looks down the world's z, yet the centre gives (0, 1, 0): the direction is not
    // turned by the camera's own rotation.
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 1.0f, 1e-5f);
    EXPECT_NEAR(ahead.z, 0.0f, 1e-5f);

    m_world->m_camera = nullptr;
    GRender.m_renderWidth = savedWidth;
    GRender.m_renderHeight = savedHeight;
}

TEST_F(EntitiesManagerTest, CornerVisibilityPastBlockersOfTheWorld)
{
    // Box (0, 0, 0)-(2, 2, 2), seen from (10, 5, 2): corner 5 is (2, 0, 2);
    // corner 13 of the box grown by half (margin -0.5) is (2.5, -0.5, 2.5).
    auto* entity = new CBoxEntity(Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 2.0f, 2.0f)));
    const std::string instance = "CEntity.GetById(" + std::to_string(entity->GetId()) + ")";
    // The viewpoint stays fixed while corner and margin vary. 13 is 8 + 5, the partner of corner 5
    // on the grown box. The half extent is 1, so a margin of -0.5 moves that corner out by 0.5 on
    // each axis.
    const auto visible = [&](int corner, float margin)
    {
        return Result("r = CEntity.IsBoundingBoxCornerVisible(10, 5, 2, " + instance + ", 5, " +
                      std::to_string(corner) + ", " + std::to_string(margin) + ");")
            .GetBool();
    };
    const auto block = [this](const Vec3& at)
    {
        // The script array keeps the blocker's instance for the deletion at the end of the test.
        EXPECT_TRUE(Run("local b = CEntity.CreateBlocker(0.2, 0.2, 0.2, 8, -1); b.SetPosition(" + std::to_string(at.x) +
                        ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + "); blockers.append(b);"));
        // SetPosition changes the blocker's transform. These two steps, in this order, carry the
        // new place over to the physics world, which has to have it before visibility is asked
        // again.
        m_world->m_transformManager.Update();
        m_world->m_physicsWorld.PostTransformTick();
    };
    ASSERT_TRUE(Run("blockers <- [];"));
    // Without blockers both corners are seen, so a later false comes from a blocker and not from
    // the box or the viewpoint.
    EXPECT_TRUE(visible(5, 0.0f));
    EXPECT_TRUE(visible(13, -0.5f));
    // Between corner 5 and the grown corner: only corner 13 goes past it.
    block(Vec3(2.25f, -0.25f, 2.25f));
    // The blocker sits halfway between (2, 0, 2) and (2.5, -0.5, 2.5). Corner 5 is still seen
    // although a margin is passed, as the margin moves only the grown corners.
    EXPECT_TRUE(visible(5, -0.5f));
    EXPECT_FALSE(visible(13, -0.5f));
    // On the way from the point to corner 5, not to corner 4, (0, 0, 2).
    block(Vec3(6.0f, 2.5f, 2.0f));
    // (6, 2.5, 2) is the midpoint between the viewpoint and (2, 0, 2). The line to (0, 0, 2)
    // passes x 6 at y 3, clear of a blocker of size 0.2.
    EXPECT_FALSE(visible(5, 0.0f));
    EXPECT_TRUE(visible(4, 0.0f));
    EXPECT_TRUE(Run("foreach (b in blockers) CEntity.Delete(b);"));
}
} // namespace
