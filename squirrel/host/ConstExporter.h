#pragma once
// Exporters of the engine's native constants: the constant list hands every
// constant and enumeration to one exporter, which either puts it into a VM
// table (CExporterImplRuntime, the VM's constant table at start-up) or writes
// it as script source (CExporterImplFile, the generated "cppConst.nut" that
// the script compiler reads as constant definitions).
//
// Protocol: constants and enumerations alternate in any order; an
// enumeration's members come between EnumBeginDefinition and
// EnumEndDefinition; enumerations do not nest.
//
// Failure: nothing is reported; a write error of the file goes unnoticed.
// Threads: the thread that runs the VM (runtime) or owns the writer (file).

#include "core/base/Ptr.h"
#include "core/files/FileWriterContainer.h"
#include "squirrel/host/ScriptObject.h"

class IExporterImpl
{
public:
    virtual ~IExporterImpl() = default;
    virtual void ConstExport(const char* name, bool value) = 0;
    virtual void ConstExport(const char* name, int value) = 0;
    virtual void ConstExport(const char* name, unsigned int value) = 0;
    virtual void ConstExport(const char* name, float value) = 0;
    virtual void ConstExport(const char* name, const char* value) = 0;
    virtual void EnumBeginDefinition(const char* name) = 0;
    virtual void EnumEndDefinition() = 0;
    virtual void EnumExport(const char* name, bool value) = 0;
    virtual void EnumExport(const char* name, int value) = 0;
    virtual void EnumExport(const char* name, unsigned int value) = 0;
    virtual void EnumExport(const char* name, float value) = 0;
    virtual void EnumExport(const char* name, const char* value) = 0;
};

// Writes "const NAME = value" blocks and "enum NAME { ... }" blocks. Booleans
// are written as 1 and 0, inside enumerations too: the compiler takes only
// numbers and strings as constant values.
class CExporterImplFile : public IExporterImpl
{
public:
    using TWriterPtr = Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>;

    explicit CExporterImplFile(const TWriterPtr& writer)
        : m_writer(writer)
    {
    }
    // Closes the file and releases the writer.
    ~CExporterImplFile() override;

    void ConstExport(const char* name, bool value) override;
    void ConstExport(const char* name, int value) override;
    void ConstExport(const char* name, unsigned int value) override;
    void ConstExport(const char* name, float value) override;
    void ConstExport(const char* name, const char* value) override;
    // Logs an information line when the name does not begin with 'E'.
    void EnumBeginDefinition(const char* name) override;
    void EnumEndDefinition() override;
    void EnumExport(const char* name, bool value) override;
    void EnumExport(const char* name, int value) override;
    void EnumExport(const char* name, unsigned int value) override;
    void EnumExport(const char* name, float value) override;
    void EnumExport(const char* name, const char* value) override;

private:
    TWriterPtr m_writer;
};

// Raw-sets each constant as a slot of the target table; an enumeration
// becomes a table in the target. Existing slots are overwritten.
class CExporterImplRuntime : public IExporterImpl
{
public:
    explicit CExporterImplRuntime(const CScriptObject& target)
        : m_target(target)
    {
    }

    void ConstExport(const char* name, bool value) override { m_target.Set(name, value); }
    void ConstExport(const char* name, int value) override { m_target.Set(name, value); }
    void ConstExport(const char* name, unsigned int value) override { m_target.Set(name, value); }
    void ConstExport(const char* name, float value) override { m_target.Set(name, value); }
    void ConstExport(const char* name, const char* value) override { m_target.Set(name, value); }
    void EnumBeginDefinition(const char* name) override;
    void EnumEndDefinition() override { m_enum.SetNull(); }
    void EnumExport(const char* name, bool value) override { m_enum.Set(name, value); }
    void EnumExport(const char* name, int value) override { m_enum.Set(name, value); }
    void EnumExport(const char* name, unsigned int value) override { m_enum.Set(name, value); }
    void EnumExport(const char* name, float value) override { m_enum.Set(name, value); }
    void EnumExport(const char* name, const char* value) override { m_enum.Set(name, value); }

private:
    CScriptObject m_target;
    CScriptObject m_enum; // the enumeration being filled; null outside one
};
