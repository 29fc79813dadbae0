// The two exporters of native constants.
#include "squirrel/host/ConstExporter.h"

#include "core/log/Log.h"

// The writer may be null here and the destructor then does nothing, but every export method uses
// it unconditionally, so an exporter that receives constants needs a non-null writer.
CExporterImplFile::~CExporterImplFile()
{
    if (m_writer)
        m_writer->GetFile()->Close();
}

void CExporterImplFile::ConstExport(const char* name, bool value)
{
    m_writer->Printf("const %s = %s\n\n", name, value ? "1" : "0");
}

void CExporterImplFile::ConstExport(const char* name, int value) { m_writer->Printf("const %s = %d\n\n", name, value); }

void CExporterImplFile::ConstExport(const char* name, unsigned int value)
{
    m_writer->Printf("const %s = %u\n\n", name, value);
}

void CExporterImplFile::ConstExport(const char* name, float value)
{
    // %f gives six decimals: 0.5f is written as 0.500000, while 0.0000001f becomes 0.000000.
    m_writer->Printf("const %s = %f\n\n", name, static_cast<double>(value));
}

void CExporterImplFile::ConstExport(const char* name, const char* value)
{
    m_writer->Printf("const %s = \"%s\"\n\n", name, value);
}

void CExporterImplFile::EnumBeginDefinition(const char* name)
{
    // The check only logs; the enumeration is written under the given name either way. An empty
    // name also fails it, and a null name must not be passed, since its first character is read.
    if (name[0] != 'E')
        GLogSystem.PrintF(nullptr, LOG_INFO, "HEY! We are allways starting enum definition from 'E', do whats with %s!",
                          name);
    m_writer->Printf("enum %s\n{\n", name);
}

void CExporterImplFile::EnumEndDefinition() { m_writer->Printf("}\n\n"); }

void CExporterImplFile::EnumExport(const char* name, bool value)
{
    m_writer->Printf("\t%s = %s,\n", name, value ? "true" : "false");
}

// Each member line ends in a comma, the last one too, because a member is written before it is
// known whether another follows.
void CExporterImplFile::EnumExport(const char* name, int value) { m_writer->Printf("\t%s = %d,\n", name, value); }

void CExporterImplFile::EnumExport(const char* name, unsigned int value)
{
    m_writer->Printf("\t%s = %u,\n", name, value);
}

void CExporterImplFile::EnumExport(const char* name, float value)
{
    m_writer->Printf("\t%s = %f,\n", name, static_cast<double>(value));
}

void CExporterImplFile::EnumExport(const char* name, const char* value)
{
    m_writer->Printf("\t%s = \"%s\",\n", name, value);
}

void CExporterImplRuntime::EnumBeginDefinition(const char* name)
{
    // The table goes into the target while still empty. The slot and m_enum refer to the same
    // table, so members set later through m_enum appear in the target, and EnumEndDefinition only
    // drops the handle.
    m_enum = CScriptObject::CreateTable();
    m_target.SetValue(name, m_enum);
}
