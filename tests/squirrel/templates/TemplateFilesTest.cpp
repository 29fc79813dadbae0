/*
 * Saves script templates to disk and checks which files appear, what they hold and what survives a
 * failure. The fixture enters a fresh working folder, creates a source and a compiled folder there
 * and defines Door on top of Base. A test then puts old files in place or changes q_Templates or
 * q_Editor by script, calls SaveTemplate and reads the result back from disk and from the captured
 * log. Output passes through tmp/template, with backups in its tmp folder, and reaches the targets
 * from there.
 */
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <string>

namespace
{
// Door's file is data/scriptsbin/templates/Door.nut, inside the compiled
// folder: it is written under data/scripts/templates/ and copied back.
const char* const kSource = "data/scripts/templates/";
const char* const kCompiled = "data/scriptsbin/templates/";

// LimitFileSize(bytes): no file of the process may grow past that size.
SQInteger LimitFileSize(HSQUIRRELVM v)
{
    SQInteger bytes = 0;
    sq_getinteger(v, 2, &bytes);
    // Only the soft limit drops. An unprivileged process cannot raise a lowered hard limit again,
    // and the test has to lift this one after the save.
    rlimit limit{static_cast<rlim_t>(bytes), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}
} // namespace

class TemplateSaveTest : public TemplateFileTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it makes the temporary working folder current, and the folders
        // created below are relative to it.
        TemplateFileTest::SetUp();
        std::filesystem::create_directories(kSource);
        std::filesystem::create_directories(kCompiled);
        // Door owns Width alone and inherits Health, so a saved text with Health in it would show
        // that inherited fields were written too.
        Script(R"(q_Templates.Define("Base", null, { Health = 10 })
                  q_Templates.Define("Door", "Base", { Width = 3 }))");
    }
    static std::string Source(const char* name) { return std::string(kSource) + name; }
    static std::string Compiled(const char* name) { return std::string(kCompiled) + name; }
    // Looks for regular files at any depth; the folders themselves may stay. The iterator throws
    // when tmp/template does not exist, so call this after a save has made it.
    bool TemporaryFilesLeft() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator("tmp/template"))
            if (entry.is_regular_file())
                return true;
        return false;
    }
};

TEST_F(TemplateSaveTest, SavesToTheSourceFolderAndTheCompiledFolder)
{
    WriteFile(Source("Door.editor"), "old editor");
    CScriptTemplate door = Template("Door");
    ASSERT_TRUE(door.SaveTemplate());
    const std::string text = ReadFile(Source("Door.nut"));
    EXPECT_NE(text.find("Width = 3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Health"), std::string::npos) << "the raw form holds own fields only";
    EXPECT_EQ(ReadFile(Compiled("Door.nut")), text);
    EXPECT_EQ(ReadFile(Source("Door.editor")), "old editor") << "no editor data: the editor file stays";
    EXPECT_FALSE(FileExists(Compiled("Door.editor")));
    EXPECT_FALSE(TemporaryFilesLeft());
    EXPECT_FALSE(door.m_table.RawExist("Simplified")) << "the saved copy is simplified, not the template";
}

TEST_F(TemplateSaveTest, AFileOutsideTheCompiledFolderIsWrittenOnce)
{
    std::filesystem::create_directories("data/levels");
    // The raw literal passes both backslashes on and Squirrel turns each pair into one, so the
    // registered name is data\levels\Door.nut. The file is expected under the same path with
    // slashes.
    Script(R"(q_Templates.files.Door <- "data\\levels\\Door.nut")");
    ASSERT_TRUE(Template("Door").SaveTemplate());
    EXPECT_NE(ReadFile("data/levels/Door.nut"), "<missing>");
    EXPECT_FALSE(FileExists(Compiled("Door.nut")));
    EXPECT_FALSE(FileExists(Source("Door.nut")));
}

TEST_F(TemplateSaveTest, EditorFileOnlyForEditorDataWorthKeeping)
{
    struct SCase
    {
        const char* properties; // null: none
        bool editorFile;
    };
    const SCase cases[] = {
        {nullptr, false},
        {"{ Layers = {}, ObjectToLayer = {} }", false},
        {"{ Layers = {}, ObjectToLayer = {}, TypeInfo = {} }", true},
        {"{ Layers = { docks = \"blue\" }, ObjectToLayer = {} }", true},
        {"{ Shards = [] }", false}, // not initialised: no "Layers"
    };
    for (const SCase& c : cases)
    {
        // Both files go away before each case, otherwise the one written by an earlier case would
        // still be found.
        std::filesystem::remove(Source("Door.editor"));
        std::filesystem::remove(Compiled("Door.editor"));
        // The <- operator creates the slot or replaces it, so cases may follow one another on the
        // same Door. The delete is guarded because Squirrel raises an error for a missing slot.
        Script(std::string("local door = q_Templates.templates.Door\n") +
               (c.properties ? std::string("door.EditorProperties <- ") + c.properties
                             : "if (door.rawin(\"EditorProperties\")) delete door.EditorProperties"));
        ASSERT_TRUE(Template("Door").SaveTemplate()) << (c.properties ? c.properties : "none");
        EXPECT_EQ(FileExists(Source("Door.editor")), c.editorFile) << (c.properties ? c.properties : "none");
        EXPECT_EQ(FileExists(Compiled("Door.editor")), c.editorFile) << (c.properties ? c.properties : "none");
    }
}

// The secondary target of the template file cannot be backed up after its
// first target was replaced: every target goes back to what it held, and no backup is lost.
TEST_F(TemplateSaveTest, AFailureInTheMiddleLeavesTheOldFiles)
{
    WriteFile(Source("Door.nut"), "old source");
    std::filesystem::create_directories(Compiled("Door.nut")); // a folder: cannot be written
    Script(R"(q_Templates.templates.Door.EditorProperties <- { Layers = {}, ObjectToLayer = {}, TypeInfo = {} })");
    WriteFile(Source("Door.editor"), "old editor");

    EXPECT_FALSE(Template("Door").SaveTemplate());
    EXPECT_EQ(ReadFile(Source("Door.nut")), "old source");
    EXPECT_EQ(ReadFile(Source("Door.editor")), "old editor");
    EXPECT_FALSE(FileExists(Compiled("Door.editor"))) << "a target that did not exist is removed again";
    EXPECT_EQ(m_log.Count("Error when making backup copy of destination file 'data/scriptsbin/templates/Door.nut'.\n"),
              1);
    for (const auto& entry : std::filesystem::directory_iterator("tmp/template/tmp"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path() << ": restored backups are removed";
}

// The copy over an existing target fails halfway (the file system removes
// what it wrote): the target comes back from its backup.
TEST_F(TemplateSaveTest, ATargetWhoseCopyFailsIsRestored)
{
    WriteFile(Source("Door.nut"), "old source");
    // The wrapper lets the real serializer write the temporary file in full and lowers the limit
    // afterwards, so the limit meets the copies. With 32 bytes, the 10 bytes of "old source" can
    // still be backed up and restored, while the new text is longer than the limit.
    Script(R"(q_Templates.templates.Door.Text <- "a text far longer than the old file, so its copy runs into the limit"
              q_Editor.WriteTemplate <- q_Editor.SerializeTemplate
              q_Editor.SerializeTemplate = function(t, path) {
                  local written = q_Editor.WriteTemplate(t, path)
                  LimitFileSize(32)
                  return written
              })");
    // The wrapper looks LimitFileSize up when it is called, so the native may be registered after
    // that script has run.
    sq_pushroottable(vm);
    sq_pushstring(vm, "LimitFileSize", -1);
    sq_newclosure(vm, &LimitFileSize, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
    // SIGXFSZ ends the process by default; ignored, it lets the oversized write fail with an error
    // that the save can handle.
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);

    const bool saved = Template("Door").SaveTemplate();
    // The limit and the signal handling belong to the whole process, so both are restored before
    // the first check.
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(Source("Door.nut")), "old source");
    EXPECT_FALSE(FileExists(Compiled("Door.nut")));
    EXPECT_EQ(m_log.Count("Problem when accessing target file 'data/scripts/templates/Door.nut'.\n"), 1);
}

TEST_F(TemplateSaveTest, SerializingFailuresWriteNothing)
{
    WriteFile(Source("Door.nut"), "old source");
    Script("q_Editor.failSerialize = true");
    EXPECT_FALSE(Template("Door").SaveTemplate());
    EXPECT_EQ(ReadFile(Source("Door.nut")), "old source");

    // Here the template itself serializes and the editor data fails. The old source must still be
    // there, so no target may be replaced until both are written.
    Script(R"(q_Editor.failSerialize = false
              q_Editor.failEditor = true
              q_Templates.templates.Door.EditorProperties <- { Layers = {}, ObjectToLayer = {}, TypeInfo = {} })");
    EXPECT_FALSE(Template("Door").SaveTemplate());
    EXPECT_EQ(ReadFile(Source("Door.nut")), "old source");
    EXPECT_FALSE(FileExists(Compiled("Door.nut")));
}

TEST_F(TemplateSaveTest, LeftoversOfAnInterruptedSaveAreClearedFirst)
{
    WriteFile("tmp/template/tmp/Stale.nut", "stale backup");
    WriteFile("tmp/template/Stale.nut", "stale file");
    ASSERT_TRUE(Template("Door").SaveTemplate());
    EXPECT_FALSE(FileExists("tmp/template/tmp/Stale.nut"));
    EXPECT_FALSE(FileExists(Source("Stale.nut"))) << "an old temporary file is not saved along";
}

// The file name comes from the scripts: a save goes anywhere inside the
// working folder, and never out of it.
TEST_F(TemplateSaveTest, OnlyFilesThatLeaveTheWorkingFolderAreRefused)
{
    std::filesystem::create_directories("levels/a.b");
    // m_folder is the parent of the working folder, so "../Door.nut", "levels/../../Door.nut" and
    // this absolute path all mean one file, and a single check at the end covers the three.
    const std::string outside = m_folder + "/Door.nut"; // beside the working folder
    const struct
    {
        std::string path;
        bool saved;
    } cases[] = {
        {"levels/a.b/door", true},
        {"levels\\a.b\\Door.nut", true},
        {"Door.nut", true},
        {"../Door.nut", false},
        {"levels/../../Door.nut", false},
        {outside, false},
        {"C:\\Door.nut", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        Script("q_Templates.files.Door <- @\"" + c.path + "\"");
        EXPECT_EQ(Template("Door").SaveTemplate(), c.saved) << c.path;
        if (c.saved)
        {
            std::string written = c.path;
            std::replace(written.begin(), written.end(), '\\', '/');
            EXPECT_NE(ReadFile(written).find("Width = 3\n"), std::string::npos) << c.path;
        }
        else
            EXPECT_EQ(m_log.Count("Template file '" + c.path + "' is outside the working folder; not saved.\n"), 1)
                << c.path;
    }
    EXPECT_FALSE(FileExists(outside));
}
