// The font resource's first reference taken by two threads at once: the one
// that does not load waits for the load, so both read complete tables.
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace FontTestSupport;

class FontResThreads : public CResourceTest
{
protected:
    void TearDown() override
    {
        // Fonts go before textures, because a loaded font holds references on its page textures.
        GFontRes.Shutdown();
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }
};

TEST_F(FontResThreads, TwoFirstReferencesAtOnceBothSeeCompleteTables)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 32; id < 256; ++id)
        ids.push_back(id);
    FontWriter::SFontFile file = Font("threads", ids);
    // The 96 pairs, second characters 32 to 127, all belong to glyph 65, so its run must be 0 to
    // 96.
    for (uint32_t second = 32; second < 128; ++second)
        file.kerning.push_back({65, second, -1});
    AddFile("data/fonts_unicode/threads.fnt", FileText(FontWriter::Write(file)));
    CPath path;
    path.Set("threads");
    CFontRes* font = GFontRes.Create(path);
    ASSERT_NE(font, nullptr);

    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round)
    {
        std::atomic<int> ready{0};
        uint32_t glyphs[2] = {};
        short ends[2] = {};
        auto take = [&](int slot)
        {
            // Each thread counts itself in and spins until both have arrived, so the two AddRef
            // calls start nearly together. Without this the first thread could finish the load
            // before the second one begins.
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            font->AddRef(false, 0);
            glyphs[slot] = font->m_glyphs.Count();
            short begin = 0;
            font->GetCharData(65, begin, ends[slot]);
        };
        std::thread first(take, 0);
        std::thread second(take, 1);
        first.join();
        second.join();
        for (int slot = 0; slot < 2; ++slot)
        {
            // A thread let through before the load was done would see fewer than 224 glyphs or an
            // end below 96.
            EXPECT_EQ(glyphs[slot], ids.size()) << round;
            EXPECT_EQ(ends[slot], 96) << round;
        }
        // Both references are dropped, so the next round starts unloaded and races for a first
        // reference again.
        font->RemoveRef(0);
        font->RemoveRef(0);
        ASSERT_FALSE(font->m_loaded);
    }
    delete font;
}
} // namespace
