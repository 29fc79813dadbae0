// One tick of the sound engine with 200 active, playing 3D instances
// (subject) against the tick of a second engine over the same project with
// none (peer): what the per-instance steps cost on top of the listener, the
// later passes and the event system's update. Both first leave the listener
// where the tick put it; then they run interleaved. No device is opened
// (driver facts). The second pair adds the mix shaping: 64 active
// ducking rules and 200 managed instances of four events, sorted and
// limited every tick.

#include "bench/support/PeerPair.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"
#include "tests/support/SoundProjectFiles.h"
#include "tools/soundwriter/SoundWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int Instances = 200;
constexpr int ManagedEvents = 4;
constexpr int DuckingRules = 64;

// "data/sound/global.fev" as in-memory files: one looping 3D event "tone"
// of 200 playbacks, and four managed ones "managed0" to "managed3" of 50
// (range 20), all of category "sfx", with the categories "music" and "gui".
void InstallProject()
{
    SoundProjectFile::SProject project = SoundWriter::MakeProject("global", "global");
    const uint32_t group = SoundWriter::AddGroup(project, "a");
    const uint32_t sfx = SoundWriter::AddCategory(project, "sfx");
    SoundWriter::AddCategory(project, "music");
    SoundWriter::AddCategory(project, "gui");
    const int sound = static_cast<int>(SoundWriter::AddSound(project, "tone.ogg"));
    SoundProjectFile::SEvent& event = SoundWriter::AddEvent(project, "tone", group, sfx, sound, true);
    event.m_mode = FMOD::EventMode3D;
    event.m_maxPlaybacks = Instances;
    for (int i = 0; i < ManagedEvents; ++i)
    {
        SoundProjectFile::SEvent& managed =
            SoundWriter::AddEvent(project, ("managed" + std::to_string(i)).c_str(), group, sfx, sound, true);
        managed.m_mode = FMOD::EventMode3D;
        managed.m_maxPlaybacks = Instances / ManagedEvents;
        managed.m_maxDistance = 20.0f;
        managed.m_properties.push_back({"managed", "1"});
    }
    SoundProjectFiles::Install(project, {SoundWriter::Tone(440.0f, 0.5f, 0.5f)}, "global.fev");
}

void SoundTickWith200Instances(benchmark::State& state)
{
    SoundEventsTesting::SDriverFacts facts;
    SoundEventsTesting::SetDriverFacts(&facts);
    InstallProject();
    GSoundEngine = new CSoundEngine;
    GSoundEngine->Init();
    std::vector<CSoundInstance*> playing;
    for (int i = 0; i < Instances; ++i)
    {
        auto* instance = new CSoundInstance();
        instance->Init("global/a/tone", false);
        instance->SetPosition(Vec3(float(i % 20), 0.0f, -float(i / 20)));
        instance->Play();
        playing.push_back(instance);
    }
    // The peer: a second engine over the same project with no instance.
    CSoundEngine empty;
    empty.Init();
    const Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
    float subjectStep = 0.0f;
    float peerStep = 0.0f;
    const auto tick = [&] { GSoundEngine->Tick(0.016f, identity, Vec3(subjectStep += 0.01f, 0.0f, 0.0f)); };
    const auto none = [&] { empty.Tick(0.016f, identity, Vec3(peerStep += 0.01f, 0.0f, 0.0f)); };
    tick();
    none();
    const bool same = GSoundEngine->GetListenerPosition().x == empty.GetListenerPosition().x &&
                      GSoundEngine->GetActiveSounds().Count() == Instances;
    if (PeerPair::SameResult(state, same, "the listener after a tick, or the instances playing"))
        PeerPair::Run(state, tick, none, 20);
    DeleteSoundEngine();
    SoundEventsTesting::SetDriverFacts(nullptr);
}

// The same 200 playing instances in both engines; the subject's are managed
// and it has 64 rules ducking while "sfx" sounds.
void SoundTickWithDuckingAndManagedSounds(benchmark::State& state)
{
    SoundEventsTesting::SDriverFacts facts;
    SoundEventsTesting::SetDriverFacts(&facts);
    InstallProject();
    CSoundEngine shaped;
    CSoundEngine plain;
    // Start-up reaches the engine through GSoundEngine.
    GSoundEngine = &shaped;
    shaped.Init();
    GSoundEngine = &plain;
    plain.Init();
    for (int i = 0; i < DuckingRules; ++i)
        shaped.AddCategoryCategoryDucking("sfx", i % 2 ? "music" : "gui", 0.5f);
    const auto fill = [](CSoundEngine& engine, bool managed)
    {
        GSoundEngine = &engine;
        for (int i = 0; i < Instances; ++i)
        {
            auto* instance = new CSoundInstance();
            const std::string name =
                managed ? "global/a/managed" + std::to_string(i % ManagedEvents) : std::string("global/a/tone");
            instance->Init(name.c_str(), false);
            instance->SetPosition(Vec3(float(i % 20), 0.0f, -float(i / 20)));
            instance->Play();
        }
    };
    fill(shaped, true);
    fill(plain, false);
    const Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
    float shapedStep = 0.0f;
    float plainStep = 0.0f;
    const auto tick = [&]
    {
        GSoundEngine = &shaped;
        shaped.Tick(0.016f, identity, Vec3(shapedStep += 0.01f, 0.0f, 0.0f));
    };
    const auto none = [&]
    {
        GSoundEngine = &plain;
        plain.Tick(0.016f, identity, Vec3(plainStep += 0.01f, 0.0f, 0.0f));
    };
    tick();
    none();
    const bool same = shaped.GetListenerPosition().x == plain.GetListenerPosition().x &&
                      shaped.GetManagedSounds().Count() == static_cast<uint32_t>(ManagedEvents) &&
                      plain.GetManagedSounds().Count() == 0;
    if (PeerPair::SameResult(state, same, "the listener after a tick, or the managed events"))
        PeerPair::Run(state, tick, none, 20);
    // Each engine destroys its own instances.
    GSoundEngine = &shaped;
    shaped.Release();
    GSoundEngine = &plain;
    plain.Release();
    GSoundEngine = &SilentSoundEngine();
    SoundEventsTesting::SetDriverFacts(nullptr);
}
} // namespace

BENCHMARK(SoundTickWith200Instances)->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(SoundTickWithDuckingAndManagedSounds)->Unit(benchmark::kMicrosecond)->Iterations(30);
