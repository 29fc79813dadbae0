// The event system and the low-level system: driver facts from SDL (or the
// facts a test set), the output device opened by init with the mixer as its
// callback, project loading and the lookups by name and index.

#include "platform/soundevent/SoundEventInternal.h"

#include "core/log/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

using namespace SoundEvents;
using FMOD::Result;

namespace
{
// The category above all others.
constexpr const char* MasterCategory = "master";

// While set, these facts replace SDL's answers about drivers, and init opens no device. Only the
// pointer is kept, so the facts must outlive their use.
const SoundEventsTesting::SDriverFacts* GFacts = nullptr;
// Makes the facts' firstInitResult apply to one init only; SetDriverFacts clears it again.
bool GFirstInitDone = false;

// The record of calls; tests only, so it keeps plain strings.
std::mutex GRecordLock;
// GRecordLock guards this flag together with GRecorded.
bool GRecording = false;
std::vector<std::string> GRecorded;

// The one rate in use here: setSoftwareFormat refuses others, OpenDevice asks SDL for it, and
// getDriverCaps reports it as the lowest.
constexpr int OutputRate = 48000;

// The arguments of a recorded call, joined by ",".
std::string Join(std::initializer_list<long long> values)
{
    // The comma goes in front of each value but the first, so {1024, 4} becomes "1024,4".
    std::string text;
    for (long long value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// SDL's output channel count as a speaker mode.
int SpeakerModeOfChannels(int channels)
{
    switch (channels)
    {
        case 1: return FMOD::SpeakerModeMono;
        case 2: return FMOD::SpeakerModeStereo;
        case 4: return FMOD::SpeakerModeQuad;
        case 6: return FMOD::SpeakerMode5Point1;
        case 8: return FMOD::SpeakerMode7Point1;
        // Counts without a case here, such as 3, are reported as stereo.
        default: return FMOD::SpeakerModeStereo;
    }
}

// SDL's audio subsystem, started once per system; false without one.
bool StartAudio(CLayerSystem& system)
{
    // A failed start leaves the flag unset, so the next call tries again. The flag also tells the
    // destructor whether there is a matching SDL_QuitSubSystem to make.
    if (!system.m_audioStarted)
        system.m_audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return system.m_audioStarted;
}

// Runs on SDL's audio thread, which SDL keeps out while a CDeviceLock is held. Float output is
// mixed straight into SDL's buffer; 16-bit output goes through m_convert first, since the mixer
// works in floats.
void SDLCALL MixCallback(void* user, Uint8* stream, int length)
{
    auto* system = static_cast<CLayerEventSystem*>(user);
    const int channels = SoundEventsOutputChannels(system);
    if (system->m_system.m_format == FMOD::FormatPcmFloat)
    {
        // The length is in bytes: 4096 bytes of stereo floats are 4096 / 4 / 2 = 512 frames.
        SoundEventsMix(system, reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)) / channels);
        return;
    }
    const int samples = length / static_cast<int>(sizeof(int16_t));
    // The frame count is also held to what m_convert has room for, as the buffer must not grow on
    // the audio thread. 4096 bytes of 16-bit stereo are 2048 samples, or 1024 frames.
    const int frames = std::min<int>(samples, static_cast<int>(system->m_convert.size())) / channels;
    SoundEventsMix(system, system->m_convert.data(), frames);
    auto* out = reinterpret_cast<int16_t*>(stream);
    // Whatever the limited frame count does not reach stays silent instead of holding old memory.
    std::memset(stream, 0, static_cast<size_t>(length));
    for (int i = 0; i < frames * channels; ++i)
    {
        // Sums of several voices can leave the range -1 to 1, and without the cut the conversion
        // to 16 bits would overflow. Inside it, 0.5 becomes 16383.
        const float value = std::max(-1.0f, std::min(1.0f, system->m_convert[i]));
        out[i] = static_cast<int16_t>(value * 32767.0f);
    }
}

// Opens the output device; 56 when it cannot take the format.
Result OpenDevice(CLayerEventSystem& owner)
{
    CLayerSystem& system = owner.m_system;
    if (!StartAudio(system))
        return FMOD::ErrOutputCreateBuffer;
    SDL_AudioSpec wanted{};
    wanted.freq = OutputRate;
    wanted.format = system.m_format == FMOD::FormatPcmFloat ? AUDIO_F32SYS : AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(SoundEventsOutputChannels(&owner));
    // The cap of 8192 also keeps the length within SDL's 16-bit field.
    wanted.samples = static_cast<Uint16>(std::min<unsigned>(system.m_dspBufferLength, 8192));
    wanted.callback = MixCallback;
    wanted.userdata = &owner;
    // Sized before the device opens, because the callback depends on it. It has room for twice the
    // requested buffer: 1024 frames in stereo give 1024 * 2 * 2 = 4096 floats.
    owner.m_convert.assign(static_cast<size_t>(wanted.samples) * wanted.channels * 2, 0.0f);
    SDL_AudioSpec obtained{};
    // The last argument allows no changes, so SDL converts where the hardware differs and the
    // callback can rely on the format asked for.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0)
        return FMOD::ErrOutputCreateBuffer;
    system.m_device = device;
    // SDL opens a device paused; only this call makes the callback run. The device id is stored
    // before it, so locks already work by then.
    SDL_PauseAudioDevice(device, 0);
    return FMOD::OK;
}
} // namespace

namespace SoundEvents
{
// Does nothing unless a test is recording. An entry is the call's name, a blank and the argument.
void Record(const char* call, long long argument)
{
    std::lock_guard<std::mutex> lock(GRecordLock);
    if (GRecording)
        GRecorded.push_back(std::string(call) + " " + std::to_string(argument));
}

// Accepts a null text, as load records its name before checking it.
void Record(const char* call, const char* text)
{
    std::lock_guard<std::mutex> lock(GRecordLock);
    if (GRecording)
        GRecorded.push_back(std::string(call) + " " + (text ? text : "(null)"));
}

// Keeps the audio callback out for the lifetime of the object. The device id is copied, so the
// destructor unlocks the very device that was locked. With no system or no open device the id is 0
// and both ends do nothing.
CDeviceLock::CDeviceLock(const CLayerEventSystem* system)
    : m_device(system ? system->m_system.m_device : 0)
{
    if (m_device)
        SDL_LockAudioDevice(m_device);
}

CDeviceLock::~CDeviceLock()
{
    if (m_device)
        SDL_UnlockAudioDevice(m_device);
}

// The order matters: the device closes first so that the callback no longer runs, then the
// projects go, since they release voices and buffers through this system and point to its
// categories. Categories and mixer follow, and SDL's audio subsystem is last.
CLayerEventSystem::~CLayerEventSystem()
{
    CloseDevice();
    for (CLayerProject* project : m_projects)
        SoundEventMemory::Destroy(project);
    m_projects.clear();
    for (CLayerCategory* category : m_categories)
        SoundEventMemory::Destroy(category);
    CloseMixer(m_mixer);
    m_mixer = nullptr;
    // Only a start that succeeded is undone, which keeps SDL's count of starts and quits in
    // balance.
    if (m_system.m_audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Closing the device ends the callback. The id is set to 0 so that a second call does nothing and
// later locks are skipped.
void CLayerEventSystem::CloseDevice()
{
    if (m_system.m_device)
        SDL_CloseAudioDevice(m_system.m_device);
    m_system.m_device = 0;
}

// Category names form one flat space over all projects; the parent plays no part in the search.
CLayerCategory* CLayerEventSystem::FindCategory(const char* name) const
{
    for (CLayerCategory* category : m_categories)
    {
        if (category->m_name == name)
            return category;
    }
    return nullptr;
}

// Finds or makes a category. Projects that use the same name share one object, and the first to
// bring it decides its parent and volume: if "music" was loaded at 0.8, a later project asking for
// 0.5 still gets the one at 0.8. Null means there was no memory.
CLayerCategory* CLayerEventSystem::AddCategory(const LayerString& name, CLayerCategory* parent, float volume)
{
    if (CLayerCategory* found = FindCategory(name.c_str()))
        return found;
    auto* category = SoundEventMemory::Make<CLayerCategory>();
    if (!category)
        return nullptr;
    category->m_system = this;
    category->m_name = name;
    // The index is the position in m_categories and stays right because categories are only ever
    // appended.
    category->m_index = static_cast<int>(m_categories.size());
    category->m_parent = parent;
    category->m_volume = volume;
    m_categories.push_back(category);
    return category;
}

// Splits the name at its first and last slash: "game/weapons/rifle/shot" is event "shot" in group
// "weapons/rifle" of project "game". Without infoOnly this is more than a lookup, because
// TakeInstance resets a handle and may stop a playing one. The caller therefore holds the device
// lock.
CLayerEvent* CLayerEventSystem::FindEvent(const char* fullName, bool infoOnly)
{
    const char* slash = std::strchr(fullName, '/');
    if (!slash)
        return nullptr;
    const LayerString projectName(fullName, slash - fullName);
    const char* eventSlash = std::strrchr(fullName, '/');
    // With one slash only, as in "game/shot", both searches meet at the same place and no group is
    // named.
    if (eventSlash == slash)
        return nullptr; // an event always sits in a group
    const LayerString groupPath(slash + 1, eventSlash - slash - 1);
    for (CLayerProject* project : m_projects)
    {
        if (project->m_data.m_name != projectName)
            continue;
        const CLayerGroup* group = project->FindGroup(groupPath.c_str());
        if (!group)
            return nullptr;
        for (size_t i = 0; i < project->m_data.m_events.size(); ++i)
        {
            const SoundProjectFile::SEvent& event = project->m_data.m_events[i];
            // Event names need to be unique only within a group, so both the group and the name
            // are compared.
            if (event.m_group == static_cast<uint32_t>(group->m_index) && event.m_name == eventSlash + 1)
                return infoOnly ? project->m_infoEvents[i] : project->TakeInstance(static_cast<int>(i));
        }
        return nullptr;
    }
    return nullptr;
}

// Reads a whole file into bytes, through the callbacks of setFileSystem if there are any and
// through the C library otherwise. The caller passes an empty vector, since the C library branch
// appends to it.
Result CLayerSystem::ReadFile(const char* path, LayerVector<uint8_t>& bytes)
{
    if (!m_open)
    {
        std::FILE* file = std::fopen(path, "rb");
        if (!file)
            return FMOD::ErrFileNotFound;
        uint8_t chunk[4096];
        size_t got = 0;
        // The size need not be known beforehand; the loop ends when fread delivers nothing more.
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
        return FMOD::OK;
    }
    unsigned size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    const Result opened = m_open(path, 0, &size, &handle, &user);
    if (opened != FMOD::OK)
        return opened;
    bytes.resize(size);
    unsigned got = 0;
    // An empty file needs no read call and succeeds with no bytes.
    const Result read = size ? m_read(handle, bytes.data(), size, &got, user) : FMOD::OK;
    // Closed before the result is looked at, so that a failed read does not leave the file open.
    if (m_close)
        m_close(handle, user);
    // Fewer bytes than open announced count as a failure, even if the read callback itself
    // reported success.
    if (read != FMOD::OK || got != size)
        return FMOD::ErrFileEof;
    return FMOD::OK;
}
} // namespace SoundEvents

namespace SoundEventsTesting
{
// Null goes back to SDL's own answers. Setting facts also rearms the first-init result.
void SetDriverFacts(const SDriverFacts* facts)
{
    GFacts = facts;
    GFirstInitDone = false;
}

// Each recording starts with an empty list.
void StartRecording()
{
    std::lock_guard<std::mutex> lock(GRecordLock);
    GRecorded.clear();
    GRecording = true;
}

// The list is kept, so the calls can still be read after recording has stopped.
void StopRecording()
{
    std::lock_guard<std::mutex> lock(GRecordLock);
    GRecording = false;
}

// Returns a copy taken under the lock, so later calls do not change what the test holds.
std::vector<std::string> RecordedCalls()
{
    std::lock_guard<std::mutex> lock(GRecordLock);
    return GRecorded;
}

long LiveBlocks() { return SoundEventMemory::LiveBlocks(); }
} // namespace SoundEventsTesting

Result FMOD_Memory_Initialize(void* pool, int poolLength, FMOD::MemoryAllocCallback alloc,
                              FMOD::MemoryReallocCallback realloc, FMOD::MemoryFreeCallback free, unsigned typeMask)
{
    Record("Memory_Initialize", static_cast<long long>(typeMask));
    // Pools are not offered: the callbacks serve every block.
    if (pool || poolLength)
        return FMOD::ErrInvalidParam;
    // The type mask is only recorded; the callbacks are installed for every kind of block.
    SoundEventMemory::Install(alloc, realloc, free);
    return FMOD::OK;
}

// The system comes from SoundEventMemory and must be given back through EventSystem::release,
// which destroys it there.
Result FMOD_EventSystem_Create(FMOD::EventSystem** system)
{
    Record("EventSystem_Create");
    if (!system)
        return FMOD::ErrInvalidParam;
    *system = SoundEventMemory::Make<CLayerEventSystem>();
    return *system ? FMOD::OK : FMOD::ErrMemory;
}

namespace FMOD
{
// --- System ---
Result System::getNumDrivers(int* count)
{
    Record("System::getNumDrivers");
    if (!count)
        return ErrInvalidParam;
    // SDL answers only once its audio subsystem runs, hence StartAudio first. SDL reports a
    // negative count when it cannot list the devices, which becomes 0 here.
    if (GFacts)
        *count = GFacts->driverCount;
    else
        *count = StartAudio(*static_cast<CLayerSystem*>(this)) ? std::max(0, SDL_GetNumAudioDevices(0)) : 0;
    return OK;
}

// Answers for one output driver, from the test's facts or from SDL. Any output may be null. An
// index outside the driver list is refused in both cases.
Result System::getDriverCaps(int driver, unsigned* caps, int* minFrequency, int* speakerMode)
{
    Record("System::getDriverCaps", driver);
    unsigned found = 0;
    // Stereo remains the answer when SDL cannot tell the device's format.
    int mode = SpeakerModeStereo;
    if (GFacts)
    {
        if (driver < 0 || driver >= GFacts->driverCount)
            return ErrInvalidParam;
        found = GFacts->caps;
        mode = GFacts->speakerMode;
    }
    else
    {
        if (!StartAudio(*static_cast<CLayerSystem*>(this)) || driver < 0 || driver >= SDL_GetNumAudioDevices(0))
            return ErrInvalidParam;
        // SDL's drivers without hardware behind them.
        const char* name = SDL_GetCurrentAudioDriver();
        if (name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "disk") == 0))
            found |= CapsEmulated;
        SDL_AudioSpec spec{};
        if (SDL_GetAudioDeviceSpec(driver, 0, &spec) == 0)
            mode = SpeakerModeOfChannels(spec.channels);
    }
    if (caps)
        *caps = found;
    if (minFrequency)
        *minFrequency = OutputRate;
    if (speakerMode)
        *speakerMode = mode;
    return OK;
}

Result System::getDriverInfo(int driver, char* name, int nameLength, void*)
{
    Record("System::getDriverInfo", driver);
    if (!name || nameLength <= 0)
        return ErrInvalidParam;
    const char* found = nullptr;
    // An index outside the facts leaves found null, which leads to the same refusal as a device
    // SDL has no name for.
    if (GFacts)
        found = driver >= 0 && driver < GFacts->driverCount ? GFacts->name.c_str() : nullptr;
    else if (StartAudio(*static_cast<CLayerSystem*>(this)))
        found = SDL_GetAudioDeviceName(driver, 0);
    if (!found)
        return ErrInvalidParam;
    // A name too long for the caller's buffer is cut and still ends in a zero byte.
    std::snprintf(name, static_cast<size_t>(nameLength), "%s", found);
    return OK;
}

// Only stores the choice. It takes effect in init, where OutputNoSound means neither mixer nor
// device is opened, and in Event::stop, which then skips the fade-out.
Result System::setOutput(int output)
{
    Record("System::setOutput", output);
    static_cast<CLayerSystem*>(this)->m_output = output;
    return OK;
}

Result System::getOutput(int* output)
{
    if (!output)
        return ErrInvalidParam;
    *output = static_cast<CLayerSystem*>(this)->m_output;
    return OK;
}

Result System::setSpeakerMode(int mode)
{
    Record("System::setSpeakerMode", mode);
    // SpeakerModeNone closes the range and is not itself a valid mode.
    if (mode < SpeakerModeRaw || mode >= SpeakerModeNone)
        return ErrInvalidParam;
    static_cast<CLayerSystem*>(this)->m_speakerMode = mode;
    return OK;
}

Result System::getSpeakerMode(int* mode)
{
    if (!mode)
        return ErrInvalidParam;
    *mode = static_cast<CLayerSystem*>(this)->m_speakerMode;
    return OK;
}

Result System::setSoftwareChannels(int count)
{
    Record("System::setSoftwareChannels", count);
    if (count < 0)
        return ErrInvalidParam;
    static_cast<CLayerSystem*>(this)->m_softwareChannels = count;
    return OK;
}

Result System::setDSPBufferSize(unsigned length, int count)
{
    // Recorded before the check, so refused calls appear in the record too.
    Record("System::setDSPBufferSize", Join({static_cast<long long>(length), count}).c_str());
    if (length == 0 || count <= 0)
        return ErrInvalidParam;
    auto* system = static_cast<CLayerSystem*>(this);
    // OpenDevice asks SDL for this many frames, up to its cap of 8192, so a change has to come
    // before init.
    system->m_dspBufferLength = length;
    system->m_dspBufferCount = count;
    return OK;
}

Result System::setSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampler)
{
    Record("System::setSoftwareFormat", Join({rate, format, outputChannels, maxInputChannels, resampler}).c_str());
    // The mixer runs at 48000 Hz; other rates are not offered.
    if (rate != OutputRate || (format != FormatPcm16 && format != FormatPcmFloat))
        return ErrInvalidParam;
    // To be set before init: OpenDevice gives the device its format from this field, and
    // MixCallback chooses its branch from the same field. The channel counts and the resampler are
    // recorded but not kept.
    static_cast<CLayerSystem*>(this)->m_format = format;
    return OK;
}

Result System::setAdvancedSettings(AdvancedSettings* settings)
{
    Record("System::setAdvancedSettings", settings ? settings->cbsize : 0);
    // Only the size field is checked, which shows that the caller uses the same structure layout;
    // the settings themselves are not kept.
    return settings && settings->cbsize == static_cast<int>(sizeof(AdvancedSettings)) ? OK : ErrInvalidParam;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, FileAsyncCallback, FileAsyncCallback, int blockAlign)
{
    Record("System::setFileSystem", blockAlign);
    // All four or none: a partial set could not read a file.
    if ((open || close || read || seek) && !(open && close && read && seek))
        return ErrInvalidParam;
    auto* system = static_cast<CLayerSystem*>(this);
    // Four nulls are a valid set and send ReadFile back to the C library. The two asynchronous
    // callbacks are not kept.
    system->m_open = open;
    system->m_close = close;
    system->m_read = read;
    system->m_seek = seek;
    return OK;
}

// The handle is SDL's device number in the form of a pointer and must not be dereferenced. Without
// an open device it is null.
Result System::getOutputHandle(void** handle)
{
    if (!handle)
        return ErrInvalidParam;
    *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<CLayerSystem*>(this)->m_device));
    return OK;
}

// --- EventSystem ---
Result EventSystem::getSystemObject(System** system)
{
    if (!system)
        return ErrInvalidParam;
    *system = &Cast(this)->m_system;
    return OK;
}

Result EventSystem::getVersion(unsigned* version)
{
    Record("EventSystem::getVersion");
    if (!version)
        return ErrInvalidParam;
    *version = GFacts ? GFacts->version : LayerVersion;
    return OK;
}

// Opens the mixer and then the output device. A system can be initialised only once; after a
// failure m_initialised stays unset, so the caller may change the settings and try again.
Result EventSystem::init(int maxChannels, unsigned flags, void*, unsigned eventFlags)
{
    Record("EventSystem::init", Join({maxChannels, flags, eventFlags}).c_str());
    CLayerEventSystem* system = Cast(this);
    if (system->m_initialised || maxChannels <= 0)
        return ErrInvalidParam;
    // Lets a test make the first init fail and the next one go through. With firstInitResult at OK
    // the first call carries on as usual.
    if (GFacts && !GFirstInitDone)
    {
        GFirstInitDone = true;
        if (GFacts->firstInitResult != OK)
            return GFacts->firstInitResult;
    }
    if (system->m_system.m_output != OutputNoSound)
    {
        // The mixer must exist before the device, because the callback can run as soon as
        // OpenDevice has started it.
        system->m_mixer = OpenMixer(SoundEventsOutputChannels(system));
        if (!system->m_mixer)
            return ErrOutputCreateBuffer;
    }
    // With a test's facts in place the mixer is open but no device is, so CDeviceLock has nothing
    // to lock.
    if (!GFacts && system->m_system.m_output != OutputNoSound)
    {
        const Result opened = OpenDevice(*system);
        if (opened != OK)
        {
            // The mixer opened above is taken back, so a later init does not overwrite one still
            // in use.
            CloseMixer(system->m_mixer);
            system->m_mixer = nullptr;
            return opened;
        }
    }
    system->m_initialised = true;
    return OK;
}

// Runs the destructor of the whole system, which also ends its projects, handles and categories.
Result EventSystem::release()
{
    Record("EventSystem::release");
    SoundEventMemory::Destroy(Cast(this));
    return OK;
}

// Completes the loads that getEvent put off for non-blocking requests. The game has to call it
// regularly, or such handles keep their loading bit and cannot start.
Result EventSystem::update()
{
    CLayerEventSystem* system = Cast(this);
    if (!system->m_initialised)
        return ErrNotInitialized;
    // Non-blocking fetches finish loading here.
    CDeviceLock lock(system);
    for (CLayerProject* project : system->m_projects)
    {
        for (LayerVector<CLayerEvent*>& pool : project->m_instances)
        {
            for (CLayerEvent* event : pool)
            {
                if (!event->m_loading)
                    continue;
                // Cleared before the load and whatever its result, so a group that cannot be read
                // is tried once per request and not at each update.
                event->m_loading = false;
                // When several handles wait for the same group, the first one loads the sounds and
                // the others find the slots filled.
                project->LoadGroupData(static_cast<int>(event->Data().m_group), false);
            }
        }
    }
    return OK;
}

// Searches the pools of all projects for a handle that still carries the id. Once a handle has
// been handed out again its older id matches nothing, and information handles are not searched.
Result EventSystem::getEventById(unsigned id, Event** event)
{
    if (!event)
        return ErrInvalidParam;
    if (id == 0)
        return ErrNotFound;
    for (CLayerProject* project : Cast(this)->m_projects)
    {
        for (LayerVector<CLayerEvent*>& pool : project->m_instances)
        {
            for (CLayerEvent* found : pool)
            {
                if (found->m_id == id)
                {
                    *event = found;
                    return OK;
                }
            }
        }
    }
    return ErrNotFound;
}

// Reads a project file and makes its groups, categories and information handles. Sounds are not
// read here; they follow when an event is requested or a group is loaded.
Result EventSystem::load(const char* name, void*, EventProject** project)
{
    Record("EventSystem::load", name);
    CLayerEventSystem* system = Cast(this);
    if (!name || !project)
        return ErrInvalidParam;
    if (!system->m_initialised)
        return ErrNotInitialized;
    LayerVector<uint8_t> bytes;
    const Result read = system->m_system.ReadFile(name, bytes);
    if (read != OK)
        return read;
    auto* loaded = SoundEventMemory::Make<CLayerProject>();
    if (!loaded)
        return ErrMemory;
    LayerString error;
    if (!SoundProjectFile::Read(bytes.data(), bytes.size(), loaded->m_data, error))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Event project %s refused: %s\n", name, error.c_str());
        SoundEventMemory::Destroy(loaded);
        return ErrBadFile;
    }
    // Lookups by name stop at the first project that fits, so a second one of the same name could
    // not be reached. The new project still has no system, groups or sounds at this point, so
    // destroying it touches nothing shared.
    for (CLayerProject* other : system->m_projects)
    {
        if (other->m_data.m_name == loaded->m_data.m_name)
        {
            SoundEventMemory::Destroy(loaded);
            return ErrInvalidParam; // a project of that name is loaded already
        }
    }
    loaded->m_system = system;
    const char* slash = std::strrchr(name, '/');
    // The folder keeps its closing slash: "sounds/game.fev" gives "sounds/", and LoadGroupData
    // appends the bank directly. A name without a slash gives an empty folder.
    loaded->m_folder.assign(name, slash ? static_cast<size_t>(slash - name + 1) : 0);
    {
        CDeviceLock lock(system);
        for (const SoundProjectFile::SCategory& category : loaded->m_data.m_categories)
        {
            // The parent is looked up among the categories added so far, so in the file a parent
            // must stand before its children.
            CLayerCategory* parent = category.m_parent >= 0 ? loaded->m_categories[category.m_parent] : nullptr;
            // One entry is added per authored category, even if it is shared with another project,
            // so an event's m_category can index this list directly.
            loaded->m_categories.push_back(system->AddCategory(category.m_name, parent, category.m_volume));
        }
        const size_t events = loaded->m_data.m_events.size();
        loaded->m_instances.resize(events);
        // A null slot means that the sound is not loaded.
        loaded->m_sounds.assign(loaded->m_data.m_sounds.size(), nullptr);
        for (size_t i = 0; i < loaded->m_data.m_groups.size(); ++i)
        {
            auto* group = SoundEventMemory::Make<CLayerGroup>();
            group->m_project = loaded;
            group->m_index = static_cast<int>(i);
            loaded->m_groups.push_back(group);
        }
        for (size_t i = 0; i < events; ++i)
        {
            // One information handle per event, in event order. It gets no channels or parameters
            // and is not part of the pool, which is why playing and setting properties are refused
            // on it.
            auto* event = SoundEventMemory::Make<CLayerEvent>();
            event->m_project = loaded;
            event->m_eventIndex = static_cast<int>(i);
            event->m_infoOnly = true;
            loaded->m_infoEvents.push_back(event);
        }
        // The project joins the list only when its lists are filled, so nothing that walks the
        // projects meets a half-built one.
        system->m_projects.push_back(loaded);
    }
    *project = loaded;
    return OK;
}

Result EventSystem::getProject(const char* name, EventProject** project)
{
    if (!name || !project)
        return ErrInvalidParam;
    for (CLayerProject* found : Cast(this)->m_projects)
    {
        if (found->m_data.m_name == name)
        {
            *project = found;
            return OK;
        }
    }
    return ErrNotFound;
}

// The part before the first slash names the project and the rest is the group's path:
// "game/weapons/rifle" asks project "game" for "weapons/rifle". A name without a slash cannot name
// a group.
Result EventSystem::getGroup(const char* name, bool, EventGroup** group)
{
    if (!name || !group)
        return ErrInvalidParam;
    const char* slash = std::strchr(name, '/');
    if (!slash)
        return ErrNotFound;
    const LayerString projectName(name, slash - name);
    for (CLayerProject* project : Cast(this)->m_projects)
    {
        if (project->m_data.m_name != projectName)
            continue;
        CLayerGroup* found = project->FindGroup(slash + 1);
        if (!found)
            return ErrNotFound;
        *group = found;
        return OK;
    }
    return ErrNotFound;
}

// Finds the event and sees to its sounds. An information handle is returned without loading
// anything. Otherwise the sounds are loaded before the call returns, unless the caller asked not
// to wait and the group is not loaded yet.
Result EventSystem::getEvent(const char* name, unsigned mode, Event** event)
{
    if (!name || !event)
        return ErrInvalidParam;
    CLayerEventSystem* system = Cast(this);
    CDeviceLock lock(system);
    CLayerEvent* found = system->FindEvent(name, (mode & EventModeInfoOnly) != 0);
    if (!found)
        return ErrNotFound;
    if (!found->m_infoOnly && (mode & EventModeNonBlocking) &&
        !found->m_project->m_groups[found->Data().m_group]->m_loaded)
        found->m_loading = true; // the next update loads the group's sounds
    else if (!found->m_infoOnly)
    {
        // Called even if the group counts as loaded, since streams left out by a samples-only load
        // may still be absent; filled slots cost no reading. On failure the handle stays in its
        // pool and the output is not written.
        const Result loaded = found->m_project->LoadGroupData(static_cast<int>(found->Data().m_group), false);
        if (loaded != OK)
            return loaded;
    }
    *event = found;
    return OK;
}

// Searches all categories by name, so "master" can be reached here as well.
Result EventSystem::getCategory(const char* name, EventCategory** category)
{
    if (!name || !category)
        return ErrInvalidParam;
    CLayerCategory* found = Cast(this)->FindCategory(name);
    if (!found)
        return ErrNotFound;
    *category = found;
    return OK;
}

// The categories are enumerated below "master", which index -1 answers:
// a caller walking every category (to pause the game's sounds, say) must
// not reach the one above all others.
Result EventSystem::getCategoryByIndex(int index, EventCategory** category)
{
    CLayerEventSystem* system = Cast(this);
    if (!category)
        return ErrInvalidParam;
    if (index == -1)
    {
        CLayerCategory* master = system->FindCategory(MasterCategory);
        if (!master)
            return ErrNotFound;
        *category = master;
        return OK;
    }
    for (CLayerCategory* found : system->m_categories)
    {
        if (found->m_name == MasterCategory)
            continue;
        // Counts down over the categories other than "master". With "master", "music" and "sfx" in
        // the list, 0 gives "music", 1 gives "sfx" and 2 is refused. An index below -1 never meets
        // 0 and is refused too.
        if (index-- == 0)
        {
            *category = found;
            return OK;
        }
    }
    return ErrInvalidParam;
}

// Leaves out "master" just as getCategoryByIndex does, so every index from 0 to count - 1 is valid
// there.
Result EventSystem::getNumCategories(int* count)
{
    if (!count)
        return ErrInvalidParam;
    const CLayerEventSystem* system = Cast(this);
    *count = static_cast<int>(system->m_categories.size()) - (system->FindCategory(MasterCategory) ? 1 : 0);
    return OK;
}

// The index runs through the presets of all projects in loading order and fits
// getReverbPresetByIndex. If the first project has 3 presets, the second preset of the next
// project has index 4.
Result EventSystem::getReverbPreset(const char* name, ReverbProperties* properties, int* index)
{
    if (!name)
        return ErrInvalidParam;
    int at = 0;
    for (CLayerProject* project : Cast(this)->m_projects)
    {
        for (const SoundProjectFile::SReverbPreset& preset : project->m_data.m_reverbs)
        {
            if (preset.m_name == name)
            {
                if (properties)
                    *properties = preset.m_properties;
                if (index)
                    *index = at;
                return OK;
            }
            ++at;
        }
    }
    return ErrNotFound;
}

Result EventSystem::setReverbProperties(const ReverbProperties* properties)
{
    if (!properties)
        return ErrInvalidParam;
    // The values are copied, so the caller's structure need not live on.
    Cast(this)->m_reverb = *properties;
    return OK;
}

Result EventSystem::getReverbProperties(ReverbProperties* properties)
{
    if (!properties)
        return ErrInvalidParam;
    *properties = Cast(this)->m_reverb;
    return OK;
}

Result EventSystem::getReverbPresetByIndex(int index, ReverbProperties* properties, char** name)
{
    if (index < 0)
        return ErrInvalidParam;
    int at = index;
    for (CLayerProject* project : Cast(this)->m_projects)
    {
        if (at < static_cast<int>(project->m_data.m_reverbs.size()))
        {
            SoundProjectFile::SReverbPreset& preset = project->m_data.m_reverbs[at];
            if (properties)
                *properties = preset.m_properties;
            if (name)
                *name = preset.m_name.data();
            return OK;
        }
        // Takes off the presets of each project passed over. Index 4 with 3 presets in the first
        // project becomes 1 in the second.
        at -= static_cast<int>(project->m_data.m_reverbs.size());
    }
    return ErrNotFound;
}

Result EventSystem::set3DListenerAttributes(int listener, const Vector* position, const Vector*, const Vector* forward,
                                            const Vector* up)
{
    // There is a single listener, with index 0.
    if (listener != 0)
        return ErrInvalidParam;
    CLayerEventSystem* system = Cast(this);
    CDeviceLock lock(system);
    // Null vectors leave the stored values as they are, so a caller can move the listener without
    // turning it. The vector after the position is not used.
    if (position)
        system->m_listenerPosition = *position;
    if (forward)
        system->m_listenerForward = *forward;
    if (up)
        system->m_listenerUp = *up;
    return OK;
}

// Gives totals over all projects and describes as many wave banks as the caller's array holds. The
// caller sets maxwavebanks and wavebankinfo beforehand.
Result EventSystem::getInfo(EventSystemInfo* info)
{
    if (!info)
        return ErrInvalidParam;
    CLayerEventSystem* system = Cast(this);
    int banks = 0;
    int events = 0;
    for (CLayerProject* project : system->m_projects)
    {
        events += static_cast<int>(project->m_data.m_events.size());
        for (size_t bank = 0; bank < project->m_data.m_waveBanks.size(); ++bank, ++banks)
        {
            // Banks beyond the array are still counted, so numwavebanks is the full number. A
            // caller can ask without an array first and then provide one of the right size.
            if (banks >= info->maxwavebanks || !info->wavebankinfo)
                continue;
            WaveBankInfo& out = info->wavebankinfo[banks];
            std::snprintf(out.name, sizeof(out.name), "%s", project->m_data.m_waveBanks[bank].c_str());
            out.samplememory = 0;
            out.streammemory = 0;
            for (size_t sound = 0; sound < project->m_sounds.size(); ++sound)
            {
                const SDecodedSound* decoded = project->m_sounds[sound];
                // m_sounds follows the order of the authored sound table, so the same index gives
                // the bank. Sounds not loaded add nothing.
                if (decoded && project->m_data.m_sounds[sound].m_waveBank == bank)
                {
                    // Decoded samples count four bytes per float, so 48000 samples are 192000
                    // bytes. The bytes held in m_file count as stream memory.
                    out.samplememory += static_cast<unsigned>(decoded->m_samples.size() * sizeof(float));
                    out.streammemory += static_cast<unsigned>(decoded->m_file.size());
                }
            }
        }
    }
    info->numevents = events;
    info->numwavebanks = banks;
    return OK;
}
} // namespace FMOD
