#pragma once
// CPlayGo (global GPlayGo): tells the menus whether parts of the game are
// installed yet. On this platform everything is installed and nothing is
// downloading, so every answer is fixed and there is no state.
//
// Threads: any.

#include "core/base/String.h"

#include <cstdint>

class CPlayGo
{
public:
    void Init() {}
    void Cleanup() {}
    void Update() {}

    uint32_t LevelToChunkId(String) const { return 0; }
    bool IsLevelAvailable(String) const { return true; }
    bool IsMovieAvailable(String) const { return true; }
    // No estimate.
    uint64_t FetchLevelEta(String) const { return UINT64_MAX; }
    // No progress to report; done and total stay as the caller set them.
    bool FetchLevelProgress(String, uint64_t&, uint64_t&) const { return false; }
    uint32_t GetFirstNotDownloadedChunk() const { return 0; }
    void SetSpeedSuspended() {}
    void SetSpeedTrickle() {}

    void Debug() {}
    void DebugToConsole() {}
    void DebugDummyStartResume() {}
    void DebugDummyPause() {}
    void DebugDummyReset() {}
    void DebugDummySetComplete() {}
    void DebugDummySetChunksDone(uint16_t) {}
};

extern CPlayGo GPlayGo;
