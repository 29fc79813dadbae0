/*
 * Builds a package in two passes over one list, stored files first: the head with each entry's
 * sizes and offset, then the data in the same order. Compression runs before both, since the head
 * needs the packed sizes. The records array links the steps: slot i belongs to file i, is filled
 * by a job or by the head pass, is written out by the data pass, and has its block freed at the
 * end.
 */
#include "core/packages/PackageWriter.h"

#include "core/log/Log.h"
#include "core/packages/Package.h"
#include "core/packages/PackageJobs.h"
#include "core/packages/ZLib.h"
#include "core/system/DiskFile.h"

#include <memory>

namespace Packages
{
namespace
{
// Reads a disk file whole into a block made with array new; false
// when it cannot be opened.
bool ReadWholeFile(const char* path, unsigned int& size, unsigned char*& data)
{
    QZSys::FileHandle file = QZSys::OpenFile(path, QZSys::EFileMode::Read);
    if (!file)
        return false;
    const QZSys::FileSize length = QZSys::GetFileSize(file);
    size = length > 0 ? static_cast<unsigned int>(length) : 0;
    data = new unsigned char[size];
    // The size becomes the count really read, so after a short read no unfilled tail bytes are
    // passed on.
    size = QZSys::ReadFile(file, data, size);
    QZSys::CloseFile(file);
    return true;
}

// The value goes out as it lies in memory, so T's width is the field's width in the file: changing
// a variable's type at a call changes the format.
template <class T>
void Put(QZSys::FileHandle file, const T& value)
{
    QZSys::WriteFile(file, &value, sizeof(T));
}
} // namespace

bool CompressFile(const char* path, unsigned int& size, unsigned char*& data, unsigned int& packedSize)
{
    unsigned int inputSize = 0;
    unsigned char* input = nullptr;
    if (!ReadWholeFile(path, inputSize, input))
        return false;
    std::unique_ptr<unsigned char[]> owned(input);
    // Measure first, so that the block has exactly the stream's size.
    const unsigned int measured = ZLib::Compress(input, inputSize, ZLib::PackageLevel, nullptr);
    data = new unsigned char[measured];
    packedSize = ZLib::Compress(input, inputSize, ZLib::PackageLevel, data);
    size = inputSize;
    return true;
}

bool CompressJob::Process()
{
    CompressFile(m_path.c_str(), m_record.size, m_record.data, m_record.packedSize);
    GLogSystem.PrintF(nullptr, LOG_INFO, "Compressed %s (%d/%d)\n", m_path.c_str(), m_number, m_count);
    return true;
}

void GeneratePackage(TDynArray<String>& storedFiles, TDynArray<String>& compressedFiles, const char* packagePath)
{
    TDynArray<String> files;
    for (const String& path : storedFiles)
        files.PushBack(path);
    for (const String& path : compressedFiles)
        files.PushBack(path);
    const uint32_t storedCount = storedFiles.Count();
    std::unique_ptr<CompressJob::SRecord[]> records(new CompressJob::SRecord[files.Count() ? files.Count() : 1]);

    // Asked for before the package file is opened, so a refusal leaves a file already at that path
    // untouched.
    IPackageJobs* queue = GetPackageJobs("writing a package");
    if (!queue)
        return;
    QZSys::FileHandle package = QZSys::OpenFile(packagePath, QZSys::EFileMode::Write);
    if (!package)
        return;

    // Compress every file of the compressed list at once on the job system.
    const uint32_t compressedCount = compressedFiles.Count();
    TDynArray<CPackageJob*> jobs;
    // Compressed files follow the stored ones in records: with 2 stored and 3 compressed, the jobs
    // fill slots 2 to 4.
    for (uint32_t i = 0; i < compressedCount; ++i)
        jobs.PushBack(new CompressJob(compressedFiles[i], records[storedCount + i], int(i + 1), int(compressedCount)));
    queue->PushJobs(jobs.Data(), jobs.Count(), PACKAGE_JOB_GROUP_COMPRESS);
    // The jobs write through references into records, so they must have finished before they are
    // deleted and before the head pass reads the sizes.
    queue->Wait(PACKAGE_JOB_GROUP_COMPRESS);
    for (CPackageJob* job : jobs)
        delete job;

    // The count precedes the entries in the file, so it is taken in advance, by the same existence
    // test that makes the head pass skip a path.
    uint32_t existing = 0;
    for (const String& path : files)
        existing += QZSys::IsFileExisting(path.c_str()) ? 1 : 0;
    Put(package, existing);

    uint64_t offset = 0;
    uint32_t written = 4;
    TDynArray<uint32_t> included;
    for (uint32_t i = 0; i < files.Count(); ++i)
    {
        const char* path = files[i].c_str();
        if (!QZSys::IsFileExisting(path))
            continue;
        included.PushBack(i);
        CompressJob::SRecord& record = records[i];
        const uint32_t nameLength = static_cast<uint32_t>(files[i].Length());
        Put(package, nameLength);
        QZSys::WriteFile(package, path, nameLength);
        const bool stored = i < storedCount;
        if (stored)
        {
            record.packedSize = 0;
            if (!ReadWholeFile(path, record.size, record.data))
                record.size = 0;
        }
        Put(package, record.size);
        Put(package, record.packedSize);
        Put(package, offset);
        const uint64_t lastWriteTime = QZSys::GetFileLastWriteTime(path);
        Put(package, lastWriteTime);
        // Advances by the bytes the data pass will write: a stored file of 100 bytes, then one
        // packed to 40, get offsets 0 and 100, and the next entry gets 140.
        offset += stored ? record.size : record.packedSize;
        written += EntryFixedBytes + nameLength;
        GLogSystem.PrintF(nullptr, LOG_INFO, "Packaged %s (%d/%d)\n", path, int(i + 1), int(files.Count()));
    }
    // The added 4 is this field itself. One entry with a 10-byte name gives 4 + 28 + 10 = 42, so
    // the data starts at 46.
    Put(package, written + 4);

    for (uint32_t i : included)
    {
        CompressJob::SRecord& record = records[i];
        const uint32_t length = i < storedCount ? record.size : record.packedSize;
        if (record.data)
            QZSys::WriteFile(package, record.data, length);
    }
    // Runs over all files, not just the included ones, since a skipped slot may still own a block;
    // deleting null does nothing.
    for (uint32_t i = 0; i < files.Count(); ++i)
        delete[] records[i].data;
    QZSys::CloseFile(package);
}
} // namespace Packages
