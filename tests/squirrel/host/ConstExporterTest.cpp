/*
 * Exports one list of constants in two ways and checks that scripts compiled afterwards can use
 * them. The file exporter writes script source, which is compared with an exact text and then run,
 * while the runtime exporter fills the VM's constant table directly. Both paths end in the same
 * read-back, which has to come after the export because names of constants are resolved when a
 * script is compiled. Exporters live in inner blocks, so they are destroyed before their output is
 * read. The last test needs no VM and checks the file exporter's text call by call.
 */
#include "squirrel/host/ConstExporter.h"

#include "core/files/FileSystem.h"
#include "squirrel/host/ScriptCall.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

namespace
{
// The same list of constants handed to any exporter. The script compiler
// takes no bool as an enumeration's value, so the file compiled here has
// none (see ExportedForms).
void ExportSample(IExporterImpl& exporter, bool enumBools)
{
    // The type of each literal picks the overload, so the list covers int, bool, unsigned, float
    // and string.
    exporter.ConstExport("INVALID_ID", -1);
    exporter.ConstExport("FLAG_ON", true);
    // The value is above the int range. The file must show it unsigned, as 4294967280, yet a
    // script reads it as 4294967280 - 4294967296 = -16, because its integers have 32 signed bits
    // here.
    exporter.ConstExport("MASK", 0xFFFFFFF0u);
    exporter.ConstExport("HALF", 0.5f);
    exporter.ConstExport("NAME", "vexmoor");
    exporter.EnumBeginDefinition("EPhysicsLayer");
    exporter.EnumExport("EPL_Player", 256);
    if (enumBools)
    {
        exporter.EnumExport("EPL_On", true);
        exporter.EnumExport("EPL_Off", false);
    }
    exporter.EnumExport("EPL_Big", 3000000000u);
    exporter.EnumExport("EPL_Scale", 1.5f);
    exporter.EnumExport("EPL_Tag", "tag");
    exporter.EnumEndDefinition();
    // The name does not begin with 'E', which the file exporter reports in the log. The
    // enumeration is exported all the same.
    exporter.EnumBeginDefinition("VOPriority");
    exporter.EnumExport("VO_Low", 1);
    exporter.EnumEndDefinition();
}

// The text for enumBools false. Floats have six decimals, strings are quoted, and the last entry
// of an enumeration keeps its comma, which the script compiler accepts.
const char* const SAMPLE_TEXT = "const INVALID_ID = -1\n\n"
                                "const FLAG_ON = 1\n\n"
                                "const MASK = 4294967280\n\n"
                                "const HALF = 0.500000\n\n"
                                "const NAME = \"vexmoor\"\n\n"
                                "enum EPhysicsLayer\n{\n"
                                "\tEPL_Player = 256,\n"
                                "\tEPL_Big = 3000000000,\n"
                                "\tEPL_Scale = 1.500000,\n"
                                "\tEPL_Tag = \"tag\",\n"
                                "}\n\n"
                                "enum VOPriority\n{\n"
                                "\tVO_Low = 1,\n"
                                "}\n\n";

// What a script compiled after the export reads of the constants.
const char* const READ_BACK = "return [INVALID_ID, FLAG_ON, MASK, HALF, NAME, EPhysicsLayer.EPL_Player, "
                              "EPhysicsLayer.EPL_Scale, EPhysicsLayer.EPL_Tag, VOPriority.VO_Low]";

class ConstExporterTest : public ScriptHostTest
{
protected:
    std::string ReadBack()
    {
        // The inner script is compiled only when the outer function runs. Its names are therefore
        // looked up in the constant table as the export left it, and an unknown name would fail
        // the compilation.
        return Eval("(function() { local r = compilestring(\"" + std::string(READ_BACK) + "\")(); return r; })()");
    }
};

TEST_F(ConstExporterTest, FileHasTheExactTextAndCompiles)
{
    // The process id keeps test processes that run side by side in one folder from sharing the
    // file.
    const std::string path = "const_exporter_" + std::to_string(getpid()) + ".nut";
    {
        // The exporter owns the opened file here, so leaving the block ends the writing before the
        // text is read.
        CExporterImplFile exporter(GFileSystem.OpenFileForWrite(String(path.c_str())));
        ExportSample(exporter, false);
    }
    // Binary mode keeps the line ends as they were written, which the exact comparison needs.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks, so a failing one leaves no file behind.
    std::remove(path.c_str());
    EXPECT_EQ(text, SAMPLE_TEXT);
    // Exactly one report is expected: "EPhysicsLayer" begins with 'E' and must not cause one.
    EXPECT_EQ(m_log.Count("HEY! We are allways starting enum definition from 'E', do whats with VOPriority!"), 1);

    // Compiling the file defines the constants for what is compiled next.
    ASSERT_TRUE(RunScript(text)) << LastError();
    // FLAG_ON comes back as the integer 1, because the file has no bool form for a constant. The
    // runtime export below gives true in the same place.
    EXPECT_EQ(ReadBack(), "[-1,1,-16,0.5,\"vexmoor\",256,1.5,\"tag\",1]");
}

TEST_F(ConstExporterTest, RuntimeExportFillsTheConstantTable)
{
    sq_pushconsttable(vm);
    // The handle refers to the VM's own constant table and keeps it after the pop, so what the
    // exporter adds is what the compiler finds.
    const CScriptObject constants = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    {
        CExporterImplRuntime exporter(constants);
        ExportSample(exporter, true);
    }
    const CScriptObject layers = constants.GetSubElement("EPhysicsLayer");
    EXPECT_EQ(layers.GetInt("EPL_Player"), 256);
    // Enumeration bools can only be tested here, as they never pass through the compiler. The type
    // is checked as well, so an integer 1 would not do.
    EXPECT_EQ(layers.GetSubElement("EPL_On").GetSqType(), OT_BOOL);
    EXPECT_TRUE(layers.GetBool("EPL_On"));
    EXPECT_FALSE(layers.GetBool("EPL_Off"));
    EXPECT_EQ(ReadBack(), "[-1,true,-16,0.5,\"vexmoor\",256,1.5,\"tag\",1]");
}

// Each call's text: a bool is 1 or 0 as a constant, true or false in an
// enumeration.
TEST(ConstExporterForms, EachCallWritesItsLine)
{
    struct SForm
    {
        std::function<void(IExporterImpl&)> call;
        const char* text;
    };
    const SForm forms[] = {
        {[](IExporterImpl& e) { e.ConstExport("B", true); }, "const B = 1\n\n"},
        {[](IExporterImpl& e) { e.ConstExport("B", false); }, "const B = 0\n\n"},
        {[](IExporterImpl& e) { e.ConstExport("I", -1); }, "const I = -1\n\n"},
        {[](IExporterImpl& e) { e.ConstExport("U", 4000000000u); }, "const U = 4000000000\n\n"},
        {[](IExporterImpl& e) { e.ConstExport("F", 0.25f); }, "const F = 0.250000\n\n"},
        {[](IExporterImpl& e) { e.ConstExport("S", "a b"); }, "const S = \"a b\"\n\n"},
        {[](IExporterImpl& e) { e.EnumBeginDefinition("EKind"); }, "enum EKind\n{\n"},
        {[](IExporterImpl& e) { e.EnumExport("B", true); }, "\tB = true,\n"},
        {[](IExporterImpl& e) { e.EnumExport("B", false); }, "\tB = false,\n"},
        {[](IExporterImpl& e) { e.EnumExport("I", -2); }, "\tI = -2,\n"},
        {[](IExporterImpl& e) { e.EnumExport("U", 4000000000u); }, "\tU = 4000000000,\n"},
        {[](IExporterImpl& e) { e.EnumExport("F", 1.5f); }, "\tF = 1.500000,\n"},
        {[](IExporterImpl& e) { e.EnumExport("S", "t"); }, "\tS = \"t\",\n"},
        {[](IExporterImpl& e) { e.EnumEndDefinition(); }, "}\n\n"},
    };
    const String path("memory:const_forms.nut");
    for (const SForm& form : forms)
    {
        // The in-memory file is set up again for each form, so the text read back belongs to this
        // one call.
        GFileSystem.SetVirtualFile(path, nullptr, 256);
        {
            CExporterImplFile exporter(GFileSystem.OpenFileForWrite(path));
            // Calls are made outside their usual order, such as an entry with no enumeration
            // begun. Each one writes its own text regardless of what came before.
            form.call(exporter);
        }
        EXPECT_STREQ(GFileSystem.ReadFileToString(path).c_str(), form.text);
    }
    // Virtual files are registered for the whole process, so the path is removed for the tests
    // that follow.
    GFileSystem.RemoveVirtualFile(path);
}
} // namespace
