/*
 * Prepares the script machine for template tests and gives file tests a throwaway folder. Setup
 * goes from the base fixture outwards and teardown runs the other way, so the folder is gone
 * before the machine closes. Script and Value report a failed script to gtest instead of returning
 * an error.
 */
#include "tests/squirrel/templates/TemplateFixture.h"

#include "core/files/FileSystem.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
SQInteger WriteTextFile(HSQUIRRELVM v)
{
    const SQChar* path = nullptr;
    const SQChar* text = nullptr;
    if (sq_getstring(v, 2, &path) < 0 || sq_getstring(v, 3, &text) < 0)
        return sq_throwerror(v, "WriteTextFile(path, text)");
    sq_pushbool(v, GFileSystem.WriteStringToFile(String(path), String(text)));
    return 1;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

void TemplateTest::SetUp()
{
    ScriptHostTest::SetUp();
    // The native is registered before the template scripts run, so they can call it while they
    // load.
    sq_pushroottable(vm);
    sq_pushstring(vm, "WriteTextFile", -1);
    sq_newclosure(vm, &WriteTextFile, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
    const std::string source = ReadAll(TEMPLATE_SCRIPTS);
    ASSERT_FALSE(source.empty()) << TEMPLATE_SCRIPTS;
    ASSERT_TRUE(RunScript(source)) << LastError() << s_printed;
}

void TemplateTest::Script(const std::string& source)
{
    ASSERT_TRUE(RunScript(source)) << LastError() << "\n" << source;
}

CScriptObject TemplateTest::Value(const std::string& expression)
{
    // The value is taken off before the stack returns to its old height. A failure is added
    // without leaving, since ASSERT macros cannot return from a function that yields a value; the
    // caller then gets a default object.
    const SQInteger top = sq_gettop(vm);
    CScriptObject value;
    if (Run("return " + expression))
        value.GetFromStack(-1);
    else
        ADD_FAILURE() << LastError() << "\n" << expression;
    sq_settop(vm, top);
    return value;
}

int TemplateTest::Calls(const char* function)
{
    const CScriptObject calls = Root("q_Templates").GetSubElement("calls");
    return calls.Exist(function) ? calls.GetInt(function) : 0;
}

void TemplateFileTest::SetUp()
{
    TemplateTest::SetUp();
    // mkdtemp writes the unique name over the six X characters in place, so it needs a writable
    // buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-templates-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    std::filesystem::create_directory(m_folder + "/work");
    std::filesystem::current_path(m_folder + "/work");
}

// The base fixture enters the previous current folder again.
void TemplateFileTest::TearDown()
{
    std::error_code ignored;
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(m_folder, ignored);
    TemplateTest::TearDown();
}

void TemplateFileTest::WriteFile(const std::string& path, const std::string& text) const
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string TemplateFileTest::ReadFile(const std::string& path) const
{
    // ReadAll yields empty text for a missing file too, so existence is tested first.
    return FileExists(path) ? ReadAll(path) : "<missing>";
}

bool TemplateFileTest::FileExists(const std::string& path) const { return std::filesystem::exists(path); }
