#pragma once
// What the sound engine needs of the layers above it, installed by the
// application shell: the script root object's music type (the statistics
// switch's debug hook). Until installed, the default does nothing.

#include "core/base/InstalledService.h"

class ISoundEngineScripts
{
public:
    virtual ~ISoundEngineScripts() = default;
    // The script root object's method SetMusicType(type).
    virtual void SetMusicType(int) {}
};

extern TInstalledService<ISoundEngineScripts> GSoundEngineScripts;
