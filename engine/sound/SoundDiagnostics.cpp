// The speaker-mode key of the options page, the output handle, the bank
// memory report and the statistics switch.

#include "core/math/Vector.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundVars.h"
#include "platform/soundevent/SoundEvents.h"

namespace
{
// Queries FMOD through the engine's event system and gives an empty, null or false answer when
// that system is missing or refuses. Screen output and script calls go through two service slots,
// which hold these base objects until others are installed, so Get() has a target from the start.
// The bank report delivers each line twice, on the screen and in the returned text.
ISoundEngineScripts GNoSoundEngineScripts;
ISoundEngineScreen GNoSoundEngineScreen;

// The room the report offers the event system for wave banks.
constexpr int MaxReportedWaveBanks = 80;
constexpr int ReportLineStep = 11;
constexpr float ReportLeft = 16.0f;
constexpr unsigned ReportColour = 0x808AF590;
// The statistics page that every switch ends on.
constexpr int BankStatsPage = 6;

const char* SpeakerModeKey(int mode)
{
    switch (mode)
    {
        case FMOD::SpeakerModeMono: return "sound_speakermode_mono";
        case FMOD::SpeakerModeStereo: return "sound_speakermode_stereo";
        case FMOD::SpeakerModeQuad: return "sound_speakermode_40";
        case FMOD::SpeakerModeSurround: return "sound_speakermode_50";
        case FMOD::SpeakerMode5Point1: return "sound_speakermode_51";
        case FMOD::SpeakerMode7Point1: return "sound_speakermode_71";
        case 9: return "sound_speakermode_myears";
        default: return "sound_speakermode_unknown";
    }
}
} // namespace

// constinit makes the compiler set the slot up, so it is usable even by code that runs before
// main.
constinit TInstalledService<ISoundEngineScripts> GSoundEngineScripts{GNoSoundEngineScripts};
constinit TInstalledService<ISoundEngineScreen> GSoundEngineScreen{GNoSoundEngineScreen};

bool CSoundEngine::GetSpeakerMode(String& key)
{
    FMOD::System* system = nullptr;
    // The system object is not used further; fetching it only proves that FMOD is up. The key
    // comes from the stored m_driverSpeakerMode.
    if (!m_eventSystem || m_eventSystem->getSystemObject(&system) != FMOD::OK)
        return false;
    key = String(SpeakerModeKey(m_driverSpeakerMode));
    return true;
}

void* CSoundEngine::GetDirectSoundPointer()
{
    FMOD::System* system = nullptr;
    if (!m_eventSystem || m_eventSystem->getSystemObject(&system) != FMOD::OK)
        return nullptr;
    void* handle = nullptr;
    system->getOutputHandle(&handle);
    return handle;
}

String CSoundEngine::GetSystemInfo(bool skip, int& linePosition, int& totalKilobytes)
{
    if (!m_eventSystem)
        return String();
    FMOD::WaveBankInfo banks[MaxReportedWaveBanks];
    FMOD::EventSystemInfo info{};
    // Tells FMOD how many entries the array has room for, so it must match the size of banks.
    info.maxwavebanks = MaxReportedWaveBanks;
    info.wavebankinfo = banks;
    if (m_eventSystem->getInfo(&info) != FMOD::OK)
        return String();
    // FMOD may know more banks than fit: with 100 of them only the first 80 are read.
    const int count = info.numwavebanks < MaxReportedWaveBanks ? info.numwavebanks : MaxReportedWaveBanks;
    String report;
    for (int i = 0; i < count && !skip; ++i)
    {
        // Both sums are added before the division: 700 + 500 bytes give 1 KB. A bank below 1024
        // bytes comes out as 0 and is left out.
        const int kilobytes = static_cast<int>((banks[i].streammemory + banks[i].samplememory) / 1024);
        if (kilobytes == 0)
            continue;
        // Added to the caller's value, which is not reset here.
        totalKilobytes += kilobytes;
        const String line = String::PrintfToString("'%s.fsb' mem=%dKB, ", banks[i].name, kilobytes);
        report = String::PrintfToString("%s%s", report.c_str(), line.c_str());
        // The lines climb upwards: from 200 the first stands at 189 and the next at 178. The
        // caller gets the last position back.
        linePosition -= ReportLineStep;
        GSoundEngineScreen.Get().PrintReportLine(Vec2(ReportLeft, static_cast<float>(linePosition)), ReportColour,
                                                 line.c_str());
    }
    return report;
}

void CSoundEngine::ShowStats(int mode)
{
    if (mode >= 1 && mode <= 10)
        return;
    // Modes 100 to 103 become music types 0 to 3, so 102 sends 2, and the statistics page is still
    // switched afterwards.
    if (mode >= 100 && mode <= 103)
        GSoundEngineScripts.Get().SetMusicType(mode - 100);
    VShowSoundStats.ForceSet(BankStatsPage);
}
