#include "squirrel/host/ConstExporter.h"

#include "core/files/FileSystem.h"
#include "squirrel/host/ScriptCall.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
// The same list of constants handed to any exporter.
void ExportSample(IExporterImpl& exporter)
{
    exporter.ConstExport("INVALID_ID", -1);
    exporter.ConstExport("FLAG_ON", true);
    exporter.ConstExport("MASK", 0xFFFFFFF0u);
    exporter.ConstExport("HALF", 0.5f);
    exporter.ConstExport("NAME", "vexmoor");
    exporter.EnumBeginDefinition("EPhysicsLayer");
    exporter.EnumExport("EPL_Player", 256);
    exporter.EnumExport("EPL_On", true);
    exporter.EnumExport("EPL_Off", false);
    exporter.EnumExport("EPL_Big", 3000000000u);
    exporter.EnumExport("EPL_Scale", 1.5f);
    exporter.EnumExport("EPL_Tag", "tag");
    exporter.EnumEndDefinition();
    exporter.EnumBeginDefinition("VOPriority");
    exporter.EnumExport("VO_Low", 1);
    exporter.EnumEndDefinition();
}

const char* const SAMPLE_TEXT = "const INVALID_ID = -1\n\n"
                                "const FLAG_ON = 1\n\n"
                                "const MASK = 4294967280\n\n"
                                "const HALF = 0.500000\n\n"
                                "const NAME = \"vexmoor\"\n\n"
                                "enum EPhysicsLayer\n{\n"
                                "\tEPL_Player = 256,\n"
                                "\tEPL_On = 1,\n"
                                "\tEPL_Off = 0,\n"
                                "\tEPL_Big = 3000000000,\n"
                                "\tEPL_Scale = 1.500000,\n"
                                "\tEPL_Tag = \"tag\",\n"
                                "}\n\n"
                                "enum VOPriority\n{\n"
                                "\tVO_Low = 1,\n"
                                "}\n\n";

// What a script compiled after the export reads of the constants.
const char* const READ_BACK =
    "return [INVALID_ID, FLAG_ON, MASK, HALF, NAME, EPhysicsLayer.EPL_Player, "
    "EPhysicsLayer.EPL_On, EPhysicsLayer.EPL_Scale, EPhysicsLayer.EPL_Tag, VOPriority.VO_Low]";

class ConstExporterTest : public ScriptHostTest
{
protected:
    std::string ReadBack()
    {
        return Eval("(function() { local r = compilestring(\"" + std::string(READ_BACK) + "\")(); return r; })()");
    }
};

TEST_F(ConstExporterTest, FileHasTheExactTextAndCompiles)
{
    const std::string path = "const_exporter_" + std::to_string(getpid()) + ".nut";
    {
        CExporterImplFile exporter(GFileSystem.OpenFileForWrite(String(path.c_str())));
        ExportSample(exporter);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_EQ(text, SAMPLE_TEXT);
    EXPECT_EQ(m_log.Count("HEY! We are allways starting enum definition from 'E', do whats with VOPriority!"), 1);

    // Compiling the file defines the constants for what is compiled next.
    ASSERT_TRUE(RunScript(text)) << LastError();
    EXPECT_EQ(ReadBack(), "[-1,1,-16,0.5,\"vexmoor\",256,1,1.5,\"tag\",1]");
}

TEST_F(ConstExporterTest, RuntimeExportFillsTheConstantTable)
{
    sq_pushconsttable(vm);
    const CScriptObject constants = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    {
        CExporterImplRuntime exporter(constants);
        ExportSample(exporter);
    }
    EXPECT_EQ(constants.GetSubElement("EPhysicsLayer").GetInt("EPL_Player"), 256);
    EXPECT_EQ(ReadBack(), "[-1,true,-16,0.5,\"vexmoor\",256,true,1.5,\"tag\",1]");
}
} // namespace
