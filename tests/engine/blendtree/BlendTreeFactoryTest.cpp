// The blend-tree factory over in-memory kit files: the classes it takes by
// "Class" and the ones it rejects, one cached definition per table whatever
// the skeleton, the caching phase and its clears against the use count, tables
// that fail to read, controllers that fail to initialise, shutdown before the
// agents, the behaviours' spawning on their skinned mesh, and the script
// class and enumeration through the real script host.
#include "engine/blendtree/BlendTreeFactory.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/blendtree/BlendTreeAnimatedSystem.h"
#include "engine/blendtree/BlendTreeAttachment.h"
#include "engine/blendtree/BlendTreeBoss.h"
#include "engine/blendtree/BlendTreeCamera.h"
#include "engine/blendtree/BlendTreeCutscene.h"
#include "engine/blendtree/BlendTreeFlyer.h"
#include "engine/blendtree/BlendTreeNPC.h"
#include "engine/blendtree/BlendTreePlayerController.h"
#include "engine/blendtree/BlendTreeSimplified.h"
#include "engine/blendtree/BlendTreeStationaryGun.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/StaticMoveBehavior.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The same text comes from both entry points and only the level differs: CreateBlendTree logs it
// as an error, CreateBlendTreeDefinition as a warning. The tests compare whole messages, so the
// trailing newline counts.
const char* const FactoryTestInvalid = "Invalid blend tree type defined!\n";

// A simplified-layout table of that class over the fixture's clips.
std::string FactoryTestTable(int treeClass, const char* extra = "")
{
    // The extra text lands between two fields, so it has to bring its own trailing comma, as
    // "ProceduralTransformBone = \"spine\"," does; left empty, the table is still well formed.
    return "{ Class = " + std::to_string(treeClass) + ", Path = \"data/\", DefaultState = \"Rest\", " + extra +
           " Animations = { Rest = \"idle\", Walk = \"walk\" } }";
}

// A table of animation sets (creatures, attachments, wings) of that class.
std::string FactoryTestSetsTable(int treeClass)
{
    // The two sets map idle to different clips, and only Default has a walk.
    return "{ Class = " + std::to_string(treeClass) +
           ", Path = \"data/\", AnimationSets = { Default = { Movement = { idle = \"idle\", walk = \"walk\" } }, "
           "Alert = { Movement = { idle = \"walk\" } } } }";
}

// Owns all that the factory and the tests hand out as raw pointers: controllers, skeletons and
// entities. The factory itself is a global, so whatever a test leaves in it has to be undone in
// TearDown or the next test would start with it.
class BlendTreeFactory : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        // A second rig beside the "data\\rig" that most tests use. Comparing skeleton resources
        // then tells for which of the two a definition was read.
        AddSkeletonFile("data\\rig2");
        AddAnimationFile("data\\animations\\idle", Clips({1.0f}));
        AddAnimationFile("data\\animations\\walk", Clips({0.5f}));
        // The id shows up in the log: the controller's failure message is expected with "(id:
        // 42)".
        m_agent.m_id = 42;
        m_other.m_id = 43;
        // The global host now refers to a member of this fixture, which is why TearDown resets it
        // before the fixture is destroyed.
        GAnimationHost.Install(m_clock);
    }
    void TearDown() override
    {
        // Controllers go first, while the skeletons they run on, their agents and their
        // definitions all still exist. It also brings the use counts to zero before the factory is
        // emptied.
        m_trees.clear();
        GAnimationHost.Reset();
        // Closes a phase that a test left open, as the ClearCache test does; otherwise the global
        // factory would still be caching when the next test begins.
        GBlendTreeFactory.EndCacheingInternal();
        // Ending a phase spares marked definitions, so the cache is emptied by the shutdown as
        // well.
        CBlendTreeFactory::Shutdown();
        m_skeletons.clear();
        // The agents are members and outlive the clear of m_entities below, so each must let go of
        // its entity before that entity is deleted.
        for (CMoveAgent* agent : {&m_agent, &m_other})
            agent->ControlEntity(nullptr); // the entities are the fixture's
        m_entities.clear();
        CBlendTreeDefinitionTest::TearDown();
    }

    // Each call makes a new skeleton, even for a name used before. The pointer stays good while
    // the vector grows, since only the owning pointers move, and it lasts until TearDown.
    CAnimAnimatedSkeleton* Skeleton(const char* name)
    {
        m_skeletons.push_back(std::make_unique<CAnimAnimatedSkeleton>(String(name)));
        return m_skeletons.back().get();
    }
    // The agent now controls a new skinned entity on that rig.
    void GiveSkinnedMesh(CMoveAgent& agent, const char* rig)
    {
        // The entity belongs to the fixture and not to the agent. TearDown detaches only m_agent
        // and m_other, so a test with an agent of its own has to call ControlEntity(nullptr)
        // before that agent goes out of scope.
        m_entities.push_back(std::make_unique<CEntitySkinnedMesh>());
        m_entities.back()->Create(String(rig), StringEmpty, StringEmpty, StringEmpty);
        agent.ControlEntity(m_entities.back().get());
    }
    // The factory's tree, kept until the test ends; null when none.
    CBlendTreeController* Make(CMoveAgent& agent, CAnimAnimatedSkeleton* skeleton, const CScriptObject& table)
    {
        // The caller owns what CreateBlendTree returns, hence the unique_ptr. A failed request is
        // stored too, as a null entry, which matters to tests that erase controllers by their
        // position in m_trees.
        m_trees.emplace_back(GBlendTreeFactory.CreateBlendTree(&agent, skeleton, table));
        return m_trees.back().get();
    }
    // Messages of every level, so an empty result, or a size of 1, also rules out stray warnings
    // and infos.
    std::vector<std::string> Logged() const { return m_recorder.Texts(); }

    // Members are destroyed in reverse order of declaration: controllers, skeletons, entities,
    // then agents, world and clock. TearDown follows the same dependencies; keep m_trees last when
    // adding members here.
    BlendTreeFSMTest::CTestClock m_clock;
    CTestWorld m_world;
    CMoveAgent m_agent;
    CMoveAgent m_other;
    std::vector<std::unique_ptr<CEntitySkinnedMesh>> m_entities;
    std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> m_skeletons;
    std::vector<std::unique_ptr<CBlendTreeController>> m_trees;
};
} // namespace

TEST_F(BlendTreeFactory, EachOfTheElevenClassesMakesItsOwnController)
{
    struct SCase
    {
        int treeClass;
        std::string table;
        // Some cases compare typeid, which accepts the exact class only, and others use
        // dynamic_cast, which would also accept a class derived from the one named. The typeid
        // form is what shows that a plain simplified tree is not one of its more special kinds.
        std::function<bool(CBlendTreeController*)> isItsClass;
    };
    // The three animation groups may be empty, but the table still names a bone for each of them
    // and an idle clip; with these the camera reads without an error.
    const std::string camera = "{ Class = 64, Path = \"data/\", IdleAnimation = \"idle\", ShakeBone = \"spine\", "
                               "RollBone = \"spine\", MovementBone = \"spine\", ShakeAnimations = {}, "
                               "RollAnimations = {}, MovementAnimations = {} }";
    const SCase cases[] = {
        {3, FactoryTestSetsTable(3),
         [](CBlendTreeController* c) { return typeid(*c) == typeid(CNPCBlendTreeController); }},
        {5, FactoryTestSetsTable(5),
         [](CBlendTreeController* c) { return dynamic_cast<CFlyerBlendTreeController*>(c); }},
        {8, "{ Class = 8 }", [](CBlendTreeController* c) { return dynamic_cast<CPlayerBlendTreeController*>(c); }},
        {16, FactoryTestTable(16),
         [](CBlendTreeController* c) {
             return typeid(*c) == typeid(CSimplifiedBlendTreeController) && c->GetDefinition()->GetFSMs().Count() == 1;
         }},
        {48, FactoryTestTable(48),
         [](CBlendTreeController* c) { return dynamic_cast<CAnimatedSystemBlendTreeController*>(c); }},
        {64, camera, [](CBlendTreeController* c) { return dynamic_cast<CCameraBlendTreeController*>(c); }},
        {128, FactoryTestSetsTable(128),
         [](CBlendTreeController* c) { return typeid(*c) == typeid(CWingsBlendTreeController); }},
        {272, FactoryTestTable(272, "ProceduralTransformBone = \"spine\","),
         [](CBlendTreeController* c) { return dynamic_cast<CStationaryGunBlendTreeController*>(c); }},
        {513, FactoryTestSetsTable(513),
         [](CBlendTreeController* c) { return dynamic_cast<CBossBlendTreeController*>(c); }},
        {1024, FactoryTestSetsTable(1024),
         [](CBlendTreeController* c) { return dynamic_cast<CAttachmentBlendTreeController*>(c); }},
        {2064, FactoryTestTable(2064),
         [](CBlendTreeController* c) { return dynamic_cast<CCutsceneBlendTreeController*>(c); }},
    };
    // All controllers share m_agent and stay alive in m_trees until TearDown, so the definitions
    // pile up in the cache, each under its own table.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.treeClass);
        m_recorder.m_messages.clear();
        const CScriptObject table = ScriptValue(c.table);
        CBlendTreeController* tree = Make(m_agent, Skeleton("data\\rig"), table);
        // Has to stop the test on null: the checks below dereference the pointer, and typeid of a
        // dereferenced null pointer throws.
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(c.isItsClass(tree));
        // The controller must run on the cached definition itself, found again by the same table
        // object, and not on a private copy.
        EXPECT_EQ(tree->GetDefinition(), GBlendTreeFactory.FindDefinition(table));
        EXPECT_TRUE(m_recorder.Texts(LOG_ERROR).empty());
    }
}

TEST_F(BlendTreeFactory, OtherClassesAreRejectedAlthoughTheyShareItsBits)
{
    // A class is matched as a whole value and not by testing bits. 17 contains the 16 of the
    // simplified class, 2048 is 2064 without its 16, 32 is 48 without its 16, and 513 | 2 gives
    // 515, which holds both 513 and 3; none of them makes a tree.
    for (int treeClass : {0, 1, 32, 17, 2, 4, 2048, 513 | 2})
    {
        SCOPED_TRACE(treeClass);
        const CScriptObject table = ScriptValue(FactoryTestTable(treeClass));
        // Cleared after the table is built, so what follows was logged by the factory call alone.
        m_recorder.m_messages.clear();
        EXPECT_EQ(Make(m_agent, Skeleton("data\\rig"), table), nullptr);
        EXPECT_EQ(m_recorder.Texts(LOG_ERROR), std::vector<std::string>{FactoryTestInvalid});
        EXPECT_EQ(Logged().size(), 1u) << "nothing was read";

        m_recorder.m_messages.clear();
        // The preload returns nothing, so the rejection can be seen only in the log, here as a
        // warning, and in the cache that stays empty.
        CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", table);
        EXPECT_EQ(m_recorder.Texts(LOG_WARNING), std::vector<std::string>{FactoryTestInvalid});
        EXPECT_EQ(Logged().size(), 1u);
        EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 0u);
    }
    // A table without "Class" reads as class 0.
    m_recorder.m_messages.clear();
    EXPECT_EQ(Make(m_agent, Skeleton("data\\rig"), ScriptValue("{}")), nullptr);
    EXPECT_EQ(m_recorder.Texts(LOG_ERROR), std::vector<std::string>{FactoryTestInvalid});
}

TEST_F(BlendTreeFactory, AValueThatIsNoTableDoesNothingSilently)
{
    // With a mesh in place, the form that takes a skeleton name cannot fail for want of one; the
    // value alone has to be the reason for the null.
    GiveSkinnedMesh(m_agent, "data\\rig");
    // "[16]" is the closest miss: an array that holds a valid class number but is still no table.
    // Unlike a table with a wrong class, none of these values logs a line.
    for (const char* value : {"7", "\"data/rig\"", "null", "[16]"})
    {
        SCOPED_TRACE(value);
        m_recorder.m_messages.clear();
        const CScriptObject notTable = ScriptValue(value);
        EXPECT_EQ(Make(m_agent, Skeleton("data\\rig"), notTable), nullptr);
        EXPECT_EQ(GBlendTreeFactory.CreateBlendTree(&m_agent, String("data\\rig"), notTable), nullptr);
        CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", notTable);
        EXPECT_TRUE(Logged().empty());
        EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 0u);
    }
}

TEST_F(BlendTreeFactory, AgentsWithDifferentSkeletonsShareTheFirstRequestsDefinition)
{
    const CScriptObject table = ScriptValue(FactoryTestTable(16));
    // The first request uses rig2 and the later ones rig, so the resource check further down can
    // tell whose skeleton the shared definition was read for.
    CAnimAnimatedSkeleton* first = Skeleton("data\\rig2");
    CBlendTreeController* a = Make(m_agent, first, table);
    CBlendTreeController* b = Make(m_other, Skeleton("data\\rig"), table);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The name form with a third skeleton name shares it too.
    CMoveAgent third;
    third.m_id = 44;
    GiveSkinnedMesh(third, "data\\rig");
    // The name form takes no skeleton pointer and needs the agent to control a skinned mesh, which
    // was given just above.
    m_trees.emplace_back(GBlendTreeFactory.CreateBlendTree(&third, String("data\\rig"), table));
    ASSERT_NE(m_trees.back(), nullptr);

    const CBlendTreeControllerDefinition* shared = a->GetDefinition();
    EXPECT_EQ(b->GetDefinition(), shared);
    EXPECT_EQ(m_trees.back()->GetDefinition(), shared);
    EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 1u);
    // One per living controller: a, b and the third agent's. This count is what protects a
    // definition from the clears.
    EXPECT_EQ(shared->m_instanceCount, 3);
    EXPECT_EQ(shared->GetSkeleton()->GetResource(), first->GetResource()) << "read for the first skeleton";
    // Each controller runs its own copy on its own skeleton.
    EXPECT_TRUE(b->PlayAnimation(String("Walk")));
    EXPECT_TRUE(b->IsAnimationPlaying(String("Walk")));
    EXPECT_FALSE(a->IsAnimationPlaying(String("Walk")));
    m_trees.clear();
    // The pointer may still be read here because the cache keeps the definition when its last
    // controller goes; only a clear or a shutdown takes it away.
    EXPECT_EQ(shared->m_instanceCount, 0);
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), shared) << "cached until a clear";
    third.ControlEntity(nullptr); // the entity is the fixture's
}

TEST_F(BlendTreeFactory, ACachingPhaseKeepsWhatItAskedForAndWhatControllersUse)
{
    // One table for each fate: wanted gets marked in the phase, dropped is neither marked nor
    // used, and used has a living controller but no mark. Their classes differ, but the fate
    // depends on mark and use count only.
    const CScriptObject wanted = ScriptValue(FactoryTestTable(16));
    const CScriptObject dropped = ScriptValue(FactoryTestTable(2064));
    const CScriptObject used = ScriptValue(FactoryTestTable(48));
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", wanted);
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", dropped);
    ASSERT_NE(Make(m_agent, Skeleton("data\\rig"), used), nullptr);
    EXPECT_FALSE(GBlendTreeFactory.FindDefinition(used)->m_keepMark) << "first made for a controller";
    EXPECT_FALSE(GBlendTreeFactory.FindDefinition(wanted)->m_keepMark) << "preloaded outside a phase";
    // Kept to compare later: an unchanged address shows that the request inside the phase reused
    // the definition instead of making a new one.
    const CBlendTreeControllerDefinition* wantedDefinition = GBlendTreeFactory.FindDefinition(wanted);

    CBlendTreeFactory::BeginCacheing();
    EXPECT_TRUE(GBlendTreeFactory.IsCaching());
    // Already cached: only marked, not read again.
    m_recorder.m_messages.clear();
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig2", wanted);
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(wanted), wantedDefinition);
    EXPECT_TRUE(wantedDefinition->m_keepMark);
    CBlendTreeFactory::EndCacheing();
    EXPECT_FALSE(GBlendTreeFactory.IsCaching());

    EXPECT_EQ(GBlendTreeFactory.FindDefinition(wanted), wantedDefinition) << "marked, without controllers";
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(dropped), nullptr);
    EXPECT_NE(GBlendTreeFactory.FindDefinition(used), nullptr) << "in use";
    // What is left is wanted, saved by its mark, and used, saved by its controller.
    EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 2u);

    // A second phase that does not ask for it lets it go; a second
    // BeginCacheing only restarts the marks.
    CBlendTreeFactory::BeginCacheing();
    // The first phase freed this definition, so the request reads it afresh and sets the mark at
    // once, unlike a preload made outside a phase.
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", dropped);
    EXPECT_TRUE(GBlendTreeFactory.FindDefinition(dropped)->m_keepMark) << "new during a phase";
    // Clears the mark just set on dropped; the mark of wanted already went with the BeginCacheing
    // before it. With no marks and no controllers left, both are freed by the EndCacheing that
    // follows, and only the one in use remains.
    CBlendTreeFactory::BeginCacheing();
    CBlendTreeFactory::EndCacheing();
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(wanted), nullptr);
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(dropped), nullptr);
    EXPECT_NE(GBlendTreeFactory.FindDefinition(used), nullptr);
}

TEST_F(BlendTreeFactory, ADefinitionInUseSurvivesEveryClearAndGoesAtTheFirstClearAfterItsLastController)
{
    struct SClear
    {
        const char* name;
        void (*clear)();
    };
    // Plain function pointers suffice, since a lambda without captures converts to one. The last
    // entry matters because its BeginCacheing also resets the marks before the end.
    const SClear clears[] = {
        {"EndCacheing", &CBlendTreeFactory::EndCacheing},
        {"ClearCache", &CBlendTreeFactory::ClearCache},
        {"a whole phase",
         []
         {
             CBlendTreeFactory::BeginCacheing();
             CBlendTreeFactory::EndCacheing();
         }},
    };
    for (const SClear& c : clears)
    {
        SCOPED_TRACE(c.name);
        // A new table object in each round gives a new cache entry, so no round depends on what
        // the previous one left.
        const CScriptObject table = ScriptValue(FactoryTestTable(16));
        CBlendTreeController* first = Make(m_agent, Skeleton("data\\rig"), table);
        CBlendTreeController* second = Make(m_other, Skeleton("data\\rig"), table);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const CBlendTreeControllerDefinition* definition = GBlendTreeFactory.FindDefinition(table);
        // All three clears run while two controllers are alive, and the definition has to outlast
        // each of them.
        for (const SClear& other : clears)
            other.clear();
        EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), definition);
        // Removes the first controller. m_trees holds exactly two entries here, because each round
        // ends with it empty, so end() - 2 is the first and the second stays.
        m_trees.erase(m_trees.end() - 2);
        c.clear();
        EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), definition) << "one controller left";
        // The use count is now zero, yet the definition stays: the last controller's end does not
        // free a cached definition, the next clear does.
        m_trees.clear();
        EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), definition) << "no clear yet";
        c.clear();
        EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), nullptr);
    }
}

TEST_F(BlendTreeFactory, ClearCacheFreesMarkedDefinitionsTooAndKeepsThePhase)
{
    const CScriptObject table = ScriptValue(FactoryTestTable(16));
    CBlendTreeFactory::BeginCacheing();
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", table);
    ASSERT_NE(GBlendTreeFactory.FindDefinition(table), nullptr);
    // EndCacheing would have spared this definition for its mark. ClearCache looks at the use
    // count only, and leaves the phase open.
    CBlendTreeFactory::ClearCache();
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), nullptr);
    EXPECT_TRUE(GBlendTreeFactory.IsCaching());
}

TEST_F(BlendTreeFactory, EndCacheingWithoutBeginFreesTheUnmarkedDefinitionsNoControllerUses)
{
    // Three tables with equal text are three entries: the cache goes by the table object and not
    // by its contents, hence the count of 3 below.
    const CScriptObject kept = ScriptValue(FactoryTestTable(16));
    const CScriptObject preloaded = ScriptValue(FactoryTestTable(16));
    const CScriptObject madeForAController = ScriptValue(FactoryTestTable(16));
    CBlendTreeFactory::BeginCacheing();
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", kept);
    // The phase is over but the mark on kept stays set; only the next BeginCacheing would reset
    // it.
    CBlendTreeFactory::EndCacheing();
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", preloaded);
    ASSERT_NE(Make(m_agent, Skeleton("data\\rig"), madeForAController), nullptr);
    // Without this the third definition would survive because of its controller, and the test
    // could not show that being made for one gives no mark.
    m_trees.clear();
    ASSERT_EQ(GBlendTreeFactory.GetDefinitionCount(), 3u);

    CBlendTreeFactory::EndCacheing();
    EXPECT_NE(GBlendTreeFactory.FindDefinition(kept), nullptr) << "its mark is still set";
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(preloaded), nullptr);
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(madeForAController), nullptr);
}

TEST_F(BlendTreeFactory, ATableThatFailsToReadIsReadAgainOnEveryRequest)
{
    // The class is valid, so the factory gets as far as the reader, and it is the reader that
    // fails on the missing field.
    const CScriptObject table = ScriptValue("{ Class = 16 }");
    const std::string reader = "Simplified blend tree problem! No 'Animations' field defined.\n";
    // Each round asks twice, once for a controller and once as a preload. Were a failure cached,
    // the reader's message would be missing from the later requests.
    for (int request = 0; request < 2; ++request)
    {
        SCOPED_TRACE(request);
        m_recorder.m_messages.clear();
        EXPECT_EQ(Make(m_agent, Skeleton("data\\rig"), table), nullptr);
        // The order matters: the reader reports first, then the factory reports that it has no
        // tree to give.
        EXPECT_EQ(m_recorder.Texts(LOG_ERROR), (std::vector<std::string>{reader, FactoryTestInvalid}));
        m_recorder.m_messages.clear();
        CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", table);
        EXPECT_EQ(m_recorder.Texts(LOG_ERROR), std::vector<std::string>{reader}) << "read again, no factory line";
        EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 0u);
    }
}

TEST_F(BlendTreeFactory, AControllerThatFailsToInitialiseIsDestroyedAndTheDefinitionStays)
{
    const std::string critical = "Blend tree controller critical problem (id: 42)!\n";
    const CScriptObject table = ScriptValue(FactoryTestTable(16));
    struct SCase
    {
        const char* what;
        std::function<CBlendTreeController*()> make;
    };
    // The two ways to end up without a skeleton: a null pointer passed in, or the name form for an
    // agent that controls no entity. Both get past the reading of the table and fail in the
    // controller's initialisation.
    const SCase cases[] = {
        {"no skeleton", [&] { return GBlendTreeFactory.CreateBlendTree(&m_agent, nullptr, table); }},
        {"no skinned mesh", [&] { return GBlendTreeFactory.CreateBlendTree(&m_agent, String("data\\rig"), table); }},
    };
    // A healthy controller of the other agent holds the count at 1, so a failed controller that
    // was not destroyed would show up as 2. It also puts the definition in the cache, so the
    // failing calls log nothing about reading.
    ASSERT_NE(Make(m_other, Skeleton("data\\rig"), table), nullptr);
    const CBlendTreeControllerDefinition* definition = GBlendTreeFactory.FindDefinition(table);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_recorder.m_messages.clear();
        EXPECT_EQ(c.make(), nullptr);
        EXPECT_EQ(m_recorder.Texts(LOG_ERROR), (std::vector<std::string>{critical, FactoryTestInvalid}));
        EXPECT_EQ(GBlendTreeFactory.FindDefinition(table), definition);
        EXPECT_EQ(definition->m_instanceCount, 1) << "the failed controller is gone";
    }
    // Without an agent there is nothing to make a controller for.
    m_recorder.m_messages.clear();
    EXPECT_EQ(GBlendTreeFactory.CreateBlendTree(nullptr, Skeleton("data\\rig"), table), nullptr);
    // Only the factory's line: the controller's own message is absent, as no controller got as far
    // as initialising.
    EXPECT_EQ(m_recorder.Texts(LOG_ERROR), std::vector<std::string>{FactoryTestInvalid});
}

TEST_F(BlendTreeFactory, ACachedDefinitionOfAnotherClassMakesNoController)
{
    // The script changed the table's class after the definition was read.
    GSquirrel.RunCode(("::q_Changed <- " + FactoryTestTable(16) + ";").c_str());
    CScriptObject table = GSquirrel.m_rootTable.GetSubElement("q_Changed");
    ASSERT_NE(Make(m_agent, Skeleton("data\\rig"), table), nullptr);
    // The table object is the same, so its cached definition is still found, but that one was read
    // as class 16 while the table now asks for 2064. The request ends in null instead of a
    // controller on a definition of the wrong kind.
    table.Set("Class", 2064);
    m_recorder.m_messages.clear();
    EXPECT_EQ(Make(m_other, Skeleton("data\\rig"), table), nullptr);
    EXPECT_EQ(m_recorder.Texts(LOG_ERROR), std::vector<std::string>{FactoryTestInvalid});
}

TEST_F(BlendTreeFactory, ShutdownBeforeTheAgentsLeavesEachDefinitionToItsLastController)
{
    const CScriptObject table = ScriptValue(FactoryTestTable(16));
    // A second definition without a controller, so that the shutdown meets both kinds: one it can
    // free and one still in use.
    CBlendTreeFactory::CreateBlendTreeDefinition("data\\rig", ScriptValue(FactoryTestTable(2064)));
    CAnimAnimatedSkeleton* skeleton = Skeleton("data\\rig");
    CBlendTreeController* first = Make(m_agent, skeleton, table);
    CBlendTreeController* second = Make(m_other, Skeleton("data\\rig"), table);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    CBlendTreeFactory::Shutdown();
    // The cache is empty although two controllers still use a definition. From here on it can be
    // reached only through them.
    EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 0u);
    // The controllers still run on their definition: its machines, states
    // and animations.
    m_clock.m_step = 0.1f;
    m_clock.m_time += 0.1f;
    EXPECT_TRUE(first->PlayAnimation(String("Walk")));
    first->Update();
    skeleton->Tick(0.1f);
    EXPECT_TRUE(first->IsAnimationPlaying(String("Walk")));
    m_trees.erase(m_trees.begin());
    // Went from 2 to 1 with the first controller, so the definition has not been deleted and its
    // machine can still be read below.
    EXPECT_EQ(second->GetDefinition()->m_instanceCount, 1);
    EXPECT_TRUE(second->PlayAnimation(String("Walk")));
    EXPECT_EQ(second->GetFSM(0)->GetDefinition()->GetStatesCount(), 4) << "two states and the custom slot's";
    m_trees.clear(); // the last one deletes the definition
    // A new request reads the table anew.
    ASSERT_NE(Make(m_agent, Skeleton("data\\rig"), table), nullptr);
    EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 1u);
}

TEST_F(BlendTreeFactory, BehavioursSpawnOnTheSkeletonOfTheirSkinnedMesh)
{
    const CScriptObject table = ScriptValue(FactoryTestTable(16));
    CStaticAnimableBehavior behavior;
    m_recorder.m_messages.clear();
    EXPECT_FALSE(behavior.SpawnBlendTreeController(m_agent, table)) << "no entity";
    EXPECT_TRUE(Logged().empty()) << "the factory is not asked";
    EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 0u);

    // Uses rig2 so that the resource check below would notice a definition read for the other rig.
    GiveSkinnedMesh(m_agent, "data\\rig2");
    // Declared after behavior and so destroyed before it, also when an ASSERT leaves the test
    // early. The agent therefore never keeps a pointer to a behaviour that is gone.
    struct SRestore // the agent lets the behaviour go before it does
    {
        CMoveAgent& agent;
        CMovementBehavior* previous;
        ~SRestore() { agent.m_behavior = previous; }
    } restore{m_agent, m_agent.m_behavior};
    m_agent.m_behavior = &behavior;
    // The behaviour was put in by writing the member directly, so the agent has to be told to work
    // out anew whether it needs updates.
    m_agent.OnBehaviorUpdateabilityChanged();
    EXPECT_FALSE(m_agent.GetIsUpdateable()) << "no tree yet";
    ASSERT_TRUE(behavior.SpawnBlendTreeController(m_agent, table));
    EXPECT_FALSE(m_agent.GetIsUpdateable()) << "this tree does not ask to be updated";
    CBlendTreeController* tree = behavior.GetBlendTreeController();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSkeleton(), m_entities.back()->GetSkeleton());
    EXPECT_EQ(tree->GetDefinition()->GetSkeleton()->GetResource(), m_entities.back()->GetSkeleton()->GetResource())
        << "read for the skinned mesh's skeleton";

    // A second spawn replaces the first; a failing one keeps it.
    const CScriptObject other = ScriptValue(FactoryTestTable(2064));
    // The old controller is destroyed here, so the pointer in tree must not be used any more. Its
    // definition stays cached with a count of 0, as checked below.
    ASSERT_TRUE(behavior.SpawnBlendTreeController(m_agent, other));
    EXPECT_NE(dynamic_cast<CCutsceneBlendTreeController*>(behavior.GetBlendTreeController()), nullptr);
    EXPECT_TRUE(m_agent.GetIsUpdateable()) << "the agent ticks its new tree";
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(table)->m_instanceCount, 0);
    // Class 1 is rejected before anything is replaced, so the cutscene tree and its count of 1
    // remain.
    EXPECT_FALSE(behavior.SpawnBlendTreeController(m_agent, ScriptValue("{ Class = 1 }")));
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(other)->m_instanceCount, 1);
    behavior.SetBlendTree(nullptr);
}

TEST_F(BlendTreeFactory, ScriptsPreloadAndClearThroughTheScriptClass)
{
    BlendTreeFactoryScript::RegisterClass();
    // The constants are exported into Squirrel's const table: it is pushed, captured from the top
    // of the stack as an object, and popped again to leave the stack balanced. This has to come
    // before RunCode, since Squirrel resolves constants and enumerations when it compiles a
    // script.
    sq_pushconsttable(SquirrelVM::_VM);
    CExporterImplRuntime exporter(CScriptObject::CopyFromStack(-1));
    sq_poptop(SquirrelVM::_VM);
    BlendTreeFactoryScript::ExportConstants(exporter);

    // The script preloads q_Other before the phase and q_Door inside it, so EndCacheing frees the
    // first and keeps the second by its mark. In the raw string the doubled backslash reaches
    // Squirrel as written, and Squirrel turns it into a single one.
    ASSERT_TRUE(GSquirrel.RunCode(R"SQ(
::q_Door <- { Class = EBlendTreeClasses.SIMPLIFIED, Path = "data/", Animations = { Rest = "idle" } };
::q_Other <- { Class = EBlendTreeClasses.CUTSCENE, Path = "data/", Animations = { Rest = "idle" } };
::q_Classes <- [EBlendTreeClasses.NPC, EBlendTreeClasses.FLYER, EBlendTreeClasses.PLAYER,
    EBlendTreeClasses.ANIMATED_SYSTEM, EBlendTreeClasses.CAMERA, EBlendTreeClasses.WINGS,
    EBlendTreeClasses.STATIONARY_GUN, EBlendTreeClasses.BOSS, EBlendTreeClasses.ATTACHMENT];
CBlendTreeFactory.CreateBlendTreeDefinition("data\\rig", ::q_Other);
CBlendTreeFactory.BeginCacheing();
CBlendTreeFactory.CreateBlendTreeDefinition("data\\rig", ::q_Door);
CBlendTreeFactory.EndCacheing();
)SQ")) << GSquirrel.GetLastError();
    const CScriptObject classes = GSquirrel.m_rootTable.GetSubElement("q_Classes");
    // In the order of the names in q_Classes; the two classes missing here, SIMPLIFIED and
    // CUTSCENE, are used by the script's own tables.
    const int expected[] = {3, 5, 8, 48, 64, 128, 272, 513, 1024};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(classes.GetInt(i), expected[i]) << i;
    const CScriptObject door = GSquirrel.m_rootTable.GetSubElement("q_Door");
    const CBlendTreeControllerDefinition* definition = GBlendTreeFactory.FindDefinition(door);
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(definition->m_keepMark);
    EXPECT_EQ(GBlendTreeFactory.FindDefinition(GSquirrel.m_rootTable.GetSubElement("q_Other")), nullptr);
    // A controller made from C++ finds the definition that the script preloaded, because both use
    // the same table object.
    EXPECT_EQ(Make(m_agent, Skeleton("data\\rig"), door)->GetDefinition(), definition);

    // ClearCache spares definitions in use, so the controller has to go first for the count to
    // reach 0.
    m_trees.clear();
    ASSERT_TRUE(GSquirrel.RunCode("CBlendTreeFactory.ClearCache();"));
    EXPECT_EQ(GBlendTreeFactory.GetDefinitionCount(), 0u);
}

// --- The sample creature tables over the kit writer's humanoid ---

namespace
{
// The name of the state a machine is in, or "-" when the tree has no such machine or the machine
// is in no valid state. IsState is asked before GetState, so an invalid index is never looked up.
std::string FactoryTestCurrentState(const CBlendTreeController& tree, const char* machine)
{
    const CBlendTreeFSM* fsm = tree.GetFSM(tree.GetFSMId(String(machine)));
    if (!fsm || !fsm->GetDefinition()->IsState(fsm->GetCurrentState()))
        return "-";
    return fsm->GetDefinition()->GetState(fsm->GetCurrentState()).GetName().c_str();
}
} // namespace

TEST_F(BlendTreeFactory, TheSampleCreatureTablesRunThroughTheFactory)
{
    // The sample tables refer to their rig and clips by these paths, so the generated fixture
    // files are placed there in memory.
    AddFile("data\\meshes\\humanoid.hkt", AnimationTest::FixtureFile("humanoid"));
    for (const char* clip : {"idle", "walk", "run", "turn", "turnright"})
        AddFile(std::string("data\\animations\\humanoid\\") + clip + ".hkt",
                AnimationTest::FixtureFile((std::string("humanoid_") + clip).c_str()));
    struct SCase
    {
        const char* file;
        const char* table;
        int treeClass;
        const char* setsMachine; // the machine whose states are the sets
        const char* otherSet;
        // Makes a new behaviour for the case with its movement already set, so the weights the
        // tree derives from it are known in advance. For the npc, a movement of 0.5 times 10 gives
        // 5.0 on weight 8.
        std::function<std::unique_ptr<CMovementBehavior>()> behavior;
        std::vector<std::pair<unsigned, float>> weights; // master weights after the frames
    };
    const SCase cases[] = {
        {"npc.nut",
         "q_NPCBlendTree",
         3,
         "AnimSets",
         "Alert",
         []
         {
             auto npc = std::make_unique<CNPCMoveBehavior>();
             npc->SetSteeringMovement(Vec3(0.0f, 0.5f, 0.0f));
             npc->GetSteeringAgent().SetTurningState(0.5f);
             return std::unique_ptr<CMovementBehavior>(std::move(npc));
         },
         {{8, 5.0f}}}, // 10 per unit of the steering's movement
        {"flyer.nut",
         "q_FlyerBlendTree",
         5,
         "AnimSets",
         "Glide",
         []
         {
             auto flyer = std::make_unique<CFlyerMovementBehavior>();
             flyer->InternalSetCurrentVelocity(Vec3(0.0f, 0.5f, 0.0f));
             flyer->m_currentTurningRate = -1.0f;
             return std::unique_ptr<CMovementBehavior>(std::move(flyer));
         },
         {{0, 0.5f}, {1, -1.0f}}}, // half the maximum speed, turning left
        {"attachment.nut",
         "q_AttachmentBlendTree",
         1024,
         "Root",
         "Carried",
         [] { return std::unique_ptr<CMovementBehavior>(std::make_unique<CStaticAnimableBehavior>()); },
         {{0, 0.0f}}}, // no parent to follow
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(IRONVALE_SOURCE_DATA) + "/scripts/blendtrees/" + c.file);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened leaves the text empty, so a wrong path stops the test here
        // instead of running an empty script.
        ASSERT_FALSE(text.str().empty());
        ASSERT_TRUE(GSquirrel.RunCode(text.str().c_str())) << GSquirrel.GetLastError();
        const CScriptObject table = GSquirrel.m_rootTable.GetSubElement(c.table);
        ASSERT_TRUE(table.IsTable());
        EXPECT_EQ(table.GetInt("Class"), c.treeClass);

        std::unique_ptr<CMovementBehavior> behavior = c.behavior();
        CMoveAgent agent;
        agent.m_id = 50;
        agent.m_behavior = behavior.get();
        GiveSkinnedMesh(agent, "data\\meshes\\humanoid");
        CAnimAnimatedSkeleton* skeleton = m_entities.back()->GetSkeleton();
        // Drops what loading the script and making the mesh logged, so the checks below judge only
        // the reading of the table and the start of the tree.
        m_recorder.m_messages.clear();
        // The cast goes sideways, from the movement behaviour to its blend-tree owner side. Being
        // a cast to a reference, it throws if the behaviour is no such owner.
        ASSERT_TRUE(dynamic_cast<CBlendTreeOwner&>(*behavior).SpawnBlendTreeController(agent, table));
        CBlendTreeController* tree = behavior->GetBlendTreeController();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(m_recorder.Texts(LOG_WARNING).empty());
        EXPECT_TRUE(m_recorder.Texts(LOG_ERROR).empty());
        EXPECT_EQ(tree->GetDefinition(), GBlendTreeFactory.FindDefinition(table));
        const SDefinitionClips clips = DefinitionClipsBound(*tree->GetDefinition());
        // Without a lower bound, a table that yielded no clips would pass the next check as 0
        // equal to 0.
        EXPECT_GE(clips.leaves, 4);
        EXPECT_EQ(clips.bound, clips.leaves) << "every clip binds";
        EXPECT_EQ(FactoryTestCurrentState(*tree, c.setsMachine), "Default");

        // Frames 0 to 7 run in the Default set. The switch at frame 8 leaves 12 frames of 1/30
        // second, 0.4 seconds, for the machine to arrive in the other set.
        for (int frame = 0; frame < 20; ++frame)
        {
            if (frame == 8)
            {
                EXPECT_TRUE(tree->SetAnimationSet(String(c.otherSet)));
            }
            m_clock.m_step = 1.0f / 30.0f;
            m_clock.m_time += m_clock.m_step;
            // A flyer's own tick stops short without a flyer zone: its tree
            // is updated alone.
            if (dynamic_cast<CFlyerMovementBehavior*>(behavior.get()))
                tree->Update();
            else
                behavior->PrePhysicsTick();
            // The skeleton moves on only after the tree has been updated for this frame, and by
            // the same step as the clock; sampling comes last.
            skeleton->Tick(m_clock.m_step);
            skeleton->Sample(nullptr, false);
        }
        EXPECT_EQ(FactoryTestCurrentState(*tree, c.setsMachine), c.otherSet);
        for (const auto& [index, value] : c.weights)
            EXPECT_NEAR(skeleton->GetBlendTreeMasterWeight(index), value, 1e-4f) << index;
        EXPECT_TRUE(m_recorder.Texts(LOG_ERROR).empty());
        behavior.reset(); // with its tree, before the skeleton
        // The local agent lets go of the entity before pop_back deletes it; this frees the mesh
        // made in this round and leaves m_entities as the round found it.
        agent.ControlEntity(nullptr);
        m_entities.pop_back();
    }
}
