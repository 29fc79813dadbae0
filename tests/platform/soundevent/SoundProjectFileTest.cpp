/*
 * Builds one small event project in memory, writes it to bytes and checks what Read makes of them.
 * The round trip compares chosen fields and then the rewritten bytes. The refusal table spoils a
 * fresh copy for each case, either in the bytes or in the project before it is written again, and
 * expects one exact reason. The last test pins the group depth that is still accepted.
 * SampleProject feeds all three, so the indices and counts they use depend on what it adds and in
 * which order.
 */
#include "platform/soundevent/SoundProjectFile.h"
#include "tools/soundwriter/SoundWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// A project with a nested group, an event with properties, parameters and a
// sync point, and a reverb preset.
SoundProjectFile::SProject SampleProject()
{
    SoundProjectFile::SProject project = SoundWriter::MakeProject("sample", "bank");
    const uint32_t music = SoundWriter::AddCategory(project, "music");
    const uint32_t outer = SoundWriter::AddGroup(project, "outer");
    // The groups land at index 0 (outer) and 1 (inner). A parent has to precede its children in
    // the list, so outer is added first.
    const uint32_t inner = SoundWriter::AddGroup(project, "inner", static_cast<int32_t>(outer));
    project.m_groups[outer].m_properties.push_back({"rule", "gui, music, -6, 0.5, 0, 1"});
    const int sound = static_cast<int>(SoundWriter::AddSound(project, "tone.ogg"));
    // This is a reference into the project's own event, so the lines below edit the project
    // directly. Adding another event while it is in use could leave it dangling.
    SoundProjectFile::SEvent& event = SoundWriter::AddEvent(project, "theme", inner, music, sound, true);
    event.m_properties.push_back({"#duck1", "ambient, -20, 0.5, 0, 0.5"});
    event.m_parameters.push_back("intensity");
    event.m_sounds[0].m_syncPoints.push_back({250, "beat"});
    project.m_reverbs.push_back({"hall", FMOD::ReverbProperties{}});
    return project;
}

// Write also accepts projects that break the format's rules, which lets the cases below produce
// bad files with it and leave the refusal to Read.
LayerVector<uint8_t> Bytes(const SoundProjectFile::SProject& project) { return SoundProjectFile::Write(project); }

TEST(SoundProjectFile, ReadsBackWhatWasWritten)
{
    const LayerVector<uint8_t> bytes = Bytes(SampleProject());
    SoundProjectFile::SProject read;
    LayerString error;
    ASSERT_TRUE(SoundProjectFile::Read(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.m_name, "sample");
    ASSERT_EQ(read.m_categories.size(), 2u);
    EXPECT_EQ(read.m_categories[1].m_parent, 0);
    ASSERT_EQ(read.m_groups.size(), 2u);
    EXPECT_EQ(read.m_groups[1].m_parent, 0);
    EXPECT_EQ(read.m_groups[0].m_properties[0].m_value, "gui, music, -6, 0.5, 0, 1");
    ASSERT_EQ(read.m_events.size(), 1u);
    EXPECT_EQ(read.m_events[0].m_parameters[0], "intensity");
    EXPECT_EQ(read.m_events[0].m_sounds[0].m_syncPoints[0].m_milliseconds, 250u);
    EXPECT_TRUE(read.m_events[0].m_sounds[0].m_loop);
    ASSERT_EQ(read.m_reverbs.size(), 1u);
    // The sample's preset is a value-initialized ReverbProperties, so this is the Flags value that
    // such a struct starts with.
    EXPECT_EQ(read.m_reverbs[0].m_properties.Flags, 0x33Fu);
    // Writing the read project again covers the fields not compared above: one that Read dropped
    // or changed would alter the bytes.
    EXPECT_EQ(SoundProjectFile::Write(read), bytes);
}

TEST(SoundProjectFile, RefusesFilesThatDoNotFit)
{
    struct SCase
    {
        const char* name;
        // Receives both the project and its bytes. A case that edits the project must assign the
        // bytes again, because Read sees nothing but the bytes.
        std::function<void(SoundProjectFile::SProject&, LayerVector<uint8_t>&)> spoil;
        const char* reason;
    };
    const SCase cases[] = {
        {"truncated", [](auto&, auto& bytes) { bytes.resize(bytes.size() - 3); }, "truncated"},
        {"bytes after the end", [](auto&, auto& bytes) { bytes.push_back(0); }, "bytes after the end"},
        {"magic", [](auto&, auto& bytes) { bytes[0] = 'X'; }, "not an event project"},
        {"version", [](auto&, auto& bytes) { bytes[4] = 9; }, "an unknown version"},
        {"category count",
         [](auto& project, auto& bytes)
         {
             // The category count sits right after the name.
             const size_t at = 8 + 2 + project.m_name.size();
             // For "sample" the offset is 8 + 2 + 6 = 16. The count claims 268,435,456 categories,
             // far more than the file has bytes, so Read has to refuse it by size before trying to
             // read that many.
             const uint32_t huge = 0x10000000;
             std::memcpy(&bytes[at], &huge, 4);
         },
         "a count exceeds the file"},
        {"group parent", [](auto& project, auto& bytes) { project.m_groups[0].m_parent = 1, bytes = Bytes(project); },
         "a group's parent is out of order"},
        {"event group", [](auto& project, auto& bytes) { project.m_events[0].m_group = 7, bytes = Bytes(project); },
         "an event's group is out of range"},
        {"event sound",
         [](auto& project, auto& bytes) { project.m_events[0].m_sounds[0].m_sound = 3, bytes = Bytes(project); },
         "an event's sound is out of range"},
        {"sound path",
         [](auto& project, auto& bytes) { project.m_sounds[0].m_file = "../x.ogg", bytes = Bytes(project); },
         "a sound's file leaves its bank's folder"},
        {"project name", [](auto& project, auto& bytes) { project.m_name = "a/b", bytes = Bytes(project); },
         "a bad project name"},
        {"depth",
         [](auto& project, auto& bytes)
         {
             // Each new group hangs under the last one, starting from inner at level 2, so the
             // chain ends at MaxGroupDepth + 2 levels.
             for (int i = 0; i < SoundProjectFile::MaxGroupDepth; ++i)
                 SoundWriter::AddGroup(project, "deep", static_cast<int32_t>(project.m_groups.size() - 1));
             bytes = Bytes(project);
         },
         "groups nest too deep"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SoundProjectFile::SProject project = SampleProject();
        LayerVector<uint8_t> bytes = Bytes(project);
        test.spoil(project, bytes);
        SoundProjectFile::SProject read;
        LayerString error;
        EXPECT_FALSE(SoundProjectFile::Read(bytes.data(), bytes.size(), read, error));
        // The exact reason matters: a file refused by some other check would otherwise pass for
        // the case under test.
        EXPECT_EQ(error, test.reason);
    }
}

TEST(SoundProjectFile, TakesGroupsNestedToTheLimit)
{
    // The loop adds MaxGroupDepth - 2 groups below inner, so the deepest sits at exactly
    // MaxGroupDepth. This shows that the limit itself is allowed.
    SoundProjectFile::SProject project = SampleProject();
    // The sample's two levels and enough more to reach the limit.
    for (int i = 2; i < SoundProjectFile::MaxGroupDepth; ++i)
        SoundWriter::AddGroup(project, "deep", static_cast<int32_t>(project.m_groups.size() - 1));
    const LayerVector<uint8_t> bytes = Bytes(project);
    SoundProjectFile::SProject read;
    LayerString error;
    EXPECT_TRUE(SoundProjectFile::Read(bytes.data(), bytes.size(), read, error)) << error;
}
} // namespace
