// The group filter: its word rule, and which bodies and list children meet
// in a world under it.

#include "platform/havok/KitFilter.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

namespace
{
// Builds collision words from a layer, a system group and two ids, then checks what they decide,
// first by asking an hkpGroupFilter directly and then by letting bodies fall in a stepped world.
// KitFilterLayers supplies the small layer table and KitFilterWord packs the words, so most
// expectations follow from those two. The world tests read the outcome from heights and
// velocities: a half-metre box whose centre stays near 0.5 is being held, and one that sinks has
// passed through. CKitListGround is the shared scene for list shapes, whose children carry words
// of their own that can change between steps.
class KitFilter : public CKitTest
{
};

// Only layer 0 meets everything; 1 meets 3.
hkpGroupFilter* KitFilterLayers()
{
    hkpGroupFilter* filter = new hkpGroupFilter();
    // Both masks have bits 1 to 31 set, so all pairs among those layers go off, a layer with
    // itself included. Bit 0 is clear in both, which leaves layer 0 meeting everything. The
    // enabling call has to come second or this would wipe it out.
    filter->disableCollisionsUsingBitfield(0xfffffffeu, 0xfffffffeu);
    filter->enableCollisionsBetween(1, 3);
    return filter;
}

// With the defaults the word has group 0, where the ids are ignored and the layer table alone
// decides.
hkUint32 KitFilterWord(int layer, int group = 0, int sub = 0, int dont = 0)
{
    return hkpGroupFilter::calcFilterInfo(layer, group, sub, dont);
}

TEST_F(KitFilter, WordsMeetByTheLayerTableAndTheGroupRule)
{
    struct SCase
    {
        const char* what;
        hkUint32 a;
        hkUint32 b;
        bool meet;
    };
    // Two words with the same non-zero group skip the layer table and meet unless one's id equals
    // the other's don't-collide-with. For (1, 7, 1, 2) and (3, 7, 2, 0), b's id 2 matches a's 2,
    // so they stay apart although layers 1 and 3 are enabled. With ids left at 0 each id matches
    // the other's 0, so plain members of one group never meet.
    const SCase cases[] = {
        {"enabled layer pair", KitFilterWord(1), KitFilterWord(3), true},
        {"the same pair the other way", KitFilterWord(3), KitFilterWord(1), true},
        {"disabled layer pair", KitFilterWord(1), KitFilterWord(2), false},
        {"a layer with itself", KitFilterWord(5), KitFilterWord(5), false},
        {"layer 0 meets every layer", KitFilterWord(0), KitFilterWord(17), true},
        {"same group, b's id is a's don't-collide-with", KitFilterWord(1, 7, 1, 2), KitFilterWord(3, 7, 2, 0), false},
        {"same group, a's id is b's don't-collide-with", KitFilterWord(1, 7, 4, 0), KitFilterWord(3, 7, 2, 4), false},
        {"same group, ids apart", KitFilterWord(1, 7, 1, 3), KitFilterWord(3, 7, 2, 5), true},
        {"same group, ids apart: the layers do not count", KitFilterWord(1, 7, 1, 0), KitFilterWord(2, 7, 2, 0), true},
        {"same group, both ids 0: apart", KitFilterWord(1, 7), KitFilterWord(3, 7), false},
        {"same group, a's id 0 is b's don't-collide-with", KitFilterWord(1, 7, 0, 5), KitFilterWord(3, 7, 2, 0), false},
        {"same group, id 1 against don't-collide-with 0", KitFilterWord(1, 7, 1, 0), KitFilterWord(3, 7, 1, 0), true},
        {"other groups: the ids do not count", KitFilterWord(1, 7, 1, 2), KitFilterWord(3, 8, 2, 1), true},
        {"group 0: the ids do not count", KitFilterWord(1, 0, 1, 2), KitFilterWord(3, 0, 2, 1), true},
    };
    hkpGroupFilter* filter = KitFilterLayers();
    for (const SCase& c : cases)
        EXPECT_EQ(filter->isCollisionEnabled(c.a, c.b), c.meet) << c.what;
    filter->removeReference();
}

TEST_F(KitFilter, TheTableStaysSymmetricUnderBitfieldChanges)
{
    hkpGroupFilter* filter = new hkpGroupFilter();
    // The masks name layers 0 to 3 and 4 to 7. Only pairs across the two blocks go off; 1 with 2
    // stays on.
    filter->disableCollisionsUsingBitfield(0x0000000fu, 0x000000f0u);
    filter->enableCollisionsBetween(2, 6);
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
        {
            // The block is tested in both orders because a one-sided table would answer
            // differently for (1, 5) and (5, 1).
            const bool inBlock = (a < 4 && b >= 4 && b < 8) || (b < 4 && a >= 4 && a < 8);
            const bool reenabled = (a == 2 && b == 6) || (a == 6 && b == 2);
            EXPECT_EQ(filter->isCollisionEnabled(KitFilterWord(a), KitFilterWord(b)), !inBlock || reenabled)
                << a << " with " << b;
        }
    filter->removeReference();
}

// A box dropped onto the ground rests on it when the filter lets them meet
// and falls through otherwise.
bool KitFilterBoxRests(hkpWorld* world, hkpRigidBody* box)
{
    SKitScene::Step(world, 60);
    // The box is 0.5 from centre to face, so it rests at about 0.5. The bound of 0.3 leaves room
    // for contact sinking, yet a box that fell through is well below it after 60 steps.
    return box->getPosition()(2) > 0.3f;
}

TEST_F(KitFilter, TheWorldsFilterDecidesWhichBodiesMeet)
{
    struct SCase
    {
        const char* what;
        hkUint32 ground;
        hkUint32 box;
        bool rests;
    };
    const SCase cases[] = {
        {"enabled layers", KitFilterWord(3), KitFilterWord(1), true},
        {"disabled layers", KitFilterWord(3), KitFilterWord(2), false},
        {"layer 0", KitFilterWord(0), KitFilterWord(9), true},
        {"one system, jointed neighbours", KitFilterWord(3, 4, 1, 0), KitFilterWord(1, 4, 2, 1), false},
        {"one system, unrelated parts", KitFilterWord(3, 4, 1, 0), KitFilterWord(1, 4, 2, 3), true},
        // Pieces of one ragdoll, free and keyframed, on layers that do not meet.
        {"one system, unrelated parts on disabled layers", KitFilterWord(2, 4, 1, 0), KitFilterWord(1, 4, 2, 3), true},
        {"one system, jointed neighbours on disabled layers", KitFilterWord(2, 4, 1, 0), KitFilterWord(1, 4, 2, 1),
         false},
    };
    for (const SCase& c : cases)
    {
        // Each row gets a fresh world, so no contact or filter decision carries over from the row
        // before.
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        hkpGroupFilter* filter = KitFilterLayers();
        world->setCollisionFilter(filter);
        // The world holds its own reference to the filter, so the one from new is given up here.
        filter->removeReference();
        SKitScene::AddGround(world, c.ground);
        hkpRigidBody* box =
            SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 1.0f),
                                                     hkpMotion::MOTION_DYNAMIC, c.box));
        EXPECT_EQ(KitFilterBoxRests(world, box), c.rests) << c.what;
        world->removeReference();
    }
}

TEST_F(KitFilter, ANewWordTakesEffectWhenTheEntityIsUpdated)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    hkpGroupFilter* filter = KitFilterLayers();
    world->setCollisionFilter(filter);
    filter->removeReference();
    SKitScene::AddGround(world, KitFilterWord(3));
    hkpRigidBody* box =
        SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 0.0f, 0.6f),
                                                 hkpMotion::MOTION_DYNAMIC, KitFilterWord(1)));
    // The box must be seen resting first; otherwise the fall checked below could come from a box
    // that was never held.
    ASSERT_TRUE(KitFilterBoxRests(world, box));

    // Setting the word does not revisit pairs the world already tracks. The update call makes it
    // ask the filter again, and layer 2 does not meet the ground's layer 3.
    box->setCollisionFilterInfo(KitFilterWord(2));
    world->updateCollisionFilterOnEntity(box, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                         HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
    EXPECT_FALSE(KitFilterBoxRests(world, box));
    world->removeReference();
}

// Ground made of two slabs in one fixed list body, child 0 under x = -5 and
// child 1 under x = +5, with a box dropped over each.
class CKitListGround
{
public:
    // The slabs are 0.5 thick either side of their centres at z = -0.5, so their tops lie at z =
    // 0. They span x from -9 to -1 and from 1 to 9, which keeps each box over one child only. The
    // boxes are on layer 1: a child with layer 3 holds its box, a child with layer 2 lets it
    // through.
    CKitListGround(hkUint32 word0, hkUint32 word1)
    {
        m_world = new hkpWorld(SKitScene::Cinfo());
        hkpGroupFilter* filter = KitFilterLayers();
        m_world->setCollisionFilter(filter);
        filter->removeReference();

        hkpBoxShape* slab = new hkpBoxShape(hkVector4f(4.0f, 4.0f, 0.5f));
        const hkpShape* children[2];
        for (int i = 0; i < 2; ++i)
            children[i] = new hkpTransformShape(
                slab, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(i == 0 ? -5.0f : 5.0f, 0.0f, -0.5f)));
        // Both transform shapes keep the slab alive, and the list does the same for them below, so
        // the local references can go.
        slab->removeReference();
        m_list = new hkpListShape(children, 2);
        for (const hkpShape* child : children)
            child->removeReference();
        m_list->setCollisionFilterInfo(0, word0);
        m_list->setCollisionFilterInfo(1, word1);
        m_ground = SKitScene::Add(m_world, SKitScene::MakeBody(m_list, hkVector4f(), hkpMotion::MOTION_FIXED));
        for (int i = 0; i < 2; ++i)
            m_boxes[i] = SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f),
                                                                    hkVector4f(i == 0 ? -5.0f : 5.0f, 0.0f, 0.6f),
                                                                    hkpMotion::MOTION_DYNAMIC, KitFilterWord(1)));
    }
    ~CKitListGround()
    {
        // The reference from new is kept until here so that tests can change the list while the
        // body uses it.
        m_list->removeReference();
        m_world->removeReference();
    }

    hkpWorld* m_world;
    hkpListShape* m_list;
    hkpRigidBody* m_ground;
    hkpRigidBody* m_boxes[2];
};

TEST_F(KitFilter, ListChildrenMeetBodiesByTheirOwnWords)
{
    CKitListGround scene(KitFilterWord(3), KitFilterWord(2));
    SKitScene::Step(scene.m_world, 60);
    EXPECT_NEAR(scene.m_boxes[0]->getPosition()(2), 0.5f, 0.02f) << "child 0 lets the box meet it";
    // At -1.0 the centre has reached the slab's underside, so the box has truly gone through and
    // is not just sunk in.
    EXPECT_LT(scene.m_boxes[1]->getPosition()(2), -1.0f) << "child 1's layer does not meet the box";
}

// A body of two stacked boxes, each a list child: child 0 at the origin,
// child 1 1.5 above it. When only child 1 meets the ground, the body sinks
// until child 1 stands on it.
TEST_F(KitFilter, AMovingListsChildrenMeetByTheirOwnWordsOnListAndPlainGround)
{
    struct SCase
    {
        const char* what;
        bool listGround;
        hkUint32 lowerChild;
        hkReal restHeight;
        int plainStepsFirst; // steps of the world before the body comes
    };
    // The lower cube's bottom is 0.5 below the body's origin, hence 0.5 at rest. The upper cube's
    // bottom is 1.5 - 0.5 = 1.0 above the origin, so when it alone meets the ground the origin
    // ends at -1.0.
    const SCase cases[] = {
        {"plain ground, both children meet it", false, KitFilterWord(1), 0.5f, 0},
        {"plain ground, the lower child passes", false, KitFilterWord(2), -1.0f, 0},
        {"list ground, both children meet it", true, KitFilterWord(1), 0.5f, 0},
        {"list ground, the lower child passes", true, KitFilterWord(2), -1.0f, 0},
        {"plain ground and a world stepped without lists first, the lower child passes", false, KitFilterWord(2), -1.0f,
         5},
    };
    for (const SCase& c : cases)
    {
        CKitListGround scene(KitFilterWord(3), KitFilterWord(3));
        if (!c.listGround)
        {
            // Relies on the ground being the first entity, as the constructor adds it before the
            // boxes. The swap happens before any step, so the boxes have not moved when the plain
            // ground arrives.
            scene.m_world->removeEntity(scene.m_world->getEntities()[0]);
            SKitScene::AddGround(scene.m_world, KitFilterWord(3));
        }
        for (int i = 0; i < c.plainStepsFirst; ++i)
            SKitScene::Step(scene.m_world, 1);
        hkpBoxShape* cube = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        const hkpShape* children[2] = {
            new hkpTransformShape(cube, hkTransformf::getIdentity()),
            new hkpTransformShape(cube, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(0.0f, 0.0f, 1.5f)))};
        cube->removeReference();
        hkpListShape* stack = new hkpListShape(children, 2);
        for (const hkpShape* child : children)
            child->removeReference();
        stack->setCollisionFilterInfo(0, c.lowerChild);
        stack->setCollisionFilterInfo(1, KitFilterWord(1));
        // At y = 2 the body is over slab 0 but clear of the box at y = 0: the box ends at 0.5 and
        // the body begins at 1.5.
        hkpRigidBody* body = SKitScene::Add(
            scene.m_world, SKitScene::MakeBody(stack, hkVector4f(-5.0f, 2.0f, 1.0f), hkpMotion::MOTION_DYNAMIC));
        stack->removeReference();
        SKitScene::Step(scene.m_world, 120);
        EXPECT_NEAR(body->getPosition()(2), c.restHeight, 0.03f) << c.what;
    }
}

// Unlike a body's own word, a change to a list child is made here with no update call on the
// world, and the very next step must honour it. The child's neighbour must go on holding its box
// throughout.
TEST_F(KitFilter, AChildStopsAtOnceWhenDisabledOrGivenAnotherWord)
{
    // What happens to the ground before its list changes: the world must
    // still know that it holds a body with a list.
    const auto nothing = [](CKitListGround&) {};
    const auto outAndBack = [](CKitListGround& scene)
    {
        // Leaving the world drops the world's reference, so this extra one keeps the ground alive
        // until it is back in. No step runs in between, so the boxes do not fall meanwhile.
        scene.m_ground->addReference();
        scene.m_world->removeEntity(scene.m_ground);
        scene.m_world->addEntity(scene.m_ground);
        scene.m_ground->removeReference();
    };
    const auto keyframedAndBack = [](CKitListGround& scene)
    {
        scene.m_ground->setMotionType(hkpMotion::MOTION_KEYFRAMED);
        scene.m_ground->setMotionType(hkpMotion::MOTION_FIXED);
    };
    const auto disable = [](hkpListShape* list) { list->disableChild(0); };
    struct SCase
    {
        const char* what;
        // Plain function pointers, so the lambdas used for these two members cannot capture
        // anything.
        void (*before)(CKitListGround&);
        void (*change)(hkpListShape*);
    };
    const SCase cases[] = {
        {"disabled", nothing, disable},
        {"new word", nothing, [](hkpListShape* list) { list->setCollisionFilterInfo(0, KitFilterWord(2)); }},
        {"disabled after the ground left the world and came back", outAndBack, disable},
        {"disabled after the ground was keyframed and fixed again", keyframedAndBack, disable},
    };
    for (const SCase& c : cases)
    {
        CKitListGround scene(KitFilterWord(3), KitFilterWord(3));
        SKitScene::Step(scene.m_world, 60);
        ASSERT_NEAR(scene.m_boxes[0]->getPosition()(2), 0.5f, 0.02f);

        c.before(scene);
        // One step between the two changes shows that the first left the contact intact, so a
        // later fall is due to the list change alone.
        SKitScene::Step(scene.m_world, 1);
        ASSERT_NEAR(scene.m_boxes[0]->getPosition()(2), 0.5f, 0.02f) << c.what << ": the box still rests";
        c.change(scene.m_list);
        SKitScene::Step(scene.m_world, 1);
        // A contact left over from before the change would keep the velocity near zero, which this
        // bound rejects.
        EXPECT_LT(scene.m_boxes[0]->getLinearVelocity()(2), -0.1f) << c.what << ": the box falls in the next step";
        EXPECT_NEAR(scene.m_boxes[1]->getLinearVelocity()(2), 0.0f, 0.05f) << c.what << ": the other child holds";
        SKitScene::Step(scene.m_world, 40);
        // With the centre below -0.5 the top face is under the slab's surface at 0.
        EXPECT_LT(scene.m_boxes[0]->getPosition()(2), -0.5f) << c.what;
        EXPECT_NEAR(scene.m_boxes[1]->getPosition()(2), 0.5f, 0.02f) << c.what;
    }
}

TEST_F(KitFilter, AReEnabledChildHoldsAgain)
{
    CKitListGround scene(KitFilterWord(3), KitFilterWord(3));
    // Disabled before the first step, so box 0 starts falling without having touched child 0.
    scene.m_list->disableChild(0);
    EXPECT_FALSE(scene.m_list->isChildEnabled(0));
    SKitScene::Step(scene.m_world, 5);
    scene.m_list->enableChild(0);
    // Five steps have let the box sink and gain speed. It is put back above the slab with no
    // velocity, so that the test measures the child's hold and not how a deep overlap is pushed
    // out.
    scene.m_boxes[0]->setPosition(hkVector4f(-5.0f, 0.0f, 0.6f));
    scene.m_boxes[0]->setLinearVelocity(hkVector4f());
    SKitScene::Step(scene.m_world, 60);
    EXPECT_NEAR(scene.m_boxes[0]->getPosition()(2), 0.5f, 0.02f);
}
} // namespace
