#pragma once
// Controller calls a test answers: installed for the object's lifetime (the
// calls before it come back after it), with an opaque controller handle
// that the calls only compare. Derived classes override what they hear.

#include "engine/animation/BlendTreeControllerCalls.h"

class CInstalledBlendTreeCalls : public CNoBlendTreeControllerCalls
{
public:
    CInstalledBlendTreeCalls()
        : m_previous(GBlendTreeControllerCalls.Install(*this))
    {
    }
    ~CInstalledBlendTreeCalls() { GBlendTreeControllerCalls.Install(m_previous); }
    CInstalledBlendTreeCalls(const CInstalledBlendTreeCalls&) = delete;
    CInstalledBlendTreeCalls& operator=(const CInstalledBlendTreeCalls&) = delete;

    CBlendTreeController* Controller() { return reinterpret_cast<CBlendTreeController*>(this); }

private:
    IBlendTreeControllerCalls& m_previous;
};
