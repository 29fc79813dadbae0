/*
 * Runs one video instance on the render side: it opens the files of its list one after another,
 * decodes frames, uploads them as three planes and draws them as a quad. Play fills the list and
 * opens the first file; from then on Draw is the clock that applies fades and seeks, follows an
 * external sound, moves to the next file and ends the video. An ending sets m_stopped, and
 * OnThreadSynch turns that into the idle state the game side sees. The atomic members carry the
 * state read from the other thread.
 */
#include "engine/video/VideoPlayerInstance.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"
#include "engine/render/RenderUtils.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoEngineFiles.h"
#include "engine/video/VideoPlaylist.h"
#include "engine/video/VideoVars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The values index m_planes and are also the texture slots DrawQuad binds, so V sits in slot 1 and
// U in slot 2. Changing the order here changes what the shader samples from each slot.
enum EPlane
{
    PlaneY = 0,
    PlaneV = 1,
    PlaneU = 2,
};
constexpr float DimLevel = 0.25f;
constexpr float StereoMinDepth = 0.1f;
constexpr unsigned ClearColour = 1;

// The two console variables multiply: 0.8 and 0.5 give 0.4, which is then scaled by the file's own
// m_infoVolume.
float CutsceneLevel() { return VSoundVolume.GetFloat() * VCutsceneSoundVolume.GetFloat(); }

// The nearest frame of a time in seconds.
int FrameAt(float seconds, float fps)
{
    // Adding 0.5 before the cut to int rounds to the nearest frame: at 25 fps, 1.03 s is 25.75
    // frames, plus 0.5 is 26.25, so frame 26. It relies on seconds not being negative, since the
    // cast cuts towards zero.
    const float frameTime = 1.0f / fps;
    return static_cast<int>(seconds / frameTime + 0.5f);
}
} // namespace

CVideoPlayerInstance::CVideoPlayerInstance(int id, const String& name, bool fullscreen, int priority,
                                           float timeMultiplier)
    : m_id(id)
    , m_name(name)
    , m_fullscreen(fullscreen)
    , m_priority(priority)
    , m_timeMultiplier(timeMultiplier)
{
}

CVideoPlayerInstance::~CVideoPlayerInstance()
{
    // BClose frees the planes only together with an open video, so the flag is checked afterwards
    // for planes that are still left.
    BClose();
    if (m_texturesCreated)
        DestroyTextures();
}

// The info file lies in the video's folder under the same base name, with the extension .info.
String CVideoPlayerInstance::InfoPath(const String& file)
{
    const String folder = file.GetDirectoryFromPath().ReplaceF(StringSlash, StringBackSlash, 0);
    return folder + StringBackSlash + file.GetFilenameNoExtFromPath() + ".info";
}

// A missing or unreadable info file leaves the volume at 1. If several entries match, the last
// section read wins, and a value that is not a number becomes 0 through strtod, which mutes the
// file.
float CVideoPlayerInstance::ReadInfoVolume(const String& file)
{
    const String path = InfoPath(file);
    float volume = 1.0f;
    CKeyValueSections sections;
    if (!GFileSystem.IsFileExisting(path) || !GFileSystem.LoadData(path, sections))
        return volume;
    const String main("Main");
    const String key("Volume");
    for (const auto& section : sections)
        if (section.first == main)
            if (const auto* entry = section.second.Find(key))
                volume = static_cast<float>(std::strtod(entry->second.c_str(), nullptr));
    return volume;
}

void CVideoPlayerInstance::Play(const SVideoOptionsPlay& options)
{
    // Must come first: Stop clears the external sound handle, the last-frame flag and the file
    // list, which are filled from the options below.
    Stop(0.0f);
    m_loopOnLastFrame.store(options.m_loopOnLastFrame ? 1 : 0, std::memory_order_release);
    m_loopVideo = options.m_loopVideo;
    m_streamedLoop = false;
    m_externalSoundHandle = options.m_externalSoundHandle;
    m_scaling = options.m_scaling;
    m_alphaPlane = options.m_alphaPlane;
    m_doFirstFrame = options.m_doFirstFrame;
    m_stereoDepth = options.m_stereoDepth;
    if (options.m_resetAlpha)
        m_alpha = 1.0f;
    m_isLastFrame.store(0, std::memory_order_release);
    m_wasLastFrame = false;
    m_appliedVolume = 1.0f;
    m_loopNo.store(0, std::memory_order_release);
    m_fadeDuration = 0.0f;
    m_fadeRemaining = 0.0f;
    m_paused.store(0, std::memory_order_release);
    m_gotoFrame = -1;

    m_files.Clear();
    GetVideoFiles(String(options.m_fileName), m_files, options.m_singleFile);
    FilesChanged();
    if (BOpenNext() && m_video)
    {
        if (m_doFirstFrame)
        {
            // The first file starts muted under an external sound, else at
            // the full cutscene level whatever its info file says.
            m_infoVolume = 0.0f;
            // m_infoVolume is changed along with the applied volume because UpdateVolume
            // recomputes the product on every Draw and would otherwise bring the info file's level
            // back.
            m_appliedVolume = CutsceneLevel() * 0.0f;
            VideoSetVolume(m_appliedVolume);
            if (m_externalSoundHandle == 0)
            {
                m_infoVolume = 1.0f;
                m_appliedVolume = CutsceneLevel();
                VideoSetVolume(m_appliedVolume);
            }
        }
        // Decodes a first picture now; the flag leaves its upload to the next Draw.
        VideoUpdate(m_video);
        m_uploadPending = true;
    }
    // Only a pending request (2) becomes playing (1); any other state is left as it is. This
    // happens even when no file opened: m_stopped is then set, and the next OnThreadSynch can take
    // the instance to idle.
    int requested = 2;
    m_isPlaying.compare_exchange_strong(requested, 1, std::memory_order_acq_rel);
}

// With a fade the video stays open and Draw counts the time down, then calls this again with 0.
// Without one it closes at once. Either way the remaining files are dropped first, so nothing
// follows the current one.
void CVideoPlayerInstance::Stop(float fadeSeconds)
{
    m_files.Clear();
    FilesChanged();
    m_loopOnLastFrame.store(0, std::memory_order_release);
    if (fadeSeconds > 0.0f)
    {
        m_fadeDuration = fadeSeconds;
        m_fadeRemaining = fadeSeconds;
        // Without this, a streamed loop reaching its end during the fade would be opened again by
        // Draw.
        m_loopVideo = false;
        return;
    }
    BClose();
    // m_isPlaying is not touched here; OnThreadSynch resets it when the two sides meet.
    m_stopped = true;
    m_fadeDuration = 0.0f;
    m_fadeRemaining = 0.0f;
    m_gotoFrame = -1;
    m_externalSoundHandle = 0;
}

// Takes the first file off the list and makes it the current one. An empty list or a failed open
// sets m_stopped and returns false, with m_video null in the failed case.
bool CVideoPlayerInstance::BOpenNext()
{
    m_gotoFrame = -1;
    m_isLastFrame.store(0, std::memory_order_release);
    m_wasLastFrame = false;
    if (m_files.Empty())
    {
        m_stopped = true;
        return false;
    }
    // A copy, because the entry is removed from the list before the name is last used.
    const String file = m_files[0];
    m_infoVolume = ReadInfoVolume(file);
    VideoSetIO(VideoOpen, VideoRead, VideoClose);
    BClose();
    // The decoder is asked to loop by itself only for the last file of the list, and not once Draw
    // has found that the loop must be streamed; then Draw reopens the file for each pass.
    m_video = VideoOpen(file.c_str(), m_loopVideo && m_files.Count() == 1 && !m_streamedLoop);
    m_files.RemoveAt(0);
    FilesChanged();
    if (!m_video)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't opening video file %s\n", file.c_str());
        m_stopped = true;
        m_currentFile = StringEmpty;
        return false;
    }
    m_appliedVolume = CutsceneLevel() * m_infoVolume;
    VideoSetVolume(m_appliedVolume);
    m_stopped = false;
    m_currentFile = file;
    CreateTextures();
    return true;
}

// May be called with nothing open; it then just clears the pause flag. Planes and video go
// together, so an open video has its planes and CreateTextures starts from freed ones.
void CVideoPlayerInstance::BClose()
{
    if (m_video)
    {
        DestroyTextures();
        VideoClose(m_video);
        m_video = nullptr;
    }
    m_paused.store(0, std::memory_order_release);
}

void CVideoPlayerInstance::Pause()
{
    if (!m_video)
        return;
    VideoPause(m_video);
    m_paused.store(1, std::memory_order_release);
}

void CVideoPlayerInstance::Resume()
{
    if (m_video)
        VideoResume(m_video);
    m_paused.store(0, std::memory_order_release);
}

// Only notes the frame; Draw or SyncWithExternalAudio performs the seek. Clamping to 0 keeps a
// negative time from producing -1, which means no seek is pending. Without an open video the
// request is dropped.
void CVideoPlayerInstance::GoTo(float seconds)
{
    if (m_video)
        m_gotoFrame = FrameAt(std::max(seconds, 0.0f), VideoGetFPS(m_video));
}

// Runs for each opened file, since the next one may have another size. The chroma planes take
// their own dimensions from the decoder, and m_width and m_height are what QuadRect later scales.
void CVideoPlayerInstance::CreateTextures()
{
    m_width = VideoGetYWidth(m_video);
    m_height = VideoGetYHeight(m_video);
    GLogSystem.PrintF(nullptr, LOG_INFO, "Creating video textures %s w:%d h:%d\n", m_name.c_str(), m_width, m_height);
    const unsigned uvWidth = static_cast<unsigned>(VideoGetUVWidth(m_video));
    const unsigned uvHeight = static_cast<unsigned>(VideoGetUVHeight(m_video));
    m_planes[PlaneY].Create(static_cast<unsigned>(m_width), static_cast<unsigned>(m_height), GPU_FORMAT_R8_UNORM);
    m_planes[PlaneV].Create(uvWidth, uvHeight, GPU_FORMAT_R8_UNORM);
    m_planes[PlaneU].Create(uvWidth, uvHeight, GPU_FORMAT_R8_UNORM);
    m_alphaPlane = false;
    m_texturesCreated = true;
}

void CVideoPlayerInstance::DestroyTextures()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Destroying video textures %s w:%d h:%d\n", m_name.c_str(), m_width, m_height);
    for (CDynamicTextureOpenGL& plane : m_planes)
        plane.Destroy();
    m_texturesCreated = false;
}

// The sizes are in bytes, one per texel, matching the R8 format of the planes. Needs an open
// video.
void CVideoPlayerInstance::UploadVideoTextures()
{
    const unsigned ySize = static_cast<unsigned>(m_width * m_height);
    const unsigned uvSize = static_cast<unsigned>(VideoGetUVWidth(m_video) * VideoGetUVHeight(m_video));
    m_planes[PlaneY].WriteData(VideoGetYMemory(m_video), ySize);
    m_planes[PlaneU].WriteData(VideoGetUMemory(m_video), uvSize);
    m_planes[PlaneV].WriteData(VideoGetVMemory(m_video), uvSize);
    m_uploadPending = false;
}

void CVideoPlayerInstance::UpdateVolume(bool force)
{
    const float volume = CutsceneLevel() * m_infoVolume;
    // An exact comparison is enough: unchanged inputs give the same product, so the sound output
    // is touched only when a console variable or the file's volume changed.
    if (volume == m_appliedVolume && !force)
        return;
    m_appliedVolume = volume;
    VideoSetVolume(volume);
}

// A requested play (2) already counts as playing, and so does a running fade. A video resting on
// the last frame of its last file with m_loopOnLastFrame set does not, although it is still drawn.
bool CVideoPlayerInstance::IsVideoPlaying() const
{
    const int playing = m_isPlaying.load(std::memory_order_acquire);
    const bool held = m_isLastFrame.load(std::memory_order_acquire) != 0 &&
                      m_loopOnLastFrame.load(std::memory_order_acquire) != 0 && playing == 1 && GetFileCount() == 0;
    return (playing > 0 && !held) || m_fadeRemaining.load(std::memory_order_relaxed) > 0.0f;
}

bool CVideoPlayerInstance::IsVideoWait() const { return m_video && !VideoIsNextFrameReady(m_video); }

void CVideoPlayerInstance::OnThreadSynch()
{
    // State 2 means a new play was requested after the stop; resetting it would lose that request,
    // so the reset waits until Play has run.
    if (m_stopped && m_isPlaying.load(std::memory_order_acquire) != 2)
    {
        m_currentFile = StringEmpty;
        m_isPlaying.store(0, std::memory_order_release);
        m_stopped = false;
    }
    // Copies plain members that the render side changes while drawing, taken at the moment both
    // sides meet.
    m_debugView = {m_currentFile, m_gotoFrame, m_loopVideo, m_doFirstFrame};
}

// Makes the picture follow the sound's clock. Returns true only when it moved the video and
// uploaded the frame; a pending seek is carried out too, but its upload is left to Draw.
bool CVideoPlayerInstance::SyncWithExternalAudio()
{
    if (m_isLastFrame.load(std::memory_order_acquire) != 0)
        return false;
    if (m_gotoFrame != -1)
    {
        VideoGotoFrame(m_video, m_gotoFrame);
        m_uploadPending = true;
        m_gotoFrame = -1;
    }
    const float position = GSoundEngine->GetStoredCurrentSoundPosition(m_externalSoundHandle);
    // No usable position yet, so the current picture stays.
    if (position <= 0.0f)
        return false;
    const float frameTime = 1.0f / VideoGetFPS(m_video);
    const int current = VideoGetCurrentFrame(m_video);
    // Less than a frame behind the sound, or ahead of it.
    if (static_cast<float>(current) * frameTime - position > -frameTime)
        return false;
    if (!VideoGotoFrame(m_video, static_cast<int>(position / frameTime + 0.5f)))
        m_isLastFrame.store(1, std::memory_order_release);
    UploadVideoTextures();
    return true;
}

// Dimming scales the colour and leaves alpha alone. A 2 s fade with 0.5 s left gives alpha 0.25,
// multiplied by the instance's own m_alpha.
Vec4 CVideoPlayerInstance::Colour(bool dim) const
{
    const float level = dim ? DimLevel : 1.0f;
    float alpha = 1.0f;
    if (m_fadeDuration > 0.0f)
        alpha = std::clamp(m_fadeRemaining.load(std::memory_order_relaxed) / m_fadeDuration, 0.0f, 1.0f);
    return Vec4(level, level, level, alpha * m_alpha);
}

// Returns false when there is no open video to draw. The order matters: the fade and the
// last-frame state are brought up to date first, then the end of a file is handled, and only then
// does the video advance.
bool CVideoPlayerInstance::Draw(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH,
                                float dt, bool dim, unsigned eye)
{
    if (!m_video)
        return false;
    UpdateVolume(false);
    float fadeRemaining = m_fadeRemaining.load(std::memory_order_relaxed);
    if (fadeRemaining > 0.0f)
    {
        fadeRemaining -= dt;
        m_fadeRemaining.store(fadeRemaining, std::memory_order_relaxed);
    }
    // Keeps the previous draw's state so that the loop counter below can detect the moment the
    // last frame is reached.
    m_wasLastFrame = m_isLastFrame.load(std::memory_order_acquire) != 0;
    // A pending seek hides the last frame; otherwise the file could end before the seek is carried
    // out.
    const bool lastFrame = VideoIsOnLastFrame(m_video) && m_gotoFrame == -1;
    m_isLastFrame.store(lastFrame ? 1 : 0, std::memory_order_release);

    if (lastFrame && m_loopVideo && m_files.Empty() && VideoIsDone(m_video) && !m_currentFile.IsEmpty())
    {
        // A loop too long to keep in memory: the next pass reads its file
        // again.
        m_streamedLoop = true;
        m_files.PushBack(m_currentFile);
        FilesChanged();
        if (BOpenNext() && m_video)
        {
            VideoUpdate(m_video);
            UploadVideoTextures();
        }
        return m_video != nullptr;
    }
    const bool filesRemain = !m_files.Empty();
    // Holding applies to the final file only: with two files the first ends normally and the
    // second stays on its last frame.
    const bool holdsLast = m_loopOnLastFrame.load(std::memory_order_acquire) != 0 && !filesRemain;
    // Two ways to end: the last frame of a video that neither loops nor holds, once no fade is
    // running, or a fade that has just run out, whatever the frame.
    const bool endsNow = (lastFrame && !holdsLast && fadeRemaining <= 0.0f && !m_loopVideo) ||
                         (fadeRemaining <= 0.0f && m_fadeDuration > 0.0f);
    if (endsNow)
    {
        // Drawn before the fade is cleared: with m_fadeDuration at 0, Colour would return full
        // alpha and the faded picture would flash up once more.
        RenderFrame(x, y, w, h, screenW, screenH, dim, eye);
        m_fadeDuration = 0.0f;
        m_fadeRemaining = 0.0f;
        if (filesRemain)
        {
            BClose();
            BOpenNext();
            if (m_video)
            {
                VideoUpdate(m_video);
                UploadVideoTextures();
            }
        }
        else
            Stop(0.0f);
        return true;
    }

    if (!lastFrame || m_loopVideo)
    {
        // With an external sound the sound's position sets the pace; otherwise the decoder's own
        // timing does, and a seek waits until the next frame is due.
        if (m_externalSoundHandle != 0)
            SyncWithExternalAudio();
        else if (VideoIsNextFrameReady(m_video))
        {
            if (m_gotoFrame != -1)
            {
                VideoGotoFrame(m_video, m_gotoFrame);
                m_uploadPending = true;
                m_gotoFrame = -1;
            }
            else
            {
                VideoUpdate(m_video);
                UploadVideoTextures();
            }
        }
    }
    // Counts a pass once, on the step into the last frame, however many draws that frame stays up.
    if (m_loopVideo && !m_wasLastFrame && m_isLastFrame.load(std::memory_order_acquire) != 0)
        m_loopNo.fetch_add(1, std::memory_order_acq_rel);
    if (m_uploadPending)
        UploadVideoTextures();
    RenderFrame(x, y, w, h, screenW, screenH, dim, eye);
    return true;
}

void CVideoPlayerInstance::RenderFrame(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW,
                                       unsigned screenH, bool dim, unsigned eye)
{
    DrawQuad(x, y, w, h, screenW, screenH, Colour(dim), eye);
}

// Gives the quad's corners in clip space, where the screen spans -1 to 1. A 1280x720 video in a
// 1920x1200 area filling the screen has fw 1.5 and fh 1.67: the smaller factor gives 1920x1080, so
// half extents 1 and 0.9, while the larger overflows the width. The video's and the screen's sizes
// must not be 0.
Vec4 CVideoPlayerInstance::QuadRect(EVideoScaling scaling, int videoW, int videoH, unsigned x, unsigned y, unsigned w,
                                    unsigned h, unsigned screenW, unsigned screenH)
{
    const float fw = static_cast<float>(w) / static_cast<float>(videoW);
    const float fh = static_cast<float>(h) / static_cast<float>(videoH);
    float scale = 1.0f;
    switch (scaling)
    {
        case EVS_FitAll: scale = std::min(fw, fh); break;
        case EVS_FitWidth: scale = fw; break;
        case EVS_FitHeight: scale = fh; break;
        case EVS_FitAllInside: scale = std::max(fw, fh); break;
        default: break;
    }
    // Pixel size over screen size is already the half extent, because clip space is 2 units wide.
    float hx = static_cast<float>(videoW) * scale / static_cast<float>(screenW);
    float hy = static_cast<float>(videoH) * scale / static_cast<float>(screenH);
    if (scaling == EVS_Stretch)
        hx = hy = 1.0f;
    const float cx = (static_cast<float>(x) + static_cast<float>(w) * 0.5f) * 2.0f / static_cast<float>(screenW) - 1.0f;
    const float cy = (static_cast<float>(y) + static_cast<float>(h) * 0.5f) * 2.0f / static_cast<float>(screenH) - 1.0f;
    return Vec4(cx - hx, cy - hy, cx + hx, cy + hy);
}

void CVideoPlayerInstance::DrawQuad(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH,
                                    const Vec4& colour, unsigned eye)
{
    // Only a translucent fullscreen picture keeps what is behind it.
    if (!(m_fullscreen && colour.w != 1.0f))
        GGFXDriver.ClearTargets(ClearColour, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    if (!GRender.BindSystemShader(GResourceSystem.m_videoShaders[0]))
        return;
    // An upload leaves texture unit 0 unbound behind the driver's record,
    // and planes remade for the next file may reuse a freed plane's
    // address: the slots are bound afresh.
    // An upload leaves texture unit 0 unbound behind the driver's record,
    // and planes remade for the next file may reuse a freed plane's
    // address: the slots are bound afresh.
    for (unsigned slot = 0; slot < 3; ++slot)
    {
        GGFXDriver.UnbindPSTexture(slot);
        GGFXDriver.SetPSTexture(slot, m_planes[slot].GetTexture());
    }
    GGFXDriver.SetBlendState(colour.w < 1.0f ? BS_PREMULTIPLIED_RGB : BS_OPAQUE_RGB);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
    GGFXDriver.SetDepthStencilState(DSS_3);
    Vec4 rect = QuadRect(m_scaling, m_width, m_height, x, y, w, h, screenW, screenH);
    // Both x edges move by the same amount, so the width is kept. Eye 1 shifts right and eye 0
    // left for a positive shift; any other eye value leaves the picture centred.
    if (m_stereoDepth != 0.0f)
    {
        const float shift = RUtils::GetStereoShift(m_stereoDepth, StereoMinDepth);
        if (eye == 1)
        {
            rect.x += shift;
            rect.z += shift;
        }
        else if (eye == 0)
        {
            rect.x -= shift;
            rect.z -= shift;
        }
    }
    const Vec4 textureRect(0.0f, 0.0f, 1.0f, 1.0f);
    const Vec4 constants[2] = {colour, textureRect};
    GRender.DrawScreenRect(rect, &textureRect, 1, constants, 2);
}
