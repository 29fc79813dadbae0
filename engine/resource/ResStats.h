#pragma once
// CResStats: what one resource reports about itself for the resource
// statistics (name, memory, counts, whether its render-side data exists).
// A plain record; GetStats fills it, the caller owns it.

#include "core/base/String.h"
#include "core/base/UniString.h"

#include <cstdint>

struct CResStats
{
    String name;            // the resource's path as text
    uint32_t memory = 0;    // bytes the resource holds beyond its object
    int32_t references = 0; // reference count
    int32_t scriptReferences = 0;
    int32_t dependencies = 0; // entries of the dependency list
    bool loaded = false;      // render-side data exists (set by the types that have it)
    UniString note;
};
