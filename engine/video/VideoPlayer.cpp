/*
 * Plays videos by id for the game and for Vuriviru nodes. Game-side calls look ids up in
 * m_instances and send pre-draw commands; the Renderer_ methods act on m_renderInstances, which
 * holds the same objects. An instance's pointer crosses over in its creation command, and the
 * render side deletes it when the destroy command arrives. State comes back through the instances'
 * atomics and m_fullscreenPlaying. A video's external sound is the exception to the command path:
 * it is started, paused, moved and stopped directly from the game-side calls.
 */
#include "engine/video/VideoPlayer.h"

#include "core/files/FileSystem.h"
#include "core/math/Vector.h"
#include "core/messaging/Pipe.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/render/Render.h"
#include "engine/render/RenderCommandsVideo.h"
#include "engine/render/SortGroups.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoPlayerInstance.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruVideo.h"
#include "platform/soundevent/SoundEvents.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

CVideoPlayer GVideoPlayer;

namespace
{
constexpr float DebugX = 10.0f;
constexpr float DebugFirstY = 150.0f;
constexpr float DebugLineGap = 5.0f;
constexpr unsigned DebugColourFullscreen = 0xFFFFFF00;
constexpr unsigned DebugColour = 0xFFFFFFFF;
constexpr ESortGroup DebugSortGroup = static_cast<ESortGroup>(40);
constexpr unsigned MillisecondsPerSecond = 1000;

const char* const VideoExtensions[] = {".bik", ".ogv", ".lst"};

// Whether text ends with ext and ext first occurs there.
bool EndsWithOnly(const String& text, const char* ext)
{
    // For "a.ogv" the match at 1 plus 4 equals the length 5, so it passes. For "a.ogv.ogv" the
    // first match also ends at 5, but the length is 9, so it fails.
    const char* first = std::strstr(text.c_str(), ext);
    return first && first + std::strlen(ext) == text.c_str() + text.Length();
}

// The play request's file as it will be played, or empty when none exists.
String ResolveVideoFile(const char* fileName)
{
    // Requests may still use the old form: "a\b.bik" is looked up as "a/b.ogv".
    String name =
        String(fileName).ReplaceF(StringBackSlash, StringSlash, 0).ReplaceF(String(".bik"), String(".ogv"), 0);
    // A name that already has its extension is final: if that file is missing, no other extension
    // is tried.
    for (const char* ext : VideoExtensions)
        if (EndsWithOnly(name, ext))
            return GFileSystem.IsFileExisting(name) ? name : String();
    // The order is a preference: when both "intro.lst" and "intro.ogv" exist, "intro" plays the
    // .lst.
    for (const char* ext : {".lst", ".ogv"})
    {
        const String candidate = name + ext;
        if (GFileSystem.IsFileExisting(candidate))
            return candidate;
    }
    return String();
}

// A command with its payload: fields in the order given.
class CCommand
{
public:
    // The payload size is declared before anything is written, so it has to match the sum of the
    // later writes. The constructor begins the command and the destructor ends it, so a temporary
    // is complete at its semicolon.
    CCommand(EPreDrawCmd id, unsigned size)
        : m_pipe(GRender.BeginPreDrawCmd(id, size))
    {
    }
    ~CCommand() { GRender.EndPreDrawCmd(); }
    // A copy would end the same command twice.
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    template <class T>
    CCommand& Put(T value)
    {
        // The raw bytes of T are written, so the argument's type decides the field's width. That
        // is why callers cast to fixed-width types that match their declared size.
        m_pipe.Write(&value, sizeof(value));
        return *this;
    }
    CPipe& Pipe() { return m_pipe; }

private:
    CPipe& m_pipe;
};

void SendWithId(EPreDrawCmd id, int instance) { CCommand(id, sizeof(int32_t)).Put(static_cast<int32_t>(instance)); }

void SendWithIdAndFloat(EPreDrawCmd id, int instance, float value)
{
    CCommand(id, sizeof(int32_t) + sizeof(float)).Put(static_cast<int32_t>(instance)).Put(value);
}

// Null when there is no event system or the handle no longer resolves, for example because the
// event is gone; callers have to test for it.
FMOD::Event* EventOf(unsigned handle)
{
    FMOD::Event* event = nullptr;
    FMOD::EventSystem* system = GSoundEngine->GetEventSystem();
    if (!system || system->getEventById(handle, &event) != FMOD::OK)
        return nullptr;
    return event;
}

// Sets the channels of the event's group to the position; false when none took it.
bool SetEventPosition(FMOD::Event* event, unsigned milliseconds)
{
    FMOD::ChannelGroup* group = nullptr;
    return event && event->getChannelGroup(&group) == FMOD::OK && group &&
           CSoundEngine::SetGroupAudioPosition(group, milliseconds);
}
// A Vuriviru node's video slot played through the player.
class CVuriviruVideoOverPlayer : public IVuriviruVideo
{
public:
    constexpr CVuriviruVideoOverPlayer() = default;
    int CreateInstance(const char* name, bool fullscreen, int priority) override
    {
        return GVideoPlayer.CreateInstance(String(name), fullscreen, priority);
    }
    void Play(int id, const SVideoOptionsPlay& options) override
    {
        // Play writes the sound handle into its options, so it needs a copy it can change; the
        // node's own options never receive that handle.
        SVideoOptionsPlay copy = options;
        GVideoPlayer.Play(id, copy);
    }
    void Pause(int id) override { GVideoPlayer.Pause(id); }
    void DestroyInstance(int id) override { GVideoPlayer.DestroyInstance(id); }
    bool IsVideoPlaying(int id) override { return GVideoPlayer.IsVideoPlaying(id); }
    bool IsVideoPaused(int id) override { return GVideoPlayer.IsVideoPaused(id); }
    void Resume(int id) override { GVideoPlayer.Resume(id); }
    void Stop(int id, float fade) override { GVideoPlayer.Stop(id, fade); }
    void GoTo(int id, float seconds) override { GVideoPlayer.GoTo(id, seconds); }
    bool IsFullscreenVideoPlaying() const override { return GVideoPlayer.IsFullscreenVideoPlaying(); }
};

// GVideoPlayer is defined earlier and its constructor installs this object, so it must be ready
// before any dynamic initialisation runs. constinit guarantees that.
constinit CVuriviruVideoOverPlayer GVuriviruVideoOverPlayer;
} // namespace

CVideoPlayer::CVideoPlayer()
{
    GVideoPlayerRender.Install(*this);
    GVuriviruVideo.Install(GVuriviruVideoOverPlayer);
}

CVideoPlayer::~CVideoPlayer()
{
    // The hooks are removed before the instances are freed, so no call can arrive through them
    // while the lists are being torn down.
    GVuriviruVideo.Uninstall(GVuriviruVideoOverPlayer);
    GVideoPlayerRender.Uninstall(*this);
    // What the render side has not taken yet is freed with the rest.
    for (auto& entry : m_instances)
        if (Find(m_renderInstances, entry.first) != entry.second)
            delete entry.second;
    // This list can also hold instances already erased from m_instances whose destroy command was
    // not handled; they are freed here too.
    for (auto& entry : m_renderInstances)
        delete entry.second;
}

CVideoPlayerInstance* CVideoPlayer::Find(const TInstances& list, int id)
{
    const auto* found = list.Find(id);
    return found != list.end() ? found->second : nullptr;
}

void CVideoPlayer::Init() { VideoInit(); }

int CVideoPlayer::CreateInstance(const String& name, bool fullscreen, int priority)
{
    CVideoPlayerInstance* instance = nullptr;
    int id = 0;
    {
        // The lock covers both taking the id and inserting, so ids stay unique and
        // GatherRenderListDebug never walks a half-changed list. The command is sent after it is
        // released.
        CMutex::CScopedLock lock(&m_mutex);
        id = m_nextId++;
        instance = new CVideoPlayerInstance(id, name, fullscreen, priority, m_timeMultiplier);
        m_instances.Insert(id, instance);
    }
    // The pointer travels as a 64-bit integer, so the payload is 4 + 8 = 12 bytes whatever the
    // pointer size.
    CCommand(EPDC_VideoNewInstance, sizeof(int32_t) + sizeof(uint64_t))
        .Put(static_cast<int32_t>(id))
        .Put(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(instance)));
    return id;
}

void CVideoPlayer::DestroyInstance(int id)
{
    {
        CMutex::CScopedLock lock(&m_mutex);
        // Only the entry goes, so game-side queries stop finding the id at once. The object itself
        // lives until Renderer_OnDestroyInstance, because commands queued earlier may still need
        // it.
        m_instances.Erase(id);
    }
    DeleteExternalAudio(id);
    SendWithId(EPDC_VideoDestroyInstance, id);
}

// Resolves the file, starts the optional external sound, marks the instance as requested and
// queues the play. True means the request was sent, not that the video opened; false leaves the
// current state untouched.
bool CVideoPlayer::Play(int id, SVideoOptionsPlay& options)
{
    const String name = ResolveVideoFile(options.m_fileName);
    // A name that does not fit the request whole would play another file.
    if (name.IsEmpty() || name.Length() >= static_cast<int>(sizeof(options.m_fileName)))
        return false;
    if (options.m_markAsPlayed)
        GameMenuState().VideoPlayed(name);
    if (options.m_externalSoundEvent[0] != 0)
    {
        Vec3 position(options.m_externalSoundPosition[0], options.m_externalSoundPosition[1],
                      options.m_externalSoundPosition[2]);
        // Every sound change in this class sits between MarkForWrite and UnmarkForWrite. Keep the
        // pair balanced: the early returns in the other methods come before the mark for this
        // reason.
        CSoundEngine::MarkForWrite();
        if (CSoundInstance* sound = GSoundEngine->PlayAndForget(options.m_externalSoundEvent, &position, false, false))
        {
            const unsigned handle = CSoundEngine::GetEventId(sound->GetEvent());
            // Set before the options are copied below, so both the caller and the request hold the
            // handle.
            options.m_externalSoundHandle = handle;
            GSoundEngine->LockPositions();
            GSoundEngine->SetStoredCurrentSoundPosition(handle, 0.0f);
            GSoundEngine->UnlockPositions();
            // Remembered by video id, so that Stop, Pause, Resume, GoTo and DestroyInstance can
            // reach the sound later.
            m_externalSounds[id] = handle;
        }
        CSoundEngine::UnmarkForWrite();
    }
    // State 2 means requested but not yet started. It is stored before the command is sent, so it
    // cannot overwrite a state the render side sets in answer to that command.
    SetVideoPlaying(id, 2);

    // The resolved name goes into a copy; the caller's options keep the name they came with.
    SVideoOptionsPlay request = options;
    // Zeroing the whole array removes the tail of a longer old name and supplies the terminator:
    // the length check above left at least one byte free.
    std::memset(request.m_fileName, 0, sizeof(request.m_fileName));
    std::memcpy(request.m_fileName, name.c_str(), static_cast<size_t>(name.Length()));
    // A named object, unlike the temporaries elsewhere, because the options are written through
    // its pipe; the command ends when the function returns.
    CCommand command(EPDC_VideoPlay, sizeof(int32_t) + SVideoOptionsPlay::PipeSize);
    command.Put(static_cast<int32_t>(id));
    VideoOptionsPlayPipe::Write(command.Pipe(), request);
    return true;
}

// Does nothing for an unknown id. For a fullscreen instance the player-wide flag takes the same
// state, so IsFullscreenVideoPlaying can answer before the render side has seen the request.
void CVideoPlayer::SetVideoPlaying(int id, int state)
{
    CMutex::CScopedLock lock(&m_mutex);
    CVideoPlayerInstance* instance = Find(m_instances, id);
    if (!instance)
        return;
    // The release store pairs with the acquire loads in the query methods.
    instance->m_isPlaying.store(state, std::memory_order_release);
    if (instance->m_fullscreen)
        m_fullscreenPlaying.exchange(state, std::memory_order_acq_rel);
}

void CVideoPlayer::DeleteExternalAudio(int id)
{
    const auto* found = m_externalSounds.Find(id);
    if (found == m_externalSounds.end())
        return;
    const unsigned handle = found->second;
    CSoundEngine::MarkForWrite();
    // The event may have ended by itself; then only the bookkeeping is removed. Passing false to
    // stop lets FMOD play out the event's own fade.
    if (FMOD::Event* event = EventOf(handle))
        event->stop(false);
    GSoundEngine->LockPositions();
    GSoundEngine->RemoveStoredCurrentSoundPosition(handle);
    GSoundEngine->UnlockPositions();
    CSoundEngine::UnmarkForWrite();
    m_externalSounds.Erase(id);
}

// Returns 0 when the video has no external sound; PauseExternalAudio and GoTo rely on that value
// to do nothing.
unsigned CVideoPlayer::GetExternalSound(int id) const
{
    const auto* found = m_externalSounds.Find(id);
    return found != m_externalSounds.end() ? found->second : 0;
}

void CVideoPlayer::Stop(int id, float fadeSeconds)
{
    // fadeSeconds applies to the video only; the external sound is stopped here, without waiting
    // for the render side.
    DeleteExternalAudio(id);
    SendWithIdAndFloat(EPDC_VideoStop, id, fadeSeconds);
}

void CVideoPlayer::Pause(int id)
{
    SendWithId(EPDC_VideoPause, id);
    PauseExternalAudio(id, true);
}

void CVideoPlayer::Resume(int id)
{
    SendWithId(EPDC_VideoResume, id);
    PauseExternalAudio(id, false);
}

void CVideoPlayer::PauseExternalAudio(int id, bool paused)
{
    const unsigned handle = GetExternalSound(id);
    if (handle == 0)
        return;
    CSoundEngine::MarkForWrite();
    GSoundEngine->PauseById(handle, paused);
    CSoundEngine::UnmarkForWrite();
}

void CVideoPlayer::GoTo(int id, float seconds)
{
    SendWithIdAndFloat(EPDC_VideoGoTo, id, seconds);
    const unsigned handle = GetExternalSound(id);
    if (handle == 0)
        return;
    CSoundEngine::MarkForWrite();
    FMOD::Event* event = EventOf(handle);
    // 2.5 seconds becomes 2500; the cast drops any fraction of a millisecond and needs a value
    // that is not negative.
    const unsigned milliseconds = static_cast<unsigned>(seconds * static_cast<float>(MillisecondsPerSecond));
    // A position no channel can take sends the sound back to its start.
    if (event && !SetEventPosition(event, milliseconds))
        SetEventPosition(event, 0);
    CSoundEngine::UnmarkForWrite();
}

void CVideoPlayer::SetAlpha(int id, float alpha) { SendWithIdAndFloat(EPDC_VideoSetAlpha, id, alpha); }

void CVideoPlayer::SetTimeMultiplier(float multiplier)
{
    // Kept for instances created later, which get it in their constructor; the command updates
    // those the render side already has.
    m_timeMultiplier = multiplier;
    CCommand(EPDC_VideoSetTimeMultiplier, sizeof(float)).Put(multiplier);
}

bool CVideoPlayer::IsVideoPlaying(int id) const
{
    const CVideoPlayerInstance* instance = Find(m_instances, id);
    return instance && instance->IsVideoPlaying();
}

bool CVideoPlayer::IsLastFrameLoop(int id) const
{
    // True only while the instance plays, has reached its last frame and is set to loop on it; an
    // unknown id gives false.
    const CVideoPlayerInstance* instance = Find(m_instances, id);
    return instance && instance->m_isPlaying.load(std::memory_order_acquire) != 0 &&
           instance->m_isLastFrame.load(std::memory_order_acquire) != 0 &&
           instance->m_loopOnLastFrame.load(std::memory_order_acquire) != 0;
}

// Three kinds of answer: 0 for an unknown id, -1 while the state is anything but 1 (so also for a
// play that is only requested), and otherwise the loop number.
int CVideoPlayer::GetLoopCounter(int id) const
{
    const CVideoPlayerInstance* instance = Find(m_instances, id);
    if (!instance)
        return 0;
    return instance->m_isPlaying.load(std::memory_order_acquire) == 1
               ? instance->m_loopNo.load(std::memory_order_acquire)
               : -1;
}

bool CVideoPlayer::IsVideoPaused(int id) const
{
    const CVideoPlayerInstance* instance = Find(m_instances, id);
    return instance && instance->m_paused.load(std::memory_order_acquire) != 0;
}

// The pointer is borrowed: the render side deletes the object after DestroyInstance or Shutdown,
// so it must not be kept past either.
CVideoPlayerInstance* CVideoPlayer::GetInstance(int id) const { return Find(m_instances, id); }

void CVideoPlayer::Shutdown()
{
    {
        CMutex::CScopedLock lock(&m_mutex);
        for (const auto& entry : m_instances)
            SendWithId(EPDC_VideoDestroyInstance, entry.first);
        // Clearing drops pointers only; the destroy commands just queued lead to the deletes.
        m_instances.Clear();
    }
    VideoShutdown();
}

void CVideoPlayer::GatherRenderListDebug()
{
    CMutex::CScopedLock lock(&m_mutex);
    const String font(StringGeneric);
    const float step = GFontRender.GetFontHeight(font) + DebugLineGap;
    float y = DebugFirstY;
    for (const auto& entry : m_instances)
    {
        const CVideoPlayerInstance& i = *entry.second;
        const CVideoPlayerInstance::SDebugView& view = i.m_debugView;
        char line[1024];
        // snprintf cuts the text at 1023 characters plus the terminator, so a long file name
        // shortens the line instead of overrunning it.
        std::snprintf(line, sizeof(line),
                      "Instance %d:%-10s, priority %d, fullscreen %d, isPlaying %d, paused %d, loop video %d, loop "
                      "no. %d, loop on last frame %d, is last frame %d, gotoFrame %d, doFirstFrame %d, currentFile "
                      "'%s'",
                      i.m_id, i.m_name.c_str(), i.m_priority, i.m_fullscreen ? 1 : 0, i.m_isPlaying.load(),
                      i.m_paused.load(), view.m_loopVideo ? 1 : 0, i.m_loopNo.load(), i.m_loopOnLastFrame.load(),
                      i.m_isLastFrame.load(), view.m_gotoFrame, view.m_doFirstFrame ? 1 : 0,
                      view.m_currentFile.c_str());
        const unsigned colour = entry.second == m_renderFullscreen ? DebugColourFullscreen : DebugColour;
        GFontRender.Print(Vec2(DebugX, y), colour, line, font, CFontRender::FONT_FLAG_PIXEL_SNAP, DebugSortGroup, 1.0f,
                          0.0f, nullptr, 0);
        // Later entries move towards smaller y: with a font height of 15 the step is 20, giving
        // 150, 130, 110.
        y -= step;
    }
}

// --- Render side ---

void CVideoPlayer::Renderer_OnNewInstance(int id, CVideoPlayerInstance* instance)
{
    // From here on the render side is responsible for deleting the instance.
    m_renderInstances.Insert(id, instance);
}

void CVideoPlayer::Renderer_OnDestroyInstance(int id)
{
    CVideoPlayerInstance* instance = Find(m_renderInstances, id);
    if (!instance)
        return;
    // Noted before the delete, because m_renderFullscreen would be left pointing at freed memory.
    // The new choice is made after the erase, so the dying instance cannot be picked again.
    const bool wasFullscreen = instance == m_renderFullscreen;
    instance->Stop(0.0f);
    m_renderInstances.Erase(id);
    delete instance;
    if (wasFullscreen)
        Renderer_UpdateFullscreenInstance();
}

void CVideoPlayer::Renderer_OnPlay(int id, SVideoOptionsPlay* options)
{
    if (CVideoPlayerInstance* instance = Find(m_renderInstances, id))
        instance->Play(*options);
    // The started video may outrank the current fullscreen one, so the choice is made at once.
    // Stopping does not do this; OnThreadSynch picks up that change.
    Renderer_UpdateFullscreenInstance();
}

void CVideoPlayer::Renderer_OnStop(int id, float fade)
{
    if (CVideoPlayerInstance* instance = Find(m_renderInstances, id))
        instance->Stop(fade);
}

void CVideoPlayer::Renderer_OnPause(int id)
{
    if (CVideoPlayerInstance* instance = Find(m_renderInstances, id))
        instance->Pause();
}

void CVideoPlayer::Renderer_OnResume(int id)
{
    if (CVideoPlayerInstance* instance = Find(m_renderInstances, id))
        instance->Resume();
}

void CVideoPlayer::Renderer_OnGoTo(int id, float seconds)
{
    if (CVideoPlayerInstance* instance = Find(m_renderInstances, id))
        instance->GoTo(seconds);
}

void CVideoPlayer::Renderer_OnSetAlpha(int id, float alpha)
{
    if (CVideoPlayerInstance* instance = Find(m_renderInstances, id))
        instance->SetAlpha(alpha);
}

void CVideoPlayer::Renderer_OnSetTimeMultiplier(float multiplier)
{
    for (auto& entry : m_renderInstances)
        entry.second->SetTimeMultiplier(multiplier);
}

// Picks the fullscreen instance with the highest priority among those whose state is not 0, then
// publishes whether it is playing. With none left, m_renderFullscreen becomes null and the flag 0.
void CVideoPlayer::Renderer_UpdateFullscreenInstance()
{
    CVideoPlayerInstance* best = nullptr;
    int bestPriority = INT_MIN;
    for (auto& entry : m_renderInstances)
    {
        CVideoPlayerInstance* instance = entry.second;
        if (!instance->m_fullscreen || instance->m_isPlaying.load(std::memory_order_acquire) == 0)
            continue;
        // The strict comparison keeps the first one found on a tie: with priorities 5, 9, 9 the
        // first 9 wins. Testing best as well lets even a priority of INT_MIN be chosen.
        if (!best || instance->m_priority > bestPriority)
        {
            best = instance;
            bestPriority = instance->m_priority;
        }
    }
    m_renderFullscreen = best;
    m_fullscreenPlaying.exchange(best && best->IsVideoPlaying() ? 1 : 0, std::memory_order_acq_rel);
}

CVideoPlayerInstance* CVideoPlayer::Renderer_GetInstance(int id) const { return Find(m_renderInstances, id); }

bool CVideoPlayer::Renderer_IsVideoPlaying() const
{
    return m_renderFullscreen && m_renderFullscreen->IsVideoPlaying();
}

bool CVideoPlayer::Renderer_IsVideoWait() const { return m_renderFullscreen && m_renderFullscreen->IsVideoWait(); }

bool CVideoPlayer::Renderer_IsFadingOut() const
{
    return m_renderFullscreen && m_renderFullscreen->m_fadeDuration > 0.0f;
}

bool CVideoPlayer::Renderer_IsPaused() const
{
    return m_renderFullscreen && m_renderFullscreen->m_paused.load(std::memory_order_acquire) != 0;
}

bool CVideoPlayer::Renderer_DrawFullscreen(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW,
                                           unsigned screenH, float dt, bool dim, unsigned eye)
{
    // True tells the caller that a fullscreen instance exists; unlike in Renderer_Draw, the result
    // of Draw is not passed on.
    if (!m_renderFullscreen)
        return false;
    m_renderFullscreen->Draw(x, y, w, h, screenW, screenH, dt, dim, eye);
    GRender.ClearSurroundMonitors();
    return true;
}

bool CVideoPlayer::Renderer_Draw(int id, unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW,
                                 unsigned screenH, float dt, bool dim)
{
    CVideoPlayerInstance* instance = Find(m_renderInstances, id);
    return instance && instance->Draw(x, y, w, h, screenW, screenH, dt, dim, 2);
}

void CVideoPlayer::Render_BeforeReset()
{
    for (auto& entry : m_renderInstances)
    {
        CVideoPlayerInstance* instance = entry.second;
        if (!instance->m_texturesCreated)
            continue;
        instance->DestroyTextures();
        // Set again after the textures are gone, as a note to Render_AfterReset of which instances
        // had them. Those without are skipped above and stay without.
        instance->m_texturesCreated = true;
    }
}

void CVideoPlayer::Render_AfterReset()
{
    // An instance also needs an open video to get its textures back.
    for (auto& entry : m_renderInstances)
        if (entry.second->m_texturesCreated && entry.second->m_video)
            entry.second->CreateTextures();
}

void CVideoPlayer::OnThreadSynch()
{
    for (auto& entry : m_renderInstances)
        entry.second->OnThreadSynch();
    // A flag of 2 is a play request the render side may not have handled yet. It becomes 1 and the
    // new choice is skipped this once; otherwise the flag could drop to 0 before the video starts.
    // On the next pass the flag is 1, the exchange fails and the choice is made from the real
    // states.
    int requested = 2;
    if (!m_fullscreenPlaying.compare_exchange_strong(requested, 1, std::memory_order_acq_rel))
        Renderer_UpdateFullscreenInstance();
}
