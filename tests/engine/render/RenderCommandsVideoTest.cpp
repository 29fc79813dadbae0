// The pre-draw messages of level and cube shots, the video player and the
// render settings, run without a device: payloads at their fixed offsets
// (built byte by byte here, so a record copied whole would show), the gamma
// clamp, the level-shot release, and messages of a wrong size skipped whole.
#include "core/memory/Memory.h"
#include "core/messaging/Pipe.h"
#include "engine/render/LevelShot.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderCommandsVideo.h"
#include "tests/support/RecordingVideoPlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A payload spelt out byte by byte, little-endian.
struct SCmdPayload
{
    // Shifts the value down a byte at a time, low byte first, so the result does not depend on the
    // host's byte order: 0x01020304 becomes 04 03 02 01. Like the other appenders it returns the
    // payload itself, so a whole record can be chained in one expression.
    SCmdPayload& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    SCmdPayload& F32(float value)
    {
        // The float's bit pattern is copied, not converted, then sent through U32: 1.0f is
        // 0x3F800000 and gives 00 00 80 3F. A cast to uint32_t would store the integer 1 instead.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return U32(bits);
    }
    SCmdPayload& U8(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Serves for padding, which is zero by default, and for bulk payloads whose content does not
    // matter, where a non-zero value makes bytes read by mistake stand out.
    SCmdPayload& Fill(size_t count, uint8_t value = 0)
    {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }

    std::vector<uint8_t> bytes;
};

// The handlers under test write into the global GRender, so state would leak from one test to the
// next. SetUp keeps the gamma and empties the shared pre-draw pipe; TearDown puts back whatever
// the tests change. Most tests feed handmade messages through m_pipe, while the Cmd tests go
// through the current render list's pipe.
class RenderCommandsVideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedGammaInverse = GRender.m_videoOutGammaInverse;
        // RenderSettingsMessageHasNoPayload reads from this pipe without resetting it first, and
        // expects its own message at the front.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
    }

    void TearDown() override
    {
        GFree(GRender.m_levelShotPixels);
        // Cleared right after the free, so that the next teardown does not free the same block
        // again.
        GRender.m_levelShotPixels = nullptr;
        GRender.m_levelShotIssued = false;
        GRender.m_levelShotReady = false;
        GRender.m_screenshotRequested = 0;
        GRender.m_screenshotRequest = SScreenshotRequest();
        GRender.m_fileScreenshotRequested = 0;
        GRender.m_fileScreenshotRequest = SScreenshotRequest();
        // WrongSizeMessageIsSkippedWhole compares the stored state with a default parameter block,
        // so values left by LevelShotStateIsReadAtItsOffsets must not survive.
        GRender.m_storedLevelShotState = LevelShotState();
        GRender.m_videoOutGammaInverse = m_savedGammaInverse;
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
    }

    // Appends one message to m_pipe whose header size is the payload's real length, right or wrong
    // for the id. That is how the wrong-size cases are made: the header is truthful, but does not
    // match what the handler expects.
    void Write(EPreDrawCmd id, const SCmdPayload& payload)
    {
        m_pipe.BeginWritingMessage(id, static_cast<unsigned>(payload.bytes.size()));
        // A message without payload is its header alone.
        if (!payload.bytes.empty())
            m_pipe.Write(payload.bytes.data(), static_cast<unsigned>(payload.bytes.size()));
    }

    // Runs every message of the pipe; each must end at its message's end.
    static void RunAll(CPipe& pipe)
    {
        unsigned id = 0;
        while (pipe.BeginReadingMessage(&id))
        {
            // The id is cast without a range check on purpose of coverage: an unknown one such as
            // 99 must reach the dispatcher too, which has to consume its payload like that of a
            // known id.
            GRender.ProcessPreDrawMessage(static_cast<EPreDrawCmd>(id), pipe);
            // Checked after each message, so a handler that leaves bytes unread is reported with
            // its id, not as a confusing failure in a later message.
            EXPECT_EQ(pipe.GetMessageLeft(), 0u) << "message " << id;
        }
        EXPECT_EQ(pipe.GetReadPos(), pipe.GetWritePos());
    }

    // The payload bytes of the one message in the pipe.
    static std::vector<uint8_t> Payload(CPipe& pipe)
    {
        unsigned id = 0;
        EXPECT_TRUE(pipe.BeginReadingMessage(&id));
        const unsigned size = pipe.GetMessageLeft();
        // ReadByPtr yields a pointer to the bytes, which are copied into a vector so that the
        // result does not depend on the pipe afterwards. The message counts as read from then on;
        // a test that wants to process it must write it again.
        const uint8_t* bytes = static_cast<const uint8_t*>(pipe.ReadByPtr(size));
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    CPipe m_pipe{64};
    float m_savedGammaInverse = 1.0f;
    CRecordingVideoPlayer m_player;
};

TEST_F(RenderCommandsVideoTest, GammaMessageStoresTheClampedInverse)
{
    // The limits show in the outer rows: 0.05 is raised to 0.1, giving 1 / 0.1 = 10, and 3.0 is
    // lowered to 2.0, giving 1 / 2 = 0.5. The rows at 0.1 and 2.0 sit exactly on the limits, and
    // those between are plain inverses.
    const struct
    {
        float gamma;
        float inverse;
    } cases[] = {{0.05f, 10.0f}, {0.1f, 10.0f}, {0.5f, 2.0f}, {1.0f, 1.0f}, {2.0f, 0.5f}, {3.0f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gamma);
        CPipe& pipe = GRender.GetCurrentRenderList().m_preDrawPipe;
        pipe.Reset();
        GRender.CmdSetVideoOutGamma(c.gamma);
        // Eight bytes of message header and one float. The reset above makes the write position
        // count this message alone.
        EXPECT_EQ(pipe.GetWritePos(), 8u + 4u);
        // The command only queues the message; the inverse is checked after the pipe has been run.
        RunAll(pipe);
        EXPECT_FLOAT_EQ(GRender.m_videoOutGammaInverse, c.inverse);
    }
}

TEST_F(RenderCommandsVideoTest, RenderSettingsMessageHasNoPayload)
{
    CPipe& pipe = GRender.GetCurrentRenderList().m_preDrawPipe;
    GRender.CmdRenderCVarChanged();
    // A second message behind the empty one acts as a marker: its inverse, 1 / 0.5 = 2, comes out
    // right only if the first consumed exactly its header.
    GRender.CmdSetVideoOutGamma(0.5f);
    unsigned id = 0;
    ASSERT_TRUE(pipe.BeginReadingMessage(&id));
    EXPECT_EQ(id, unsigned(EPDC_RenderCVarChanged));
    EXPECT_EQ(pipe.GetMessageLeft(), 0u);
    GRender.ProcessPreDrawMessage(EPDC_RenderCVarChanged, pipe); // no device: nothing to recreate
    // The first message was opened and processed by hand above, so this run starts at the gamma
    // message.
    RunAll(pipe);
    EXPECT_FLOAT_EQ(GRender.m_videoOutGammaInverse, 2.0f);
}

TEST_F(RenderCommandsVideoTest, LevelShotRequestIsReadAtItsOffsets)
{
    // Seven four-byte words: width at 0, height at 4, grid size at 8, flags at 12 and the camera
    // offset at 16, 20 and 24. The values all differ, so two swapped fields cannot go unnoticed.
    Write(EPDC_LevelShot, SCmdPayload().U32(512).U32(256).U32(3).U32(8 | 4).F32(1.5f).F32(-2.0f).F32(0.25f));
    RunAll(m_pipe);

    const SScreenshotRequest& request = GRender.m_screenshotRequest;
    EXPECT_EQ(GRender.m_screenshotRequested, 1);
    EXPECT_EQ(request.m_width, 512u);
    EXPECT_EQ(request.m_height, 256u);
    EXPECT_EQ(request.m_gridSize, 3u);
    EXPECT_EQ(request.m_flags, 12u);
    EXPECT_FLOAT_EQ(request.m_cameraOffset[0], 1.5f);
    EXPECT_FLOAT_EQ(request.m_cameraOffset[1], -2.0f);
    EXPECT_FLOAT_EQ(request.m_cameraOffset[2], 0.25f);

    // The writer gives the same 28 bytes.
    CPipe written(64);
    written.BeginWritingMessage(EPDC_LevelShot, SScreenshotRequest::PipeSize);
    LevelShot::WriteRequest(written, request);
    EXPECT_EQ(Payload(written), (SCmdPayload().U32(512).U32(256).U32(3).U32(12).F32(1.5f).F32(-2.0f).F32(0.25f).bytes));
}

TEST_F(RenderCommandsVideoTest, LevelShotReleaseFreesThePixelsAndClearsTheFlags)
{
    const struct
    {
        const char* name;
        bool pending;
    } cases[] = {{"a shot ready", true}, {"nothing pending", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second case allocates nothing and starts with the null pointer left by the first, so
        // it covers a release that has nothing to free.
        if (c.pending)
            GRender.m_levelShotPixels = static_cast<uint8_t*>(GMallocTagged(512 * 256 * 4, MEMTAG_RENDER));
        GRender.m_levelShotIssued = c.pending;
        GRender.m_levelShotReady = c.pending;
        // Only the flags count in a release.
        Write(EPDC_LevelShot, SCmdPayload().U32(640).U32(480).U32(1).U32(2).F32(1).F32(1).F32(1));
        RunAll(m_pipe);
        EXPECT_EQ(GRender.m_levelShotPixels, nullptr);
        EXPECT_FALSE(GRender.m_levelShotIssued);
        EXPECT_FALSE(GRender.m_levelShotReady);
        // The 640 by 480 size in the release must not turn it into a new request, so both the
        // request flag and the stored width stay at zero.
        EXPECT_EQ(GRender.m_screenshotRequested, 0);
        EXPECT_EQ(GRender.m_screenshotRequest.m_width, 0u);
    }
}

// A release that follows a level-shot request in the same frame cancels the
// shot: it would otherwise be drawn after the release, leaving pixels behind
// with the ready flag set. A file screenshot is not the release's business.
TEST_F(RenderCommandsVideoTest, LevelShotReleaseCancelsALevelShotNotDrawnYet)
{
    const struct
    {
        const char* name;
        // The flags choose where the request lands: 0 goes to the level-shot request,
        // FlagAntialiased to the separate file-screenshot request.
        uint32_t requestFlags;
        uint8_t fileStillRequested;
    } cases[] = {{"level shot", 0, 0}, {"file screenshot", SScreenshotRequest::FlagAntialiased, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set beforehand in both cases, so the check below proves that the release cleared it.
        GRender.m_levelShotIssued = true;
        // Both messages go into one pipe and are handled in one run, request first, as they would
        // be within a frame.
        CPipe pipe(256);
        for (const SCmdPayload& payload :
             {SCmdPayload().U32(512).U32(256).U32(1).U32(c.requestFlags).F32(0).F32(0).F32(0),
              SCmdPayload().U32(0).U32(0).U32(0).U32(2).F32(0).F32(0).F32(0)})
        {
            pipe.BeginWritingMessage(EPDC_LevelShot, static_cast<unsigned>(payload.bytes.size()));
            pipe.Write(payload.bytes.data(), static_cast<unsigned>(payload.bytes.size()));
        }
        RunAll(pipe);
        EXPECT_EQ(GRender.m_screenshotRequested, 0);
        EXPECT_EQ(GRender.m_fileScreenshotRequested, c.fileStillRequested);
        EXPECT_FALSE(GRender.m_levelShotIssued);
        EXPECT_FALSE(GRender.m_levelShotReady);
        // The release leaves the file request standing, so it is cleared by hand and does not
        // carry over.
        GRender.m_fileScreenshotRequested = 0;
    }
}

// A file screenshot asked in the frame of a save's level shot, before or
// after it, leaves the level shot waiting: the save keeps its picture.
TEST_F(RenderCommandsVideoTest, AFileScreenshotAndALevelShotInOneFrameKeepBoth)
{
    // Width and flags differ between the two payloads, so the checks can tell which request ended
    // up in which place, whatever the order of arrival.
    const SCmdPayload level = SCmdPayload().U32(512).U32(256).U32(1).U32(0).F32(0).F32(0).F32(0);
    const SCmdPayload file =
        SCmdPayload().U32(1280).U32(720).U32(1).U32(SScreenshotRequest::FlagAntialiased).F32(0).F32(0).F32(0);
    const struct
    {
        const char* name;
        bool levelFirst;
    } cases[] = {{"level shot first", true}, {"file screenshot first", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pipe.Reset();
        Write(EPDC_LevelShot, c.levelFirst ? level : file);
        Write(EPDC_LevelShot, c.levelFirst ? file : level);
        RunAll(m_pipe);
        EXPECT_EQ(GRender.m_screenshotRequested, 1);
        EXPECT_EQ(GRender.m_screenshotRequest.m_width, 512u);
        EXPECT_EQ(GRender.m_screenshotRequest.m_flags, 0u);
        EXPECT_EQ(GRender.m_fileScreenshotRequested, 1);
        EXPECT_EQ(GRender.m_fileScreenshotRequest.m_width, 1280u);
        // Both flags are cleared so that the second case has to set them itself.
        GRender.m_screenshotRequested = 0;
        GRender.m_fileScreenshotRequested = 0;
    }
}

TEST_F(RenderCommandsVideoTest, LevelShotStateIsReadAtItsOffsets)
{
    SCmdPayload payload;
    // Fills bytes 0 to 55 with 0.5, 1.0 and so on up to 7.0. Each field has its own value, and all
    // are exact in binary.
    for (int i = 0; i < 14; ++i)
        payload.F32(0.5f * static_cast<float>(i + 1));
    payload.U8(1).Fill(3).F32(11).F32(21).F32(2).F32(0.5f).F32(3);    // depth of field at 56
    payload.U8(1).Fill(3).F32(0.01f).F32(0.75f).F32(0.25f).F32(0.6f); // radial blur at 80
    // Brings the record from byte 100 to its full 112. These zeros and the padding after the two
    // enabled bytes matter again below, where the written record is compared byte for byte.
    payload.Fill(12);
    ASSERT_EQ(payload.bytes.size(), size_t(LevelShotState::PipeSize));
    Write(EPDC_LevelShotRenderState, payload);
    RunAll(m_pipe);

    const LevelShotState& state = GRender.m_storedLevelShotState;
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(state.m_block.Field(i), 0.5f * static_cast<float>(i + 1)) << i;
    EXPECT_TRUE(state.m_dof.m_enabled);
    EXPECT_FLOAT_EQ(state.m_dof.m_farBlurStart, 11.0f);
    EXPECT_FLOAT_EQ(state.m_dof.m_farBlurEnd, 21.0f);
    EXPECT_FLOAT_EQ(state.m_dof.m_nearBlurStart, 2.0f);
    EXPECT_FLOAT_EQ(state.m_dof.m_nearBlurEnd, 0.5f);
    EXPECT_FLOAT_EQ(state.m_dof.m_blurRadius, 3.0f);
    EXPECT_TRUE(state.m_radialBlur.m_enabled);
    EXPECT_FLOAT_EQ(state.m_radialBlur.m_strength, 0.01f);
    EXPECT_FLOAT_EQ(state.m_radialBlur.m_alpha, 0.75f);
    EXPECT_FLOAT_EQ(state.m_radialBlur.m_position.x, 0.25f);
    EXPECT_FLOAT_EQ(state.m_radialBlur.m_position.y, 0.6f);

    CPipe written(64);
    written.BeginWritingMessage(EPDC_LevelShotRenderState, LevelShotState::PipeSize);
    LevelShot::WriteState(written, state);
    EXPECT_EQ(Payload(written), payload.bytes);
}

TEST_F(RenderCommandsVideoTest, VideoMessagesReachThePlayerInArgumentOrder)
{
    const struct
    {
        EPreDrawCmd id;
        SCmdPayload payload;
        // What the player should have recorded. A message that lacks an instance, value or number
        // expects 0 there, as SetTimeMultiplier does for its instance.
        CRecordingVideoPlayer::ECall call;
        int instance;
        uint64_t value;
        float number;
    } cases[] = {
        {EPDC_VideoNewInstance, SCmdPayload().U32(7).U32(99).U32(0x12), CRecordingVideoPlayer::NewInstance, 7,
         0x1200000063ull, 0.0f},
        {EPDC_VideoDestroyInstance, SCmdPayload().U32(8), CRecordingVideoPlayer::DestroyInstance, 8, 0, 0.0f},
        {EPDC_VideoStop, SCmdPayload().U32(9).F32(0.2f), CRecordingVideoPlayer::Stop, 9, 0, 0.2f},
        {EPDC_VideoPause, SCmdPayload().U32(10), CRecordingVideoPlayer::Pause, 10, 0, 0.0f},
        {EPDC_VideoResume, SCmdPayload().U32(11), CRecordingVideoPlayer::Resume, 11, 0, 0.0f},
        {EPDC_VideoGoTo, SCmdPayload().U32(12).F32(3.5f), CRecordingVideoPlayer::GoTo, 12, 0, 3.5f},
        {EPDC_VideoSetAlpha, SCmdPayload().U32(13).F32(0.4f), CRecordingVideoPlayer::SetAlpha, 13, 0, 0.4f},
        {EPDC_VideoSetTimeMultiplier, SCmdPayload().F32(0.5f), CRecordingVideoPlayer::SetTimeMultiplier, 0, 0, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<unsigned>(c.id));
        m_pipe.Reset();
        // Emptied for each case, so Last() cannot return the call of an earlier one.
        m_player.m_calls.clear();
        Write(c.id, c.payload);
        RunAll(m_pipe);
        const CRecordingVideoPlayer::SCall call = m_player.Last();
        EXPECT_EQ(call.m_call, c.call);
        EXPECT_EQ(call.m_instance, c.instance);
        EXPECT_EQ(call.m_value, c.value);
        EXPECT_FLOAT_EQ(call.m_number, c.number);
    }
}

TEST_F(RenderCommandsVideoTest, PlayOptionsTravelFieldByField)
{
    SVideoOptionsPlay options;
    options.SetFileName("data\\cs\\intro.lst");
    options.m_externalSoundHandle = 0x01020304;
    // Fills the whole array, 256 bytes going by the offsets 260 to 516 below, so the reader has to
    // deal with a string that has no end.
    std::memset(options.m_externalSoundEvent, 'e', sizeof(options.m_externalSoundEvent)); // no terminator
    options.m_externalSoundPosition[0] = 1.0f;
    options.m_externalSoundPosition[1] = 2.0f;
    options.m_externalSoundPosition[2] = 3.0f;
    options.m_loopVideo = true;
    options.m_loopOnLastFrame = false;
    options.m_doFirstFrame = true;
    options.m_alphaPlane = false;
    options.m_resetAlpha = true;
    options.m_markAsPlayed = false;
    options.m_scaling = EVS_FitAllInside;
    options.m_stereoDepth = 0.125f;
    options.m_singleFile = true;

    CPipe& pipe = m_pipe;
    pipe.BeginWritingMessage(EPDC_VideoPlay, 4 + SVideoOptionsPlay::PipeSize);
    const uint32_t instance = 42;
    pipe.Write(&instance, sizeof(instance));
    VideoOptionsPlayPipe::Write(pipe, options);
    // The writer must fill exactly the size announced in the header, 4 + 548 = 552 bytes.
    EXPECT_EQ(pipe.GetMessageLeft(), 0u);

    // The fields at their offsets after the instance id.
    const std::vector<uint8_t> bytes = Payload(pipe);
    ASSERT_EQ(bytes.size(), 4u + 548u);
    const uint8_t* record = bytes.data() + 4;
    EXPECT_STREQ(reinterpret_cast<const char*>(record), "data\\cs\\intro.lst");
    EXPECT_EQ(std::vector<uint8_t>(record + 256, record + 260), (SCmdPayload().U32(0x01020304).bytes));
    EXPECT_EQ(record[260], 'e');
    EXPECT_EQ(std::vector<uint8_t>(record + 516, record + 528), (SCmdPayload().F32(1.0f).F32(2.0f).F32(3.0f).bytes));
    // Six one-byte flags in the order they were set above, then two zero bytes that bring the next
    // field to offset 536.
    EXPECT_EQ(std::vector<uint8_t>(record + 528, record + 536), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 0, 0}));
    // The scaling mode as a 32-bit 4, the stereo depth, and the single-file flag with three zero
    // bytes after it, ending at 548.
    EXPECT_EQ(std::vector<uint8_t>(record + 536, record + 548), (SCmdPayload().U32(4).F32(0.125f).U8(1).Fill(3).bytes));

    // Read back: the player gets the same record, the sound event terminated.
    CPipe replay(64);
    // Payload has already read the message out of m_pipe, so the same bytes are sent again through
    // a fresh pipe.
    replay.BeginWritingMessage(EPDC_VideoPlay, static_cast<unsigned>(bytes.size()));
    replay.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    RunAll(replay);
    const CRecordingVideoPlayer::SCall call = m_player.Last();
    ASSERT_EQ(call.m_call, CRecordingVideoPlayer::Play);
    EXPECT_EQ(call.m_instance, 42);
    const SVideoOptionsPlay& read = call.m_options;
    EXPECT_STREQ(read.m_fileName, "data\\cs\\intro.lst");
    EXPECT_EQ(read.m_externalSoundHandle, 0x01020304u);
    // Of the 256 characters sent, 255 remain: the last place is given up to the terminator.
    EXPECT_EQ(std::string(read.m_externalSoundEvent), std::string(255, 'e'));
    EXPECT_FLOAT_EQ(read.m_externalSoundPosition[2], 3.0f);
    EXPECT_TRUE(read.m_loopVideo);
    EXPECT_FALSE(read.m_loopOnLastFrame);
    EXPECT_TRUE(read.m_doFirstFrame);
    EXPECT_FALSE(read.m_alphaPlane);
    EXPECT_TRUE(read.m_resetAlpha);
    EXPECT_FALSE(read.m_markAsPlayed);
    EXPECT_EQ(read.m_scaling, EVS_FitAllInside);
    EXPECT_FLOAT_EQ(read.m_stereoDepth, 0.125f);
    EXPECT_TRUE(read.m_singleFile);
}

TEST_F(RenderCommandsVideoTest, UnusedPayloadsAreConsumed)
{
    Write(EPDC_CubeShot, SCmdPayload().Fill(1032, 0xAB));
    Write(EPDC_Ignored6, SCmdPayload().U32(1).U32(2));
    // The pause behind the two unused payloads, 1032 and 8 bytes long, reaches the player with
    // instance 5 only if both were passed over in full.
    Write(EPDC_VideoPause, SCmdPayload().U32(5));
    RunAll(m_pipe);
    EXPECT_EQ(m_player.Last().m_call, CRecordingVideoPlayer::Pause);
    EXPECT_EQ(m_player.Last().m_instance, 5);
}

// A header whose size is not its id's payload size: the message is passed
// over whole and the next one is read from its own start.
TEST_F(RenderCommandsVideoTest, WrongSizeMessageIsSkippedWhole)
{
    // Sizes on either side of the right one: a request of 24 bytes where 28 are due, a state of
    // 116 for 112, play options of 556 for 552, a new instance of 8 for 12. Empty, unexpected and
    // unknown-id payloads are covered too.
    const struct
    {
        const char* name;
        EPreDrawCmd id;
        SCmdPayload payload;
    } cases[] = {
        {"gamma with two floats", EPDC_SetVideoOutGamma, SCmdPayload().F32(0.25f).F32(0.25f)},
        {"gamma without payload", EPDC_SetVideoOutGamma, SCmdPayload()},
        {"short level-shot request", EPDC_LevelShot, SCmdPayload().U32(512).U32(256).U32(1).U32(0).F32(0).F32(0)},
        {"long level-shot state", EPDC_LevelShotRenderState, SCmdPayload().Fill(116, 0x3F)},
        {"settings with a payload", EPDC_RenderCVarChanged, SCmdPayload().U32(0x41200000)},
        {"play options of a pointer-sized id", EPDC_VideoPlay, SCmdPayload().Fill(8 + 548, 1)},
        {"new instance with a 32-bit pointer", EPDC_VideoNewInstance, SCmdPayload().U32(7).U32(99)},
        {"cube shot cut short", EPDC_CubeShot, SCmdPayload().Fill(1024, 0x3F)},
        {"an id no handler here knows", static_cast<EPreDrawCmd>(99), SCmdPayload().F32(4.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pipe.Reset();
        // Starts from 1, so the 2 expected below must come from the valid gamma message that
        // follows the bad one.
        GRender.m_videoOutGammaInverse = 1.0f;
        m_player.m_calls.clear();
        Write(c.id, c.payload);
        Write(EPDC_SetVideoOutGamma, SCmdPayload().F32(0.5f));
        RunAll(m_pipe);
        // Leftover bytes of the bad message taken for a header would keep the gamma message from
        // being read at its own start.
        EXPECT_FLOAT_EQ(GRender.m_videoOutGammaInverse, 2.0f);
        EXPECT_EQ(GRender.m_screenshotRequested, 0);
        EXPECT_EQ(GRender.m_fileScreenshotRequested, 0);
        EXPECT_FLOAT_EQ(GRender.m_storedLevelShotState.m_block.m_imgParamA, CSceneParamBlock().m_imgParamA);
        EXPECT_TRUE(m_player.m_calls.empty());
    }
}

} // namespace
