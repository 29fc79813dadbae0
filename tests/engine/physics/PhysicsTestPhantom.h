#pragma once
// A phantom owner of a given type and agent, for kit phantoms in test scenes
// (a kit phantom's user data is its IPhantom).

#include "engine/physics/PhysicsPhantom.h"

class CTestPhantom final : public IPhantom
{
public:
    CTestPhantom(int type, int agent)
        : m_type(type)
        , m_agent(agent)
    {
    }
    int GetPhantomType() const override { return m_type; }
    int GetAgentId() const override { return m_agent; }

private:
    int m_type;
    int m_agent;
};
