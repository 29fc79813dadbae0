#include "tools/soundwriter/SampleSounds.h"

#include "tools/soundwriter/SoundWriter.h"

namespace SoundWriter
{
namespace
{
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
    // The sample level's audio volume: a low drone of short reach that the
    // volume carries, and the reverb it switches to.
    SoundProjectFile::SEvent& ambience =
        AddEvent(project, "ambience", sample, ambient, static_cast<int>(AddSound(project, "ambience.ogg")), true);
    ambience.m_mode = FMOD::EventMode3D;
    ambience.m_minDistance = 1.0f;
    ambience.m_maxDistance = 8.0f;
    SoundProjectFile::SReverbPreset hall;
    hall.m_name = "sample_hall";
    hall.m_properties.Environment = 10;
    hall.m_properties.Room = -600;
    hall.m_properties.DecayTime = 2.2f;
    project.m_reverbs.push_back(hall);
    // A footstep of the humanoid's walk clip.
    const uint32_t footstep = 8;
    SoundProjectFile::SEvent& step =
        AddEvent(project, "footstep", sample, footstep, static_cast<int>(AddSound(project, "footstep.ogg")));
    step.m_mode = FMOD::EventMode3D;
    step.m_minDistance = 2.0f;
    step.m_maxDistance = 30.0f;
    return WriteProject(project,
                        {Tone(110.0f, 0.05f, 1.0f), Tone(440.0f, 0.3f, 1.0f), Tone(660.0f, 0.2f, 3.0f),
                         Tone(165.0f, 0.2f, 2.0f), NoiseBurst(0.5f, 0.08f, 11)},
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
    AddEvent(project, "select", group, category, static_cast<int>(AddSound(project, "select.ogg")));
    return WriteProject(project,
                        {Click(0.5f), NoiseBurst(0.3f, 0.15f, 7), Tone(880.0f, 0.2f, 0.15f), Tone(660.0f, 0.2f, 0.15f),
                         Tone(587.0f, 0.2f, 0.15f), Tone(440.0f, 0.2f, 0.15f), Click(0.4f), Click(0.2f)},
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
    return WriteProject(project,
                        {Tone(330.0f, 0.2f, 2.0f), Tone(523.0f, 0.2f, 1.5f), Tone(587.0f, 0.2f, 1.5f),
                         Tone(659.0f, 0.2f, 1.5f)},
                        folder, "vo.fev");
}

bool WriteMusic(const std::string& folder)
{
    SoundProjectFile::SProject project = MakeProject("music", "music");
    const uint32_t category = AddCategory(project, "music");
    const uint32_t group = AddGroup(project, "menu");
    SoundProjectFile::SEvent& credits =
        AddEvent(project, "credits", group, category, static_cast<int>(AddSound(project, "credits.ogg")), true);
    credits.m_sounds[0].m_syncPoints.push_back({0, "start"});
    return WriteProject(project, {Tone(220.0f, 0.25f, 2.0f)}, folder, "music.fev");
}
} // namespace

bool WriteSampleSounds(const std::string& folder)
{
    return WriteGlobal(folder) && WriteGui(folder) && WriteMusic(folder) && WriteVoiceOvers(folder);
}
} // namespace SoundWriter
