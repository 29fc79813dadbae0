#pragma once
// A loader of its own per test, over the in-memory files and the recording
// log of the resource tests, handing its uploads and completions to the fake
// render side. Tests either drive the loader's rounds themselves (Update on
// the test thread) or start its thread.

#include "engine/resource/AsyncIO.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>

class CAsyncIOTest : public TFakeRenderTest<CResourceTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        m_loader = std::make_unique<CAsyncIO>();
    }

    void TearDown() override
    {
        if (m_loader->IsThreadCreated())
        {
            m_loader->Resume(); // a test may leave it parked
            m_loader->Shutdown();
        }
        m_loader->TickCompletedOps(); // what was uploaded goes to the fake
        m_loader.reset();
        TFakeRenderTest::TearDown();
    }

public:
    // Stub builders, for the test and for threads acting as the render job.
    // A path text that lives as long as the test, as the renderer's objects
    // keep theirs.
    const char* Keep(const std::string& path) { return m_paths.emplace_back(path).c_str(); }

    SGeometryStub Geometry(uint16_t index, const std::string& path, uint32_t vertexBytes = 0, uint32_t indexBytes = 0,
                           uint8_t format = VF_MESH)
    {
        return {index, Keep(path), vertexBytes, 32, indexBytes, format};
    }
    STextureStub Texture(uint16_t index, const std::string& path, bool thumbnail = false, int64_t userImage = -1,
                         uint8_t mipSkip = 0)
    {
        return {index, Keep(path), userImage, 0, GPU_FORMAT_R8G8B8A8_UNORM, thumbnail, mipSkip};
    }
    STextureStreamingStub Streaming(uint16_t index, const std::string& path, float priority, uint8_t mipSkip = 0)
    {
        return {index, Keep(path), priority, mipSkip};
    }

protected:
    // Waits for the loader thread until the condition holds; false after
    // a generous bound, so a fault fails the test instead of hanging it.
    template <class TCondition>
    static bool WaitFor(TCondition condition)
    {
        for (int i = 0; i < 20000; ++i)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    int TextureState(unsigned slot) const { return CAsyncIO::GetState(m_loader->GetTextureOp(slot).m_state); }
    int GeometryState(unsigned slot) const { return CAsyncIO::GetState(m_loader->GetGeometryOp(slot).m_state); }

    std::unique_ptr<CAsyncIO> m_loader;
    std::deque<std::string> m_paths; // stable addresses
};
