#pragma once
// Stand-in for the font resource and the font remap table until the fonts
// exist: the names and calls the resource system uses. The font loads
// nothing; the remap table names no font. The real fonts replace this file.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/resource/EngineRes.h"

class CFontRes : public CEngineRes
{
public:
    explicit CFontRes(const CPath& path);

    using CEngineRes::RemoveRef;
    // The release through which fonts are given back.
    virtual int RemoveRef(int owner) { return CEngineRes::RemoveRef(static_cast<unsigned int>(owner)); }
};

class CFontRemapTable
{
public:
    // Appends the name of every font that exists only through the remap table.
    static void FindDummyFiles(TDynArray<String>& names);
};
