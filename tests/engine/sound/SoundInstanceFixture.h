#pragma once
// SoundInstanceTest: an initialised engine over injected driver facts with
// one global project of every category the engine treats specially, and a
// world of its own (clocks the test sets, entities in a map). Tests step
// the tick themselves and mix by hand; nothing waits.

#include "engine/sound/SoundEngineHost.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "tests/engine/sound/SoundEngineFixture.h"

#include <map>

// The world as the sound engine sees it: entities by id with a transform,
// the ones destroyed and marked, a parent body's velocity, agents' occlusion.
class CFakeSoundWorld final : public ISoundEngineWorld
{
public:
    struct SEntity
    {
        Vec3 m_position{0.0f, 0.0f, 0.0f};
        Quaternion m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool m_attached = true;
    };

    float GetGameTime() const override { return m_gameTime; }
    float GetFrameTime() const override { return m_frameTime; }
    bool GetEntityPosition(unsigned int id, Vec3& position) override
    {
        const auto found = m_entities.find(id);
        if (found == m_entities.end())
            return false;
        position = found->second.m_position;
        return true;
    }
    bool GetAttachedEntityTransform(unsigned int id, Vec3& position, Quaternion& rotation) override
    {
        const auto found = m_entities.find(id);
        if (found == m_entities.end() || !found->second.m_attached)
            return false;
        position = found->second.m_position;
        rotation = found->second.m_rotation;
        return true;
    }
    void DestroyEntity(unsigned int id) override
    {
        if (m_entities.erase(id))
            m_destroyed.push_back(id);
    }
    void MarkSoundEntity(unsigned int id) override { m_marked.push_back(id); }
    bool GetAgentSoundOcclusion(int id, float& occlusion) override
    {
        const auto found = m_agentOcclusion.find(id);
        if (found == m_agentOcclusion.end())
            return false;
        occlusion = found->second;
        return true;
    }

    float m_gameTime = 10.0f;
    float m_frameTime = 0.05f;
    std::map<unsigned int, SEntity> m_entities;
    std::vector<unsigned int> m_destroyed;
    std::vector<unsigned int> m_marked;
    std::map<int, float> m_agentOcclusion; // agent id to its sound occlusion
};

class SoundInstanceTest : public SoundEngineTest
{
protected:
    void SetUp() override
    {
        SoundEngineTest::SetUp();
        GSoundEngineWorld.Install(m_world);
        InstallProject(Project(), {SoundWriter::Tone(440.0f, 0.5f, 3.0f)}, "global.fev");
        ASSERT_TRUE(GSoundEngine->Init());
    }
    void TearDown() override
    {
        // The engine goes first: its instances still reach the world.
        DeleteSoundEngine();
        GSoundEngineWorld.Reset();
        SoundEngineTest::TearDown();
    }

    // An instance bound to "global/a/<event>" (null when binding fails).
    CSoundInstance* Bind(const char* event, bool nonBlocking = false)
    {
        auto* instance = new CSoundInstance();
        if (!instance->Init((std::string("global/a/") + event).c_str(), nonBlocking))
        {
            delete instance;
            return nullptr;
        }
        return instance;
    }
    // One tick of the engine with the identity listener at position.
    void Tick(const Vec3& position = Vec3(0.0f, 0.0f, 0.0f))
    {
        GSoundEngine->Tick(m_world.m_frameTime, Quaternion(1.0f, 0.0f, 0.0f, 0.0f), position);
    }
    // Left and right peaks of a mixed block.
    std::pair<float, float> MixPeaks()
    {
        std::vector<float> out(2 * 2048);
        SoundEventsMix(GSoundEngine->GetEventSystem(), out.data(), 2048);
        float left = 0.0f;
        float right = 0.0f;
        // The mixer ramps to new gains over its first block after a change.
        for (size_t i = out.size() / 2; i < out.size(); i += 2)
        {
            left = std::max(left, std::abs(out[i]));
            right = std::max(right, std::abs(out[i + 1]));
        }
        return {left, right};
    }
    static float Property(CSoundInstance* instance, int index)
    {
        float value = -99.0f;
        instance->GetEvent()->getPropertyByIndex(index, &value, true);
        return value;
    }
    static unsigned EventState(CSoundInstance* instance)
    {
        unsigned state = 0;
        instance->GetEvent()->getState(&state);
        return state;
    }

    CFakeSoundWorld m_world;

private:
    // Every event plays the one 3 s tone (sync point at 750 ms); "tone3d"
    // and its kin are 3D with a maximum distance of 40.
    static SoundProjectFile::SProject Project()
    {
        SoundProjectFile::SProject project = SoundWriter::MakeProject("global", "global");
        const uint32_t group = SoundWriter::AddGroup(project, "a");
        const uint32_t ducking = SoundWriter::AddGroup(project, "category_ducking");
        project.m_groups[ducking].m_properties.push_back({"rule", "weapon, music, -6, 1, 0, 1"});
        project.m_groups[ducking].m_properties.push_back({"aged", "hits, gui, -20, 0, 0, 0, 5"});
        const int sound = static_cast<int>(SoundWriter::AddSound(project, "tone.ogg"));
        // Two reverb presets: a cave of room -1000 and a hall of room -500.
        SoundProjectFile::SReverbPreset cave;
        cave.m_name = "cave";
        cave.m_properties.Room = -1000;
        cave.m_properties.DecayTime = 2.9f;
        cave.m_properties.Environment = 8;
        SoundProjectFile::SReverbPreset hall = cave;
        hall.m_name = "hall";
        hall.m_properties.Room = -500;
        hall.m_properties.DecayTime = 1.5f;
        project.m_reverbs.push_back(cave);
        project.m_reverbs.push_back(hall);
        const auto category = [&project](const char* name) { return SoundWriter::AddCategory(project, name); };
        const uint32_t sfx = category("sfx");
        const auto add = [&](const char* name, uint32_t in, bool loop = true, bool is3D = false,
                             uint32_t playbacks = 4) -> SoundProjectFile::SEvent&
        {
            SoundProjectFile::SEvent& event = SoundWriter::AddEvent(project, name, group, in, sound, loop);
            event.m_maxPlaybacks = playbacks;
            if (is3D)
            {
                event.m_mode = FMOD::EventMode3D;
                event.m_maxDistance = 40.0f;
            }
            event.m_sounds[0].m_syncPoints.push_back({750, "mark"});
            return event;
        };
        add("hit", category("hits"));
        add("vo", category("guiVO")).m_properties.push_back({"#duck1", "music, -6, 1, 0, 1"});
        SoundProjectFile::SEvent& ducker = add("ducker", sfx);
        for (const char* name : {"#duck1", "#duck2", "#duck4"})
            ducker.m_properties.push_back({name, "music, -6, 1, 0, 1"});
        SoundProjectFile::SEvent& managed = add("managed3d", sfx, true, true);
        managed.m_properties.push_back({"managed", "1"});
        managed.m_properties.push_back({"#duck1", "music, -6, 1, 0, 1"});
        add("managed2d", sfx).m_properties.push_back({"managed", "1"});
        // Managed, 3D with a range of 20: two may sound, or none.
        for (const auto& [name, playbacks] : {std::pair{"limited", 2u}, std::pair{"unlimited", 0u}})
        {
            SoundProjectFile::SEvent& limited = add(name, sfx, true, true, playbacks);
            limited.m_maxDistance = 20.0f;
            limited.m_properties.push_back({"managed", "1"});
        }
        add("tone3d", sfx, true, true);
        add("point3d", sfx, true, true).m_maxDistance = 0.0f;
        add("weapon3d", category("weapon"), true, true);
        add("busy", sfx, true, false, 3);
        add("gui", category("gui"));
        add("music", category("music"));
        add("master", 0);
        add("musiccombat", category("musiccombat"));
        add("cutscene", category("cutscene"));
        add("once", sfx, false);
        // One play at a time: the next play takes its handle, playing or not.
        add("single", sfx, true, false, 1);
        // Ducks "gui" for at most 3 s of each start.
        add("timedducker", sfx).m_properties.push_back({"#duck1", "gui, -60, 0, 0, 0, 3"});
        add("explosion", category("explosion"), true, true).m_properties.push_back({"#duck1", "gui, -60, 0, 0, 0"});
        SoundWriter::AddEvent(project, "gamepaused", ducking, sfx, sound, true);
        SoundWriter::AddEvent(project, "gamepausedMovie", ducking, sfx, sound, true);
        return project;
    }
};
