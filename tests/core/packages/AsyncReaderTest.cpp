// The asynchronous package reader: read slots, streaming reads, waits that
// never hang, and shutdown.
#include "PackageTestSupport.h"

#include "core/packages/FilePacked.h"

#include "core/system/Atomic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
class AsyncReader : public CPackageTest
{
protected:
    // One package of count compressed entries "data/cN.bin" of size bytes.
    void PackCompressed(int count, size_t size)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({"data/c" + std::to_string(i) + ".bin", MakeContent(size, i + 1)});
        Pack("data0.bin", {}, entries);
    }

    CFilePacked* Open(const std::string& path)
    {
        auto* file = new CFilePacked(&Files());
        if (!file->CreateReader(String(Game(path).c_str())))
        {
            delete file;
            return nullptr;
        }
        return file;
    }
};

TEST_F(AsyncReader, ThirtyThirdOpenFailsUntilOneCloses)
{
    PackCompressed(33, 1000);
    std::vector<CFilePacked*> files;
    for (int i = 0; i < 32; ++i)
    {
        files.push_back(Open("data/c" + std::to_string(i) + ".bin"));
        ASSERT_NE(files.back(), nullptr) << i;
    }
    EXPECT_EQ(Open("data/c32.bin"), nullptr);
    delete files.back();
    files.pop_back();
    CFilePacked* last = Open("data/c32.bin");
    ASSERT_NE(last, nullptr);
    std::string content(1000, '\0');
    EXPECT_EQ(last->Read(content.data(), 1000), 1000u);
    EXPECT_EQ(content, MakeContent(1000, 33));
    delete last;
    for (CFilePacked* file : files)
        delete file;
}

TEST_F(AsyncReader, ManyThreadsReadTheirEntriesWhole)
{
    const size_t size = 700 * 1024;
    PackCompressed(6, size);
    Files();
    std::vector<std::thread> threads;
    std::vector<int> good(6, 0);
    for (int i = 0; i < 6; ++i)
        threads.emplace_back(
            [&, i]
            {
                for (int round = 0; round < 3; ++round)
                    good[i] += ReadAll("data/c" + std::to_string(i) + ".bin", 10007) == MakeContent(size, i + 1);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(good[i], 3) << i;
}

TEST_F(AsyncReader, CloseRightAfterOpenFreesTheSlot)
{
    PackCompressed(1, 2 * 1024 * 1024);
    for (int i = 0; i < 40; ++i) // more opens than slots: each close must free its slot
    {
        CFilePacked* file = Open("data/c0.bin");
        ASSERT_NE(file, nullptr) << i;
        delete file;
    }
}

TEST_F(AsyncReader, FrontOfALargeEntryReadsFirst)
{
    const std::string content = MakeContent(4 * 1024 * 1024, 1);
    PackCompressed(1, content.size());
    CFilePacked* file = Open("data/c0.bin");
    ASSERT_NE(file, nullptr);
    char front[100];
    ASSERT_EQ(file->Read(front, 100), 100u);
    EXPECT_EQ(std::string(front, 100), content.substr(0, 100));
    delete file;
}

// A reader in pieces inflates while it waits and leaves the stream to the
// job's worker while it pauses: across the handovers every byte comes out
// once and in order.
TEST_F(AsyncReader, PiecesReadWithPausesComeOutWhole)
{
    const std::string content = MakeContent(3 * 1024 * 1024, 1);
    PackCompressed(1, content.size());
    CFilePacked* file = Open("data/c0.bin");
    ASSERT_NE(file, nullptr);
    std::string read;
    std::vector<char> piece(100000);
    for (uint32_t i = 0; read.size() < content.size(); ++i)
    {
        const uint32_t got = file->Read(piece.data(), 1 + (i * 7919) % uint32_t(piece.size()));
        ASSERT_GT(got, 0u) << read.size();
        read.append(piece.data(), got);
        if (i % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(1500));
    }
    EXPECT_TRUE(read == content);
    delete file;
}

// A closed slot keeps its buffer for the next open: what an earlier, larger
// entry left in it never comes out of a read of a smaller or damaged one.
TEST_F(AsyncReader, ReusedSlotBufferShowsOnlyTheOpenEntrysBytes)
{
    const std::string large = MakeContent(300000, 1);
    const std::string small = MakeContent(1000, 2);
    Pack("data0.bin", {}, {{"data/large.bin", large}, {"data/small.bin", small}, {"data/damaged.bin", small}});
    // The damaged entry is the last one: its stream's checksum ends the file.
    std::string bytes = ReadText("data/data0.bin");
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0xFF);
    WriteText("data/data0.bin", bytes);

    CFilePacked* file = Open("data/large.bin");
    ASSERT_NE(file, nullptr);
    std::string whole(large.size(), '\0');
    ASSERT_EQ(file->Read(whole.data(), uint32_t(whole.size())), large.size());
    delete file;

    const std::vector<std::pair<std::string, uint32_t>> cases = {{"data/small.bin", 1000}, {"data/damaged.bin", 0}};
    for (const auto& [path, expected] : cases)
    {
        file = Open(path);
        ASSERT_NE(file, nullptr) << path;
        std::string buffer(5000, '#');
        EXPECT_EQ(file->Read(buffer.data(), 5000), expected) << path;
        EXPECT_TRUE(buffer.substr(0, expected) == small.substr(0, expected)) << path;
        EXPECT_EQ(buffer.substr(expected), std::string(5000 - expected, '#')) << path;
        file->SetPositionToBegin(1000);
        EXPECT_EQ(file->Read(buffer.data(), 5000), 0u) << path;
        delete file;
    }
}

TEST_F(AsyncReader, EmptyCompressedEntryOpensReadsNothingAndCloses)
{
    Pack("data0.bin", {}, {{"data/e.bin", ""}});
    CFilePacked* file = Open("data/e.bin");
    ASSERT_NE(file, nullptr);
    char byte;
    EXPECT_EQ(file->Read(&byte, 1), 0u);
    EXPECT_TRUE(file->Eof());
    delete file;
}

// With no job worker the waiting thread is the only one that can inflate:
// it runs the job itself instead of waiting for ever.
TEST_F(AsyncReader, ReadsWhenNoWorkerCanInflate)
{
    GJobSystem.Shutdown();
    const std::string content = MakeContent(500000, 1);
    PackCompressed(1, content.size());
    EXPECT_TRUE(ReadAll("data/c0.bin", 65536) == content);
    Files();
    unsigned char buffer[10];
    EXPECT_EQ(Packages::ReadFileMT(*m_layer->GetPackages()[0], 0, buffer, 10, 5), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), content.substr(5, 10));
}

TEST_F(AsyncReader, OpenAfterShutdownFails)
{
    PackCompressed(1, 1000);
    Files();
    Packages::Async::Shutdown();
    EXPECT_EQ(Open("data/c0.bin"), nullptr);
    Packages::Async::Init();
    CFilePacked* file = Open("data/c0.bin");
    EXPECT_NE(file, nullptr);
    delete file;
}

// Requests still queued when the reader stops fail: every read and close
// returns, with the whole entry or nothing, never a part of it.
TEST_F(AsyncReader, ShutdownAmidOpensStrandsNoReader)
{
    const std::string content = MakeContent(300000, 1);
    PackCompressed(1, content.size());
    Files();
    std::atomic<bool> stop{false};
    std::atomic<int> partial{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                std::string bytes(content.size(), '\0');
                while (!stop.load())
                {
                    CFilePacked* file = Open("data/c0.bin");
                    if (!file)
                        continue;
                    const uint32_t read = file->Read(bytes.data(), uint32_t(bytes.size()));
                    if (read != 0 && (read != content.size() || bytes != content))
                        ++partial;
                    delete file;
                }
            });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Packages::Async::Shutdown();
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(partial.load(), 0);
    Packages::Async::Init();
}
} // namespace
