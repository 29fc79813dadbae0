#pragma once
// The file names of the shader cache: the cache file in the local cache
// folder and the default cache shipped with the data. The cache itself (its
// loading, saving and digests) comes with the shader pipeline; until then
// Load and Save do nothing.
//
// CACHE_NAME and NATIVE_CACHE_NAME are built right after the string
// constants and released at exit; the rest are constant texts.

#include "core/base/String.h"

// "cache.bin"; the native cache's name is a copy of it.
extern const String CACHE_NAME;
extern const String NATIVE_CACHE_NAME;

class CShaderCache
{
public:
    static constexpr const char* CACHE_DIR = "\\cache";
    static constexpr const char* DEFAULT_CACHE_PATH = "data\\default_cache.bin";
    static constexpr const char* DEFAULT_CACHE_VER_PATH = "data\\default_cache.bin.ver";

    // Until the shader pipeline exists there is no cache to load or save.
    static void Load(const char*, const char*) {}
    static void Save() {}
};
