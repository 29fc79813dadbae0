#pragma once
// Stand-in for the move agents until movement is built: what the input client
// calls on the agent it controls, under the real names. An agent has an id,
// a movement behaviour and possibly an entity (the world's CEntity); the
// world finds it by id.
// Movement replaces this file.

class CClient;
class CEntity;

class CMovementBehavior
{
public:
    virtual ~CMovementBehavior() = default;
    virtual void PlayerControl(CClient*) {}
    virtual void ResetControls() {}
    virtual void Pin(bool, unsigned short) {}
};

class CMoveAgent
{
public:
    CMovementBehavior* GetBehavior() const { return m_behavior; }
    CEntity* GetEntity() const { return m_entity; }

    int m_id = 0;
    CMovementBehavior* m_behavior = nullptr;
    CEntity* m_entity = nullptr;
};
