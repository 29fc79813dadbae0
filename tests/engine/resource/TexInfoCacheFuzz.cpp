// Fuzz target of the texture information cache file: any bytes load without
// reading past their end, and a loaded cache answers lookups.
#include "core/base/ByteStream.h"
#include "engine/resource/TexInfoCache.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CBufferByteSource source(data, static_cast<uint32_t>(size));
    CTexInfoCache cache;
    cache.Load(source);
    STextureInfo info{};
    cache.Get(&info, String("data\\textures\\rock.dds"));
    return 0;
}
