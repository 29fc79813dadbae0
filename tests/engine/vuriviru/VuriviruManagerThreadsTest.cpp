// The manager's caches reached from two threads at once, as the start-up
// thread and the main thread do: one path loaded and one atlas fetched by
// both leave one template and one atlas, the same for both threads.

#include "core/files/FileSystem.h"
#include "core/system/Mutex.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <gtest/gtest.h>

#include <thread>

TEST(VuriviruManagerThreads, TwoThreadsLoadingOnePathAndOneAtlasLeaveOneOfEach)
{
    const String path = GFileSystem.GetDataFolder() + "\\vuriviru\\shared.aix";
    const char text[] = "<object id=\"shared\"><object id=\"child\" /></object>";
    GFileSystem.SetVirtualFile(path, text, sizeof(text) - 1);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        const CVuriviruObject* templates[2] = {};
        const CVuriviruAtlas* atlases[2] = {};
        const auto work = [&](int slot)
        {
            CVuriviruObjectPtr loaded = GVuriviruManager.Load(path);
            VuriviruAtlasPtr atlas = GVuriviruManager.GetAtlas(String("shared_atlas"));
            // References on what the caches hold change under their mutex.
            CMutex::CScopedLock lock(&GVuriviruManager.m_mutex);
            templates[slot] = loaded.Get();
            atlases[slot] = atlas.Get();
            loaded = CVuriviruObjectPtr();
            atlas = VuriviruAtlasPtr();
        };
        std::thread other(work, 1);
        work(0);
        other.join();
        ASSERT_NE(templates[0], nullptr);
        EXPECT_EQ(templates[0], templates[1]);
        EXPECT_EQ(atlases[0], atlases[1]);
        EXPECT_EQ(GVuriviruManager.m_templates.Count(), 1u);
        EXPECT_EQ(GVuriviruManager.m_atlases.Count(), 1u);
        GVuriviruManager.Shutdown();
    }
    GFileSystem.RemoveVirtualFile(path);
}
