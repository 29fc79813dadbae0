#pragma once
// ILensFlareDefinitions: the named lens-flare definitions as the renderer's
// scene parameters use them for the sun's lens flare: look a definition up,
// hold it (its textures load on the first reference and go with the last),
// ask whether one of its elements is seen and gather it into the current
// render list. The definitions lie above the renderer; the shell installs
// them here (GLensFlareDefinitions), and while none are installed the default
// knows no definition, so there are no lens flares.
//
// Threads: the main thread only.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Vector.h"

class CLensFlareGraph;

class ILensFlareDefinitions
{
public:
    virtual ~ILensFlareDefinitions() = default;
    // The definition of that name, or null.
    virtual CLensFlareGraph* GetFlare(const String& name) const = 0;
    virtual void AddRef(CLensFlareGraph& graph) = 0;
    virtual void RemoveRef(CLensFlareGraph& graph) = 0;
    // Whether an element of the definition is seen from lightPosition.
    virtual bool TryGather(const CLensFlareGraph& graph, const Vec3& lightPosition) const = 0;
    // Adds the instance and its visible elements' parts; the instance index.
    virtual int Gather(const CLensFlareGraph& graph, const char* name, const Vec3& lightPosition, float intensity,
                       bool directional) const = 0;
};

extern constinit TInstalledService<ILensFlareDefinitions> GLensFlareDefinitions;
