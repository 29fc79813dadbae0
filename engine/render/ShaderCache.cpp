#include "engine/render/ShaderCache.h"

// Built right after the string constants, in this order.
__attribute__((init_priority(116))) const String CACHE_NAME("cache.bin");
__attribute__((init_priority(116))) const String NATIVE_CACHE_NAME(CACHE_NAME);
