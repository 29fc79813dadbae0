#pragma once
// Stand-in for the physics-kit file resource until the physics integration
// exists: the class under its real name, so that its manager exists. It
// builds nothing; the real one replaces this file.

#include "engine/resource/EngineRes.h"

class CHavokRes : public CEngineRes
{
public:
    explicit CHavokRes(const CPath& path)
        : CEngineRes(path)
    {
    }
};
