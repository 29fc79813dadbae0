// The engine's construction, start-up in the event system's order, the
// category entries of the global project, release and destruction.

#include "engine/sound/SoundEngine.h"

#include "core/log/Log.h"
#include "engine/sound/SoundBank.h"
#include "engine/sound/SoundEngineFiles.h"
#include "engine/sound/SoundDucking.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

#include <cstring>

namespace
{
// The silent engine lives from static initialisation to the process's end:
// it is never destroyed, so whatever runs at exit still finds an engine.
union USilentSoundEngine
{
    USilentSoundEngine()
        : m_engine()
    {
    }
    ~USilentSoundEngine() {}
    CSoundEngine m_engine;
};
USilentSoundEngine GSilentSoundEngine;
} // namespace

constinit CSoundEngine* GSoundEngine = &GSilentSoundEngine.m_engine;

CSoundEngine& SilentSoundEngine() { return GSilentSoundEngine.m_engine; }

void DeleteSoundEngine()
{
    if (GSoundEngine != &SilentSoundEngine())
        delete GSoundEngine;
    GSoundEngine = &SilentSoundEngine();
}

namespace
{
// The oldest event system version the engine takes is the one after this.
constexpr unsigned RequiredVersion = 0x44450;
constexpr int SoftwareChannels = 384;
constexpr unsigned EmulatedDspBufferLength = 1024;
constexpr int EmulatedDspBufferCount = 10;
constexpr int MixRate = 48000;
constexpr int LinearResampler = 1;
constexpr int MaxChannels = 64;
// Right-handed 3D, occlusion low-pass, silent channels go virtual.
constexpr unsigned InitFlags = 0x02 | 0x08 | 0x80;
constexpr int DriverNameSize = 256;
constexpr unsigned AllMemoryTypes = 0xFFFFFFFF;

// The mixer format: a driver named "SigmaTel" mixes in float with no input
// channel limit, every other in 16-bit with at most 4 input channels.
void SetMixerFormat(FMOD::System* system, const char* driverName)
{
    if (std::strstr(driverName, "SigmaTel"))
        system->setSoftwareFormat(MixRate, FMOD::FormatPcmFloat, 0, 0, LinearResampler);
    else
        system->setSoftwareFormat(MixRate, FMOD::FormatPcm16, 0, 4, LinearResampler);
}

// The advanced settings: decoder counts and the event queue.
void SetAdvancedSettings(FMOD::System* system)
{
    FMOD::AdvancedSettings settings{};
    settings.cbsize = sizeof(settings);
    settings.maxADPCMcodecs = 48;
    settings.maxVORBIScodecs = 36;
    settings.eventqueuesize = 4096;
    system->setAdvancedSettings(&settings);
}
} // namespace

CSoundEngine::CSoundEngine() = default;

CSoundEngine::~CSoundEngine() { Release(); }

bool CSoundEngine::Init()
{
    FMOD_Memory_Initialize(nullptr, 0, FMODAlloc, FMODRealloc, FMODFree, AllMemoryTypes);
    if (FMOD_EventSystem_Create(&m_eventSystem) != FMOD::OK)
        return false;
    FMOD::System* system = nullptr;
    if (m_eventSystem->getSystemObject(&system) != FMOD::OK)
        return false;
    unsigned version = 0;
    if (m_eventSystem->getVersion(&version) != FMOD::OK)
        return false;
    if (version < RequiredVersion)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Error!  You are using an old version of FMOD %08x.  This program requires %08x\n", version,
                          RequiredVersion);
        return false;
    }
    int drivers = 0;
    system->getNumDrivers(&drivers);
    if (drivers == 0)
    {
        system->setOutput(FMOD::OutputNoSound);
        GLogSystem.PrintF(nullptr, LOG_INFO, "Sound: no output driver, running silent\n");
        return false;
    }
    unsigned caps = 0;
    int reportedMode = FMOD::SpeakerModeStereo;
    if (system->getDriverCaps(0, &caps, nullptr, &reportedMode) != FMOD::OK)
        return false;
    // What the hardware offers, before the settings override it.
    if (m_driverSpeakerMode == SpeakerModeUnknown)
        m_driverSpeakerMode = reportedMode;
    int mode = reportedMode;
    if (VForceStereo.GetInt() != 0)
        mode = FMOD::SpeakerModeStereo;
    if (VForceMono.GetInt() != 0)
        mode = FMOD::SpeakerModeMono;
    if (system->setSpeakerMode(mode) != FMOD::OK)
        return false;
    system->setSoftwareChannels(SoftwareChannels);
    if (caps & FMOD::CapsEmulated)
        system->setDSPBufferSize(EmulatedDspBufferLength, EmulatedDspBufferCount);
    char driverName[DriverNameSize] = {};
    if (system->getDriverInfo(0, driverName, DriverNameSize, nullptr) != FMOD::OK)
        return false;
    SetMixerFormat(system, driverName);
    FMOD::Result result = m_eventSystem->init(MaxChannels, InitFlags, nullptr, 0);
    if (result == FMOD::ErrOutputCreateBuffer)
    {
        // The speaker mode is not supported: once more in stereo.
        if (system->setSpeakerMode(FMOD::SpeakerModeStereo) != FMOD::OK)
            return false;
        result = m_eventSystem->init(MaxChannels, InitFlags, nullptr, 0);
    }
    if (result != FMOD::OK)
        return false;
    SetAdvancedSettings(system);
    system->setFileSystem(FMODFileOpen, FMODFileClose, FMODFileRead, FMODFileSeek, nullptr, nullptr, -1);
    GLogSystem.PrintF(nullptr, LOG_INFO, "Sound: driver \"%s\", speaker mode %d (driver %d)\n", driverName, mode,
                      m_driverSpeakerMode);
    InitAudioCategories();
    return true;
}

bool CSoundEngine::InitAudioCategories()
{
    if (!LoadBank(String(GlobalProject), true))
        return false;
    int count = 0;
    if (m_eventSystem->getNumCategories(&count) != FMOD::OK)
        return false;
    ReadCategoryRules();
    for (int i = 0; i < count; ++i)
    {
        FMOD::EventCategory* category = nullptr;
        char* name = nullptr;
        if (m_eventSystem->getCategoryByIndex(i, &category) != FMOD::OK ||
            category->getInfo(nullptr, &name) != FMOD::OK)
            continue;
        float volume = 1.0f;
        if (category->getVolume(&volume) != FMOD::OK)
            volume = 1.0f;
        m_categoryDuckingVolumes[String(name)] = volume;
        m_categoryUserVolumes[String(name)] = 1.0f;
    }
    return true;
}

bool CSoundEngine::Release()
{
    // Each instance's destructor takes it out of the list: destroy a copy.
    TDynArray<CSoundInstance*> instances = m_instances;
    for (CSoundInstance* instance : instances)
        delete instance;
    m_instances.Clear();
    m_activeSounds.Clear();
    m_deletionQueue.Clear();
    for (auto& entry : m_managedSounds)
        delete entry.second;
    m_managedSounds.Clear();
    for (auto& entry : m_categoryRules)
    {
        for (CSoundDucking* rule : *entry.second)
            delete rule;
        delete entry.second;
    }
    m_categoryRules.Clear();
    ClearOcclusionWalls();
    ReleaseAllBanks();
    if (m_eventSystem)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "Sound: released after %u ticks\n", m_tickCount);
        m_eventSystem->release();
        m_eventSystem = nullptr;
    }
    return true;
}
