#pragma once
// Writing package files: the stored files, then the compressed ones (each
// compressed at level 4 on the package job queue, group 17), into one package
// in the layout that Package.h describes. Without a job queue nothing is
// written (logged).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/packages/PackageJobs.h"

#include <cstdint>

namespace Packages
{
// Writes a package of the files of both lists that exist; names are
// stored as given (hand in lower-case content paths). Nothing is written
// when the package file cannot be created. A file that exists but cannot
// be read becomes an empty stored entry.
void GeneratePackage(TDynArray<String>& storedFiles, TDynArray<String>& compressedFiles, const char* packagePath);
// Reads the disk file whole and compresses it at level 4 into a block
// made with array new (the caller releases it); false, outputs untouched,
// when the file cannot be opened.
bool CompressFile(const char* path, unsigned int& size, unsigned char*& data, unsigned int& packedSize);

// Compresses one file of a package being written into its record.
class CompressJob : public CPackageJob
{
public:
    struct SRecord
    {
        unsigned char* data = nullptr;
        unsigned int packedSize = 0;
        unsigned int size = 0;
    };

    CompressJob(const String& path, SRecord& record, int number, int count)
        : m_path(path)
        , m_record(record)
        , m_number(number)
        , m_count(count)
    {
    }
    bool Process() override;
    const char* GetName() const override { return "CompressJob"; }
    uint32_t GetColor() const override { return 0xFFE9967Au; }

private:
    String m_path;
    SRecord& m_record;
    int m_number; // 1-based among the compressed files
    int m_count;
};
} // namespace Packages
