#pragma once
// A physics world host for the physics system tests whose entities are
// agents: every entity is agent 7, so that the contact listener takes rolling
// watches of their bodies. Installed while it lives.

#include "engine/physics/PhysicsWorldHost.h"

class CPhysicsSystemAgentHost final : public CNullPhysicsWorldHost
{
public:
    static constexpr int kAgent = 7;

    CPhysicsSystemAgentHost() { GPhysicsWorldHost.Install(*this); }
    ~CPhysicsSystemAgentHost() override { GPhysicsWorldHost.Reset(); }
    CPhysicsSystemAgentHost(const CPhysicsSystemAgentHost&) = delete;
    CPhysicsSystemAgentHost& operator=(const CPhysicsSystemAgentHost&) = delete;

    int GetAgentId(const CEntity* entity) const override { return entity ? kAgent : -1; }
};
