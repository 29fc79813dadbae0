#pragma once
// TSoundEngineTest: a new GSoundEngine over injected driver facts (no
// device is opened; tests mix by hand), with the sound console variables
// restored after the test. InstallProject writes a project with the sound
// writer and puts its files into the file system's in-memory files under
// "data/sound/", where the engine reads them through its file callbacks;
// InstallSampleSounds does the same with the sample data's projects.

#include "core/files/FileSystem.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "platform/soundevent/SoundEvents.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/SoundProjectFiles.h"
#include "tools/soundwriter/SampleSounds.h"
#include "tools/soundwriter/SoundWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Sound projects written with the sound writer into the file system's
// in-memory files under "data/sound/", where the engine reads them through
// its file callbacks; Remove takes them away again.
class CSoundTestFiles
{
public:
    // Writes project as "data/sound/<file>" with its sounds, in memory.
    void InstallProject(const SoundProjectFile::SProject& project, const std::vector<SoundWriter::SSoundData>& sounds,
                        const std::string& file)
    {
        const std::filesystem::path folder = Scratch();
        ASSERT_TRUE(SoundWriter::WriteProject(project, sounds, folder.string(), file));
        InstallFolder(folder);
    }
    // The sample data's projects, in memory as the game finds them.
    void InstallSampleSounds()
    {
        const std::filesystem::path folder = Scratch();
        ASSERT_TRUE(SoundWriter::WriteSampleSounds(folder.string()));
        InstallFolder(folder);
    }
    void Remove()
    {
        for (const std::string& path : m_paths)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_paths.clear();
    }

    std::vector<std::string> m_paths;

private:
    // An empty folder of this process's own (tests of this fixture may run
    // at once in other processes).
    static std::filesystem::path Scratch()
    {
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("sound_engine_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        return folder;
    }
    // Every file of folder as the in-memory file "data/sound/<its path>";
    // the folder goes.
    void InstallFolder(const std::filesystem::path& folder) { SoundProjectFiles::InstallFolder(folder, &m_paths); }
};

class SoundEngineTest : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine = new CSoundEngine;
    }
    void TearDown() override
    {
        SoundEventsTesting::StopRecording();
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        m_files.Remove();
        CGlobalStateTest::TearDown();
    }

    void InstallProject(const SoundProjectFile::SProject& project, const std::vector<SoundWriter::SSoundData>& sounds,
                        const std::string& file)
    {
        m_files.InstallProject(project, sounds, file);
    }
    void InstallSampleSounds() { m_files.InstallSampleSounds(); }

    // A project named name with one group "group" and one event "event".
    static SoundProjectFile::SProject OneEventProject(const char* name)
    {
        SoundProjectFile::SProject project = SoundWriter::MakeProject(name, name);
        const uint32_t group = SoundWriter::AddGroup(project, "group");
        SoundWriter::AddEvent(project, "event", group, 0, static_cast<int>(SoundWriter::AddSound(project, "s.ogg")));
        return project;
    }
    static std::vector<SoundWriter::SSoundData> OneSound() { return {SoundWriter::Silence(64)}; }
    // A new instance bound to name (the name stays even when binding fails).
    static CSoundInstance* BoundInstance(const char* name)
    {
        auto* instance = new CSoundInstance();
        instance->Init(name, false);
        return instance;
    }

    SoundEventsTesting::SDriverFacts m_facts;
    CSoundTestFiles m_files;
    std::vector<std::string>& m_virtualFiles = m_files.m_paths;
};
