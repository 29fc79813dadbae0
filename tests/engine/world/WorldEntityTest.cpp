// The entity base with the world's table: ids, attaching and detaching (with
// what hangs below), parenting, the tick lists and their swap-removal, the
// agents by id, deferred deletion, the entity counts and the clocks.
#include "engine/movement/MoveAgent.h"
#include "engine/visibility/VisGrid.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// An entity whose answers a test sets; its attachments are transform ids
// the test makes.
class CProbeEntity : public CEntity
{
public:
    explicit CProbeEntity(eType type = TYPE_DUMMY)
        : CEntity(type)
    {
    }
    // Every override answers nothing while detached.
    int UsePreTick() override { return IsAttached() ? m_preTick : 0; }
    // Gated on IsAttached like its two neighbours, so a list update that runs once the entity is
    // detached finds nothing asked for, whatever the fields still hold.
    bool UsePostTick() override { return IsAttached() && m_postTick; }
    int UsePostTransformTick() override { return IsAttached() ? m_postTransform : 0; }
    // Not gated on attachment, and neither are the two attachment getters below: they return the
    // field as set, so a detached probe can still offer an attachment id.
    bool Tickable() const override { return m_tickable; }
    int GetAttachmentTransformId(const String&) const override { return m_attachment; }
    int GetAttachmentForBoneTransformId(unsigned) const override { return m_attachment; }

    // Bits as ListCases pairs them: 1 asks for the prepare list, 2 for the parallel one, 4 for the
    // main one. They combine, so 1 | 4 puts one entity into two lists.
    int m_preTick = 0;
    bool m_postTick = false;
    // The same three bits, for the post-transform lists.
    int m_postTransform = 0;
    bool m_tickable = false;
    // -1 means no attachment. Both getters return this one value whatever name or bone is asked
    // for.
    int m_attachment = -1;
};

// Sets a flag when it goes and may destroy another entity then.
class CDyingEntity : public CEntity
{
public:
    // The flag is kept by reference, so the bool has to outlive the entity, also when it is the
    // world's own end that deletes it.
    CDyingEntity(bool& gone, CEntity* takesAlong = nullptr)
        : CEntity(TYPE_DUMMY)
        , m_gone(gone)
        , m_takesAlong(takesAlong)
    {
    }
    ~CDyingEntity() override
    {
        m_gone = true;
        // Reaches the world through GWorld, so a world has to be there when such an entity ends.
        // The other entity must not have been deleted before.
        if (m_takesAlong)
            GWorld->DestroyEntity(m_takesAlong);
    }
    bool& m_gone;
    CEntity* m_takesAlong;
};

class CStaticMeshLike : public CEntity
{
public:
    // The bits that As compares with an entity's type. Mesh and static mesh make 12, mesh and
    // skinned mesh make 20, so the two classes overlap in the mesh bit (4) and differ in the
    // other.
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH | TYPE_STATICMESH;
    CStaticMeshLike()
        : CEntity(static_cast<eType>(ENTITY_TYPE))
    {
    }
};

class CSkinnedMeshLike : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH | TYPE_SKINNEDMESH;
    CSkinnedMeshLike()
        : CEntity(static_cast<eType>(ENTITY_TYPE))
    {
    }
};

// Four different constants, so a test can tell from the number alone which clock an entity read:
// 0.016 and 100 are what an ordinary entity gets, 0.033 and 250 what one in the paused list gets.
class CClocks final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {0.016f, 0.033f, 100.0f, 250.0f}; }
    void Unpause(uint32_t) override {}
};

// What %p prints depends on the C library, so expected log lines are built with the same format
// instead of being spelled out.
std::string Pointer(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", p);
    return text;
}

// Builds a new world for each test, so ids start at 1, lists start empty and literal slot numbers
// hold. The member outlives the test body, so entities on a test's stack end while their world
// still exists.
class WorldEntity : public testing::Test
{
protected:
    CWorld& World() { return *m_world; }
    CTransformManager& Transforms() { return m_world->m_transformManager; }

    CTestWorld m_world;
};

TEST_F(WorldEntity, IdsStartAtOneAndAreNeverReused)
{
    CEntity* first = CEntity::CreateDummyEntity();
    CEntity* second = CEntity::CreateDummyEntity();
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(first->m_type, CEntity::TYPE_DUMMY);
    EXPECT_EQ(World().GetEntity(1), first);

    // Destroying takes the id away and queues the object, but does not delete it. That is why
    // first can still be read below, until DeletePendingEntities runs.
    World().DestroyEntity(first);
    World().DestroyEntity(first); // queued once
    EXPECT_EQ(first->GetId(), 0);
    EXPECT_EQ(World().GetEntity(1), nullptr);
    EXPECT_EQ(World().m_pendingDeletes.Count(), 1u);
    CEntity* third = CEntity::CreateDummyEntity();
    // The freed id 1 is passed over: the next entity gets 3, not the gap.
    EXPECT_EQ(third->GetId(), 3);
    // Ids outside the table on both sides: 3 is the highest given out, so 4 is the first one past
    // the end and 1000 is far beyond it.
    for (int id : {-1, 0, 4, 1000})
        EXPECT_EQ(World().GetEntity(id), nullptr) << id;
    World().DeletePendingEntities();
    EXPECT_EQ(World().GetEntity(1), nullptr);
    EXPECT_EQ(World().GetEntity(2), second);
}

TEST_F(WorldEntity, AttachGivesATransformAndTheListsItsAnswersAskFor)
{
    CProbeEntity plain, tickable;
    // The answers are set before Attach because attaching is when they are asked; a later change
    // needs a list update.
    tickable.m_tickable = true;
    tickable.m_preTick = 1 | 4;
    tickable.m_postTick = true;
    tickable.m_postTransform = 2;
    plain.Attach(&World());
    tickable.Attach(&World());
    EXPECT_EQ(plain.m_attachedSlot, 0);
    EXPECT_EQ(tickable.m_attachedSlot, 1);
    EXPECT_NE(plain.m_transformId, -1);
    EXPECT_EQ(Transforms().GetOwner(plain.m_transformId), &plain);
    EXPECT_EQ(plain.m_tickableSlot, -1) << "Tickable answers false";
    EXPECT_EQ(tickable.m_tickableSlot, 0);
    EXPECT_TRUE(tickable.PreTickType());
    EXPECT_FALSE(plain.PreTickType());
    // Slots count per list, not per entity: the mask 1 | 4 makes this entity the first in both the
    // prepare and the main list, so both slots are 0, while the parallel slot stays -1.
    EXPECT_TRUE(tickable.m_preTickPrepareSlot == 0 && tickable.m_preTickMainSlot == 0);
    EXPECT_EQ(tickable.m_preTickParallelSlot, -1);
    EXPECT_EQ(tickable.m_postTickSlot, 0);
    EXPECT_EQ(tickable.m_postTransformParallelSlot, 0);
    // The mask 2 names the parallel list alone, so the other two post-transform slots remain
    // unset.
    EXPECT_TRUE(tickable.m_postTransformPrepareSlot == -1 && tickable.m_postTransformMainSlot == -1);

    // Saved now because Detach resets the member to -1, and the value is needed for the comparison
    // after the second Attach.
    const int transform = tickable.m_transformId;
    tickable.Detach(&World());
    EXPECT_EQ(tickable.m_transformId, -1);
    for (int slot : {tickable.m_attachedSlot, tickable.m_tickableSlot, tickable.m_preTickPrepareSlot,
                     tickable.m_preTickMainSlot, tickable.m_postTickSlot, tickable.m_postTransformParallelSlot})
        EXPECT_EQ(slot, -1);
    EXPECT_TRUE(World().m_preTickMain.Empty() && World().m_postTick.Empty() && World().m_tickable.Empty());
    // Only plain is left in the attached list.
    EXPECT_EQ(World().m_attached.Count(), 1u);
    EXPECT_EQ(tickable.GetId(), 2) << "a detached entity keeps its id";

    // Attached again, it gets the freed transform id back.
    tickable.Attach(&World());
    // Transform ids are recycled, unlike entity ids, so a transform id kept across a detach may
    // later belong to another entity.
    EXPECT_EQ(tickable.m_transformId, transform);
    EXPECT_EQ(tickable.m_postTickSlot, 0);
}

TEST_F(WorldEntity, ASecondDetachWarnsAndChangesNothing)
{
    CProbeEntity entity;
    entity.Attach(&World());
    entity.Detach(&World());
    // Recording starts after the first, regular detach, so the one text expected below can only
    // come from the second.
    CScopedRecordingLog log;
    entity.Detach(&World());
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"Detaching already deatached CEnitity: " + Pointer(&entity) + "\n"});
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_WARNING);
    EXPECT_TRUE(World().m_attached.Empty());
}

// parent <- child <- grandchild; parent <- attachment (no owner) <- hung; and
// a sibling of the parent's children list that stays.
TEST_F(WorldEntity, DetachTakesTheEntitiesBelowAlongButNotThoseBelowAnAttachment)
{
    CProbeEntity parent, child, grandchild, hung, bystander;
    for (CProbeEntity* e : {&parent, &child, &grandchild, &hung, &bystander})
        e->Attach(&World());
    child.SetParent(&parent);
    grandchild.SetParent(&child);
    // A transform made with a null owner stands in for a bone or attachment point. Having no
    // entity to lead to, it is where the walk down from parent stops.
    const int attachment = Transforms().GetTransformId(nullptr);
    Transforms().SetParent(attachment, parent.m_transformId);
    parent.m_attachment = attachment;
    // On success the call returns the entity's own transform id, not the attachment's; on failure
    // it returns -1.
    EXPECT_EQ(hung.SetParentAttachment(&parent, "hand"), hung.m_transformId);
    EXPECT_EQ(Transforms().GetParent(hung.m_transformId), attachment);
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(hung.GetParent(), nullptr) << "an attachment has no owner";

    parent.Detach(&World());
    for (CProbeEntity* e : {&parent, &child, &grandchild})
        EXPECT_EQ(e->m_transformId, -1);
    EXPECT_NE(hung.m_transformId, -1);
    EXPECT_NE(bystander.m_transformId, -1);
    // Five were attached and three went: parent, child and grandchild. Hung and bystander remain.
    EXPECT_EQ(World().m_attached.Count(), 2u);
    // The two left sat in slots 3 and 4 and have been moved by the swap-removals. Each must now
    // store the index it really has, or its own later detach would take out the wrong entity.
    for (uint32_t i = 0; i < World().m_attached.Count(); ++i)
        EXPECT_EQ(World().m_attached[i]->m_attachedSlot, static_cast<int>(i));
}

TEST_F(WorldEntity, ParentingRefusesDetachedEntitiesAndFallsBackWithoutAttachment)
{
    CProbeEntity parent, child;
    CScopedRecordingLog log;
    const std::string detached =
        "Trying to SetParent on detached CEntity: 0x" + Pointer(&child) + " (parent: 0x" + Pointer(&parent) + ")\n";
    // Both are still detached here, so the call logs and leaves the hierarchy alone.
    child.SetParent(&parent);
    EXPECT_EQ(child.SetParentAttachment(&parent, "hand"), -1);
    // With an attachment id on offer, the refusal below comes from the detached state and not from
    // a missing attachment, which has its own message in the second half.
    parent.m_attachment = 5;
    EXPECT_EQ(child.SetParentAttachmentForBone(&parent, 3), -1);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{detached, detached, detached}));
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_ERROR);

    // Emptied so that the next comparison sees only what the attached pair logs.
    log.m_messages.clear();
    parent.Attach(&World());
    child.Attach(&World());
    parent.m_attachment = -1;
    // Returns -1 and still parents: without the named attachment the child hangs directly from the
    // parent entity. A caller can't take -1 to mean that nothing changed.
    EXPECT_EQ(child.SetParentAttachment(&parent, "hand"), -1);
    EXPECT_EQ(child.GetParent(), &parent) << "the parent entity itself";
    EXPECT_EQ(child.SetParentAttachmentForBone(&parent, 3), -1);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"$$$ CEntity::SetParentAttachment - Attachment not found hand\n",
                                        "Trying to SetParentAttachmentForBone on detached CEntity: 0x" +
                                            Pointer(&child) + " (parent: 0x" + Pointer(&parent) + ") boneId = 3\n"}));
    // A null parent is the way to unhang an entity.
    child.SetParent(nullptr);
    EXPECT_EQ(child.GetParent(), nullptr);
}

TEST_F(WorldEntity, TransformsCompose)
{
    CProbeEntity parent, child;
    parent.Attach(&World());
    child.Attach(&World());
    child.SetParent(&parent);
    // Sine and cosine of 45 degrees, which as half angle make a quarter turn about z.
    const float half = 0.70710678f;
    // The quaternion constructor takes w first, then x, y, z.
    parent.SetLocalTransform(Vec3(1, 2, 3), Quaternion(half, 0.0f, 0.0f, -half)); // x goes to y
    child.SetLocalPosition(Vec3(1, 0, 0));
    // Carries the local changes into the world transforms, which are read next.
    Transforms().Update();
    const Vec3 position = child.GetWorldPosition();
    // The child's offset (1, 0, 0) turns into (0, 1, 0) and is added to the parent's (1, 2, 3),
    // which gives (1, 3, 3).
    EXPECT_NEAR(position.x, 1.0f, 1e-5f); // x went to y
    EXPECT_NEAR(position.y, 3.0f, 1e-5f);
    EXPECT_NEAR(position.z, 3.0f, 1e-5f);
    Vec3 local;
    Quaternion rotation;
    child.GetLocalTransform(local, rotation);
    EXPECT_EQ(local.x, 1.0f);
    // Setting the position alone has left the child's own rotation at identity.
    EXPECT_EQ(rotation.w, 1.0f);
    const Quaternion world = child.GetWorldRotation();
    // Compared without sign because a quaternion and its negative stand for the same rotation.
    EXPECT_NEAR(std::fabs(world.z), half, 1e-5f);
    EXPECT_NEAR(std::fabs(world.w), half, 1e-5f);
}

// A detached entity has no transform to index: its getters answer the origin
// and no rotation, its setters change nothing.
TEST_F(WorldEntity, ADetachedEntityReadsAsTheOriginAndIgnoresMoves)
{
    CProbeEntity entity;
    entity.SetLocalTransform(Vec3(1, 2, 3), Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    entity.SetLocalPosition(Vec3(4, 5, 6));
    entity.SetLocalRotation(Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    // Filled with values that are not the expected ones, so the check fails if GetWorldTransform
    // returns without writing its outputs.
    Vec3 position(9, 9, 9);
    Quaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    entity.GetWorldTransform(position, rotation);
    for (const Vec3& v : {position, entity.GetWorldPosition(), entity.GetLocalPosition()})
        EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
    for (const Quaternion& q : {rotation, entity.GetWorldRotation(), entity.GetLocalRotation()})
        EXPECT_TRUE(q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f);
    EXPECT_EQ(entity.GetParent(), nullptr);
    // None of the setters or getters has quietly made a transform for the entity.
    EXPECT_EQ(Transforms().GetIdCount(), 0u);
}

TEST_F(WorldEntity, ABareEntityAnswersTheDefaults)
{
    // Held by the world, which deletes it when the fixture ends, so the test doesn't.
    CEntity* entity = CEntity::CreateDummyEntity();
    entity->Attach(&World());
    entity->SetLocalPosition(Vec3(10, 20, 30));
    Transforms().Update();
    EXPECT_EQ(entity->GetChunkCount(), 1u);
    EXPECT_EQ(entity->GetChunkIndex(0), 0);
    EXPECT_EQ(entity->GetChunkVisId(0), CVisGrid::None);
    EXPECT_EQ(entity->GetChunk(0), nullptr);
    EXPECT_EQ(entity->GetChunkMaterial(0), nullptr);
    EXPECT_EQ(entity->GetMass(), 0.0f);
    EXPECT_EQ(entity->GetChunkDistanceVisibility(nullptr, Box(), EVM_Camera), 1.0f);
    EXPECT_FALSE(entity->Tickable() || entity->GetCastsLocalShadow());
    EXPECT_EQ(entity->GetAttachmentTransformId(String("a")), -1);
    EXPECT_EQ(entity->m_renderSceneId, CVisGrid::None);
    // A bare entity has no geometry to measure and answers a box of side 1 centred on its
    // position: 10 gives 9.5 to 10.5, and likewise on the other axes.
    const Box box = entity->GetBoundingBox();
    EXPECT_EQ(box.min, Vec3(9.5f, 19.5f, 29.5f));
    EXPECT_EQ(box.max, Vec3(10.5f, 20.5f, 30.5f));
    EXPECT_EQ(entity->GetAgent(), -1);
    entity->SetAgent(4);
    EXPECT_EQ(entity->GetAgent(), 4);
    // Filled beforehand to show that a false answer leaves the caller's buffer as it was.
    char name[8] = "x";
    EXPECT_FALSE(entity->DebugGetAgentName(name));
    EXPECT_STREQ(name, "x");
    entity->SetLoadedFlag(true);
    // Compared as a whole, so the test also fails if setting the flag touches another state bit.
    EXPECT_EQ(entity->m_stateFlags, CEntity::STATE_LOADED);
    entity->SetLoadedFlag(false);
    EXPECT_EQ(entity->m_stateFlags, 0);
}

TEST_F(WorldEntity, AsTestsEveryTypeBitOfTheTarget)
{
    CStaticMeshLike mesh;
    CSkinnedMeshLike skinned;
    CProbeEntity bare;
    EXPECT_EQ(mesh.As<CStaticMeshLike>(), &mesh);
    // All bits of the target must be present: 12 & 20 is 4, which is not 20, so the cast answers
    // null. A test for any common bit would wrongly accept it.
    EXPECT_EQ(mesh.As<CSkinnedMeshLike>(), nullptr) << "flags 12 share only the mesh bit with 20";
    EXPECT_EQ(skinned.As<CSkinnedMeshLike>(), &skinned);
    EXPECT_EQ(skinned.As<CStaticMeshLike>(), nullptr);
    EXPECT_EQ(bare.As<CStaticMeshLike>(), nullptr);
    EXPECT_EQ(bare.As<CEntity>(), &bare);
}

// Each list: how an entity gets in (its answer), the list, the slot.
struct SListCase
{
    const char* name;
    // Sets the probe's answer for this list on or off without telling the world. The lambdas
    // capture nothing, so they convert to a plain function pointer.
    void (*ask)(CProbeEntity&, bool);
    // Makes the entity ask itself again and enter or leave the list accordingly.
    void (CEntity::*update)();
    // A pointer to member, since each case runs in its own world; it is bound to that world with
    // .* in the test.
    CWorld::TEntityArray CWorld::*list;
    // The entity's index in that list, -1 while it is not in it.
    int CEntity::*slot;
};

// One row per list, and the test below runs the same steps for each of them. The prepare, parallel
// and main rows share an update method and differ in the bit they set. The paused list has no
// override to ask: it goes by m_alwaysVisibleLevel.
const SListCase ListCases[] = {
    {"pre-tick prepare", [](CProbeEntity& e, bool on) { e.m_preTick = on ? 1 : 0; }, &CEntity::PreTickListUpdate,
     &CWorld::m_preTickPrepare, &CEntity::m_preTickPrepareSlot},
    {"pre-tick parallel", [](CProbeEntity& e, bool on) { e.m_preTick = on ? 2 : 0; }, &CEntity::PreTickListUpdate,
     &CWorld::m_preTickParallel, &CEntity::m_preTickParallelSlot},
    {"pre-tick main", [](CProbeEntity& e, bool on) { e.m_preTick = on ? 4 : 0; }, &CEntity::PreTickListUpdate,
     &CWorld::m_preTickMain, &CEntity::m_preTickMainSlot},
    {"post-tick", [](CProbeEntity& e, bool on) { e.m_postTick = on; }, &CEntity::PostTickListUpdate,
     &CWorld::m_postTick, &CEntity::m_postTickSlot},
    {"post-transform prepare", [](CProbeEntity& e, bool on) { e.m_postTransform = on ? 1 : 0; },
     &CEntity::PostTransformTickListUpdate, &CWorld::m_postTransformPrepare, &CEntity::m_postTransformPrepareSlot},
    {"post-transform parallel", [](CProbeEntity& e, bool on) { e.m_postTransform = on ? 2 : 0; },
     &CEntity::PostTransformTickListUpdate, &CWorld::m_postTransformParallel, &CEntity::m_postTransformParallelSlot},
    {"post-transform main", [](CProbeEntity& e, bool on) { e.m_postTransform = on ? 4 : 0; },
     &CEntity::PostTransformTickListUpdate, &CWorld::m_postTransformMain, &CEntity::m_postTransformMainSlot},
    {"paused", [](CProbeEntity& e, bool on) { e.m_alwaysVisibleLevel = on ? EAVL_Menu : EAVL_Normal; },
     &CEntity::PausedTickListUpdate, &CWorld::m_paused, &CEntity::m_pausedSlot},
};

// Removing the middle entity moves the last one into its place; a changed
// answer takes effect when the entity re-evaluates; destroying takes it out.
TEST_F(WorldEntity, ListsFollowTheAnswersAndSwapTheLastIntoAFreedSlot)
{
    for (const SListCase& c : ListCases)
    {
        SCOPED_TRACE(c.name);
        // A world per case, hiding nothing left from the case before. It is declared ahead of the
        // entities, so they are destroyed first, while it still exists.
        CTestWorld world;
        CProbeEntity a, b, last;
        for (CProbeEntity* e : {&a, &b, &last})
        {
            // Asked before attaching, so that Attach itself puts the three in, in the order a, b,
            // last.
            c.ask(*e, true);
            e->Attach(world.Get());
        }
        const CWorld::TEntityArray& list = (*world).*c.list;
        ASSERT_EQ(list.Count(), 3u);
        EXPECT_EQ(b.*c.slot, 1);

        c.ask(b, false);
        (b.*c.update)();
        EXPECT_EQ(b.*c.slot, -1);
        ASSERT_EQ(list.Count(), 2u);
        EXPECT_EQ(list[1], &last);
        // The list went from a, b, last to a, last. The moved entity must learn its new slot, 1
        // instead of 2, or its own removal would hit the wrong place.
        EXPECT_EQ(last.*c.slot, 1);
        (b.*c.update)(); // again: nothing to take out
        EXPECT_EQ(list.Count(), 2u);

        c.ask(b, true);
        (b.*c.update)();
        (b.*c.update)(); // already in: stays once
        EXPECT_EQ(list.Count(), 3u);
        // A returning entity goes to the end and does not get its old slot back: the list is now
        // a, last, b.
        EXPECT_EQ(b.*c.slot, 2);

        // Taking a out of slot 0 brings in the last entry, b, which leaves b, last.
        a.Detach(world.Get());
        EXPECT_EQ(a.*c.slot, -1);
        EXPECT_EQ(list[0], &b);
        world->DestroyEntity(&last);
        EXPECT_EQ(last.*c.slot, -1) << "destroyed: its answers are nothing";
        EXPECT_EQ(list.Count(), 1u);
        // DestroyEntity has queued an entity that lives on the stack. The queue is emptied before
        // anything runs it, because deleting a stack object would corrupt the heap.
        world->m_pendingDeletes.Clear(); // the stack's entity
    }
}

TEST_F(WorldEntity, TickListUpdatesAreQueuedAsAsked)
{
    CProbeEntity entity;
    // Queued twice on purpose: unlike pending deletions, these requests are not checked for
    // duplicates, so whoever works through them has to cope with the same entity coming up again.
    World().AttachToTickListUpdate(&entity, CWorld::TICK_LIST_POST_TICK);
    World().AttachToTickListUpdate(&entity, CWorld::TICK_LIST_POST_TICK);
    EXPECT_EQ(World().m_tickListUpdates[CWorld::TICK_LIST_POST_TICK].Count(), 2u);
    EXPECT_TRUE(World().m_tickListUpdates[CWorld::TICK_LIST_PRE_TICK].Empty());
    // Attaching returns the slot. A repeated call returns the slot already held and adds no second
    // entry.
    EXPECT_EQ(World().AttachPostTickList(&entity), 0);
    EXPECT_EQ(World().AttachPostTickList(&entity), 0) << "already in";
    CProbeEntity second;
    EXPECT_EQ(World().AttachPostTickList(&second), 1);
    // Neither probe was ever attached to the world, so the test takes them out of the list by hand
    // before they go out of scope.
    World().DetachPostTickList(&second);
    World().DetachPostTickList(&entity);
}

TEST_F(WorldEntity, FogVolumesAreListedExactlyWhileAttached)
{
    CProbeEntity fog(CEntity::TYPE_FOG_VOLUME);
    // Has the fog bit and one more. Listing goes by the whole type and not by the bit, so this one
    // stays out, and the count below is 1 although two were attached.
    CProbeEntity fogAndMore(static_cast<CEntity::eType>(CEntity::TYPE_FOG_VOLUME | CEntity::TYPE_PROXY));
    fog.Attach(&World());
    fogAndMore.Attach(&World());
    ASSERT_EQ(World().m_fogVolumes.Count(), 1u);
    EXPECT_EQ(World().m_fogVolumes[0], &fog);
    fog.Detach(&World());
    EXPECT_TRUE(World().m_fogVolumes.Empty());
}

TEST_F(WorldEntity, AgentsAreFoundByIdAndUpdateableOnesListed)
{
    CMoveAgent agents[4];
    // Neither ascending nor descending, so finding an agent can't depend on the order in which
    // they were attached.
    const int ids[4] = {30, 10, 20, 40};
    for (int i = 0; i < 4; ++i)
    {
        agents[i].m_id = ids[i];
        // Agents 0 and 2, with ids 30 and 20, start out updateable.
        agents[i].m_isUpdateable = i % 2 == 0;
        World().AttachAgent(&agents[i]);
    }
    EXPECT_EQ(World().GetAgentsCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(World().GetAgent(ids[i]), &agents[i]);
    // Misses below the smallest id, between two ids (15) and above the largest (50).
    for (int id : {-1, 0, 15, 50})
        EXPECT_EQ(World().GetAgent(id), nullptr) << id;
    ASSERT_EQ(World().m_updateableAgents.Count(), 2u);

    // Switched on twice it is listed twice; switched off, its first entry goes.
    World().OnAgentUpdateable(&agents[1], true);
    World().OnAgentUpdateable(&agents[1], true);
    // The list was agents 0, 2, 1, 1. Taking out 0 shifts the rest down to 2, 1, 1; a swap with
    // the last would have put agent 1 in front.
    World().OnAgentUpdateable(&agents[0], false);
    EXPECT_EQ(World().m_updateableAgents.Count(), 3u);
    EXPECT_EQ(World().m_updateableAgents[0], &agents[2]) << "the order of the rest is kept";
    EXPECT_EQ(World().m_updateableAgents[1], &agents[1]);

    World().DetachAgent(&agents[2]); // updateable: the last takes its place
    EXPECT_EQ(World().GetAgent(20), nullptr);
    EXPECT_EQ(World().GetAgentsCount(), 3);
    EXPECT_EQ(World().m_updateableAgents.Count(), 2u);
    EXPECT_EQ(World().m_updateableAgents[0], &agents[1]);
    World().DetachAgent(&agents[3]); // not updateable: the list stays
    EXPECT_EQ(World().m_updateableAgents.Count(), 2u);
    EXPECT_EQ(World().GetAgent(30), &agents[0]);
    EXPECT_EQ(World().GetAgent(10), &agents[1]);
}

TEST_F(WorldEntity, PendingDeletionsIncludeWhatDestructorsDestroy)
{
    bool firstGone = false, secondGone = false, delayedGone = false;
    // Created first, so it has id 1; first gets 2 and delayed gets 3, the two ids looked up at the
    // end.
    CEntity* second = new CDyingEntity(secondGone);
    CEntity* first = new CDyingEntity(firstGone, second);
    CEntity* delayed = new CDyingEntity(delayedGone);
    // The two ways into the queue differ: DestroyEntity detaches and takes the id away now,
    // DelayedDelete queues the entity and leaves it findable by id until it is deleted.
    World().DestroyEntity(first);
    World().DelayedDelete(delayed);
    EXPECT_EQ(World().GetEntity(delayed->GetId()), delayed) << "a delayed delete changes nothing else";
    EXPECT_FALSE(firstGone || secondGone || delayedGone) << "still valid until the deletions run";
    // While this runs, the destructor of first queues second. One call has to reach that late
    // entry too, so the loop can't work from a count taken at the start.
    World().DeletePendingEntities();
    EXPECT_TRUE(firstGone && secondGone && delayedGone);
    EXPECT_TRUE(World().m_pendingDeletes.Empty());
    EXPECT_EQ(World().GetEntity(2), nullptr);
    EXPECT_EQ(World().GetEntity(3), nullptr) << "a deleted entity leaves no slot behind";
}

// An entity that ends outside the deferred deletion (an object member, a
// stack object), or is destroyed while still attached, leaves nothing in the
// table, the lists or the transform manager that points at it.
TEST_F(WorldEntity, AnEntityEndedOutOfOrderLeavesNothingBehind)
{
    int id = 0;
    {
        CProbeEntity entity;
        entity.m_postTick = true;
        entity.Attach(&World());
        id = entity.GetId();
        // Confirms the probe really was listed, without which the empty lists after the block
        // would prove nothing.
        ASSERT_EQ(World().m_postTick.Count(), 1u);
    }
    EXPECT_EQ(World().GetEntity(id), nullptr);
    EXPECT_TRUE(World().m_postTick.Empty() && World().m_attached.Empty());

    CEntity* parent = CEntity::CreateDummyEntity();
    CEntity* child = CEntity::CreateDummyEntity();
    parent->Attach(&World());
    child->Attach(&World());
    child->SetParent(parent);
    // Saved because destroying resets the member, and the manager is asked about this id
    // afterwards.
    const int transform = parent->m_transformId;
    World().DestroyEntity(parent); // not detached first
    EXPECT_EQ(parent->m_transformId, -1);
    EXPECT_EQ(child->m_transformId, -1) << "what hangs below goes with it";
    EXPECT_TRUE(World().m_attached.Empty());
    // The transform must not keep its owner: the entity is about to be deleted and the pointer
    // would dangle.
    EXPECT_EQ(Transforms().GetOwner(transform), nullptr);
    World().DeletePendingEntities();
}

TEST_F(WorldEntity, CountsByTypeAreLoggedUnderTheHighestBit)
{
    CEntity* dummy = CEntity::CreateDummyEntity();
    CEntity::CreateDummyEntity();
    // Has the mesh and the static mesh bit and is counted once, under the higher one, so the row
    // for plain meshes shows 0.
    CStaticMeshLike* mesh = new CStaticMeshLike();
    CProbeEntity* light = new CProbeEntity(CEntity::TYPE_LIGHT);
    dummy->Attach(&World());
    mesh->Attach(&World());
    light->Attach(&World());
    World().DestroyEntity(new CProbeEntity(CEntity::TYPE_LIGHT)); // destroyed: not counted
    CScopedRecordingLog log;
    World().DumpEntityStats();
    // Four entities are counted: two dummies, the mesh and the light. Three of them are attached,
    // since the second dummy never was.
    std::vector<std::string> expected = {"Entity info:\n", "          <total>:     4 (    3)\n"};
    // The name table ends with a null pointer, and there is a line for each name, also for those
    // with a count of 0.
    for (int kind = 0; CEntity::ENTITY_TYPE_NAMES[kind]; ++kind)
    {
        const std::string name = CEntity::ENTITY_TYPE_NAMES[kind];
        const int count = name == "DUMMY" ? 2 : name == "STATICMESH" || name == "LIGHT" ? 1 : 0;
        const int attached = name == "DUMMY" ? 1 : count;
        char line[64];
        // Widths as in the total line above. With five-digit counts a line takes 33 characters,
        // well within the buffer.
        std::snprintf(line, sizeof(line), "%17s: %5d (%5d)\n", name.c_str(), count, attached);
        expected.push_back(line);
    }
    expected.push_back("\n");
    EXPECT_EQ(log.Texts(), expected);
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_INFO);
    // Pins two names to their index, so that a name inserted or dropped further up in the table is
    // noticed.
    EXPECT_STREQ(CEntity::ENTITY_TYPE_NAMES[6], "PARTICLE_EMITTER");
    EXPECT_STREQ(CEntity::ENTITY_TYPE_NAMES[17], "ENVMAP");
}

TEST_F(WorldEntity, EntitiesInThePausedListReadTheRealClock)
{
    CClocks clocks;
    // Installed for this test alone and taken back with Reset below, before the local object ends.
    GWorldHost.Install(clocks);
    CProbeEntity menu, game;
    menu.m_alwaysVisibleLevel = EAVL_Menu;
    // The level is already set to menu, yet the ordinary delta is read: being in the list decides,
    // not the level.
    EXPECT_FLOAT_EQ(menu.GetTimeDelta(), 0.016f) << "not in the paused list while detached";
    menu.Attach(&World());
    game.Attach(&World());
    ASSERT_NE(menu.m_pausedSlot, -1);
    EXPECT_EQ(game.m_pausedSlot, -1);
    EXPECT_FLOAT_EQ(menu.GetTimeDelta(), 0.033f);
    EXPECT_FLOAT_EQ(menu.GetCurrentTime(), 250.0f);
    EXPECT_FLOAT_EQ(game.GetTimeDelta(), 0.016f);
    EXPECT_FLOAT_EQ(game.GetCurrentTime(), 100.0f);
    GWorldHost.Reset();
    // With no host installed there is no clock to read, and the delta is 0.
    EXPECT_EQ(game.GetTimeDelta(), 0.0f);
}

TEST_F(WorldEntity, TheCameraComesWithInitAndGoesWithDespawn)
{
    World().Init();
    CEntityCamera* camera = World().GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_type, CEntity::TYPE_CAMERA);
    EXPECT_NE(camera->m_attachedSlot, -1);
    EXPECT_EQ(camera->GetLocalPosition(), Vec3(30.0f, 10.0f, 5.0f));
    const int id = camera->GetId();
    World().DespawnCamera();
    EXPECT_EQ(World().GetCamera(), nullptr);
    // The id is free of its entity at once, though the camera object itself still waits in the
    // deletion queue.
    EXPECT_EQ(World().GetEntity(id), nullptr);
    EXPECT_EQ(World().m_pendingDeletes.Count(), 1u);
    World().SpawnCamera();
    EXPECT_NE(World().GetCamera(), nullptr);
    // The second camera is a new entity with a higher id, so an id or pointer kept from before the
    // despawn does not lead to it.
    EXPECT_GT(World().GetCamera()->GetId(), id);
}

// The world deletes what it still holds, attached or not, and what their
// destructors destroy (the sanitizers see any leak).
TEST(WorldLifetime, TheWorldDeletesEverythingItHolds)
{
    // Declared outside the block, because the destructors write these flags while the world ends
    // at its closing brace.
    bool attachedGone = false, looseGone = false, takenGone = false;
    {
        CTestWorld world;
        CDyingEntity* attached = new CDyingEntity(attachedGone);
        attached->m_takesAlong = new CDyingEntity(takenGone); // a later slot: queued, not yet deleted
        attached->Attach(world.Get());
        // The pointer is dropped on purpose: constructing an entity is enough to enter it in the
        // world, which then has to delete it, although it was never attached.
        new CDyingEntity(looseGone);
        CEntity* child = CEntity::CreateDummyEntity();
        child->Attach(world.Get());
        // Hangs below another attached entity, so the world's end also has to cope with a
        // hierarchy whose parent may go first.
        child->SetParent(attached);
        world->Init();
    }
    EXPECT_TRUE(attachedGone && looseGone && takenGone);
}
} // namespace
