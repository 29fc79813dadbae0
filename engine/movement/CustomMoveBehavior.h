#pragma once
// CCustomMoveBehavior: an agent the scripts move themselves. Every tick it
// calls the script function it was given with (agent id, dt); that function
// moves the agent with MoveTo or MoveInLocalSpace and turns it with RotateTo
// or Rotate. Each move is traced by a physics ray over the last two steps: a
// hit is sent to the agent's script as COLLIDE, and, once per request,
// entering water as COLLIDEWATER. Moves always arrive.
//
// Failure: none reported; a failed script call is logged by the script host.
// Threads: main thread only.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/movement/MovementBehavior.h"
#include "squirrel/host/ScriptObject.h"

class CEntity;

class CCustomMoveBehavior : public CMovementBehavior
{
public:
    explicit CCustomMoveBehavior(CMoveAgent* agent = nullptr)
        : CMovementBehavior(agent, CUSTOM)
    {
    }

    void PrePhysicsTick() override;
    void PostPhysicsTick() override;
    bool GetIsUpdateable() const override { return m_updateable; }

    void SetCustomFunction(const CScriptObject& function) { m_function = function; }
    const CScriptObject& GetCustomFunction() const { return m_function; }
    // The next moves test for entering water until one report.
    void SetWaterCheck(bool on) { m_waterCheck = on; }
    bool GetWaterCheck() const { return m_waterCheck; }
    void SetUpdateable(bool updateable);

    void MoveTo(const Vec3& target);
    // (x, y, z) per second in the agent's frame, over this frame's dt.
    void MoveInLocalSpace(const Vec3& velocity);
    // Turns the forward axis (local +Y) toward the point by at most the rate;
    // true when it faces it.
    bool RotateTo(const Vec3& point, float maxDegreesPerSecond);
    // Turns toward the orientation by at most the rate; true when reached.
    bool Rotate(const Quaternion& target, float maxDegreesPerSecond);
    void OnCollision(const Vec3& position, const Vec3& normal, const CEntity* entity, int boneHit, int childHit);

    const Vec3& GetPreviousPosition() const { return m_previousPosition; }

private:
    CScriptObject m_function;
    Vec3 m_previousPosition{0.0f, 0.0f, 0.0f};
    bool m_updateable = true;
    bool m_waterCheck = false;
};
