#pragma once
// What the video layer's tests share: a clock stepped by hand (a delay moves
// it on and yields the thread, so a waiting open lets the decoder run), and
// file callbacks over videos kept in memory that tell when their decoding
// thread has closed them (every picture of a short file is then queued).

#include "core/files/FileSystem.h"
#include "engine/video/VideoClock.h"
#include "engine/video/VideoDecoding.h"
#include "core/messaging/Pipe.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/RenderInternals.h"
#include "tools/videowriter/VideoWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <sched.h>
#include <string>
#include <vector>

class CSteppedVideoClock final : public IVideoClock
{
public:
    CSteppedVideoClock() { GVideoClock.Install(*this); }
    ~CSteppedVideoClock() override { GVideoClock.Uninstall(*this); }
    CSteppedVideoClock(const CSteppedVideoClock&) = delete;
    CSteppedVideoClock& operator=(const CSteppedVideoClock&) = delete;

    uint32_t GetTicks() override { return m_now; }
    void Delay(uint32_t milliseconds) override
    {
        m_now += milliseconds;
        ++m_delays;
        sched_yield();
    }
    void Step(uint32_t milliseconds) { m_now += milliseconds; }

    // Not 0: start ticks of 0 mean a clock that has not started.
    uint32_t m_now = 1000;
    // The delays asked for: a waiting loop's rounds, seen from other threads.
    std::atomic<unsigned> m_delays{0};
};

// Videos by name; one open at a time per name.
class CMemoryVideos
{
public:
    CMemoryVideos()
    {
        Current() = this;
        VideoSetIO(Open, Read, Close);
    }
    ~CMemoryVideos()
    {
        VideoSetIO(nullptr, nullptr, nullptr);
        Current() = nullptr;
    }
    CMemoryVideos(const CMemoryVideos&) = delete;
    CMemoryVideos& operator=(const CMemoryVideos&) = delete;

    void Add(const std::string& name, const VideoWriter::SVideoWriteOptions& options)
    {
        m_files[name].m_bytes = VideoWriter::EncodeVideo(options);
    }
    // Waits until the decoding thread of the name has closed it.
    void WaitUntilRead(const std::string& name)
    {
        while (!m_files[name].m_closed)
            sched_yield();
    }
    // Reads of the name stop at the byte position (a read there waits) until
    // released: the decoder has then decoded only what lies before it.
    void HoldReadsAt(const std::string& name, size_t position) { m_files[name].m_holdAt = position; }
    void ReleaseReads(const std::string& name) { m_files[name].m_holdAt = SIZE_MAX; }
    // Waits until the decoding thread of the name waits at the held position.
    void WaitUntilHeld(const std::string& name)
    {
        while (!m_files[name].m_held)
            sched_yield();
    }
    const std::vector<uint8_t>& Bytes(const std::string& name) { return m_files[name].m_bytes; }

private:
    struct SFile
    {
        std::vector<uint8_t> m_bytes;
        size_t m_position = 0;
        std::atomic<bool> m_closed{false};
        std::atomic<size_t> m_holdAt{SIZE_MAX};
        std::atomic<bool> m_held{false};
    };
    static CMemoryVideos*& Current()
    {
        static CMemoryVideos* current = nullptr;
        return current;
    }
    static void* Open(const char* name)
    {
        auto found = Current()->m_files.find(name);
        if (found == Current()->m_files.end())
            return nullptr;
        found->second.m_position = 0;
        found->second.m_closed = false;
        return &found->second;
    }
    static long Read(void* handle, void* buffer, long length)
    {
        if (!handle)
            return -1;
        auto* file = static_cast<SFile*>(handle);
        while (file->m_position >= file->m_holdAt)
        {
            file->m_held = true;
            sched_yield();
        }
        file->m_held = false;
        const size_t end = std::min(file->m_bytes.size(), file->m_holdAt.load());
        const size_t count = std::min(static_cast<size_t>(length), end - file->m_position);
        std::memcpy(buffer, file->m_bytes.data() + file->m_position, count);
        file->m_position += count;
        return static_cast<long>(count);
    }
    static void Close(void* handle)
    {
        if (handle)
            static_cast<SFile*>(handle)->m_closed = true;
    }

    std::map<std::string, SFile> m_files;
};

inline VideoWriter::SVideoWriteOptions SampleVideo(unsigned frames, unsigned soundRate = 0)
{
    VideoWriter::SVideoWriteOptions options;
    options.m_frames = frames;
    options.m_soundRate = soundRate;
    return options;
}

// The frame number of the current picture, read from its blocks.
inline unsigned CurrentPicture(VideoPlay* video)
{
    return VideoWriter::ReadFrameNumber(VideoGetYMemory(video), static_cast<unsigned>(VideoGetYWidth(video)));
}

// In-memory files of the engine's file system for one test.
struct SVideoFilesTest : TGlobalStateTest<>
{
    void TearDown() override
    {
        for (const std::string& path : m_paths)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        TGlobalStateTest<>::TearDown();
    }
    void AddFile(const std::string& path, const std::string& text)
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), text.data(), static_cast<uint32_t>(text.size()));
        m_paths.push_back(path);
    }
    void AddVideo(const std::string& path, unsigned frames) { AddVideo(path, SampleVideo(frames)); }
    void AddVideo(const std::string& path, const VideoWriter::SVideoWriteOptions& options)
    {
        const std::vector<uint8_t> bytes = VideoWriter::EncodeVideo(options);
        GFileSystem.SetVirtualFile(String(path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
        m_paths.push_back(path);
    }
    std::vector<std::string> m_paths;
};

inline std::vector<std::string> Texts(const TDynArray<String>& files)
{
    std::vector<std::string> texts;
    for (const String& file : files)
        texts.emplace_back(file.c_str());
    return texts;
}

// Runs the pre-draw requests written so far through the renderer's reader
// (to the video player the renderer has installed) and empties the pipe.
inline void RunPreDrawCommands()
{
    CPipe& pipe = GRender.GetCurrentRenderList().m_preDrawPipe;
    unsigned id = 0;
    while (pipe.BeginReadingMessage(&id))
    {
        GRender.ProcessPreDrawMessage(static_cast<EPreDrawCmd>(id), pipe);
        pipe.EndReadingMessage();
    }
    pipe.Reset();
}
