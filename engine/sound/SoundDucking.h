#pragma once
// CSoundDucking: one ducking rule, lowering a target category while its
// trigger (an instance's event, or any audible sound of a source category)
// plays. The engine parses rules from project text (CSoundEngine::
// ParseDucking); the engine's ducking pass steps them every tick.

#include "core/base/String.h"

class CSoundDucking
{
public:
    // The phase: idle until a trigger starts it.
    bool IsFinished() const { return nState == 0; }
    // One step of the phase machine; the multiplier follows. Always true.
    bool Update(float dt, bool active);

    String sCategory;              // the category lowered
    float fVolume = 1.0f;          // target multiplier, linear
    float fFadeIn = 0.0f;          // seconds from 1 down to the target
    float fHold = 0.0f;            // seconds held after the trigger ends
    float fFadeOut = 0.0f;         // seconds back up to 1
    float fTimer = 0.0f;           // running time of the phase
    float fMultiplier = 1.0f;      // current output
    float fMaxCategoryAge = -1.0f; // category rules: no limit when 0 or less
    float fMaxDuckTime = -1.0f;    // event rules: no limit when 0 or less
    float fDuckTimeLeft = -1.0f;   // countdown of fMaxDuckTime, reloaded at each start
    float fScale = -1.0f;          // depth scale; negative: none
    int nState = 0;
};
