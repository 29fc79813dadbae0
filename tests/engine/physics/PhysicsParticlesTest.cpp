// Particle collision: the plane cache's tree, the trace key, and particles
// bouncing off a small kit scene (a fixed ground slab whose top is at z = 0,
// boxes, phantoms) through the physics world, with rand() seeded.

#include "engine/physics/PhysicsParticles.h"

#include "engine/physics/PhysicsPhantom.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitShapes.h"

#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/engine/physics/PhysicsTestPhantom.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

namespace
{
using CTree = TAATree<Vec4, MEMTAG_PARTICLES>;

// Checks the AA levels below index and answers the subtree's key count;
// keys must lie in [low, high].
uint32_t CheckSubtree(const CTree& tree, int32_t index, uint64_t low, uint64_t high)
{
    // A missing child or an empty tree has index -1, so this ends the recursion and counts
    // nothing.
    if (index < 0)
        return 0;
    const CTree::SNode& node = tree.Node(index);
    // The bounds narrow on the way down, so a key on the wrong side of a distant ancestor fails
    // here, not just one on the wrong side of its parent.
    EXPECT_GE(node.key, low);
    EXPECT_LE(node.key, high);
    if (node.left < 0 || node.right < 0)
    {
        // Above level 1 a node must have both children; this is what keeps the depth logarithmic.
        EXPECT_EQ(node.level, 1u) << "a leaf or a node with one child is on level 1";
    }
    if (node.left >= 0)
    {
        // Equal levels on the left would be a left horizontal link, which the tree's skew step is
        // there to remove.
        EXPECT_EQ(tree.Node(node.left).level + 1, node.level) << "a left child is one level down";
    }
    if (node.right >= 0)
    {
        const CTree::SNode& right = tree.Node(node.right);
        EXPECT_TRUE(right.level == node.level || right.level + 1 == node.level);
        // A right child may share its parent's level, but the right grandchild must then be lower.
        // Levels 2, 2, 1 down the right side pass; 2, 2, 2 would be a node that should have been
        // split.
        if (right.right >= 0)
        {
            EXPECT_LT(tree.Node(right.right).level, node.level) << "no two horizontal links in a row";
        }
    }
    // The sum counts nodes that can be reached through links, so a node lost in a rotation shows
    // up against the number of inserted keys. The bounds are 64 bits wide so that key + 1 doesn't
    // wrap: for 0xFFFFFFFF the right side's low bound becomes 2^32, not 0.
    return 1 + CheckSubtree(tree, node.left, low, uint64_t(node.key) - 1) +
           CheckSubtree(tree, node.right, uint64_t(node.key) + 1, high);
}

// Splits the key into 16-bit halves because a float holds integers exactly only up to 2^24. Key
// 0x00030005 gives x = 5 and y = 3, so x and y together identify the key without rounding.
Vec4 ValueOf(uint32_t key) { return Vec4(float(key & 0xFFFF), float(key >> 16), 1.0f, 2.0f); }

// Ascending and descending orders would turn an unbalanced tree into a list 1000 nodes deep; the
// shuffled order mixes the rotations. The three runs share the same checks, each on a fresh tree.
TEST(PhysicsParticleAATree, KeepsEveryKeyBalancedInAnyInsertionOrder)
{
    std::vector<uint32_t> ascending, descending, shuffled;
    // Multiples of 7 from 0 to 6993: key 0 is among them, and 1 is not, which the lookup of a
    // missing key at the end relies on.
    for (uint32_t i = 0; i < 1000; ++i)
        ascending.push_back(i * 7u);
    descending.assign(ascending.rbegin(), ascending.rend());
    // The standard fixes this generator's sequence for a given seed, so the same keys come up on
    // each run. The test needs them to be distinct and to leave out 1.
    std::mt19937 random(5);
    for (int i = 0; i < 1000; ++i)
        shuffled.push_back(random()); // the high half of the key range too
    for (const std::vector<uint32_t>* keys : {&ascending, &descending, &shuffled})
    {
        CTree tree;
        for (uint32_t key : *keys)
        {
            // Starts as true so that Insert has to write false for a new key; leaving the flag
            // untouched would fail.
            bool existed = true;
            Vec4* value = tree.Insert(key, ValueOf(key), existed);
            ASSERT_NE(value, nullptr);
            EXPECT_FALSE(existed);
        }
        EXPECT_EQ(tree.Count(), keys->size());
        // Count() is the tree's own tally while CheckSubtree walks the links; both must agree with
        // the number of keys inserted.
        EXPECT_EQ(CheckSubtree(tree, tree.Root(), 0, UINT32_MAX), keys->size());
        for (uint32_t key : *keys)
        {
            const Vec4* value = tree.Find(key);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->x, ValueOf(key).x);
            EXPECT_EQ(value->y, ValueOf(key).y);
        }
        EXPECT_EQ(tree.Find(1), nullptr);
    }
}

TEST(PhysicsParticleAATree, AnExistingKeyIsReportedAndKeepsItsValueUntilCleared)
{
    CTree tree;
    bool existed = false;
    tree.Insert(10, Vec4(1, 0, 0, 0), existed);
    tree.Insert(20, Vec4(2, 0, 0, 0), existed);
    // The second insert of key 10 brings another value, 9. The returned pointer must lead to the
    // stored 1, so a caller that wants to overwrite an entry has to write through it.
    Vec4* again = tree.Insert(10, Vec4(9, 0, 0, 0), existed);
    EXPECT_TRUE(existed);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->x, 1.0f);
    EXPECT_EQ(tree.Count(), 2u);

    tree.Clear();
    EXPECT_EQ(tree.Count(), 0u);
    EXPECT_EQ(tree.Root(), -1);
    EXPECT_EQ(tree.Find(10), nullptr);
    // The flag is still true from the repeated key, so this also shows that Insert resets it, and
    // that a cleared tree takes keys again.
    tree.Insert(30, Vec4(3, 0, 0, 0), existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(tree.Find(30)->x, 3.0f);
}

// The trace key's mix, written out once more.
uint32_t ExpectedKey(float x, float y, float z, const Vec3& d)
{
    // Z wins only when strictly longer than Y, then X wins over Y, ties included. X and Z are not
    // compared: (0.9, 0.1, 0.4) has |z| 0.4 > |y| 0.1 and gets class 4, though X is the longest.
    uint32_t direction = std::fabs(d.z) > std::fabs(d.y)    ? (d.z > 0 ? 4 : 5)
                         : std::fabs(d.x) >= std::fabs(d.y) ? (d.x > 0 ? 0 : 1)
                                                            : (d.y > 0 ? 2 : 3);
    const uint32_t m = 0x5BD1E995u;
    // Doubling and truncating makes half-unit cells, and the low 16 bits of each are packed with y
    // on top. For x = -3.7 and y = 12.2 the cells are -7 and 24, so k starts as 0x0018FFF9. The
    // cast goes through int32_t because converting a negative float straight to an unsigned type
    // is undefined.
    uint32_t k = (uint32_t(int32_t(2 * y)) << 16) | (uint32_t(int32_t(2 * x)) & 0xFFFF);
    k *= m;
    k ^= k >> 24;
    k *= m;
    // Z is cut to whole units and to 16 bits: 70000 becomes 4464, and -5.5 becomes -5, which is
    // 0xFFFB.
    uint32_t h = 0x2E801704u ^ k ^ (uint32_t(int32_t(z)) & 0xFFFF);
    h *= m;
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    // The class, 0 to 5, goes in after the mixing, so two directions of different classes at one
    // position cannot end up with the same key.
    return h ^ direction;
}

TEST(PhysicsParticleTraceKey, MixesHalfUnitXYCellsUnitZCellsAndTheDirectionClass)
{
    struct SCase
    {
        Vec3 m_at;
        Vec3 m_direction;
    };
    // The rows cover negative and fractional coordinates, a Z win over a longer X, and an X and Y
    // tie. The last row also has cells beyond 16 bits: 2 * -20000 = -40000 is kept as 0x63C0.
    const SCase cases[] = {
        {{0.4f, 0, 0}, {1, 0, 0}},
        {{0.6f, 0, 0}, {-1, 0, 0}},
        {{-3.7f, 12.2f, -5.5f}, {0, 1, 0}},
        {{100.1f, -40.9f, 7.0f}, {0, -1, 0}},
        {{1, 1, 1}, {0.9f, 0.1f, 0.4f}},
        {{1, 1, 1}, {0.1f, 0.1f, -0.9f}},
        {{20000.0f, -20000.0f, 70000.0f}, {0.5f, 0.5f, 0.0f}},
    };
    CPhysicsParticles particles;
    for (const SCase& c : cases)
        EXPECT_EQ(particles.TraceHash(c.m_at, c.m_direction), ExpectedKey(c.m_at.x, c.m_at.y, c.m_at.z, c.m_direction));

    struct SPair
    {
        const char* m_name;
        Vec3 m_a, m_da, m_b, m_db;
        bool m_same;
    };
    const SPair pairs[] = {
        {"Z is tested before X", {1, 1, 1}, {0.9f, 0.1f, 0.4f}, {1, 1, 1}, {0.1f, 0.1f, 0.9f}, true},
        {"x 0.4 and 0.6 are different cells", {0.4f, 0, 0}, {1, 0, 0}, {0.6f, 0, 0}, {1, 0, 0}, false},
        {"z 0.5 and 0.9 share a cell", {0, 0, 0.5f}, {1, 0, 0}, {0, 0, 0.9f}, {1, 0, 0}, true},
        {"-0.4 and 0.4 truncate to the same cell", {-0.4f, 0, 0}, {1, 0, 0}, {0.4f, 0, 0}, {1, 0, 0}, true},
        {"opposite directions differ", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, -1}, false},
    };
    // Only equality is compared here, so these rows hold without repeating the mix. Its steps can
    // be undone for a fixed z and direction, which means different x and y cells cannot collide by
    // accident.
    for (const SPair& p : pairs)
        EXPECT_EQ(particles.TraceHash(p.m_a, p.m_da) == particles.TraceHash(p.m_b, p.m_db), p.m_same) << p.m_name;
}

constexpr hkUint32 LevelStaticWord = 3;   // EPL_LevelStatic
constexpr hkUint32 DynamicLowResWord = 5; // EPL_LevelDynamicLowRes
constexpr hkUint32 PhantomWord = 19;
// Passed to UpdateParticle as the emitter's agent and expected back as an argument of the water
// event.
constexpr int EmitterAgent = 40;

// Gives each test its own kit, world and particle settings, and swaps the global world pointer for
// the test's world while it runs. Tests place bodies and phantoms with the Add helpers, drive
// particles through Step and leave the removal to TearDown.
class PhysicsParticlesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_kit.Start());
        // The host is installed before the world's Init, and TearDown takes it away after
        // Shutdown, so it is there for the world's whole life.
        GPhysicsWorldHost.Install(m_host);
        m_world.Init();
        m_previousWorld = GPhysicsWorld;
        GPhysicsWorld = &m_world;
        // The entry total is static and shared by all caches, so the tests compare against its
        // value at the start instead of against zero.
        m_startTotal = CPhysicsParticles::m_traceCacheSize.load();
        m_particles.m_restitutionMin = 0.1f;
        m_particles.m_restitutionMax = 0.3f;
    }
    void TearDown() override
    {
        // Phantoms and bodies leave while the world still exists. Null slots in m_bodies stand for
        // bodies that Remove already took out.
        for (hkpPhantom* phantom : m_phantoms)
            m_world.m_world->removePhantom(phantom);
        for (hkpRigidBody* body : m_bodies)
            if (body)
                m_world.RemoveEntity(body);
        GPhysicsWorld = m_previousWorld;
        m_world.Shutdown();
        GPhysicsWorldHost.Reset();
        ASSERT_TRUE(m_kit.Stop());
    }

    // Adds a box and hands the creation reference to the world. The returned pointer and the one
    // in m_bodies are therefore borrowed: they hold until the body is removed.
    hkpRigidBody* AddBox(const hkVector4f& halfExtents, const hkVector4f& position, hkUint32 word,
                         CPhysicsUserData* data = nullptr, hkpMotion::MotionType motion = hkpMotion::MOTION_FIXED)
    {
        hkpRigidBody* body = SKitScene::MakeBox(halfExtents, position, motion, word);
        body->setUserData(reinterpret_cast<hkUlong>(data));
        m_world.m_world->addEntity(body);
        body->removeReference();
        m_bodies.push_back(body);
        return body;
    }
    // The half height of 0.5 around z = -0.5 puts the slab between -1 and 0. It reaches from -20
    // to 20 in x and y, so particles have to fall inside that square to hit it.
    hkpRigidBody* AddGround() { return AddBox(hkVector4f(20, 20, 0.5f), hkVector4f(0, 0, -0.5f), LevelStaticWord); }
    void Remove(hkpRigidBody*& body)
    {
        // The slot is cleared before the removal so that TearDown doesn't remove the same body
        // twice. The caller's pointer is nulled too, as it would dangle.
        for (hkpRigidBody*& kept : m_bodies)
            if (kept == body)
                kept = nullptr;
        m_world.RemoveEntity(body);
        body = nullptr;
    }
    void AddPhantom(IPhantom* owner, const hkVector4f& position)
    {
        // Half a height of 0.25 means that a phantom placed at z = 0.5 fills 0.25 to 0.75, right
        // in the path of a particle falling from 1 to -1.
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(1, 1, 0.25f), 0.0f);
        hkTransformf place;
        place.setIdentity();
        place.setTranslation(position);
        hkpSimpleShapePhantom* phantom = new hkpSimpleShapePhantom(shape, place, PhantomWord);
        shape->removeReference();
        phantom->setUserData(reinterpret_cast<hkUlong>(owner));
        m_world.m_world->addPhantom(phantom);
        // From here the world's reference keeps the phantom alive; m_phantoms just remembers what
        // TearDown has to remove.
        phantom->removeReference();
        m_phantoms.push_back(phantom);
    }

    // A particle stepping from `from` to `to` at that velocity.
    static SPhysicsParticle Particle(const Vec3& from, const Vec3& to, const Vec3& velocity)
    {
        SPhysicsParticle particle;
        // A slot other than 0 shows that the step starts at the ring entry m_currentPosition
        // names, not at the first one.
        particle.m_currentPosition = 3;
        particle.m_positions[3] = from;
        particle.m_position = to;
        particle.m_velocity = velocity;
        return particle;
    }
    // A particle falling head-on onto the ground at (x, y) at speed 10.
    static SPhysicsParticle Falling(float x, float y) { return Particle({x, y, 1}, {x, y, -1}, {0, 0, -10}); }

    // The flags choose how the plane is found: cast asks for a ray, useCache lets a stored plane
    // answer and a miss cast its own ray. With neither in effect no ray runs and the particle
    // passes.
    void Step(SPhysicsParticle& particle, bool cast, bool useCache, CPhysicsEntityInfo* info = nullptr,
              bool fireEvents = true)
    {
        m_particles.UpdateParticle(particle, info, EmitterAgent, cast, useCache, true, fireEvents);
    }
    // Counts what this test added to the shared total; entries that existed before SetUp cancel
    // out.
    uint32_t TotalAdded() const { return CPhysicsParticles::m_traceCacheSize.load() - m_startTotal; }

    // Declared first and so destroyed last, after the world and the particles that were used on
    // top of it.
    CKitTestStart m_kit;
    CRecordingPhysicsHost m_host;
    CPhysicsWorld m_world;
    CPhysicsWorld* m_previousWorld = nullptr;
    CPhysicsParticles m_particles;
    uint32_t m_startTotal = 0;
    std::vector<hkpRigidBody*> m_bodies;
    std::vector<hkpPhantom*> m_phantoms;
};

// The restitution the next rand() gives for a range and scale.
float NextRestitution(unsigned seed, float low, float high, float scale)
{
    srand(seed);
    // Scales before clamping. A draw halfway through 0.1 to 0.3 gives 0.2; with scale 0.5 it is
    // 0.1, and lower draws are lifted back to 0.1. It uses up one rand() value, so the caller must
    // seed again before the step it predicts.
    const float e = (float(rand() * (1.0 / 2147483648.0)) * (high - low) + low) * scale;
    return low > e ? low : std::fmin(high, e);
}

TEST_F(PhysicsParticlesTest, AHeadOnHitBouncesUpWithASeededRestitutionInRange)
{
    AddGround();
    struct SCase
    {
        const char* m_name;
        bool m_cast, m_useCache;
        float m_restitutionScale, m_particleScale;
        float m_scale; // what divides into the range
    };
    // The last column is the expected m_restitutionScale / particle scale, here 2 / 4 = 0.5. A
    // zero on either side means no scaling, hence 1.
    const SCase cases[] = {
        {"ray without the cache", true, false, 0.0f, 1.0f, 1.0f},
        {"cache miss casts", false, true, 0.0f, 1.0f, 1.0f},
        {"cast through the cache", true, true, 0.0f, 1.0f, 1.0f},
        {"scale halves the restitution, clamped to the minimum", true, false, 2.0f, 4.0f, 0.5f},
        {"a particle scale of zero leaves it", true, false, 2.0f, 0.0f, 1.0f},
    };
    unsigned seed = 11;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_particles.m_restitutionScale = c.m_restitutionScale;
        // The seed runs from 12 to 16 and doubles as the x position, so the cases fall into
        // different cells and none is answered by a plane another case stored.
        const float expected = NextRestitution(++seed, 0.1f, 0.3f, c.m_scale);
        SPhysicsParticle particle = Falling(float(seed), 0.25f);
        particle.m_scale = c.m_particleScale;
        // Puts the generator back to where NextRestitution began; without it the step would draw
        // the following value.
        srand(seed);
        Step(particle, c.m_cast, c.m_useCache);

        const float speed = particle.m_velocity.Length();
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
        EXPECT_NEAR(speed, 10.0f * expected, 1e-3f);
        EXPECT_NEAR(particle.m_velocity.z, speed, 1e-4f) << "straight up";
        EXPECT_NEAR(particle.m_positions[3].z, 0.0f, 1e-3f) << "the ring's position is the hit";
        // The step from z = 1 to -1 hits halfway, leaving a length of 1. Scaled by the restitution
        // it goes back up, so a restitution of 0.2 ends at z = 0.2.
        EXPECT_NEAR(particle.m_position.z, 1.0f * expected, 1e-3f) << "the rest of the step, reflected";
        EXPECT_EQ(particle.m_life, 0.0f);
        EXPECT_EQ(particle.m_flags, 0);
    }
}

TEST_F(PhysicsParticlesTest, TheCacheAnswersLaterParticlesOfACellWithoutARay)
{
    hkpRigidBody* ground = AddGround();
    SPhysicsParticle first = Falling(1.1f, 1.1f);
    Step(first, false, true);
    EXPECT_GT(first.m_velocity.z, 0.0f);
    EXPECT_EQ(m_particles.GetTraceCacheCount(), 1u);
    EXPECT_EQ(TotalAdded(), 1u);

    // With the ground gone only the cache can bounce a particle of that cell.
    Remove(ground);
    // (1.2, 1.4) and (1.1, 1.1) both double and truncate to cell (2, 2), and height and direction
    // are the same, so the two particles share one key.
    SPhysicsParticle second = Falling(1.2f, 1.4f);
    Step(second, false, true);
    EXPECT_GT(second.m_velocity.z, 0.0f);
    EXPECT_EQ(m_particles.GetTraceCacheCount(), 1u);

    // A cast through the cache overwrites the entry with "nothing".
    SPhysicsParticle third = Falling(1.2f, 1.4f);
    // With the cast flag the ray runs even though the cell has an entry. It finds no ground, and
    // the result replaces the entry in place, so the count stays at 1.
    Step(third, true, true);
    EXPECT_EQ(third.m_velocity.z, -10.0f);
    EXPECT_EQ(m_particles.GetTraceCacheCount(), 1u);

    // And "nothing" lets particles of the cell pass though the ground is back.
    AddGround();
    SPhysicsParticle fourth = Falling(1.2f, 1.4f);
    Step(fourth, false, true);
    EXPECT_EQ(fourth.m_velocity.z, -10.0f);
    EXPECT_EQ(fourth.m_position.z, -1.0f);
    EXPECT_EQ(TotalAdded(), 1u);

    // Without the cache setting the ray runs and nothing is stored.
    m_particles.m_useTraceCache = false;
    SPhysicsParticle fifth = Falling(1.2f, 1.4f);
    // The member setting overrides the useCache argument, which is still true here.
    Step(fifth, false, true);
    EXPECT_EQ(fifth.m_velocity.z, -10.0f) << "no cast flag: no ray";
    // The ray reaches the ground again although the cell's entry still says "nothing", and the
    // unchanged count shows that its result wasn't stored.
    Step(fifth, true, true);
    EXPECT_GT(fifth.m_velocity.z, 0.0f);
    EXPECT_EQ(m_particles.GetTraceCacheCount(), 1u);
}

TEST_F(PhysicsParticlesTest, StepsThatCannotBeTestedOrMissLeaveTheParticle)
{
    AddGround();
    struct SCase
    {
        const char* m_name;
        Vec3 m_from, m_to;
    };
    // The long step does cross the ground, so its length alone is the reason it is left untested.
    // The last row moves up while its velocity points down: the step decides, not the velocity.
    const SCase cases[] = {
        {"zero length", {0, 0, 1}, {0, 0, 1}},
        {"1400.5 long", {0, 0, 1400.0f}, {0, 0, -0.5f}},
        {"stops short of the ground", {0, 0, 2}, {0, 0, 0.5f}},
        {"moves away from the ground", {0, 0, 1}, {0, 0, 2}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        SPhysicsParticle particle = Particle(c.m_from, c.m_to, {0, 0, -10});
        Step(particle, true, false);
        EXPECT_EQ(particle.m_position.z, c.m_to.z);
        EXPECT_EQ(particle.m_positions[3].z, c.m_from.z);
        EXPECT_EQ(particle.m_velocity.z, -10.0f);
        EXPECT_EQ(particle.m_life, 0.0f);
    }
}

TEST_F(PhysicsParticlesTest, KillOnHitSlowParticlesAndTheMinimumSpeedEndParticles)
{
    AddGround();
    struct SCase
    {
        const char* m_name;
        bool m_killOnHit;
        float m_minSpeed;
        Vec3 m_velocity;
        uint8_t m_flags;
        bool m_bounced;
    };
    // A minimum of -1 lies below any speed and so switches that check off. In the last row the
    // bounce gives at most 10 * 0.3 = 3, under 3.5 for whatever rand() draws, so no seed is
    // needed.
    const SCase cases[] = {
        {"kill on hit", true, -1.0f, {0, 0, -10}, SPhysicsParticle::FLAG_HIT, false},
        {"too slow to bounce", false, -1.0f, {0, 0, -0.0005f}, 0, false},
        {"slower than the minimum after the bounce", false, 3.5f, {0, 0, -10}, 0, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_particles.m_killOnHit = c.m_killOnHit;
        m_particles.m_minSpeed = c.m_minSpeed;
        SPhysicsParticle particle = Particle({0, 0, 1}, {0, 0, -1}, c.m_velocity);
        Step(particle, true, false);
        EXPECT_EQ(particle.m_life, 1.0f);
        EXPECT_EQ(particle.m_flags, c.m_flags);
        // The last particle is reflected first and ended afterwards, so its velocity points up
        // although its life is over.
        EXPECT_EQ(particle.m_velocity.z > 0.0f, c.m_bounced);
    }
}

TEST_F(PhysicsParticlesTest, APhantomOtherThanWaterIsLookedThrough)
{
    AddGround();
    CTestPhantom trigger(IPhantom::PHANTOM_TRIGGER, 7);
    // The box is met at z = 0.75, before the ground, so a ray that stopped at its first hit would
    // report the phantom.
    AddPhantom(&trigger, hkVector4f(0, 0, 0.5f));
    SPhysicsParticle particle = Falling(0.0f, 0.0f);
    Step(particle, true, false);
    EXPECT_GT(particle.m_velocity.z, 0.0f);
    EXPECT_NEAR(particle.m_positions[3].z, 0.0f, 1e-3f) << "bounced off the ground, not the phantom";
    EXPECT_EQ(particle.m_life, 0.0f);
}

TEST_F(PhysicsParticlesTest, AWaterHitEndsTheParticleAndReachesTheVolumesAgentAtTheNextUpdate)
{
    AddGround();
    CTestPhantom water(IPhantom::PHANTOM_WATER, 12);
    AddPhantom(&water, hkVector4f(0, 0, 0.5f)); // surface at z = 0.75
    struct SCase
    {
        const char* m_name;
        bool m_cast;
        bool m_fireEvents;
        bool m_ended;
        bool m_event;
    };
    const SCase cases[] = {
        {"cast with events", true, true, true, true},
        {"cast without events", true, false, true, false},
        {"a step without the cast flag only bounces", false, true, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_host.m_events.clear();
        // The cases share one cell, so an entry left by one would answer the next. The tree is
        // cleared directly, and the shared total is set back by hand to match it.
        m_particles.m_traceCache.Clear();
        CPhysicsParticles::m_traceCacheSize = m_startTotal;
        SPhysicsParticle particle = Falling(0.25f, 0.25f);
        Step(particle, c.m_cast, true, nullptr, c.m_fireEvents);
        EXPECT_EQ(particle.m_life, c.m_ended ? 1.0f : 0.0f);
        EXPECT_EQ(particle.m_flags, c.m_ended ? SPhysicsParticle::FLAG_HIT : 0);
        EXPECT_TRUE(m_host.m_events.empty()) << "nothing before the water's update";

        // The hit is queued by the step and reaches the host from this update; the host must have
        // no event before it.
        m_world.m_water.Update();
        ASSERT_EQ(m_host.m_events.size(), c.m_event ? 1u : 0u);
        if (c.m_event)
        {
            const SRecordedEvent& event = m_host.m_events[0];
            EXPECT_EQ(event.m_agent, 12);
            // The arguments are the name, the emitter's agent and the hit position, so F(2) is x
            // and F(4) is the height of the water's surface.
            ASSERT_EQ(event.m_args.Count(), 5u);
            EXPECT_STREQ(event.m_args[0].m_string, "ParticleHitPhantom");
            EXPECT_EQ(event.U(1), unsigned(EmitterAgent));
            EXPECT_NEAR(event.F(2), 0.25f, 1e-4f);
            EXPECT_NEAR(event.F(4), 0.75f, 1e-3f);
        }
    }
}

TEST_F(PhysicsParticlesTest, ContactsWithBodiesAreReportedWithTheSetProbabilityOnCastSteps)
{
    AddGround();
    SFakeEntity emitter{1, EmitterAgent}, crate{2, 41};
    m_host.m_entities = {&emitter, &crate};
    CPhysicsEntityInfo emitterInfo, crateInfo;
    emitterInfo.m_owner = AsEntity(&emitter);
    crateInfo.m_owner = AsEntity(&crate);
    // The emitter's report mask and the crate's category share bit 0, which lets the pair be
    // reported.
    emitterInfo.m_collisionReportMask = 1;
    crateInfo.m_collisionCategories = 1;
    AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 0.5f), DynamicLowResWord, &crateInfo,
           hkpMotion::MOTION_DYNAMIC);

    struct SCase
    {
        const char* m_name;
        float m_probability;
        bool m_cast;
        bool m_emitterInfo;
        bool m_reported;
    };
    // Each later row changes one condition of the first, so a missing report can be put down to
    // that condition.
    const SCase cases[] = {
        {"probability 1 on a cast step", 1.0f, true, true, true},
        {"never (-1)", -1.0f, true, true, false},
        {"a step without the cast flag", 1.0f, false, true, false},
        {"an emitter without an entity info", 1.0f, true, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_particles.m_contactProbability = c.m_probability;
        m_particles.m_traceCache.Clear();
        CPhysicsParticles::m_traceCacheSize = m_startTotal;
        // Reset so that each case starts from the same impact time, whatever the previous one left
        // there.
        emitterInfo.m_lastImpactTime = -100.0f;
        // The listener keeps its impacts from case to case, so the old count is also the index of
        // the new one.
        const auto before = m_world.m_collisionListener->GetImpacts().Count();
        SPhysicsParticle particle = Particle({0.1f, 0.1f, 3}, {0.1f, 0.1f, 0}, {0, 0, -10});
        srand(3);
        Step(particle, c.m_cast, true, c.m_emitterInfo ? &emitterInfo : nullptr);
        EXPECT_GT(particle.m_velocity.z, 0.0f) << "bounced off the crate's top";
        const auto& impacts = m_world.m_collisionListener->GetImpacts();
        ASSERT_EQ(impacts.Count(), before + (c.m_reported ? 1 : 0));
        if (c.m_reported)
        {
            EXPECT_EQ(impacts[before].m_sourceEntityId, 1u);
            EXPECT_EQ(impacts[before].m_targetEntityId, 2u);
            // The step runs from z = 3 to 0, so 3 is reported although the particle moves at 10.
            EXPECT_NEAR(impacts[before].m_speed, 3.0f, 1e-4f) << "the step length";
            EXPECT_NEAR(impacts[before].m_position.z, 1.0f, 1e-3f);
            EXPECT_NEAR(impacts[before].m_normal.z, 1.0f, 1e-4f);
        }
    }
}

TEST_F(PhysicsParticlesTest, ACacheIsEmptiedOnlyWhileAllCachesTogetherHoldTooMuch)
{
    // 600 no-hit entries: distinct cells along X, no ground.
    for (int i = 0; i < 600; ++i)
    {
        // Steps of one unit in x are two cells apart, so the 600 keys differ and each step adds an
        // entry.
        SPhysicsParticle particle = Falling(float(i), 500.0f);
        Step(particle, true, true);
    }
    ASSERT_EQ(m_particles.GetTraceCacheCount(), 600u);
    EXPECT_EQ(TotalAdded(), 600u);

    m_particles.ValidateTraceCache(0);
    EXPECT_EQ(m_particles.GetTraceCacheCount(), 600u) << "the total is within bounds";

    // Raises the shared total by hand in place of filling many caches. Emptying takes this cache's
    // own 600 entries off and leaves the added amount, which is subtracted again below.
    CPhysicsParticles::m_traceCacheSize += CPhysicsParticles::TRACE_CACHE_TOTAL_LIMIT;
    m_particles.ValidateTraceCache(0);
    EXPECT_EQ(m_particles.GetTraceCacheCount(), 0u);
    EXPECT_EQ(TotalAdded(), CPhysicsParticles::TRACE_CACHE_TOTAL_LIMIT);
    CPhysicsParticles::m_traceCacheSize -= CPhysicsParticles::TRACE_CACHE_TOTAL_LIMIT;

    // A small cache stays even over the bound.
    CPhysicsParticles small;
    SPhysicsParticle particle = Falling(0.0f, 0.0f);
    small.UpdateParticle(particle, nullptr, EmitterAgent, true, true, true, true);
    CPhysicsParticles::m_traceCacheSize += CPhysicsParticles::TRACE_CACHE_TOTAL_LIMIT;
    small.ValidateTraceCache(0);
    // Being over the total is not enough: the cache itself must also be large. One entry is kept
    // here, while 600 were dropped above.
    EXPECT_EQ(small.GetTraceCacheCount(), 1u);
    CPhysicsParticles::m_traceCacheSize -= CPhysicsParticles::TRACE_CACHE_TOTAL_LIMIT;
}

TEST_F(PhysicsParticlesTest, DestroyingACacheTakesItsEntriesOffTheTotal)
{
    {
        // The inner scope ends this cache's life before the last check, so its destructor has to
        // give the three entries back.
        CPhysicsParticles other;
        for (int i = 0; i < 3; ++i)
        {
            SPhysicsParticle particle = Falling(float(i), 0.0f);
            other.UpdateParticle(particle, nullptr, EmitterAgent, true, true, true, true);
        }
        EXPECT_EQ(TotalAdded(), 3u);
    }
    EXPECT_EQ(TotalAdded(), 0u);
}
} // namespace
