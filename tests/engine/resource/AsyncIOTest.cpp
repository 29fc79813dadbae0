// The loader's queues, slots, cancels and lifecycle, on requests that need
// no upload: missing files, files without data, unknown user images.
#include "core/system/SystemThread.h"
#include "engine/console/CVar.h"
#include "engine/resource/ResourceVars.h"
#include "tests/engine/resource/AsyncIOFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using AsyncIO = CAsyncIOTest;

// The "FAILED to load ..." lines in order: the order the loader served.
std::vector<std::string> Failed(const std::vector<std::string>& warnings)
{
    std::vector<std::string> lines;
    for (const std::string& text : warnings)
    {
        // With position 0, rfind can match at the very start of the text and nowhere else, so this
        // is a prefix test and a line that mentions FAILED later on is left out.
        if (text.rfind("FAILED", 0) == 0)
            lines.push_back(text);
    }
    return lines;
}

// None of the five paths was added as a file, so each request ends in one warning and the order of
// the warnings is the order of serving. The thread is never started: Update runs a round on the
// test thread, and the slots can be read without a race.
TEST_F(AsyncIO, NewestRequestsFirstAndGeometryBeforeTextures)
{
    m_loader->AddTextureOp(Texture(1, "t1"));
    m_loader->AddTextureOp(Texture(2, "t2"));
    const STextureStreamingStub stream = Streaming(3, "s1", 1.0f);
    m_loader->AddTextureStreamingOps(&stream, 1);
    m_loader->AddGeometryOp(Geometry(4, "g1"));
    m_loader->AddGeometryOp(Geometry(5, "g2"));
    m_loader->Update();
    // Within a kind the later request comes first: g2 before g1, t2 before t1. The streaming
    // request was queued before the geometry but is served after the plain textures. The -1 is the
    // user image of a request that names a file.
    const std::vector<std::string> expected = {
        "FAILED to load geometry data (g2)\n",   "FAILED to load geometry data (g1)\n",
        "FAILED to load texture data (t2 -1)\n", "FAILED to load texture data (t1 -1)\n",
        "FAILED to load texture data (s1 -1)\n",
    };
    EXPECT_EQ(Failed(Logged(LOG_WARNING)), expected);
    // Slots are taken from the lowest, in serving order.
    EXPECT_EQ(m_loader->GetGeometryOp(0).m_index, 5);
    EXPECT_EQ(m_loader->GetGeometryOp(1).m_index, 4);
    EXPECT_EQ(m_loader->GetTextureOp(0).m_index, 2);
    EXPECT_EQ(m_loader->GetTextureOp(2).m_index, 3);
    EXPECT_TRUE(m_loader->GetTextureOp(2).m_streaming);
    // The free slot is the lowest one unused: two geometry loads hold slots 0 and 1, three texture
    // loads hold 0 to 2. Finished loads still count as holding theirs, because nothing has
    // collected them yet.
    EXPECT_EQ(m_loader->GetFreeGeometryOpSlot(), 2);
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 3);
}

TEST_F(AsyncIO, CompletionHandsResultsOverAndFreesTheSlots)
{
    // Sixteen bytes are just the header that the mesh format skips, and the stub asks for zero
    // vertex and index bytes. The load therefore succeeds with nothing to upload and logs no
    // failure.
    AddFile("mesh.qzm", std::string(16, 'h'));
    m_loader->AddGeometryOp(Geometry(3, "mesh.qzm"));
    m_loader->AddTextureOp(Texture(7, "rock.dds"));
    // Plain requests are not merged by index: both loads of texture 7 take a slot and complete,
    // told apart by the thumbnail flag alone.
    m_loader->AddTextureOp(Texture(7, "data\\rock.dds", true)); // its thumbnail
    m_loader->AddTextureOp(Texture(8, "wall.dds"));
    m_loader->Update();
    EXPECT_TRUE(m_render.m_geometryDone.empty()) << "nothing moves before the render job collects";
    EXPECT_TRUE(m_render.m_texturesDone.empty());
    m_loader->TickCompletedOps();
    ASSERT_EQ(m_render.m_geometryDone.size(), 1u);
    EXPECT_EQ(m_render.m_geometryDone[0].m_index, 3);
    EXPECT_EQ(m_render.m_geometryDone[0].m_upload, nullptr) << "no bytes to read: nothing uploaded";
    // In slot order, which was serving order: newest first.
    ASSERT_EQ(m_render.m_texturesDone.size(), 3u);
    const struct
    {
        uint16_t m_index;
        bool m_thumbnail;
    } expected[] = {{8, false}, {7, true}, {7, false}};
    for (unsigned i = 0; i < 3; ++i)
    {
        const SFakeTextureDone& done = m_render.m_texturesDone[i];
        EXPECT_EQ(done.m_index, expected[i].m_index) << i;
        EXPECT_EQ(done.m_thumbnail, expected[i].m_thumbnail) << i;
        EXPECT_FALSE(done.m_streaming) << i;
        EXPECT_EQ(done.m_upload, nullptr) << i;
    }
    // Results handed to the render side are not also destroyed by the loader, and a load that
    // failed has no upload to destroy.
    EXPECT_TRUE(m_render.UploadsDestroyed().empty());
    for (unsigned slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(TextureState(slot), CAsyncIO::OpFree) << slot;
        // Freeing a slot clears its index along with its state, so an old index cannot be mistaken
        // for a load that still runs.
        EXPECT_EQ(m_loader->GetTextureOp(slot).m_index, 0) << slot;
    }
    EXPECT_EQ(GeometryState(0), CAsyncIO::OpFree);
}

TEST_F(AsyncIO, StreamingServesTheSmallestPriorityLastOfEquals)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SRow
    {
        std::vector<float> m_priorities;
        std::vector<uint16_t> m_served; // stub positions in serving order
    };
    // In the first row the two equal priorities 2 go before 5, the later stub first, giving
    // positions 2, 1, 0. In the second, NaN and infinity are not served at all. In the third, the
    // largest finite float is still served, after -3 and 7.
    const SRow rows[] = {
        {{5.0f, 2.0f, 2.0f}, {2, 1, 0}},
        {{nan, 1.0f, inf}, {1}},
        {{std::numeric_limits<float>::max(), -3.0f, 7.0f}, {1, 2, 0}},
    };
    for (const SRow& row : rows)
    {
        // Each row needs an empty loader. Nothing here collects results, so the slots of the row
        // before would stay taken, and its indices, which start at 0 again, would count as
        // streaming already.
        m_loader = std::make_unique<CAsyncIO>();
        std::vector<STextureStreamingStub> stubs;
        for (uint16_t i = 0; i < row.m_priorities.size(); ++i)
            stubs.push_back(Streaming(i, "s" + std::to_string(i), row.m_priorities[i]));
        m_loader->AddTextureStreamingOps(stubs.data(), static_cast<unsigned>(stubs.size()));
        m_loader->Update();
        for (unsigned slot = 0; slot < row.m_served.size(); ++slot)
            EXPECT_EQ(m_loader->GetTextureOp(slot).m_index, row.m_served[slot]) << row.m_priorities[0] << " " << slot;
        // The count catches what the loop above cannot: in the NaN row it compares slot 0 alone,
        // and a free slot of 1 shows that the other two stubs took none.
        EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), static_cast<int>(row.m_served.size())) << row.m_priorities[0];
    }
}

TEST_F(AsyncIO, StreamingFollowsTheLatestListAndCanBeSwitchedOff)
{
    const STextureStreamingStub first[] = {Streaming(1, "a", 1.0f), Streaming(2, "b", 2.0f)};
    m_loader->AddTextureStreamingOps(first, 2);
    m_loader->Update();
    // The test never collects, so textures 1 and 2 keep slots 0 and 1 to the end. The next list
    // relies on this to find texture 1 still occupied.
    ASSERT_EQ(m_loader->GetFreeTextureOpSlot(), 2);
    // Texture 1 streams in a slot already: only texture 3 is queued.
    const STextureStreamingStub second[] = {Streaming(1, "a", 1.0f), Streaming(3, "c", 9.0f)};
    m_loader->AddTextureStreamingOps(second, 2);
    m_loader->AddTextureStreamingOps(nullptr, 0); // keeps the queue
    m_loader->Update();
    EXPECT_EQ(m_loader->GetTextureOp(2).m_index, 3);
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 3);
    // A newer list drops what it no longer holds.
    const STextureStreamingStub third[] = {Streaming(4, "d", 1.0f), Streaming(5, "e", 2.0f)};
    m_loader->AddTextureStreamingOps(third, 2);
    // This list holds texture 5 alone, so texture 4, queued by the call before, is dropped before
    // any round could serve it.
    m_loader->AddTextureStreamingOps(third + 1, 1);
    VAsyncIOEnableTextureStreaming.Set(0);
    // Switching streaming off holds the queue back without emptying it: texture 5 survives this
    // round and is served once the variable is 1 again.
    m_loader->Update();
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 3) << "streaming is switched off";
    VAsyncIOEnableTextureStreaming.Set(1);
    m_loader->AddTextureOp(Texture(6, "plain")); // wakes the loader
    m_loader->Update();
    // The plain request goes first, into slot 3, and the held back texture 5 follows into slot 4.
    // A surviving texture 4 would have taken a slot too and moved the free one to 6.
    EXPECT_EQ(m_loader->GetTextureOp(3).m_index, 6);
    EXPECT_EQ(m_loader->GetTextureOp(4).m_index, 5);
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 5);
}

TEST_F(AsyncIO, AHandOverOfOnlyRunningTexturesStillEmptiesTheQueue)
{
    const STextureStreamingStub running = Streaming(1, "a", 1.0f);
    m_loader->AddTextureStreamingOps(&running, 1);
    m_loader->Update();
    ASSERT_EQ(m_loader->GetFreeTextureOpSlot(), 1);
    // With streaming off, textures 2 and 3 stay queued through the next round instead of moving
    // into slots, which leaves a queue for the last list to empty.
    VAsyncIOEnableTextureStreaming.Set(0);
    const STextureStreamingStub waiting[] = {Streaming(2, "b", 1.0f), Streaming(3, "c", 2.0f)};
    m_loader->AddTextureStreamingOps(waiting, 2);
    m_loader->Update();
    // Texture 1 still occupies its slot: nothing is queued, and 2 and 3 are gone.
    m_loader->AddTextureStreamingOps(&running, 1);
    VAsyncIOEnableTextureStreaming.Set(1);
    m_loader->AddTextureOp(Texture(9, "plain")); // wakes the loader
    m_loader->Update();
    // Slot 1 goes to the plain texture and slot 2 stays free. If textures 2 and 3 had survived the
    // last list, they would now hold slots 2 and 3.
    EXPECT_EQ(m_loader->GetTextureOp(1).m_index, 9);
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 2) << "no streaming request left to serve";
}

TEST_F(AsyncIO, CancelsDropQueuedRequestsAndTheResultsOfRunningOnes)
{
    // In slots: plain texture 1, streaming texture 2, geometry 3.
    m_loader->AddTextureOp(Texture(1, "one"));
    const STextureStreamingStub running = Streaming(2, "two", 1.0f);
    m_loader->AddTextureStreamingOps(&running, 1);
    m_loader->AddGeometryOp(Geometry(3, "three"));
    // After this round the three loads are finished but not collected. For a cancel they still
    // count as running, since they hold their slots until the tick.
    m_loader->Update();
    // Queued: plain texture 4, streaming texture 5, geometry 6.
    m_loader->AddTextureOp(Texture(4, "four"));
    const STextureStreamingStub queued = Streaming(5, "five", 1.0f);
    m_loader->AddTextureStreamingOps(&queued, 1);
    m_loader->AddGeometryOp(Geometry(6, "six"));

    // The answer tells whether the caller must lower its count of loads in flight, not whether
    // something was dropped. Plain requests answer true, queued or in a slot. Streaming ones are
    // not counted and answer false, though they are cancelled all the same, and so does an unknown
    // index.
    const struct
    {
        bool m_texture;
        unsigned short m_index;
        bool m_result; // whether the caller counts one load less
    } cancels[] = {
        {true, 4, true},   {true, 5, false}, {true, 1, true},  {true, 2, false},
        {true, 99, false}, {false, 6, true}, {false, 3, true}, {false, 99, false},
    };
    for (const auto& cancel : cancels)
    {
        const bool result =
            cancel.m_texture ? m_loader->CancelTextureOp(cancel.m_index) : m_loader->CancelGeometryOp(cancel.m_index);
        EXPECT_EQ(result, cancel.m_result) << (cancel.m_texture ? "texture " : "geometry ") << cancel.m_index;
    }
    // A cancel of a load in a slot just marks it. The slot stays taken until the tick destroys the
    // result and clears the mark.
    EXPECT_TRUE(m_loader->GetTextureOp(0).m_cancelled);
    EXPECT_TRUE(m_loader->GetTextureOp(1).m_cancelled);
    EXPECT_TRUE(m_loader->GetGeometryOp(0).m_cancelled);

    m_loader->TickCompletedOps();
    EXPECT_TRUE(m_render.m_texturesDone.empty()) << "cancelled results are destroyed, not handed over";
    EXPECT_TRUE(m_render.m_geometryDone.empty());
    // Geometry is collected before textures, and each kind in slot order, so the order of the
    // cancel calls does not show here.
    EXPECT_EQ(m_render.UploadsDestroyed(), (std::vector<std::string>{"geometry 3", "texture 1", "texture 2"}));
    EXPECT_FALSE(m_loader->GetTextureOp(0).m_cancelled);
    // The queued requests are gone: the next round serves nothing.
    m_loader->Update();
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 0);
    EXPECT_EQ(m_loader->GetFreeGeometryOpSlot(), 0);
}

TEST_F(AsyncIO, FailedLoadsLogTheRequestedPath)
{
    // The stub asks for 100 index bytes. Of the 66 in the file the first 16 are the header, which
    // leaves the 50 that the warning reports.
    AddFile("short.qzm", std::string(16 + 50, 'v'));
    // A skinned mesh is read from the first byte, so all 30 bytes count towards the 40 asked for.
    AddFile("plain.raw", std::string(30, 'i'));
    // Each row uses one of the two stubs, chosen by m_texture, and leaves the other empty. The
    // thumbnail rows expect the path as requested, not the thumbnail path derived from it.
    const struct
    {
        bool m_texture;
        SGeometryStub m_geometry;
        STextureStub m_stub;
        const char* m_line;
    } rows[] = {
        {true,
         {},
         Texture(1, "data\\textures\\rock.dds", true),
         "FAILED to load texture data (data\\textures\\rock.dds -1)\n"},
        {true, {}, Texture(1, "data\\textures\\rock", true), "FAILED to load texture data (data\\textures\\rock -1)\n"},
        {true, {}, Texture(1, "missing.png"), "FAILED to load texture data (missing.png -1)\n"},
        {true, {}, Texture(1, "avatar", false, 77), "FAILED to load texture data (avatar 77)\n"},
        {false, Geometry(2, "missing.qzm"), {}, "FAILED to load geometry data (missing.qzm)\n"},
        // The header is skipped for the mesh format, not for the others.
        {false, Geometry(2, "short.qzm", 0, 100), {}, "FAILED to read geometry data (short.qzm): 50 of 100 bytes\n"},
        {false,
         Geometry(2, "plain.raw", 0, 40, VF_SKINNED),
         {},
         "FAILED to read geometry data (plain.raw): 30 of 40 bytes\n"},
    };
    for (const auto& row : rows)
    {
        // The log gathers over the whole test, and the check below compares the complete list of
        // warnings, so each row has to start from an empty one.
        m_recorder.m_messages.clear();
        const size_t done = m_render.m_geometryDone.size() + m_render.m_texturesDone.size();
        if (row.m_texture)
            m_loader->AddTextureOp(row.m_stub);
        else
            m_loader->AddGeometryOp(row.m_geometry);
        m_loader->Update();
        m_loader->TickCompletedOps();
        EXPECT_EQ(Logged(LOG_WARNING), std::vector<std::string>{row.m_line});
        // A failed load must still be handed over, with a null upload, or the count of loads in
        // flight would never come down.
        EXPECT_EQ(m_render.m_geometryDone.size() + m_render.m_texturesDone.size(), done + 1)
            << row.m_line << " completes all the same";
    }
    for (const SFakeGeometryDone& record : m_render.m_geometryDone)
        EXPECT_EQ(record.m_upload, nullptr);
    for (const SFakeTextureDone& record : m_render.m_texturesDone)
        EXPECT_EQ(record.m_upload, nullptr);
}

TEST_F(AsyncIO, AFullPoolWaitsForCompletionWithoutANewRequest)
{
    // All queued before the thread starts, so the oldest is the one left over.
    for (uint16_t i = 0; i <= CAsyncIO::OpSlotCount; ++i)
        m_loader->AddTextureOp(Texture(i + 1, "missing" + std::to_string(i)));
    m_loader->Init();
    ASSERT_TRUE(m_loader->IsThreadCreated());
    // Slots fill from the lowest and the newest request goes first, so the last slot receives
    // texture 2 and texture 1 is left over. Once that last load is done, the pool is full of
    // results nobody has collected.
    ASSERT_TRUE(WaitFor([&] { return TextureState(CAsyncIO::OpSlotCount - 1) == CAsyncIO::OpDone; }));
    // Every wake-up was used; the oldest request still waits for a slot.
    ASSERT_TRUE(WaitFor([&] { return m_loader->GetFreeTextureOpSlot() < 0; }));
    // No request is added after this point: freeing the slots must by itself get the loader to
    // serve the one still queued.
    m_loader->TickCompletedOps();
    // The loader may take a slot while the tick is still freeing the later
    // ones, so the oldest request lands in whichever slot was free first.
    auto servedSlot = [&]
    {
        for (unsigned slot = 0; slot < CAsyncIO::OpSlotCount; ++slot)
        {
            // Both tests are needed: the index names the leftover request, and the state shows
            // that its load has finished. The first batch held indices 2 and up, so none of its
            // slots can match.
            if (TextureState(slot) == CAsyncIO::OpDone && m_loader->GetTextureOp(slot).m_index == 1)
                return static_cast<int>(slot);
        }
        return -1;
    };
    ASSERT_TRUE(WaitFor([&] { return servedSlot() >= 0; }));
    // Nothing ticks any more, so the leftover load stays in its slot while the others are checked,
    // and the answer of servedSlot no longer changes.
    for (unsigned slot = 0; slot < CAsyncIO::OpSlotCount; ++slot)
    {
        if (static_cast<int>(slot) != servedSlot())
        {
            EXPECT_EQ(TextureState(slot), CAsyncIO::OpFree) << slot;
        }
    }
}

TEST_F(AsyncIO, PauseParksTheLoaderUntilResume)
{
    m_loader->Pause(); // no thread: returns at once
    m_loader->Init();
    m_loader->Pause();
    m_loader->Pause(); // parked already: returns at once
    m_loader->AddTextureOp(Texture(1, "missing"));
    // That nothing happens can only be watched for a while: the sleep gives a loader that ignored
    // the pause time to take the request.
    QZSys::Sleep(20);
    EXPECT_EQ(TextureState(0), CAsyncIO::OpFree) << "a parked loader serves nothing";
    // The request made during the pause was kept in the queue and is served now, without being
    // asked for again.
    m_loader->Resume();
    EXPECT_TRUE(WaitFor([&] { return TextureState(0) == CAsyncIO::OpDone; }));
    // Shutdown ends the thread, so TearDown finds none and skips its own Resume and Shutdown.
    m_loader->Shutdown();
    EXPECT_FALSE(m_loader->IsThreadCreated());
}
} // namespace
