// The kit's streams over the engine's files: the reader over a preloaded
// block and over an open file behaves alike (a short read reports what was
// copied), the writer seeks from the start and the current position only,
// and the log writer makes one message of exactly the bytes given.
#include "engine/physics/PhysicsStreams.h"

#include "core/files/FileStd.h"
#include "core/files/FileVirtual.h"

#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The virtual files work on the storage itself, so it has to outlive the file made over it.
CVirtualFileStorage StorageOf(const std::string& text)
{
    CVirtualFileStorage storage;
    for (char c : text)
        storage.PushBack(c);
    return storage;
}

std::string TextOf(const CVirtualFileStorage& storage)
{
    std::string text;
    for (unsigned i = 0; i < storage.Count(); ++i)
        text += storage[i];
    return text;
}

TEST(PhysicsStreamReader, PreloadedAndOpenFilesReadAlike)
{
    // Both kinds of file run through the same steps, so any difference between them fails under
    // its own trace name.
    for (const bool preloaded : {true, false})
    {
        SCOPED_TRACE(preloaded ? "preloaded block" : "open file");
        CVirtualFileStorage storage = StorageOf("abcdefghijklmnopqrstuvwxyz");
        Ptr<CFileReaderContainer> file(new CFileReaderContainer(new CFileVirtual(storage)));
        if (preloaded)
        {
            ASSERT_TRUE(file->Preload());
        }
        // Position 2 is the letter c, which the first read must begin with.
        file->Seek(2, 0); // the stream starts wherever the file stands
        CPhysicsStreamReader reader(file);
        EXPECT_TRUE(reader.isOk());

        char bytes[32] = {};
        EXPECT_EQ(reader.read(bytes, 4), 4);
        EXPECT_EQ(std::string(bytes, 4), "cdef");
        // Peeking does not move the stream: after "ghi" it still stands at g, and skipping two
        // brings it to i, position 8, where the mark is set.
        EXPECT_EQ(reader.peek(bytes, 3), 3);
        EXPECT_EQ(std::string(bytes, 3), "ghi");
        EXPECT_EQ(reader.skip(2), 2);
        EXPECT_EQ(reader.setMark(1000), HK_SUCCESS);
        EXPECT_EQ(reader.read(bytes, 4), 4);
        EXPECT_EQ(std::string(bytes, 4), "ijkl");
        EXPECT_EQ(reader.rewindToMark(), HK_SUCCESS);

        // 18 bytes left: a read of 20 copies 18, says so and ends at the end.
        std::memset(bytes, '.', sizeof(bytes));
        EXPECT_EQ(reader.read(bytes, 20), 18);
        // The two dots left from the memset show that nothing is written behind the 18 bytes
        // copied.
        EXPECT_EQ(std::string(bytes, 20), "ijklmnopqrstuvwxyz..");
        EXPECT_EQ(reader.peek(bytes, 4), 0);
        EXPECT_EQ(reader.read(bytes, 1), 0);
        // The skip reports the count asked for, even though there is nothing left to pass over.
        EXPECT_EQ(reader.skip(5), 5); // past the end: still at the end
        EXPECT_EQ(reader.read(bytes, 1), 0);

        // The mark survives its first use and reaching the end, so the stream returns to i once
        // more.
        EXPECT_EQ(reader.rewindToMark(), HK_SUCCESS);
        EXPECT_EQ(reader.read(bytes, 2), 2);
        EXPECT_EQ(std::string(bytes, 2), "ij");
        // A count of zero or below copies nothing and returns 0.
        EXPECT_EQ(reader.read(bytes, 0), 0);
        EXPECT_EQ(reader.read(bytes, -3), 0);
    }
}

TEST(PhysicsStreamReader, WithoutAMarkRewindingStaysPutAndAnEmptyFileIsNotOk)
{
    CVirtualFileStorage storage = StorageOf("0123");
    Ptr<CFileReaderContainer> file(new CFileReaderContainer(new CFileVirtual(storage)));
    ASSERT_TRUE(file->Preload());
    CPhysicsStreamReader reader(file);
    char bytes[4];
    reader.read(bytes, 3);
    // No mark was set, yet rewinding reports success and leaves the position at 3, so one byte,
    // '3', remains.
    EXPECT_EQ(reader.rewindToMark(), HK_SUCCESS);
    EXPECT_EQ(reader.read(bytes, 4), 1);
    EXPECT_EQ(bytes[0], '3');

    CVirtualFileStorage empty;
    Ptr<CFileReaderContainer> nothing(new CFileReaderContainer(new CFileVirtual(empty)));
    CPhysicsStreamReader emptyReader(nothing);
    // An empty file is not ok even before the first read.
    EXPECT_FALSE(emptyReader.isOk());
    EXPECT_EQ(emptyReader.read(bytes, 4), 0);
}

TEST(PhysicsStreamWriter, SeeksFromTheStartAndTheCurrentPositionOnly)
{
    CVirtualFileStorage storage = StorageOf("xyz");
    Ptr<CFileWriterContainer> file(new CFileWriterContainer(new CFileVirtual(storage)));
    // The writer starts where the file stands, so tell begins at 3 and "hello" is appended to
    // "xyz".
    file->GetFile()->SetPositionToEnd();
    CPhysicsStreamWriter writer(file);
    EXPECT_TRUE(writer.isOk());
    EXPECT_TRUE(writer.seekTellSupported());
    EXPECT_EQ(writer.tell(), 3);
    EXPECT_EQ(writer.write("hello", 5), 5);
    EXPECT_EQ(writer.tell(), 8);
    // Position 4 is the e of "hello", which the E replaces. That write leaves 5, two further is 7,
    // and the O replaces the o there.
    EXPECT_EQ(writer.seek(4, hkStreamWriter::STREAM_SET), HK_SUCCESS);
    EXPECT_EQ(writer.tell(), 4);
    EXPECT_EQ(writer.write("E", 1), 1);
    EXPECT_EQ(writer.seek(2, hkStreamWriter::STREAM_CUR), HK_SUCCESS);
    EXPECT_EQ(writer.tell(), 7);
    EXPECT_EQ(writer.write("O", 1), 1);
    // Seeking from the end is refused and changes nothing, so the last write lands at 8, right
    // after the O.
    EXPECT_EQ(writer.seek(0, hkStreamWriter::STREAM_END), HK_FAILURE);
    EXPECT_EQ(writer.tell(), 8);
    EXPECT_EQ(writer.write("!", 1), 1); // the file did not move either
    EXPECT_EQ(TextOf(storage), "xyzhEllO!");
}

TEST(PhysicsStreamWriter, AFailedWriteReportsWhatWasWritten)
{
    // The write fails by returning 0 bytes, which is the only sign the caller gets here.
    Ptr<CFileWriterContainer> file(new CFileWriterContainer(new CFileStd)); // never opened
    CPhysicsStreamWriter writer(file);
    EXPECT_EQ(writer.write("lost", 4), 0);
}

TEST(PhysicsStreamWriterToLog, EachWriteIsOneMessageOfExactlyItsBytes)
{
    CScopedRecordingLog log;
    CPhysicsStreamWriterToLog writer;
    // Eleven bytes reach just past the line break, so "rest" must not appear in the message.
    EXPECT_EQ(writer.write("Blocks: 12\nrest", 11), 11);
    // The bytes are text and not a format: the percent signs have to arrive in the log unchanged.
    EXPECT_EQ(writer.write("%s%d", 4), 4);
    EXPECT_FALSE(writer.seekTellSupported());
    // A log has no position, so seeking fails and tell returns -1.
    EXPECT_EQ(writer.seek(0, hkStreamWriter::STREAM_SET), HK_FAILURE);
    EXPECT_EQ(writer.tell(), -1);
    ASSERT_EQ(log.m_messages.size(), 2u);
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_INFO);
    EXPECT_EQ(log.m_messages[0].m_text, "Blocks: 12\n");
    EXPECT_EQ(log.m_messages[1].m_text, "%s%d");
}
} // namespace
