#pragma once
// Stand-in for the physics shape resource until the physics integration
// builds it: the class under its real name, so that its manager exists. It
// builds nothing; the real one replaces this file.

#include "engine/resource/EngineRes.h"

class CPhysicsShapeRes : public CEngineRes
{
public:
    explicit CPhysicsShapeRes(const CPath& path)
        : CEngineRes(path)
    {
    }
};
