// The manager's caches reached from two threads at once, as the start-up
// thread and the main thread do: one path loaded and one atlas fetched by
// both leave one template and one atlas, the same for both threads.

#include "core/files/FileSystem.h"
#include "core/system/Mutex.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

// At start-up the menus' skins take the interface atlas on the start-up
// thread while the loading screen's nodes copy it on the main thread each
// frame, neither under the manager's mutex: the atlas's count must survive
// both at once.
TEST(VuriviruManagerThreads, AnAtlasCopiedOnTwoThreadsAtOnceKeepsItsCount)
{
    VuriviruAtlasPtr atlas = GVuriviruManager.GetAtlas(String("shared_atlas"));
    ASSERT_TRUE(atlas);
    const int32_t before = atlas->GetRefCount();
    const auto copies = [&atlas]()
    {
        // Held in turn by a ring of slots, so each copy is a real count change.
        std::vector<VuriviruAtlasPtr> held(64);
        for (int i = 0; i < 200000; ++i)
            held[i % held.size()] = (i / held.size()) % 2 == 0 ? atlas : VuriviruAtlasPtr();
    };
    std::thread other(copies);
    copies();
    other.join();
    EXPECT_EQ(atlas->GetRefCount(), before);
    atlas = VuriviruAtlasPtr();
    GVuriviruManager.Shutdown();
}
