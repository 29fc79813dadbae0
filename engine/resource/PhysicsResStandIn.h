#pragma once
// Stand-in for the physics-kit file and physics shape resources until the
// physics integration exists: the two classes under their real names, so that
// their managers exist. They build nothing; the real ones replace this file.

#include "engine/resource/EngineRes.h"

class CHavokRes : public CEngineRes
{
public:
    explicit CHavokRes(const CPath& path)
        : CEngineRes(path)
    {
    }
};

class CPhysicsShapeRes : public CEngineRes
{
public:
    explicit CPhysicsShapeRes(const CPath& path)
        : CEngineRes(path)
    {
    }
};
