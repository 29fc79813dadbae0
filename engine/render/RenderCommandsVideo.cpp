// The pre-draw messages of cube and level shots, the video player and the
// render settings. Every payload is read field by field at its fixed width; a
// message whose header announces another size than its id's payload is
// skipped whole by the header's size, with a log line, so the messages after
// it are still read from their own start.
#include "engine/render/RenderCommandsVideo.h"

#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/messaging/Pipe.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/VideoPlayerRender.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The base class itself serves as the player while none is installed, so the handlers below can
// call through GetVideoPlayerRender without a test. It has to be defined ahead of the service that
// refers to it.
IVideoPlayerRender GNoVideoPlayerRender;
} // namespace

// constinit has the compiler insist on constant initialization, so the service is already set up
// when initializers in other source files run.
constinit TInstalledService<IVideoPlayerRender> GVideoPlayerRender{GNoVideoPlayerRender};

// A name too long for the field is cut and still ends in a terminator. The name must not be null.
void SVideoOptionsPlay::SetFileName(const char* name) { std::snprintf(m_fileName, sizeof(m_fileName), "%s", name); }

namespace
{

constexpr uint32_t CubeShotSize = 1032;
constexpr uint32_t Ignored6Size = 8;
constexpr uint32_t LevelShotStatePadding = 12; // after the 100 bytes of fields
// These limits keep the inverse gamma between 1 / 2.0 = 0.5 and 1 / 0.1 = 10.
constexpr float MinVideoOutGamma = 0.1f;
constexpr float MaxVideoOutGamma = 2.0f;

// The payload size of each message handled here; 0 with known false for the
// ids this file does not handle.
uint32_t PayloadSize(EPreDrawCmd id, bool& known)
{
    // Callers have to look at this flag and not at a size of 0, because EPDC_RenderCVarChanged is
    // a known message with an empty payload.
    known = true;
    switch (id)
    {
        case EPDC_CubeShot: return CubeShotSize;
        case EPDC_LevelShot: return SScreenshotRequest::PipeSize;
        case EPDC_Ignored6: return Ignored6Size;
        case EPDC_LevelShotRenderState: return LevelShotState::PipeSize;
        // 12 bytes: the instance number and a pointer carried as 64 bits, whatever the pointer
        // width of the build.
        case EPDC_VideoNewInstance: return 4 + sizeof(uint64_t);
        case EPDC_VideoDestroyInstance: return 4;
        case EPDC_VideoPlay: return 4 + SVideoOptionsPlay::PipeSize;
        case EPDC_VideoStop: return 8;
        case EPDC_VideoPause: return 4;
        case EPDC_VideoResume: return 4;
        case EPDC_VideoGoTo: return 8;
        case EPDC_VideoSetAlpha: return 8;
        case EPDC_VideoSetTimeMultiplier: return 4;
        case EPDC_RenderCVarChanged: return 0;
        case EPDC_SetVideoOutGamma: return 4;
        default: known = false; return 0;
    }
}

// Passes over the rest of the current message, never beyond what was written.
void SkipMessage(CPipe& pipe)
{
    // If a header announces 40 bytes but only 24 were written, the smaller number wins and the
    // read position stops at the write position.
    const uint32_t written = pipe.GetWritePos() - pipe.GetReadPos();
    pipe.ReadByPtr(std::min(pipe.GetMessageLeft(), written));
}

uint32_t ReadU32(CPipe& pipe)
{
    uint32_t value = 0;
    pipe.Read(&value, sizeof(value));
    return value;
}

float ReadF32(CPipe& pipe)
{
    float value = 0.0f;
    pipe.Read(&value, sizeof(value));
    return value;
}

// Any byte other than 0 is true (a byte is never copied into a bool).
bool ReadBool(CPipe& pipe)
{
    uint8_t value = 0;
    pipe.Read(&value, sizeof(value));
    return value != 0;
}

// The field has a fixed width, and its last byte is overwritten with the terminator, so text that
// fills the field loses its last character. The size must be at least 1.
void ReadText(CPipe& pipe, char* text, unsigned size)
{
    pipe.Read(text, size);
    text[size - 1] = 0;
}

void WriteU32(CPipe& pipe, uint32_t value) { pipe.Write(&value, sizeof(value)); }
void WriteF32(CPipe& pipe, float value) { pipe.Write(&value, sizeof(value)); }
void WriteBool(CPipe& pipe, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    pipe.Write(&byte, sizeof(byte));
}
// Fills the gaps that the readers pass over with ReadByPtr. The count must not exceed the 16 bytes
// of the array; the largest used here is 12.
void WriteZeros(CPipe& pipe, unsigned count)
{
    const uint8_t zeros[16] = {};
    pipe.Write(zeros, count);
}

} // namespace

// --- Payload records ---

void LevelShot::WriteRequest(CPipe& pipe, const SScreenshotRequest& request)
{
    // Four 4-byte fields and then the camera offsets, in the order ReadRequest takes them. A
    // change here needs the same change there and in SScreenshotRequest::PipeSize, or the size
    // check refuses the message.
    WriteU32(pipe, request.m_width);
    WriteU32(pipe, request.m_height);
    WriteU32(pipe, request.m_gridSize);
    WriteU32(pipe, request.m_flags);
    for (float offset : request.m_cameraOffset)
        WriteF32(pipe, offset);
}

SScreenshotRequest LevelShot::ReadRequest(CPipe& pipe)
{
    SScreenshotRequest request;
    request.m_width = ReadU32(pipe);
    request.m_height = ReadU32(pipe);
    request.m_gridSize = ReadU32(pipe);
    request.m_flags = ReadU32(pipe);
    for (float& offset : request.m_cameraOffset)
        offset = ReadF32(pipe);
    return request;
}

// The layout must match ReadState byte for byte. Depth of field takes 4 + 5 x 4 = 24 bytes and
// radial blur 4 + 4 x 4 = 20, which leaves 56 of the 100 field bytes to the parameter block; the
// padding brings the total to 112.
void LevelShot::WriteState(CPipe& pipe, const LevelShotState& state)
{
    for (unsigned i = 0; i < CSceneParamBlock::FieldCount; ++i)
        WriteF32(pipe, state.m_block.Field(i));
    WriteBool(pipe, state.m_dof.m_enabled);
    // A flag is one byte, so three zeros follow it to keep the floats at multiples of 4 from the
    // start of the payload.
    WriteZeros(pipe, 3);
    WriteF32(pipe, state.m_dof.m_farBlurStart);
    WriteF32(pipe, state.m_dof.m_farBlurEnd);
    WriteF32(pipe, state.m_dof.m_nearBlurStart);
    WriteF32(pipe, state.m_dof.m_nearBlurEnd);
    WriteF32(pipe, state.m_dof.m_blurRadius);
    WriteBool(pipe, state.m_radialBlur.m_enabled);
    WriteZeros(pipe, 3);
    WriteF32(pipe, state.m_radialBlur.m_strength);
    WriteF32(pipe, state.m_radialBlur.m_alpha);
    WriteF32(pipe, state.m_radialBlur.m_position.x);
    WriteF32(pipe, state.m_radialBlur.m_position.y);
    WriteZeros(pipe, LevelShotStatePadding);
}

LevelShotState LevelShot::ReadState(CPipe& pipe)
{
    LevelShotState state;
    for (unsigned i = 0; i < CSceneParamBlock::FieldCount; ++i)
        state.m_block.Field(i) = ReadF32(pipe);
    state.m_dof.m_enabled = ReadBool(pipe);
    // Passes the three filler bytes behind the flag; without this, every later field would be read
    // from the wrong place.
    pipe.ReadByPtr(3);
    state.m_dof.m_farBlurStart = ReadF32(pipe);
    state.m_dof.m_farBlurEnd = ReadF32(pipe);
    state.m_dof.m_nearBlurStart = ReadF32(pipe);
    state.m_dof.m_nearBlurEnd = ReadF32(pipe);
    state.m_dof.m_blurRadius = ReadF32(pipe);
    state.m_radialBlur.m_enabled = ReadBool(pipe);
    pipe.ReadByPtr(3);
    state.m_radialBlur.m_strength = ReadF32(pipe);
    state.m_radialBlur.m_alpha = ReadF32(pipe);
    state.m_radialBlur.m_position.x = ReadF32(pipe);
    state.m_radialBlur.m_position.y = ReadF32(pipe);
    // Takes the closing padding too, so the payload is used up exactly.
    pipe.ReadByPtr(LevelShotStatePadding);
    return state;
}

void VideoOptionsPlayPipe::Write(CPipe& pipe, const SVideoOptionsPlay& options)
{
    // The whole array is sent, however short the name, which keeps the payload at one fixed size
    // that PayloadSize can check.
    pipe.Write(options.m_fileName, sizeof(options.m_fileName));
    WriteU32(pipe, options.m_externalSoundHandle);
    pipe.Write(options.m_externalSoundEvent, sizeof(options.m_externalSoundEvent));
    for (float coordinate : options.m_externalSoundPosition)
        WriteF32(pipe, coordinate);
    // Six one-byte flags and two zeros make 8 bytes, so the scaling value after them starts at a
    // multiple of 4 again.
    WriteBool(pipe, options.m_loopVideo);
    WriteBool(pipe, options.m_loopOnLastFrame);
    WriteBool(pipe, options.m_doFirstFrame);
    WriteBool(pipe, options.m_alphaPlane);
    WriteBool(pipe, options.m_resetAlpha);
    WriteBool(pipe, options.m_markAsPlayed);
    WriteZeros(pipe, 2);
    WriteU32(pipe, static_cast<uint32_t>(options.m_scaling));
    WriteF32(pipe, options.m_stereoDepth);
    WriteBool(pipe, options.m_singleFile);
    // Rounds the last flag up to 4 bytes; the reader skips the same three.
    WriteZeros(pipe, 3);
}

// Mirrors Write field by field. Both texts go through ReadText, so they end in a terminator even
// if the sender filled the whole field.
void VideoOptionsPlayPipe::Read(CPipe& pipe, SVideoOptionsPlay& options)
{
    ReadText(pipe, options.m_fileName, sizeof(options.m_fileName));
    options.m_externalSoundHandle = ReadU32(pipe);
    ReadText(pipe, options.m_externalSoundEvent, sizeof(options.m_externalSoundEvent));
    for (float& coordinate : options.m_externalSoundPosition)
        coordinate = ReadF32(pipe);
    options.m_loopVideo = ReadBool(pipe);
    options.m_loopOnLastFrame = ReadBool(pipe);
    options.m_doFirstFrame = ReadBool(pipe);
    options.m_alphaPlane = ReadBool(pipe);
    options.m_resetAlpha = ReadBool(pipe);
    options.m_markAsPlayed = ReadBool(pipe);
    // The two filler bytes after the six flags.
    pipe.ReadByPtr(2);
    options.m_scaling = static_cast<EVideoScaling>(ReadU32(pipe));
    options.m_stereoDepth = ReadF32(pipe);
    options.m_singleFile = ReadBool(pipe);
    pipe.ReadByPtr(3);
}

// --- Writers ---

void CRender::CmdRenderCVarChanged()
{
    // The id alone is the message. Begin and End are still both needed, as the first takes the
    // pipe's mutex and the second gives it back.
    BeginPreDrawCmd(EPDC_RenderCVarChanged, 0);
    EndPreDrawCmd();
}

void CRender::CmdSetVideoOutGamma(float gamma)
{
    CPipe& pipe = BeginPreDrawCmd(EPDC_SetVideoOutGamma, sizeof(float));
    WriteF32(pipe, gamma);
    EndPreDrawCmd();
}

// --- Render job ---

void CRender::ProcessPreDrawMessage(EPreDrawCmd id, CPipe& pipe)
{
    bool known = false;
    // The size is settled before any field is read, so the cases below can read their fields
    // without checks of their own. A new id needs its size in PayloadSize, a case in the switch
    // below and a place in the list of ProcessPreDrawCmdBuf.
    const uint32_t expected = PayloadSize(id, known);
    const uint32_t size = pipe.GetMessageLeft();
    if (!known)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CRender: pre-draw message %u of %u bytes skipped: unknown id\n",
                          static_cast<unsigned>(id), size);
        SkipMessage(pipe);
        return;
    }
    // A stop message of 4 bytes, for example, is refused because 8 are expected: reading its float
    // would run into whatever follows the message.
    if (size != expected)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CRender: pre-draw message %u of %u bytes skipped: %u expected\n",
                          static_cast<unsigned>(id), size, expected);
        SkipMessage(pipe);
        return;
    }

    switch (id)
    {
        case EPDC_CubeShot:
        case EPDC_Ignored6: pipe.ReadByPtr(size); break;
        case EPDC_LevelShot:
        {
            const SScreenshotRequest request = LevelShot::ReadRequest(pipe);
            // Tested first, so a request with both the release and the antialiased flag set is a
            // release.
            if (request.m_flags & SScreenshotRequest::FlagRelease)
            {
                // A level shot asked for but not drawn yet is cancelled, so
                // no pixels are left behind with the flag set.
                m_screenshotRequested = 0;
                // The ready flag goes down before the pixels behind it are freed, and the pointer
                // is cleared so the freed block isn't taken for a picture later.
                m_levelShotReady.store(false, std::memory_order_release);
                GFree(m_levelShotPixels);
                m_levelShotPixels = nullptr;
                m_levelShotIssued.store(false, std::memory_order_release);
            }
            else if (request.m_flags & SScreenshotRequest::FlagAntialiased)
            {
                // Kept apart from the plain level shot, so one of each kind can wait at the same
                // time. A second request of the same kind replaces the first.
                m_fileScreenshotRequest = request;
                m_fileScreenshotRequested = 1;
            }
            else
            {
                m_screenshotRequest = request;
                // The time comes from the list being read, the one this request was posted with,
                // and not from the list that writers are filling now.
                m_screenshotRequestTime = GetReadList().m_realTime;
                m_screenshotRequested = 1;
            }
            break;
        }
        // Replaces the stored state as a whole, so nothing of an earlier one remains.
        case EPDC_LevelShotRenderState: m_storedLevelShotState = LevelShot::ReadState(pipe); break;
        case EPDC_VideoNewInstance:
        {
            // The message carries only the instance's address, so the instance must still exist
            // when the render job gets here.
            const uint32_t instance = ReadU32(pipe);
            uint64_t pointer = 0;
            pipe.Read(&pointer, sizeof(pointer));
            GetVideoPlayerRender().Renderer_OnNewInstance(static_cast<int>(instance),
                                                          reinterpret_cast<CVideoPlayerInstance*>(pointer));
            break;
        }
        case EPDC_VideoDestroyInstance: GetVideoPlayerRender().Renderer_OnDestroyInstance(ReadU32(pipe)); break;
        case EPDC_VideoPlay:
        {
            const uint32_t instance = ReadU32(pipe);
            // The options live on this stack frame and are passed by address, so the player has to
            // copy whatever it keeps beyond the call.
            SVideoOptionsPlay options;
            VideoOptionsPlayPipe::Read(pipe, options);
            GetVideoPlayerRender().Renderer_OnPlay(instance, &options);
            break;
        }
        case EPDC_VideoStop:
        {
            // Read into a local first, for the order of evaluation of arguments is not fixed and
            // the float could otherwise be read before the instance.
            const uint32_t instance = ReadU32(pipe);
            GetVideoPlayerRender().Renderer_OnStop(instance, ReadF32(pipe));
            break;
        }
        case EPDC_VideoPause: GetVideoPlayerRender().Renderer_OnPause(ReadU32(pipe)); break;
        case EPDC_VideoResume: GetVideoPlayerRender().Renderer_OnResume(ReadU32(pipe)); break;
        case EPDC_VideoGoTo:
        {
            // The instance is again taken before the call, so that the position is read second.
            const uint32_t instance = ReadU32(pipe);
            GetVideoPlayerRender().Renderer_OnGoTo(static_cast<int>(instance), ReadF32(pipe));
            break;
        }
        case EPDC_VideoSetAlpha:
        {
            const uint32_t instance = ReadU32(pipe);
            GetVideoPlayerRender().Renderer_OnSetAlpha(instance, ReadF32(pipe));
            break;
        }
        case EPDC_VideoSetTimeMultiplier: GetVideoPlayerRender().Renderer_OnSetTimeMultiplier(ReadF32(pipe)); break;
        case EPDC_RenderCVarChanged: GGFXDriver.OnRenderCVarChanged(); break;
        case EPDC_SetVideoOutGamma:
        {
            // The driver gets the gamma as set; the inverse the passes use stays in range.
            const float gamma = ReadF32(pipe);
            // The clamp also rules out a division by zero: a gamma of 0 counts as 0.1 and gives
            // 10, while 2.2 counts as 2.0 and gives 0.5.
            m_videoOutGammaInverse = 1.0f / std::clamp(gamma, MinVideoOutGamma, MaxVideoOutGamma);
            GGFXDriver.SetVideoOutGamma(gamma);
            break;
        }
        default: break;
    }
}
