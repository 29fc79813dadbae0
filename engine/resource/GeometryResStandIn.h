#pragma once
// Stand-in for the skinned mesh resource until it exists: the class under its
// real name, so that its manager exists. It loads nothing; the skinned mesh
// resource replaces this part of the file. The static mesh is real.

#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/GeometryRes.h"

class CAnimSkinnedMeshRes : public CGeometryBaseRes
{
public:
    explicit CAnimSkinnedMeshRes(const CPath& path)
        : CGeometryBaseRes(path)
    {
    }

    bool IsSkinned() const override { return true; }
};
