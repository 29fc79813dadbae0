// The loader's three threads at once: a render job that queues, streams,
// cancels, pauses and collects as the renderer does, the loader thread, and
// the main thread that shuts the loader down halfway. Nothing may hang, and
// the count of loads in flight must come out exact: every plain request
// either completes once or is cancelled with a true answer.
#include "platform/steam/UsersSteam.h"
#include "tests/engine/resource/AsyncIOFixture.h"
#include "tests/support/TestUserService.h"

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
using AsyncIOStress = CAsyncIOTest;

constexpr unsigned Rounds = 3000;
constexpr unsigned ShutdownRound = Rounds / 2;
constexpr unsigned PauseRounds = Rounds / 3; // pauses only while the thread runs
constexpr uint16_t StreamingBase = 50000;    // above every plain request's index
constexpr int AvatarImage = 7;

// The render job's side: every plain request raises the count, a cancel
// answered true lowers it, and so does the loader's completion.
class CRenderJob
{
public:
    CRenderJob(CAsyncIOTest& test, CAsyncIO& loader, CFakeResourceRender& render)
        : m_test(test)
        , m_loader(loader)
        , m_render(render)
    {
    }

    void Run()
    {
        for (unsigned round = 0; round < Rounds; ++round)
        {
            Queue(round);
            if (m_random() % 3 == 0)
                CancelOne();
            if (round % 4 == 0)
                Stream();
            if (round < PauseRounds && round % 250 == 0)
            {
                m_loader.Pause();
                m_loader.Resume();
            }
            m_loader.TickCompletedOps();
            ForgetCompleted();
            m_round.store(round + 1, std::memory_order_release);
        }
    }

    // Cancels every request still outstanding; each must answer true.
    void CancelRest()
    {
        for (uint16_t index : m_live)
        {
            const bool texture = index % 2 == 0;
            EXPECT_TRUE(texture ? m_loader.CancelTextureOp(index) : m_loader.CancelGeometryOp(index)) << index;
            --m_render.m_loadsInFlight;
        }
        m_live.clear();
        // The loader gave back the images it uploaded; the owner gives back
        // those of requests that never ran.
        for (const SFakeTextureDone& done : m_render.m_texturesDone)
            m_avatarRequests.erase(done.m_index);
        for (size_t i = 0; i < m_avatarRequests.size(); ++i)
            GUsers.ReleaseHandle(AvatarImage);
    }

    std::atomic<unsigned> m_round{0};

private:
    void Queue(unsigned round)
    {
        const uint16_t index = static_cast<uint16_t>(2 * (round % 20000) + 2);
        const unsigned kind = m_random() % 6;
        ++m_render.m_loadsInFlight;
        if (kind == 0)
        {
            m_loader.AddGeometryOp(m_test.Geometry(index + 1, "mesh.qzm"));
            m_live.insert(index + 1);
            return;
        }
        if (kind == 1)
        {
            m_loader.AddGeometryOp(m_test.Geometry(index + 1, "short.qzm", 0, 64));
            m_live.insert(index + 1);
            return;
        }
        STextureStub stub = m_test.Texture(index, kind == 2 ? "data\\textures\\rock.dds" : "missing.dds", kind == 3);
        if (kind == 4)
        {
            // Every avatar request shows the same image: its pixels have as
            // many holders as requests in flight.
            GUsers.AcquireHandle(AvatarImage);
            m_avatarRequests.insert(index);
            stub = m_test.Texture(index, "avatar", false, AvatarImage);
        }
        m_loader.AddTextureOp(stub);
        m_live.insert(index);
    }

public:
    // Completed loads are no longer outstanding.
    void ForgetCompleted()
    {
        for (; m_geometrySeen < m_render.m_geometryDone.size(); ++m_geometrySeen)
            m_live.erase(m_render.m_geometryDone[m_geometrySeen].m_index);
        for (; m_texturesSeen < m_render.m_texturesDone.size(); ++m_texturesSeen)
            m_live.erase(m_render.m_texturesDone[m_texturesSeen].m_index);
    }

private:
    void CancelOne()
    {
        if (m_live.empty())
            return;
        auto it = m_live.begin();
        std::advance(it, m_random() % m_live.size());
        const uint16_t index = *it;
        m_live.erase(it);
        const bool texture = index % 2 == 0;
        const bool counted = texture ? m_loader.CancelTextureOp(index) : m_loader.CancelGeometryOp(index);
        if (counted)
            --m_render.m_loadsInFlight;
    }

    void Stream()
    {
        STextureStreamingStub stubs[8];
        for (uint16_t i = 0; i < 8; ++i)
        {
            const uint16_t index = static_cast<uint16_t>(StreamingBase + m_random() % 64);
            stubs[i] = m_test.Streaming(index, "data\\textures\\rock.dds", static_cast<float>(m_random() % 10));
        }
        m_loader.AddTextureStreamingOps(stubs, 8);
    }

    CAsyncIOTest& m_test;
    CAsyncIO& m_loader;
    CFakeResourceRender& m_render;
    std::mt19937 m_random{12345};
    std::set<uint16_t> m_live;           // requested, neither cancelled nor known done
    std::set<uint16_t> m_avatarRequests; // the avatar loads asked for
    size_t m_geometrySeen = 0;
    size_t m_texturesSeen = 0;
};

TEST_F(AsyncIOStress, RequestsCancelsAndShutdownInTheMiddle)
{
    AddFile("mesh.qzm", std::string(16, 'h'));
    AddFile("short.qzm", std::string(16 + 8, 's'));
    AddFile("data\\textures\\rock.dds", "not an image");
    const CTestUserService avatars;
    ASSERT_TRUE(avatars.IsStarted());
    ASSERT_TRUE(avatars.Add(AvatarImage, 1, 1, {1, 2, 3, 4}));
    CRenderJob job(*this, *m_loader, m_render);
    m_loader->Init();
    ASSERT_TRUE(m_loader->IsThreadCreated());
    std::thread renderJob([&] { job.Run(); });
    while (job.m_round.load(std::memory_order_acquire) < ShutdownRound)
        std::this_thread::yield();
    m_loader->Shutdown();
    renderJob.join();

    // The loader's last round finished all it took; whatever the render job
    // asked for later stays queued until it is cancelled.
    m_loader->TickCompletedOps();
    job.ForgetCompleted();
    for (unsigned slot = 0; slot < CAsyncIO::OpSlotCount; ++slot)
    {
        ASSERT_EQ(TextureState(slot), CAsyncIO::OpFree) << slot;
        ASSERT_EQ(GeometryState(slot), CAsyncIO::OpFree) << slot;
    }
    job.CancelRest();
    EXPECT_EQ(m_render.m_loadsInFlight, 0);
    EXPECT_EQ(GUsers.CountHolders(AvatarImage), 0);
    EXPECT_FALSE(m_render.m_texturesDone.empty());
    EXPECT_FALSE(m_render.m_geometryDone.empty());
    // Each upload reached the render side with the load it was made for.
    for (const SFakeTextureDone& done : m_render.m_texturesDone)
    {
        if (done.m_upload)
        {
            EXPECT_EQ(done.m_upload->m_index, done.m_index);
        }
    }
    for (const SFakeGeometryDone& done : m_render.m_geometryDone)
    {
        if (done.m_upload)
        {
            EXPECT_EQ(done.m_upload->m_index, done.m_index);
        }
    }
}
} // namespace
