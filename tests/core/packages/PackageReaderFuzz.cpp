// Fuzzes package files read through the file system: any bytes are written
// as the one package of a program folder, mounted by a file system with its
// own package layer, and every entry is read through the file system (the
// background reader's path for compressed entries), in pieces and whole.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "core/packages/AsyncReader.h"
#include "core/packages/PackageLayer.h"
#include "engine/jobs/JobSystem.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The program folder of this process, with its data folder; the job
// system and the background reader run for the whole process.
const std::string& ProgramFolder()
{
    static const std::string folder = []
    {
        const std::string path = "/tmp/ironvale-fuzz-reader-" + std::to_string(getpid());
        std::filesystem::create_directories(path + "/data");
        std::atexit(
            []
            {
                Packages::Async::Shutdown();
                GJobSystem.Shutdown();
                std::error_code ignored;
                std::filesystem::remove_all("/tmp/ironvale-fuzz-reader-" + std::to_string(getpid()), ignored);
            });
        GJobSystem.Init();
        Packages::Async::Init();
        return path;
    }();
    return folder;
}

void ReadEntry(CFileSystem& files, const String& path, std::vector<char>& buffer)
{
    auto reader = files.OpenFileForRead(path, false);
    if (!reader->GetFile()->IsValid())
        return;
    while (reader->Read(buffer.data(), 4099) != 0)
    {
    }
    reader->Eof();
    files.ReadFileToBuffer(path, buffer.data(), uint32_t(buffer.size()));
    files.ReadFileToBuffer(path, buffer.data(), 10);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = ProgramFolder();
    const std::string package = folder + "/data/data0.bin";
    FILE* file = std::fopen(package.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    {
        CPackageLayer layer;
        CFileSystem files(String(folder.c_str()), &layer);
        std::vector<char> buffer(1 << 20);
        for (const Packages::Package* mounted : layer.GetPackages())
        {
            for (const Packages::PackageEntry& entry : mounted->entries)
                ReadEntry(files, entry.path.AsString(), buffer);
        }
    }
    std::remove(package.c_str());
    return 0;
}
