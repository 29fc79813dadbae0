// Kit chains: a hanging ball-and-socket chain holds its links together, it
// joins and leaves the world as a whole and only while all its bodies are
// in, its slots hold their references; a joint's entity can be replaced,
// also inside the world.

#include "platform/havok/KitChains.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <vector>

namespace
{
class KitChains : public CKitTest
{
};

constexpr int kLinks = 8;
constexpr hkReal kSpacing = 0.5f;
constexpr hkReal kTop = 10.0f;

// A fixed anchor at the top and boxes below it at the spacing, chained from
// the lowest box up to the anchor (child first, as a ragdoll's bones).
struct SHangingChain
{
    explicit SHangingChain(hkpWorld* world)
        : m_world(world)
    {
        m_anchor = SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(0.0f, 0.0f, kTop),
                                                            hkpMotion::MOTION_FIXED));
        for (int k = 1; k <= kLinks; ++k)
        {
            m_boxes.push_back(SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f),
                                                                       hkVector4f(0.0f, 0.0f, kTop - kSpacing * k),
                                                                       hkpMotion::MOTION_DYNAMIC)));
        }
        auto* data = new hkpBallSocketChainData();
        for (int k = kLinks; k >= 1; --k)
            data->addConstraintInfoInBodySpace(hkVector4f(0.0f, 0.0f, kSpacing / 2),
                                               hkVector4f(0.0f, 0.0f, -kSpacing / 2));
        m_chain = new hkpConstraintChainInstance(data);
        data->removeReference();
        for (int k = kLinks; k >= 1; --k)
            m_chain->addEntity(m_boxes[size_t(k - 1)]);
        m_chain->addEntity(m_anchor);
    }

    ~SHangingChain() { m_chain->removeReference(); }

    // The largest distance between the two ends of a link.
    hkReal WorstGap() const
    {
        hkReal worst = 0.0f;
        const auto* data = static_cast<const hkpBallSocketChainData*>(m_chain->getData());
        for (int i = 0; i < data->m_infos.getSize(); ++i)
        {
            const auto* a = static_cast<const hkpRigidBody*>(m_chain->getChainedEntities()[i]);
            const auto* b = static_cast<const hkpRigidBody*>(m_chain->getChainedEntities()[i + 1]);
            hkVector4f atA, atB, gap;
            atA.setTransformedPos(a->getTransform(), data->m_infos[i].m_pivotInA);
            atB.setTransformedPos(b->getTransform(), data->m_infos[i].m_pivotInB);
            gap.setSub(atA, atB);
            worst = std::max(worst, gap.length3());
        }
        return worst;
    }

    hkpWorld* m_world;
    hkpRigidBody* m_anchor = nullptr;
    std::vector<hkpRigidBody*> m_boxes;
    hkpConstraintChainInstance* m_chain = nullptr;
};

TEST_F(KitChains, AHangingChainHoldsItsLinksWhileItSwings)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    {
        SHangingChain chain(world);
        ASSERT_EQ(chain.m_chain->getChainedEntities().getSize(), kLinks + 1);
        // The pair is the first two slots.
        EXPECT_EQ(chain.m_chain->getEntityA(), chain.m_boxes.back());
        EXPECT_EQ(chain.m_chain->getEntityB(), chain.m_boxes[kLinks - 2]);
        ASSERT_NE(world->addConstraint(chain.m_chain), nullptr);
        chain.m_boxes.back()->setLinearVelocity(hkVector4f(3.0f, 0.0f, 0.0f));
        SKitScene::Step(world, 180);
        // Still swinging: the links stretch a little, never apart.
        EXPECT_LT(chain.WorstGap(), 0.05f);
        hkVector4f reach;
        reach.setSub(chain.m_boxes.back()->getPosition(), chain.m_anchor->getPosition());
        EXPECT_LT(reach.length3(), kSpacing * kLinks + 0.1f);
        EXPECT_GT(chain.m_boxes.back()->getPosition()(2), kTop - kSpacing * kLinks - 0.1f);

        // Disabled, the links let go: the boxes fall away.
        chain.m_chain->disable();
        SKitScene::Step(world, 60);
        EXPECT_LT(chain.m_boxes.back()->getPosition()(2), kTop - kSpacing * kLinks - 1.0f);
        world->removeConstraint(chain.m_chain);
    }
    world->removeReference();
}

TEST_F(KitChains, AChainIsInTheWorldOnlyWithAllItsBodies)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    {
        SHangingChain chain(world);
        hkpRigidBody* middle = chain.m_boxes[3];
        middle->addReference();
        world->removeEntity(middle);
        EXPECT_EQ(world->addConstraint(chain.m_chain), nullptr); // refused, warned
        EXPECT_FALSE(m_kit.Reports().empty());
        world->addEntity(middle);
        ASSERT_NE(world->addConstraint(chain.m_chain), nullptr);
        // Any chained body leaving takes the chain out.
        world->removeEntity(middle);
        EXPECT_EQ(chain.m_chain->getOwner(), nullptr);
        EXPECT_EQ(world->getConstraints().getSize(), 0);
        SKitScene::Step(world, 30);
        EXPECT_LT(chain.m_boxes.back()->getPosition()(2), kTop - kSpacing * kLinks - 0.5f);
        middle->removeReference();
    }
    world->removeReference();
}

TEST_F(KitChains, SlotsHoldAReferenceOnTheirEntities)
{
    hkpRigidBody* a =
        SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* b =
        SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(0.0f, 0.0f, 1.0f), hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* c =
        SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(0.0f, 0.0f, 2.0f), hkpMotion::MOTION_DYNAMIC);
    auto* data = new hkpBallSocketChainData();
    data->addConstraintInfoInBodySpace(hkVector4f(0.0f, 0.0f, 0.5f), hkVector4f(0.0f, 0.0f, -0.5f));
    auto* chain = new hkpConstraintChainInstance(data);
    data->removeReference();
    chain->addEntity(a);
    chain->addEntity(b);
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(a->getNumConstraints(), 1);

    // A slot taken over: references and constraint lists follow; the pair
    // is changed on its own.
    chain->setChainedEntity(0, c);
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(a->getNumConstraints(), 0);
    EXPECT_EQ(c->getReferenceCount(), 2);
    EXPECT_EQ(c->getNumConstraints(), 1);
    EXPECT_EQ(chain->getEntityA(), a);
    chain->replaceEntity(a, c);
    EXPECT_EQ(chain->getEntityA(), c);
    EXPECT_EQ(c->getReferenceCount(), 2); // the pair holds none of its own

    chain->removeReference();
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_EQ(c->getNumConstraints(), 0);
    for (hkpRigidBody* body : {a, b, c})
        body->removeReference();
}

TEST_F(KitChains, AJointsEntityIsReplacedInAndOutOfTheWorld)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    hkpRigidBody* left =
        SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(-2.0f, 0.0f, 5.0f),
                                                 hkpMotion::MOTION_FIXED));
    hkpRigidBody* right = SKitScene::Add(
        world, SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(2.0f, 0.0f, 5.0f), hkpMotion::MOTION_FIXED));
    hkpRigidBody* box =
        SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.2f, 0.2f, 0.2f), hkVector4f(-2.0f, 0.0f, 4.0f),
                                                 hkpMotion::MOTION_DYNAMIC));
    auto* ball = new hkpBallAndSocketConstraintData();
    ball->setInBodySpace(hkVector4f(0.0f, 0.0f, 1.0f), hkVector4f(0.0f, 0.0f, 0.0f));
    auto* joint = new hkpConstraintInstance(box, left, ball);
    ball->removeReference();
    world->addConstraint(joint);
    const int leftCount = left->getReferenceCount();

    // Replaced in the world: the box now hangs from the right anchor.
    joint->replaceEntity(left, right);
    EXPECT_EQ(joint->getEntityB(), right);
    EXPECT_EQ(left->getReferenceCount(), leftCount - 1);
    EXPECT_EQ(left->getNumConstraints(), 0);
    EXPECT_EQ(right->getNumConstraints(), 1);
    SKitScene::Step(world, 120);
    hkVector4f pivot, gap;
    pivot.setTransformedPos(box->getTransform(), ball->getPivotA());
    gap.setSub(pivot, right->getPosition());
    EXPECT_LT(gap.length3(), 0.05f);

    // An entity outside the world is refused while the joint is in.
    hkpRigidBody* outside =
        SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(0.0f, 0.0f, 0.0f), hkpMotion::MOTION_FIXED);
    joint->replaceEntity(right, outside);
    EXPECT_EQ(joint->getEntityB(), right);
    // Out of the world, anything goes.
    world->removeConstraint(joint);
    joint->replaceEntity(right, outside);
    EXPECT_EQ(joint->getEntityB(), outside);
    EXPECT_EQ(outside->getReferenceCount(), 2);
    joint->removeReference();
    EXPECT_EQ(outside->getReferenceCount(), 1);
    outside->removeReference();
    world->removeReference();
}
} // namespace
