// The resource base: reference counts and what the first and last reference
// do, dependencies, reloading, statistics and the statistics line.
#include "engine/resource/EngineRes.h"
#include "engine/resource/RenderingRes.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Events = std::vector<std::string>;
using EngineRes = CResourceTest;

// AddRef and RemoveRef return the new count. The render side loads on the step from 0 to 1 and
// unloads on the step from 1 to 0; the steps between leave it alone.
TEST_F(EngineRes, FirstAndLastReferenceLoadAndUnloadOnce)
{
    CProbeRes res("tex");
    EXPECT_EQ(res.AddRef(false, 0), 1);
    EXPECT_TRUE(res.IsGPULoaded());
    EXPECT_EQ(res.AddRef(true, 7), 2);
    EXPECT_EQ(res.RemoveRef(0), 1);
    EXPECT_TRUE(res.IsGPULoaded());
    EXPECT_EQ(res.RemoveRef(0), 0);
    EXPECT_FALSE(res.IsGPULoaded());
    // Both RemoveRef calls are recorded, even the one that just lowers 2 to 1, and the last one
    // comes before its GPUUnload.
    EXPECT_EQ(CProbeRes::s_events, (Events{"GPULoad tex", "RemoveRef tex", "RemoveRef tex", "GPUUnload tex"}));
    // Released, not gone: the next reference loads again.
    EXPECT_EQ(res.AddRef(true, 0), 1);
    EXPECT_TRUE(res.IsGPULoaded());
}

TEST_F(EngineRes, DependenciesAreReferencedOnlyByARegisteredFirstReference)
{
    const struct
    {
        bool registered;
        int dependencyCount;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases)
    {
        CEngineRes owner(CProbeRes::MakePath("mesh"));
        CEngineRes dependency(CProbeRes::MakePath("texture"));
        // The dependency's own reference sets a base of 1, so the registered case expects 2 and
        // the unregistered one 1.
        dependency.AddRef(false, 0);
        owner.AddDependency(&dependency);
        EXPECT_EQ(owner.AddRef(c.registered, 0), 1);
        EXPECT_EQ(dependency.GetRefCount(), 1 + c.dependencyCount) << c.registered;
        // A second reference never touches them.
        owner.AddRef(c.registered, 0);
        EXPECT_EQ(dependency.GetRefCount(), 1 + c.dependencyCount) << c.registered;
    }
}

TEST_F(EngineRes, LastReleaseGivesBackEachDependencyOnceInOrderAndFreesTheList)
{
    // The owner is given plain pointers, so the probes live on the heap, where growth of the
    // vector does not move them.
    std::vector<std::unique_ptr<CProbeRes>> dependencies;
    CEngineRes owner(CProbeRes::MakePath("mesh"));
    for (const char* name : {"a", "b", "c"})
    {
        dependencies.push_back(std::make_unique<CProbeRes>(name));
        dependencies.back()->AddRef(false, 0);
        owner.AddDependency(dependencies.back().get());
    }
    // Being unregistered, this first reference takes none on the dependencies. Each stays at the 1
    // it got above, so the owner's last release brings it to 0 and unloads it; with true here each
    // would hold 2 and no GPUUnload would follow.
    owner.AddRef(false, 0);
    owner.AddRef(true, 0);
    CProbeRes::s_events.clear();
    EXPECT_EQ(owner.RemoveRef(0), 1);
    EXPECT_TRUE(CProbeRes::s_events.empty());
    EXPECT_EQ(owner.RemoveRef(0), 0);
    EXPECT_EQ(CProbeRes::s_events,
              (Events{"RemoveRef a", "GPUUnload a", "RemoveRef b", "GPUUnload b", "RemoveRef c", "GPUUnload c"}));
    EXPECT_EQ(owner.GetDependencies().Count(), 0u);
    // Capacity 0 means the list's storage was freed, not just emptied.
    EXPECT_EQ(owner.GetDependencies().Capacity(), 0u);
}

TEST_F(EngineRes, ADestroyedResourceDoesNotGiveBackItsDependencies)
{
    CProbeRes dependency("texture");
    dependency.AddRef(false, 0);
    {
        // The owner dies at the end of this scope still listing the dependency. Giving it back
        // would lower the count to 0.
        CEngineRes owner(CProbeRes::MakePath("mesh"));
        owner.AddDependency(&dependency);
    }
    EXPECT_EQ(dependency.GetRefCount(), 1);
}

TEST_F(EngineRes, ReloadRebuildsOnlyWhenTheSourceChanged)
{
    // The render side goes before the data is destroyed and returns after the new data exists;
    // without a reference just the data is rebuilt.
    const struct
    {
        bool changed;
        bool referenced;
        Events expected;
    } cases[] = {
        {false, true, {}},
        {true, false, {"Destroy r", "Create r"}},
        {true, true, {"GPUUnload r", "Destroy r", "Create r", "GPULoad r"}},
    };
    for (const auto& c : cases)
    {
        CProbeRes res("r");
        if (c.referenced)
            res.AddRef(false, 0);
        // Drops the GPULoad that AddRef recorded, leaving what Reload itself does.
        CProbeRes::s_events.clear();
        CProbeRes::s_changed = c.changed;
        res.Reload();
        EXPECT_EQ(CProbeRes::s_events, c.expected) << c.changed << c.referenced;
        EXPECT_EQ(res.IsGPULoaded(), c.referenced);
    }
}

TEST_F(EngineRes, LoadAndUnloadTouchTheRenderSideOnlyWhenReferenced)
{
    CProbeRes res("r");
    res.Load();
    res.Unload();
    EXPECT_EQ(CProbeRes::s_events, (Events{"Create r", "Destroy r"}));
    res.AddRef(false, 0);
    CProbeRes::s_events.clear();
    // The count stays 1 across Unload, so the Load that follows brings the render side back as
    // well.
    res.Unload();
    res.Load();
    EXPECT_EQ(CProbeRes::s_events, (Events{"GPUUnload r", "Destroy r", "Create r", "GPULoad r"}));
    EXPECT_TRUE(res.IsGPULoaded());
    EXPECT_EQ(res.GetRefCount(), 1);
}

TEST_F(EngineRes, StatsReportPathCountsAndRenderObject)
{
    CProbeRes res("Data/Fresh");
    CResStats stats;
    res.GetStats(stats);
    EXPECT_STREQ(stats.name.c_str(), "Data\\Fresh");
    EXPECT_EQ(stats.memory, 0u);
    EXPECT_EQ(stats.references, 0);
    EXPECT_EQ(stats.scriptReferences, 0);
    EXPECT_EQ(stats.dependencies, 0);
    EXPECT_FALSE(stats.loaded);

    // Never referenced itself, yet counted: the figure is the number of listed dependencies.
    CProbeRes dependency("dep");
    res.AddRef(false, 0);
    // Script references are counted apart, so references still reads 1 below.
    res.AddScriptRef();
    res.AddDependency(&dependency);
    res.SetRenderObjectIndex(3);
    res.GetStats(stats);
    EXPECT_EQ(stats.references, 1);
    EXPECT_EQ(stats.scriptReferences, 1);
    EXPECT_EQ(stats.dependencies, 1);
    EXPECT_TRUE(stats.loaded);
}

TEST_F(EngineRes, StatsLinePadsThePathToColumnNinety)
{
    // A path of 80 characters gets 10 blanks to reach 90, while one of 95 is printed whole and
    // pushes the columns right by 5.
    const struct
    {
        size_t length;
        size_t blanks;
    } cases[] = {{80, 10}, {90, 0}, {95, 0}};
    for (const auto& c : cases)
    {
        m_recorder.m_messages.clear();
        const std::string path(c.length, 'p');
        CEngineRes res(CProbeRes::MakePath(path.c_str()));
        res.LogStats();
        ASSERT_EQ(m_recorder.m_messages.size(), 1u);
        EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_INFO);
        EXPECT_EQ(m_recorder.m_messages[0].m_text,
                  path + std::string(c.blanks, ' ') + " ref#:   0 dep:   0 internal mem usage=        0\n");
    }
}

TEST_F(EngineRes, RenderingStatsLineTellsWhetherLoaded)
{
    CProbeRes res("r");
    CProbeRes dependency("d");
    res.AddDependency(&dependency); // capacity 2 after the first append
    res.LogStats();
    res.AddRef(false, 0);
    res.LogStats();
    const std::string pad(89, ' ');
    ASSERT_EQ(m_recorder.m_messages.size(), 2u);
    EXPECT_EQ(m_recorder.m_messages[0].m_text,
              "r" + pad + " ref#:   0 dep:   1 unloaded internal mem usage=        8\n");
    // The two extra blanks make loaded as wide as unloaded, so the columns after it line up. The 8
    // bytes match the first line, since taking a reference adds no memory.
    EXPECT_EQ(m_recorder.m_messages[1].m_text,
              "r" + pad + " ref#:   1 dep:   1 loaded   internal mem usage=        8\n");
}
} // namespace
