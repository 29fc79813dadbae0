/*
 * Drives SquirrelTemplatesManager over a four-template hierarchy and checks the outcome in the
 * script tables, the recorded log and the files written to disk. SetUp defines the hierarchy
 * afresh for each test, and the tests then create, edit, simplify or query templates through
 * static calls. The operations on a whole hierarchy log a line per template, so one template's
 * result is read from the log and not from the return value.
 */
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/templates/TemplatesManager.h"
#include "tests/squirrel/templates/TemplateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TemplatesManagerTest : public TemplateFileTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because Script() below runs on what it prepares. The
        // two directories are made up front so that saving finds its target folder.
        TemplateFileTest::SetUp();
        std::filesystem::create_directories("data/scripts/templates");
        std::filesystem::create_directories("data/scriptsbin/templates");
        // Base and A own Armour; B only inherits it; C is internal.
        Script(R"(q_Templates.Define("Base", null, { Armour = 1, Health = 10 })
                  q_Templates.Define("A", "Base", { Armour = 2 })
                  q_Templates.Define("B", "A", {})
                  q_Templates.Define("C", "Base", { Internal = true }))");
    }
    // Compares the whole line, including its trailing newline, and the priority as well, which
    // m_log.Count does not take into account.
    bool Logged(const char* text, eLogSystemPriority priority) const
    {
        for (const CLogRecorder::SLine& line : m_log.m_lines)
            if (line.text == text && line.priority == priority)
                return true;
        return false;
    }
};

// The name is the last path component without its extension. Both slash styles separate
// components, and the dot in the folder a.b does not cut the name short.
TEST_F(TemplatesManagerTest, NewTemplatesAreNamedAfterTheirFile)
{
    struct SCase
    {
        const char* path;
        const char* registered;
    };
    const SCase cases[] = {
        {"data/scriptsbin/levels/a.b/door", "door"},
        {"data\\scriptsbin\\templates\\Gate.nut", "Gate"},
    };
    for (const SCase& c : cases)
    {
        const CScriptTemplate created = SquirrelTemplatesManager::CreateNewTemplate("A", c.path);
        EXPECT_STREQ(created.GetTemplateName(), c.registered) << c.path;
        EXPECT_TRUE(SquirrelTemplatesManager::GetTemplate(c.registered).m_table == created.m_table) << c.path;
        // The new template sets no Armour; the 2 comes from A, its direct parent, not the 1 from
        // Base.
        EXPECT_EQ(created.m_table.GetInt("Armour"), 2) << "linked to its parent";
    }
    // The path given was under scriptsbin, but the template is saved under data/scripts.
    EXPECT_NE(std::filesystem::file_size("data/scripts/templates/Gate.nut"), 0u) << "saved";

    const CScriptTemplate loose = SquirrelTemplatesManager::CreateNewTemplate("A", nullptr);
    EXPECT_STREQ(loose.GetTemplateName(), "A") << "only inherited: unregistered";
    // Four templates from SetUp plus door and Gate make six; the one created without a path added
    // no entry.
    EXPECT_EQ(Value("q_Templates.order.len()").GetInt(), 6);
}

TEST_F(TemplatesManagerTest, RemovingAFieldAcrossAHierarchy)
{
    // Ghost is listed in the order under Base but has no template. The run warns about it, goes on
    // with the others and still returns true.
    Script(R"(q_Templates.order.append(["Ghost", "Base"]))");
    EXPECT_TRUE(SquirrelTemplatesManager::RemoveTemplateFieldInWholeHierarchy("Base", "Armour"));
    EXPECT_FALSE(Template("Base").m_table.Exist("Armour"));
    EXPECT_FALSE(Template("A").m_table.Exist("Armour"));
    EXPECT_EQ(m_log.Count("Modified template Base.\n"), 1);
    EXPECT_EQ(m_log.Count("Modified template A.\n"), 1);
    EXPECT_EQ(m_log.Count("Modified template B.\n"), 0) << "B only inherited it";
    EXPECT_TRUE(Logged("Saved template Base.\n", LOG_INFO));
    EXPECT_TRUE(Logged("Saved template A.\n", LOG_INFO));
    EXPECT_TRUE(Logged("Couldn't find template 'Ghost'.\n", LOG_WARNING));
    EXPECT_TRUE(std::filesystem::exists("data/scripts/templates/A.nut"));
}

TEST_F(TemplatesManagerTest, SimplifyingAHierarchySkipsInternalTemplates)
{
    // Points B at a folder that does not exist, so its save fails. The failure is logged at info
    // level, and the call as a whole still succeeds.
    Script(R"(q_Templates.files.B <- "data/nowhere/B.nut")");
    EXPECT_TRUE(SquirrelTemplatesManager::SimplifyTemplatesInWholeHierarchy("Base"));
    EXPECT_TRUE(Logged("Simplified & saved template Base.\n", LOG_INFO));
    EXPECT_TRUE(Logged("Simplified & saved template A.\n", LOG_INFO));
    EXPECT_TRUE(Logged("Problem while saving template B.\n", LOG_INFO));
    EXPECT_TRUE(Logged("Skipped internal template C.\n", LOG_INFO));
    // Internal only keeps C from being written to disk; its table in memory is changed like the
    // others.
    EXPECT_TRUE(Template("C").m_table.GetBool("Simplified")) << "simplified all the same";
    EXPECT_FALSE(std::filesystem::exists("data/scripts/templates/C.nut"));
}

TEST_F(TemplatesManagerTest, QueriesOfTheScriptSide)
{
    EXPECT_EQ(SquirrelTemplatesManager::GetCurrentLevelName(), String("Harbour"));
    // The level is called "Harbour", but its directory is in lower case.
    EXPECT_EQ(SquirrelTemplatesManager::GetLevelTemplatesDirectory(), String("data/scriptsbin/levels/harbour/"));
    EXPECT_EQ(SquirrelTemplatesManager::GetGlobalTemplatesDirectory(), String("data/scriptsbin/templates/"));
    const CScriptTemplate copy = SquirrelTemplatesManager::CloneTemplate(Template("A"));
    // Tables compare by identity: the copy has the same Armour and is still unequal to its source.
    EXPECT_FALSE(copy.m_table == Template("A").m_table);
    EXPECT_EQ(copy.m_table.GetInt("Armour"), 2);
    EXPECT_EQ(
        std::string(SquirrelTemplatesManager::GetComputedValue(CTemplatePath(Template("A"))).GetString("Computed")),
        "ROOT");

    GSquirrel.m_world = Value(R"({ GetArea = function() { return { GetTemplateName = function() { return "B" } } } })");
    const CScriptTemplate area = SquirrelTemplatesManager::GetCurrentAreaTemplate();
    // Cleared before the check, so the global does not keep the script object beyond this test.
    GSquirrel.m_world.SetNull();
    EXPECT_STREQ(area.GetTemplateName(), "B");
}
