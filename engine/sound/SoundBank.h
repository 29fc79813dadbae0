#pragma once
// CSoundBank: one loaded event project, kept by the engine under the path it
// was loaded by. Its reference count is 1 while the project is loaded;
// loading a loaded bank again raises it, a release lowers it and releases
// the project when it was exactly 1. Deleting a bank whose count is still
// above 0 logs and releases the project.

#include "core/base/String.h"

namespace FMOD
{
class EventProject;
} // namespace FMOD

class CSoundBank
{
public:
    CSoundBank() = default;
    ~CSoundBank();
    CSoundBank(const CSoundBank&) = delete;
    CSoundBank& operator=(const CSoundBank&) = delete;

    // Loads the project at path, with the samples of every group when
    // precache is set (failures there do not fail the load).
    bool Load(String path, bool precache);
    // True when the project was released.
    bool Release();
    // Loads every group's data (samples only with samplesOnly); false at
    // the first failure.
    bool Precache(bool samplesOnly);

    int m_referenceCount = 0;
    FMOD::EventProject* m_project = nullptr;
};
