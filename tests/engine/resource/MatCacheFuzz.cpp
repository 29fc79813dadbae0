// Fuzz target of the material cache file and the material binary form: any
// bytes load without reading past their end, and a material form that reads
// back writes the same bytes again.
#include "core/base/ByteStream.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/MaterialRes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CBufferByteSource source(data, static_cast<uint32_t>(size));
    CMatCache cache;
    cache.Load(source);

    CPath path;
    path.Set("m");
    CMaterialRes material(path);
    CMaterialRes::Bytes bytes;
    for (size_t i = 0; i < size; ++i)
        bytes.PushBack(data[i]);
    if (!material.Deserialize(bytes, 0))
        return 0;
    CMaterialRes::Bytes written;
    material.Serialize(written);
    CMaterialRes again(path);
    if (!again.Deserialize(written, 0))
        std::abort();
    CMaterialRes::Bytes rewritten;
    again.Serialize(rewritten);
    if (rewritten.Count() != written.Count() || std::memcmp(rewritten.Data(), written.Data(), written.Count()) != 0)
        std::abort();
    return 0;
}
