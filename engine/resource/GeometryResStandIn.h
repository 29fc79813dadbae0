#pragma once
// Stand-in for the geometry resources until they exist: the three classes
// under their real names, so that their managers exist. They build nothing;
// the real geometry resources replace this file.

#include "engine/resource/RenderingRes.h"

class CGeometryBaseRes : public CRenderingRes
{
public:
    explicit CGeometryBaseRes(const CPath& path)
        : CRenderingRes(path)
    {
    }
};

class CGeometryRes : public CGeometryBaseRes
{
public:
    explicit CGeometryRes(const CPath& path)
        : CGeometryBaseRes(path)
    {
    }
};

class CAnimSkinnedMeshRes : public CGeometryBaseRes
{
public:
    explicit CAnimSkinnedMeshRes(const CPath& path)
        : CGeometryBaseRes(path)
    {
    }
};
