// Fuzzes the package head and index: any bytes are written as a package file,
// mounted and, when accepted, every entry is read whole.
#include "core/packages/Package.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/ironvale-fuzz-package-" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    Packages::Package package;
    if (Packages::MountPackage(path.c_str(), package))
    {
        std::vector<unsigned char> buffer(1 << 20);
        for (uint32_t i = 0; i < package.entries.Count(); ++i)
        {
            Packages::OpenFile(package, package.entries[i].path);
            uint32_t position = 0;
            while (uint32_t read = Packages::ReadFile(package, i, buffer.data(), uint32_t(buffer.size()), position))
                position += read;
        }
    }
    std::remove(path.c_str());
    return 0;
}
