// Resource managers: lookup and creation, names as text against paths, the
// default resource for failed paths, auto-ticking, statistics, reloading all
// shaders and shutdown with its report of resources still held.
#include "engine/resource/ResourceManager.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Events = std::vector<std::string>;
using ResourceManager = CResourceTest;

// Compares whole event texts, so "Create missing3" would not count an event for "Create
// missing30". The event list is static and shared by all probe resources, whichever manager made
// them.
size_t CountEvents(const char* event)
{
    return std::count(CProbeRes::s_events.begin(), CProbeRes::s_events.end(), std::string(event));
}

TEST_F(ResourceManager, NamesDifferingInCaseOrSlashShareOneResourcePathsDoNot)
{
    CResourceManager<CProbeRes> manager("");
    // A name given as String is brought to lower case with backslashes before the lookup, so this
    // one and the next both become data\textures\rock. The second call is a hit and only raises
    // the count to 2.
    CProbeRes* first = manager.GetRes(String("Data\\Textures/Rock"), 0);
    CProbeRes* second = manager.GetRes(String("data/textures/rock"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(manager.GetResources().Count(), 1u);
    EXPECT_EQ(CountEvents("Create data\\textures\\rock"), 1u);

    // A ready-made CPath is used as it is. Its capitals make it a different key, so the manager
    // creates a second resource beside the first.
    CProbeRes* upper = manager.GetRes(CProbeRes::MakePath("Data\\Textures\\Rock"), 0);
    EXPECT_NE(upper, first);
    EXPECT_EQ(manager.GetResources().Count(), 2u);
    manager.Shutdown();
}

TEST_F(ResourceManager, AHitAddsARegisteredReferenceWithoutCreating)
{
    // An empty default path means that this manager has no fallback resource.
    CResourceManager<CProbeRes> manager("");
    const CPath path = CProbeRes::MakePath("mesh");
    CProbeRes* res = manager.GetRes(path, 0);
    // The first reference triggers GPULoad, which is why it follows Create within the same GetRes
    // call.
    EXPECT_EQ(CProbeRes::s_events, (Events{"Create mesh", "GPULoad mesh"}));
    EXPECT_EQ(res->GetRefCount(), 1);
    // The second argument differs from that of the first call, yet the same resource comes back:
    // only the path decides the lookup.
    EXPECT_EQ(manager.GetRes(path, 5), res);
    EXPECT_EQ(res->GetRefCount(), 2);
    EXPECT_EQ(CountEvents("Create mesh"), 1u);
    EXPECT_EQ(manager.FindRes(path), res);
    EXPECT_EQ(manager.FindRes(CProbeRes::MakePath("other")), nullptr);
    // FindRes neither creates nor adds a reference, so the count is still the 2 left by the two
    // GetRes calls.
    EXPECT_EQ(res->GetRefCount(), 2);
    manager.Shutdown();
}

TEST_F(ResourceManager, FailedPathsGetTheDefaultRegisteredUnderThem)
{
    // Ten different names fail here and share one fallback. The manager then holds ten entries
    // that point at one object, and each GetRes has added one reference to it.
    CResourceManager<CProbeRes> manager("generic");
    std::vector<CProbeRes*> results;
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = "missing" + std::to_string(i);
        CProbeRes::s_failing.insert(name);
        results.push_back(manager.GetRes(String(name.c_str()), 0));
    }
    CProbeRes* fallback = results[0];
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(manager.IsDefaultRes(fallback));
    EXPECT_STREQ(fallback->GetPath().AsString().c_str(), "generic");
    for (CProbeRes* res : results)
        EXPECT_EQ(res, fallback);
    EXPECT_EQ(fallback->GetRefCount(), 10);
    EXPECT_EQ(manager.GetResources().Count(), 10u);
    EXPECT_EQ(CountEvents("Create generic"), 1u);

    // The failed path is a hit from now on: no new attempt.
    CProbeRes::s_failing.clear();
    // Creation would succeed now, so receiving the fallback again shows that the entry stored
    // under missing3 answered, not a new attempt. This is the eleventh reference to the fallback.
    EXPECT_EQ(manager.GetRes(String("missing3"), 0), fallback);
    EXPECT_EQ(CountEvents("Create missing3"), 1u);

    TDynArray<CResStats> stats;
    manager.GetMemStats(stats);
    // Statistics are given per registered path, so the shared fallback appears ten times.
    EXPECT_EQ(stats.Count(), 10u);
    CProbeRes::s_events.clear();
    manager.Shutdown();
    // Shutdown has to destroy the shared object once although ten entries lead to it; destroying
    // per entry would free it repeatedly. The references still out on the fallback are not
    // reported as errors.
    EXPECT_EQ(CProbeRes::s_events, (Events{"Destroy generic"}));
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
    EXPECT_EQ(manager.GetResources().Count(), 0u);
}

TEST_F(ResourceManager, WithoutADefaultAFailedPathIsTriedAgain)
{
    CResourceManager<CProbeRes> manager("");
    CProbeRes::s_failing.insert("bad");
    EXPECT_EQ(manager.GetRes(String("bad"), 0), nullptr);
    EXPECT_EQ(manager.GetRes(String("bad"), 0), nullptr);
    // With no fallback nothing is stored under the failed path, so the second request runs Create
    // again instead of finding a remembered null.
    EXPECT_EQ(CountEvents("Create bad"), 2u);
    EXPECT_EQ(manager.GetResources().Count(), 0u);
    EXPECT_EQ(manager.GetDefaultRes(), nullptr);
}

TEST_F(ResourceManager, ADefaultThatCannotBeMadeIsTriedAgainLater)
{
    CResourceManager<CProbeRes> manager("generic");
    // Both the requested resource and the fallback fail at first. GetRes then returns null and
    // registers nothing, which leaves the way open for the second request: bad fails again,
    // generic succeeds, and "Create generic" has been recorded twice.
    CProbeRes::s_failing = {"bad", "generic"};
    EXPECT_EQ(manager.GetRes(String("bad"), 0), nullptr);
    EXPECT_EQ(manager.GetResources().Count(), 0u);
    CProbeRes::s_failing = {"bad"};
    CProbeRes* fallback = manager.GetRes(String("bad"), 0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(manager.IsDefaultRes(fallback));
    EXPECT_EQ(CountEvents("Create generic"), 2u);
    manager.Shutdown();
}

TEST_F(ResourceManager, TheDefaultPathAskedForByNameIsAResourceOfItsOwn)
{
    CResourceManager<CProbeRes> manager("generic");
    CProbeRes* fallback = manager.GetDefaultRes();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetRefCount(), 1);
    // The fallback is not registered under its own path, so asking for generic by name misses and
    // creates a separate resource. IsDefaultRes therefore tells the two apart by object, not by
    // path.
    CProbeRes* named = manager.GetRes(String("generic"), 0);
    EXPECT_NE(named, fallback);
    EXPECT_FALSE(manager.IsDefaultRes(named));
    EXPECT_TRUE(manager.IsDefaultRes(fallback));
    manager.Shutdown();
}

TEST_F(ResourceManager, OnlyCreatedTickableResourcesJoinTheAutoTickList)
{
    CResourceManager<CProbeRes> manager("generic");
    // The fallback is marked tickable as well, to show that being handed out for missing does not
    // put it on the list. The second request for anim is a hit and adds no second entry, which
    // leaves a count of 1.
    CProbeRes::s_tickable = {"anim", "generic"};
    CProbeRes::s_failing = {"missing"};
    CProbeRes* anim = manager.GetRes(String("anim"), 0);
    manager.GetRes(String("still"), 0);
    manager.GetRes(String("missing"), 0);
    manager.GetRes(String("anim"), 0);
    ASSERT_EQ(manager.GetAutoTickList().Count(), 1u);
    EXPECT_EQ(manager.GetAutoTickList()[0], anim);
    manager.Shutdown();
    EXPECT_EQ(manager.GetAutoTickList().Count(), 0u);
}

// A resource whose first reference asks the same manager for another path:
// the inner one is registered first, the outer after its AddRef returned.
CResourceManager<CProbeRes>* s_reentered = nullptr;

TEST_F(ResourceManager, AFirstReferenceMayAskTheSameManagerAgain)
{
    CResourceManager<CProbeRes> manager("");
    s_reentered = &manager;
    // The hook runs inside the GetRes call for outer, before outer is registered, so the nested
    // request changes the manager's map halfway through that call. The lambda captures nothing and
    // reaches the manager through s_reentered.
    CProbeRes::s_onGPULoad = [](CProbeRes& res)
    {
        if (std::string(res.GetPath().AsString().c_str()) == "outer")
            res.AddDependency(s_reentered->GetRes(String("inner"), 0));
    };
    CProbeRes* outer = manager.GetRes(String("outer"), 0);
    CProbeRes* inner = manager.FindRes(CProbeRes::MakePath("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(manager.FindRes(CProbeRes::MakePath("outer")), outer);
    // The reference taken by the nested GetRes passes to outer through AddDependency, which adds
    // none of its own. Releasing outer's only reference therefore brings inner to 0.
    EXPECT_EQ(inner->GetRefCount(), 1);
    outer->RemoveRef(0);
    EXPECT_EQ(inner->GetRefCount(), 0);
    manager.Shutdown();
    // The manager is local to this test, so the pointer must not keep its address.
    s_reentered = nullptr;
}

TEST_F(ResourceManager, ShutdownReportsHeldResourcesAndDestroysAll)
{
    CResourceManager<CProbeRes> manager("generic");
    CProbeRes* held = manager.GetRes(String("held"), 0);
    manager.GetRes(String("held"), 0);
    held->AddScriptRef();
    CProbeRes* released = manager.GetRes(String("released"), 0);
    // At zero references the resource stays registered, so Shutdown still has it to destroy but
    // has nothing to report about it.
    released->RemoveRef(0);
    CProbeRes::s_failing = {"missing"};
    manager.GetRes(String("missing"), 0);
    CProbeRes::s_events.clear();
    manager.Shutdown();
    // Only held is reported, with its two GetRes references and its script reference counted
    // separately. The fallback is also still referenced, through missing, but stays out of the
    // report.
    EXPECT_EQ(Logged(LOG_ERROR), (Events{"Resource with references: held (2 refs, 1 script refs)\n"}));
    EXPECT_EQ(CountEvents("Destroy held"), 1u);
    EXPECT_EQ(CountEvents("Destroy released"), 1u);
    EXPECT_EQ(CountEvents("Destroy generic"), 1u);
    // Shutdown destroys a held resource directly, without a GPUUnload event first.
    EXPECT_EQ(CountEvents("GPUUnload held"), 0u);
    EXPECT_EQ(manager.GetResources().Count(), 0u);
}

TEST_F(ResourceManager, LoadAllRecreatesEveryEntryAndLoadsTheReferenced)
{
    CResourceManager<CProbeRes> manager("");
    manager.GetRes(String("kept"), 0);
    manager.GetRes(String("dropped"), 0)->RemoveRef(0);
    CProbeRes::s_events.clear();
    manager.LoadAll();
    // Sorting makes the check independent of the order in which LoadAll visits the entries.
    // dropped has no references left, so it is created again but not loaded to the GPU.
    std::sort(CProbeRes::s_events.begin(), CProbeRes::s_events.end());
    EXPECT_EQ(CProbeRes::s_events, (Events{"Create dropped", "Create kept", "GPULoad kept"}));
    manager.Shutdown();
}

// A global built right after the managers' place in the start-up order finds
// them built (storage of globals is zero until their constructor runs).
struct SManagersBuilt
{
    // Component counts of 1 and 3 can only come from default paths that have already been
    // constructed.
    bool built = GTexRes.GetDefaultPath().GetComponentCount() == 1 &&
                 GMaterialRes.GetDefaultPath().GetComponentCount() == 3 &&
                 GGeomRes.GetDefaultPath().GetComponentCount() == 0;
};
// Lower init_priority numbers are constructed first, and globals without the attribute come after
// all that have one. The answer has to be stored during start-up, because by the time a test runs
// every global is built and the question would prove nothing.
__attribute__((init_priority(136))) SManagersBuilt GManagersBuilt;

TEST(ResourceManagers, AreBuiltBeforeTheCommandRegistry) { EXPECT_TRUE(GManagersBuilt.built); }

// The engine's texture manager over the texture repository: a name without a
// file is served by "generic".
TEST_F(ResourceManager, TextureNamesWithoutAFileGetTheGenericTexture)
{
    AddTexture("generic", "data/textures/generic.dds");
    AddTexture("rock", "data/textures/rock.dds");
    AddTexture("gone", "data/textures/gone.dds", false);
    CTextureRes* rock = GTexRes.GetRes(String("Rock"), 0);
    ASSERT_NE(rock, nullptr);
    EXPECT_FALSE(GTexRes.IsDefaultRes(rock));
    // The names fail in different ways: gone is listed in the repository but its file is missing,
    // and nothing is not listed at all. The repeated gone finds the fallback already registered
    // under it.
    for (const char* name : {"gone", "nothing", "gone"})
    {
        CTextureRes* texture = GTexRes.GetRes(String(name), 0);
        EXPECT_TRUE(GTexRes.IsDefaultRes(texture)) << name;
        EXPECT_STREQ(texture->GetPath().AsString().c_str(), "generic");
    }
    GTexRes.Shutdown();
}
} // namespace
