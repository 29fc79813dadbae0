#pragma once
// What the sound engine needs of the layers above it, installed by the
// application shell: the script root object's music type (the statistics
// switch's debug hook) and the font renderer the bank memory report prints
// with. Until installed, the defaults do nothing.

#include "core/base/InstalledService.h"
#include "core/math/Vector.h"

class ISoundEngineScripts
{
public:
    virtual ~ISoundEngineScripts() = default;
    // The script root object's method SetMusicType(type).
    virtual void SetMusicType(int) {}
};

extern TInstalledService<ISoundEngineScripts> GSoundEngineScripts;

class ISoundEngineScreen
{
public:
    virtual ~ISoundEngineScreen() = default;
    // One line of the bank memory report, in the generic font at pixel
    // position (snapped), over the HUD.
    virtual void PrintReportLine(const Vec2&, unsigned /*colour*/, const char* /*text*/) {}
};

extern TInstalledService<ISoundEngineScreen> GSoundEngineScreen;
