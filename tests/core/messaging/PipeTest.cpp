/*
 * Takes a pipe that starts at 16 bytes through growth, reading in order, reset and an incomplete
 * header, checking capacity or content at each stage. A message costs an 8-byte header plus its
 * payload. Writing and reading advance separately through one buffer, so growing or resizing it
 * must keep both the unread bytes and the reading place.
 */
#include "core/messaging/Pipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Pipe, GrowsToTwiceTheCapacityOrWhatIsNeeded)
{
    struct SCase
    {
        unsigned alreadyWritten;
        unsigned payload;
        uint32_t capacityAfter;
    };
    // Counting the header, 20 bytes need 28, and doubling 16 to 32 covers that. With 8 written,
    // 100 more need 116, beyond 32, so exactly 116 is taken. A payload of 8 needs 16 and fits
    // without growth.
    const SCase cases[] = {{0, 20, 32}, {8, 100, 116}, {0, 8, 16}};
    for (const SCase& c : cases)
    {
        CPipe pipe(16);
        // A message with no payload fills the first 8 bytes. The guard keeps 0 - 8 from wrapping
        // around.
        if (c.alreadyWritten)
        {
            pipe.BeginWritingMessage(0, c.alreadyWritten - 8);
            pipe.EndWritingMessage();
        }
        pipe.BeginWritingMessage(7, c.payload);
        EXPECT_EQ(pipe.GetCapacity(), c.capacityAfter);
        EXPECT_EQ(pipe.GetWritePos(), c.alreadyWritten + 8);
        EXPECT_EQ(pipe.GetMessageLeft(), c.payload);
    }
}

TEST(Pipe, ReadsMessagesBackInOrderAcrossGrowth)
{
    CPipe pipe(16);
    for (unsigned i = 0; i < 20; ++i)
    {
        const std::string text(i * 3, char('a' + i));
        pipe.BeginWritingMessage(i, static_cast<unsigned>(text.size()));
        pipe.Write(text.data(), static_cast<unsigned>(text.size()));
        pipe.EndWritingMessage();
    }
    for (unsigned i = 0; i < 20; ++i)
    {
        unsigned type = 99;
        ASSERT_TRUE(pipe.BeginReadingMessage(&type));
        EXPECT_EQ(type, i);
        const unsigned size = pipe.GetMessageLeft();
        ASSERT_EQ(size, i * 3);
        const char* bytes = static_cast<const char*>(pipe.ReadByPtr(size));
        EXPECT_EQ(std::string(bytes, size), std::string(i * 3, char('a' + i)));
        pipe.EndReadingMessage();
    }
    unsigned type = 0;
    EXPECT_FALSE(pipe.BeginReadingMessage(&type));

    pipe.Reset();
    EXPECT_FALSE(pipe.BeginReadingMessage(&type));
    const uint32_t capacity = pipe.GetCapacity();
    pipe.BeginWritingMessage(5, 4);
    pipe.Write("abcd", 4);
    EXPECT_EQ(pipe.GetCapacity(), capacity); // the buffer is kept
    char out[4];
    ASSERT_TRUE(pipe.BeginReadingMessage(&type));
    pipe.Read(out, 4);
    EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
}

TEST(Pipe, PartialHeaderIsNotAMessage)
{
    CPipe pipe(16);
    pipe.BeginWritingMessage(1, 4);
    pipe.Write("wxyz", 4);
    unsigned type = 0;
    ASSERT_TRUE(pipe.BeginReadingMessage(&type));
    // 4 unread bytes left: less than a header.
    EXPECT_FALSE(pipe.BeginReadingMessage(&type));

    pipe.ResizeData(64);
    EXPECT_EQ(pipe.GetCapacity(), 64u);
    char out[4];
    // The refused header read consumed nothing, so these 4 bytes are still next.
    pipe.Read(out, 4);
    EXPECT_EQ(std::memcmp(out, "wxyz", 4), 0); // content kept by the resize
}
