// Fuzz target of the binary object file reader: any bytes are refused or read
// as an object followed by its blocks, as a node graph is stored; nothing is
// read outside the file and nothing crashes.
#include "core/files/FileVirtual.h"
#include "engine/reflection/ObjectSerializerBinaryFile.h"
#include "tests/engine/reflection/ProbeObject.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void ReadGraph(CObjectSerializerBinaryFile& file)
{
    CProbe root;
    file.ReadClassName();
    root.Deserialize(file);
    const int count = file.ReadArrayBegin(String("Blocks"));
    for (int i = 0; i < count && file.m_valid; ++i)
    {
        file.ReadTableBegin(i);
        CObject* block = GClassManager.CreateObject(file.ReadClassName());
        if (block)
            block->Deserialize(file);
        delete block;
        file.ReadTableEnd();
    }
    file.ReadArrayEnd();
    unsigned marker = 0;
    file.ReadUInt32(marker);
    char bytes[16];
    file.ReadBinaryData(bytes, sizeof(bytes));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        GClassManager.Init();
        CProbe::Register();
        std::atexit([] { GClassManager.Shutdown(); });
        return true;
    }();
    (void)ready;

    CVirtualFileStorage storage;
    storage.Resize(static_cast<uint32_t>(size));
    if (size)
        std::memcpy(storage.Data(), data, size);
    Ptr<CFileReaderContainer> reader(new CFileReaderContainer(new CFileVirtual(storage)));
    if (size % 2)
        reader->Preload();
    CObjectSerializerBinaryFile file(reader);
    if (file.m_valid)
        ReadGraph(file);
    return 0;
}
