#pragma once
// The cutscene blend tree: a simplified tree whose skeleton also drives the
// world's main camera. Each update its float track "Fade" (percent) becomes
// the camera's first fade value, and while the camera's animated field of
// view is on its track "FOV" (degrees; r_fov when not above 0) becomes the
// camera's field of view. A custom animation file that plays starts at once
// and its first frame is posed straight away, so that a cut shows no frame
// of what came before.
//
// Failure: a skeleton without one of the tracks reads it as 0 (no fade; the
// field of view falls back to r_fov). Without a world or camera the update
// does nothing. A custom animation that does not play poses nothing.
//
// Threads: the thread that ticks the agent.

#include "engine/blendtree/BlendTreeSimplified.h"

class CCutsceneBlendTreeControllerDefinition : public CSimplifiedBlendTreeControllerDefinition
{
public:
    // The skeleton's float tracks, -1 when it has none of that name.
    int GetFadeTrack() const { return m_fadeTrack; }
    int GetFOVTrack() const { return m_fovTrack; }

protected:
    // The simplified read, then the two track indices.
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;

private:
    int m_fadeTrack = -1;
    int m_fovTrack = -1;
};

class CCutsceneBlendTreeController : public CSimplifiedBlendTreeController
{
public:
    CCutsceneBlendTreeController(CMoveAgent& agent, const CCutsceneBlendTreeControllerDefinition& definition)
        : CSimplifiedBlendTreeController(agent, definition)
    {
    }

    // The owner ticks the agent for this tree every tick.
    bool IsUpdateable() const override { return true; }
    // Fade and field of view into the main camera; no input properties and
    // no timed events.
    void Update() override;
    // The base's with blend time 0, then the first frame posed at once.
    bool PlayCustomAnimationFile(const String& file, float blendTime, bool loop, bool cachedOnly) override;

private:
    // The track's value from the last sample; 0 without the track.
    float ReadTrack(int index) const;
};
