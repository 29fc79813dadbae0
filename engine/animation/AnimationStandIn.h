#pragma once
// Stand-in for the blend-tree factory, the animation events, the animated
// skeleton's attachment update and the animated paths until they are built:
// their start and stop calls and the per-frame calls, under the real names.
// Nothing is animated; the per-frame calls record their names in
// GStandInCalls. The animation subsystems replace this file.
//
// Threads: main thread only.

#include "core/log/StandInCalls.h"

class CBlendTreeFactory
{
public:
    static void Init() {}
    static void Shutdown() {}
};

class CAnimationEventsCache
{
public:
    static void Shutdown() {}
};

// Runs the animation events scheduled for the frame.
class CAnimationEventsHandler
{
public:
    static void ProcessEvents() { GStandInCalls.Record("CAnimationEventsHandler::ProcessEvents"); }
};

// A skeleton whose attachments follow the camera (first-person weapons).
class CAnimAnimatedSkeleton
{
public:
    void UpdateAttachments() { GStandInCalls.Record("CAnimAnimatedSkeleton::UpdateAttachments"); }
};

// Advances every active animated path by the frame's game delta.
class CAnimPathManager
{
public:
    static void Update(float) { GStandInCalls.Record("CAnimPathManager::Update"); }
};
