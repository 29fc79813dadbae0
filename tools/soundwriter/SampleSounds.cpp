#include "tools/soundwriter/SampleSounds.h"

#include "tools/soundwriter/SoundWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SoundWriter
{
namespace
{
constexpr float FullTurn = 6.283185307179586f;

// A repeatable white noise sample in [-1, 1).
float White(unsigned& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
}

// Noise through a one-pole low pass of cutoff Hz, shaped by envelope(t),
// for seconds; peak at about amplitude.
template <typename FEnvelope>
SSoundData Rumble(float cutoff, float amplitude, float seconds, unsigned seed, FEnvelope envelope)
{
    SSoundData sound;
    const auto frames = static_cast<size_t>(seconds * SampleRate);
    sound.m_samples.resize(frames);
    const float pole = std::exp(-FullTurn * cutoff / SampleRate);
    // The low pass lowers white noise's level by about sqrt((1 - p) / (1 + p)).
    const float gain = amplitude * std::sqrt((1.0f + pole) / (1.0f - pole)) / 3.0f;
    unsigned state = seed;
    float low = 0.0f;
    for (size_t i = 0; i < frames; ++i)
    {
        low = (1.0f - pole) * White(state) + pole * low;
        const float t = static_cast<float>(i) / SampleRate;
        sound.m_samples[i] = std::clamp(gain * low * envelope(t), -1.0f, 1.0f);
    }
    return sound;
}

// A thump: a falling low sine under a short noise scuff, for footsteps and
// landings.
SSoundData Thump(float frequency, float amplitude, float seconds, unsigned seed)
{
    SSoundData sound;
    const auto frames = static_cast<size_t>(seconds * SampleRate);
    sound.m_samples.resize(frames);
    unsigned state = seed;
    float phase = 0.0f;
    for (size_t i = 0; i < frames; ++i)
    {
        const float t = static_cast<float>(i) / SampleRate;
        phase += FullTurn * frequency * (1.0f - 0.4f * t / seconds) / SampleRate;
        const float body = std::sin(phase) * std::exp(-t * 30.0f);
        const float scuff = White(state) * std::exp(-t * 60.0f) * 0.5f;
        sound.m_samples[i] = amplitude * (body + scuff) * std::min(1.0f, t * 2000.0f);
    }
    return sound;
}

// Notes of a melody over a held chord: each note (Hz) lasts step seconds
// with a soft attack and release; the chord's three tones sound throughout.
SSoundData Melody(const std::vector<float>& notes, float step, const float (&chord)[3], float amplitude)
{
    SSoundData sound;
    const auto frames = static_cast<size_t>(notes.size() * step * SampleRate);
    sound.m_samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        const float t = static_cast<float>(i) / SampleRate;
        const auto note = static_cast<size_t>(t / step);
        const float within = t - static_cast<float>(note) * step;
        const float envelope = std::min(1.0f, within * 40.0f) * std::exp(-within * 2.5f);
        float value = 0.5f * envelope * std::sin(FullTurn * notes[note] * t);
        for (float tone : chord)
            value += 0.15f * std::sin(FullTurn * tone * t);
        sound.m_samples[i] = amplitude * value;
    }
    return sound;
}

// Two short tones one after the other (a confirmation).
SSoundData Chime(float first, float second, float amplitude)
{
    SSoundData a = Tone(first, amplitude, 0.06f);
    const SSoundData b = Tone(second, amplitude, 0.09f);
    a.m_samples.insert(a.m_samples.end(), b.m_samples.begin(), b.m_samples.end());
    for (size_t i = 0; i < a.m_samples.size(); ++i)
    {
        const float t = static_cast<float>(i) / SampleRate;
        a.m_samples[i] *= std::min(1.0f, t * 400.0f) * std::min(1.0f, (0.15f - t) * 100.0f);
    }
    return a;
}

// sound faded in and out over fade seconds at either end.
SSoundData Faded(SSoundData sound, float fade)
{
    const size_t frames = sound.m_samples.size();
    const float ends = fade * SampleRate;
    for (size_t i = 0; i < frames; ++i)
    {
        const auto fromEnd = static_cast<float>(std::min(i, frames - 1 - i));
        sound.m_samples[i] *= std::min(1.0f, fromEnd / ends);
    }
    return sound;
}

// A 3D looping event of group placed in the level, heard fully up to near
// and rolling off up to far.
SoundProjectFile::SEvent& AddPlaced(SoundProjectFile::SProject& project, const char* name, uint32_t group,
                                    uint32_t category, const char* file, float near, float far, bool loop = true)
{
    SoundProjectFile::SEvent& event =
        AddEvent(project, name, group, category, static_cast<int>(AddSound(project, file)), loop);
    event.m_mode = FMOD::EventMode3D;
    event.m_minDistance = near;
    event.m_maxDistance = far;
    return event;
}
// The opening's two parts (Hz).
constexpr float OpeningScene = 587.3f;
constexpr float OpeningMusic = 392.0f;

// The categories the engine treats by name, all under "master".
const char* const EngineCategories[] = {"music",  "gui",      "musiccombat", "guiVO",   "cutscene", "hits",
                                        "player", "footstep", "explosion",   "ambient", "weapon"};

bool WriteGlobal(const std::string& folder)
{
    SoundProjectFile::SProject project = MakeProject("global", "global");
    for (const char* name : EngineCategories)
        AddCategory(project, name);
    const uint32_t ducking = AddGroup(project, "category_ducking");
    // Category rules: source, target, dB, fade-in, hold, fade-out.
    project.m_groups[ducking].m_properties.push_back({"rule1", "guiVO, music, -6, 0.3, 0.5, 1"});
    project.m_groups[ducking].m_properties.push_back({"rule2", "cutscene, ambient, -10, 0.5, 0, 1"});
    const uint32_t gui = 2;
    const int hum = static_cast<int>(AddSound(project, "pause_hum.ogg"));
    SoundProjectFile::SEvent& paused = AddEvent(project, "gamepaused", ducking, gui, hum, true);
    paused.m_volume = 0.0f; // the event only ducks; it is not heard
    // Event rules: target, dB, fade-in, hold, fade-out.
    paused.m_properties.push_back({"#duck1", "ambient, -20, 0.5, 0, 0.5"});
    paused.m_properties.push_back({"#duck2", "weapon, -20, 0.5, 0, 0.5"});
    SoundProjectFile::SEvent& movie = AddEvent(project, "gamepausedMovie", ducking, gui, hum, true);
    movie.m_volume = 0.0f;
    movie.m_properties.push_back({"#duck1", "music, -40, 0.5, 0, 0.5"});
    // A looping 3D tone to place in a level (debug scripts start it).
    const uint32_t sample = AddGroup(project, "sample");
    const uint32_t ambient = 10;
    SoundProjectFile::SEvent& tone =
        AddEvent(project, "tone3d", sample, ambient, static_cast<int>(AddSound(project, "tone.ogg")), true);
    tone.m_mode = FMOD::EventMode3D;
    tone.m_minDistance = 10.0f;
    tone.m_maxDistance = 60.0f;
    // A three-second tone, heard alike everywhere, that a script lets drive
    // the frame clock.
    const uint32_t cutscene = 5;
    AddEvent(project, "tone3s", sample, cutscene, static_cast<int>(AddSound(project, "tone3s.ogg")));
    // The sample level's audio volume: a low drone that the volume carries,
    // heard from its edge and all around inside, and the reverb it switches
    // to (a diffuse hall).
    AddPlaced(project, "ambience", sample, ambient, "ambience.ogg", 2.0f, 12.0f);
    SoundProjectFile::SReverbPreset hall;
    hall.m_name = "sample_hall";
    hall.m_properties.Environment = 10;
    hall.m_properties.Room = -600;
    hall.m_properties.DecayTime = 2.2f;
    hall.m_properties.Reflections = -1000;
    hall.m_properties.Reverb = 0;
    hall.m_properties.Diffusion = 100.0f;
    hall.m_properties.Density = 100.0f;
    project.m_reverbs.push_back(hall);
    // A footstep of the walk clip (the player's and the humanoid's), at the
    // walker's feet.
    const uint32_t footstep = 8;
    AddPlaced(project, "footstep", sample, footstep, "footstep.ogg", 2.0f, 30.0f, false);
    // A step in the level's grass: a brush of leaves.
    AddPlaced(project, "footstep_grass", sample, footstep, "footstep_grass.ogg", 2.0f, 30.0f, false);
    // The level's effects, each heard from its place: the fountain's
    // sparks, the flame jet's roar, the lightning's thunder, the rain on
    // the floor and in the rain box, and the sea.
    AddPlaced(project, "sparks", sample, ambient, "sparks.ogg", 2.0f, 25.0f);
    AddPlaced(project, "flamejet", sample, ambient, "flamejet.ogg", 2.0f, 25.0f);
    AddPlaced(project, "thunder", sample, ambient, "thunder.ogg", 3.0f, 60.0f);
    AddPlaced(project, "rain", sample, ambient, "rain.ogg", 4.0f, 30.0f);
    AddPlaced(project, "rainbox", sample, ambient, "rainbox.ogg", 1.5f, 15.0f);
    AddPlaced(project, "sea", sample, ambient, "sea.ogg", 8.0f, 80.0f);
    // The player's jump and landing, heard as its own (2D).
    const uint32_t player = 7;
    const uint32_t moves = AddGroup(project, "player");
    AddEvent(project, "jump", moves, player, static_cast<int>(AddSound(project, "jump.ogg")));
    AddEvent(project, "land", moves, player, static_cast<int>(AddSound(project, "land.ogg")));
    // The level's opening as a new game's play begins: a cutscene's sound of
    // four channels, its front pair the scene's own (a high D) and its rear
    // pair the music's (a G below), which the engine plays at the music's
    // volume; twelve seconds, over the first seconds of play.
    AddEvent(project, "opening", sample, cutscene, static_cast<int>(AddSound(project, "opening.ogg")));
    // Sparks: a hiss with crackles; flame: a low roar that breathes; thunder:
    // a rumble that swells and dies every four seconds; rain: a bright
    // hiss; the sea: slow swells.
    unsigned crackle = 5;
    const auto sparks = [&crackle](float t)
    {
        const float burst = White(crackle) > 0.995f ? 3.0f : 1.0f;
        return (0.4f + 0.2f * std::sin(FullTurn * 3.0f * t)) * burst;
    };
    return WriteProject(
        project,
        {Tone(110.0f, 0.05f, 1.0f), Tone(440.0f, 0.3f, 1.0f), Tone(660.0f, 0.2f, 3.0f),
         Melody({82.4f, 98.0f, 82.4f, 110.0f}, 1.0f, {165.0f, 196.0f, 247.0f}, 0.5f), Thump(90.0f, 0.6f, 0.15f, 11),
         Rumble(3000.0f, 2.0f, 0.25f, 29, [](float t) { return std::min(1.0f, t * 100.0f) * std::exp(-t * 14.0f); }),
         Rumble(6000.0f, 1.2f, 2.0f, 21, sparks),
         Rumble(400.0f, 0.6f, 4.0f, 22, [](float t) { return 0.7f + 0.3f * std::sin(FullTurn * 0.5f * t); }),
         Rumble(150.0f, 0.9f, 4.0f, 23,
                [](float t)
                {
                    const float crack = t < 0.1f ? t * 10.0f : std::exp(-(t - 0.1f) * 1.2f);
                    return (0.35f + 0.65f * crack) * (1.0f + 0.5f * std::sin(FullTurn * 2.0f * t));
                }),
         Rumble(9000.0f, 0.3f, 2.0f, 24, [](float) { return 1.0f; }),
         Rumble(7000.0f, 0.4f, 2.0f, 25, [](float t) { return 0.8f + 0.2f * std::sin(FullTurn * 4.0f * t); }),
         Rumble(300.0f, 0.6f, 6.0f, 26, [](float t) { return 0.5f - 0.45f * std::cos(FullTurn * t / 6.0f); }),
         Rumble(2500.0f, 2.4f, 0.3f, 27, [](float t) { return std::min(1.0f, t * 20.0f) * std::exp(-t * 8.0f); }),
         Thump(70.0f, 0.65f, 0.25f, 28),
         Channels({Faded(Tone(OpeningScene, 0.5f, 12.0f), 0.3f), Faded(Tone(OpeningScene, 0.5f, 12.0f), 0.3f),
                   Faded(Tone(OpeningMusic, 0.5f, 12.0f), 0.3f), Faded(Tone(OpeningMusic, 0.5f, 12.0f), 0.3f)})},
        folder, "global.fev");
}

bool WriteGui(const std::string& folder)
{
    SoundProjectFile::SProject project = MakeProject("gui", "gui");
    const uint32_t category = AddCategory(project, "gui");
    const uint32_t group = AddGroup(project, "gui");
    AddEvent(project, "console-in", group, category, static_cast<int>(AddSound(project, "console_in.ogg")));
    AddEvent(project, "console-out", group, category, static_cast<int>(AddSound(project, "console_out.ogg")));
    // The chimes of hint and message briefings as they appear and go.
    AddEvent(project, "hint_fade_in_2D", group, category, static_cast<int>(AddSound(project, "hint_in.ogg")));
    AddEvent(project, "hint_fade_out_2D", group, category, static_cast<int>(AddSound(project, "hint_out.ogg")));
    AddEvent(project, "message_fade_in_2D", group, category, static_cast<int>(AddSound(project, "message_in.ogg")));
    AddEvent(project, "message_fade_out_2D", group, category, static_cast<int>(AddSound(project, "message_out.ogg")));
    // The level results: a row appearing, and each tick of its count-up.
    AddEvent(project, "item-stats", group, category, static_cast<int>(AddSound(project, "item_stats.ogg")));
    // The menu skin's sounds: a control's press and a focus moving
    // ("select"), a button's press ("selected-load") and the pointer over a
    // button ("menu_options_highlight").
    AddEvent(project, "select", group, category, static_cast<int>(AddSound(project, "select.ogg")));
    AddEvent(project, "selected-load", group, category, static_cast<int>(AddSound(project, "selected_load.ogg")));
    AddEvent(project, "menu_options_highlight", group, category,
             static_cast<int>(AddSound(project, "menu_options_highlight.ogg")));
    return WriteProject(project,
                        {Click(0.5f), NoiseBurst(0.3f, 0.15f, 7), Tone(880.0f, 0.2f, 0.15f), Tone(660.0f, 0.2f, 0.15f),
                         Tone(587.0f, 0.2f, 0.15f), Tone(440.0f, 0.2f, 0.15f), Click(0.4f), Click(0.8f),
                         Chime(660.0f, 990.0f, 0.5f), Click(0.3f)},
                        folder, "gui.fev");
}

// The voice-overs of localised texts, "VO/strings/<key>": one for the
// sample floating message, so that its display time is the voice's.
bool WriteVoiceOvers(const std::string& folder)
{
    SoundProjectFile::SProject project = MakeProject("VO", "vo");
    const uint32_t category = AddCategory(project, "guiVO");
    const uint32_t group = AddGroup(project, "strings");
    AddEvent(project, "sample_floating", group, category, static_cast<int>(AddSound(project, "sample_floating.ogg")));
    // The mission log's entries, read in the menu: "VO/pda/entry_0N_menu",
    // in the menus' own category, which a paused game leaves playing.
    const uint32_t menu = AddCategory(project, "gui");
    const uint32_t pda = AddGroup(project, "pda");
    AddEvent(project, "entry_01_menu", pda, menu, static_cast<int>(AddSound(project, "entry_01.ogg")));
    AddEvent(project, "entry_02_menu", pda, menu, static_cast<int>(AddSound(project, "entry_02.ogg")));
    AddEvent(project, "entry_03_menu", pda, menu, static_cast<int>(AddSound(project, "entry_03.ogg")));
    return WriteProject(
        project,
        {Tone(330.0f, 0.2f, 2.0f), Tone(523.0f, 0.2f, 1.5f), Tone(587.0f, 0.2f, 1.5f), Tone(659.0f, 0.2f, 1.5f)},
        folder, "vo.fev");
}

bool WriteMusic(const std::string& folder)
{
    SoundProjectFile::SProject project = MakeProject("music", "music");
    const uint32_t category = AddCategory(project, "music");
    const uint32_t group = AddGroup(project, "menu");
    // The credits pause the music category while they show, so their own
    // music plays in the menus' category, at the music's volume.
    const uint32_t menus = AddCategory(project, "gui");
    SoundProjectFile::SEvent& credits =
        AddEvent(project, "credits", group, menus, static_cast<int>(AddSound(project, "credits.ogg")), true);
    credits.m_sounds[0].m_syncPoints.push_back({0, "start"});
    // The menus' theme from the start prompt on, streamed: a slow tune in A
    // minor over its chord.
    const int theme = static_cast<int>(AddSound(project, "theme.ogg"));
    project.m_sounds[theme].m_stream = true;
    AddEvent(project, "theme", group, category, theme, true);
    return WriteProject(
        project,
        {Tone(220.0f, 0.25f, 2.0f), Melody({440.0f, 523.3f, 659.3f, 587.3f, 523.3f, 493.9f, 440.0f, 329.6f}, 0.75f,
                                           {110.0f, 164.8f, 220.0f}, 0.8f)},
        folder, "music.fev");
}
} // namespace

bool WriteSampleSounds(const std::string& folder)
{
    return WriteGlobal(folder) && WriteGui(folder) && WriteMusic(folder) && WriteVoiceOvers(folder);
}
} // namespace SoundWriter
