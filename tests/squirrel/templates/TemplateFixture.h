#pragma once
// Fixture of the template tests: the script host fixture with the test
// template scripts loaded (q_Templates, q_Editor, q_Common and the root
// function Clone) and a native WriteTextFile(path, text) through which the
// scripts write files with the engine's file system.
//
// TemplateFileTest also runs the test in a fresh working folder, since
// template saves use paths relative to it: "work" inside a fresh temporary
// folder, so that even a file written above it is removed with the rest.

#include "squirrel/templates/ScriptTemplate.h"
#include "squirrel/templates/TemplatePath.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <string>

class TemplateTest : public ScriptHostTest
{
protected:
    void SetUp() override;

    // The registered template of that name.
    CScriptTemplate Template(const char* name) const { return CScriptTemplate::GetTemplateByName(name); }
    // Runs script source; fails the test when it does not run.
    void Script(const std::string& source);
    // The value of a script expression.
    CScriptObject Value(const std::string& expression);
    // How often the q_Templates function ran.
    int Calls(const char* function);
};

class TemplateFileTest : public TemplateTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& path, const std::string& text) const;
    // The file's text; "<missing>" when it cannot be read.
    std::string ReadFile(const std::string& path) const;
    bool FileExists(const std::string& path) const;

    std::string m_folder; // the temporary folder that holds the working folder
};
