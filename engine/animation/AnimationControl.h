#pragma once
// CAnimAnimationControl: the animation control of an animation leaf. It is
// the kit's default control (platform/havok/KitAnimationControl.h) with its
// own update: a resource that holds several bindings plays them one after
// another as one continuous animation (a chain), looping back to the first.
//
// Terms: clip k is binding k's animation; its length d_k is the animation's
// duration less the crop at both ends (at least 0); the chain's length D is
// the sum of the d_k (0 without resource or binding). The chain offset is the
// summed length of the clips before the current one, so the progress
// through the chain is chain offset + local time. While a chain plays, time
// runs slower by d / (d + 1/30) in every clip, the time the switch between
// clips takes.
//
// A control made to play once (maximum cycles 1) stops at the end of the
// chain (speed 0, local time at the last clip's end) or, played backwards,
// at its start. Switching clips logs "%.3f,%d - animation: %s\n" (priority 2:
// game time, the new binding, the resource path).
//
// Failure: none reported. A control without binding keeps its local time.
//
// Threads: the thread that steps its animated skeleton; listeners are
// called from inside update.

#include "platform/havok/KitAnimationControl.h"

class CHavokRes;

class CAnimAnimationControl : public hkaDefaultAnimationControl
{
public:
    // Over binding 0 of the resource (none when it is null or has none),
    // eased out, maximum cycles -1 when looping, else 1. The resource is not
    // referenced: its owner keeps it alive.
    CAnimAnimationControl(CHavokRes* resource, bool loop);

    // Advances the chain by a step of the skeleton's time, then the ease
    // and the weight, then tells the listeners of wraps and finished eases.
    void update(hkReal dt) override;
    // Places the control at a progress through the chain (seconds from its
    // start; wrapped into the chain), with the overflow and underflow
    // counts reset. No callbacks and no log line.
    void SetProgress(float progress);
    // D.
    float GetDuration() const;
    float GetProgress() const { return m_chainOffset + m_localTime; }

    CHavokRes* GetResource() const { return m_resource; }
    int GetCurrentBinding() const { return m_currentBinding; }
    float GetChainOffset() const { return m_chainOffset; }

private:
    int GetBindingCount() const;
    // d_k; 0 for a binding the resource lacks.
    float GetClipLength(int binding) const;
    // Switches the kit control and the current binding.
    void SwitchToBinding(int binding, bool log);
    // The wraps of a local time past the current clip's end (positive) or
    // before its start (negative); the local time, chain offset and binding
    // end within the clip reached. b is the current clip's length.
    int WrapForward(float& localTime, float b, int& binding);
    int WrapBackward(float& localTime, int& binding);

    CHavokRes* m_resource = nullptr;
    int m_currentBinding = 0;
    float m_chainOffset = 0.0f;
};
