#pragma once
// Three small managers: SquirrelBind::CSkinnedBoneHelper (script class
// CSkinnedBoneMapObject), which puts one ragdoll bone of a skinned mesh into
// the agents' entities map so that area queries find single limbs;
// SquirrelBind::CTimer (QTimer), the engine clock and a microsecond counter;
// SquirrelBind::CMath (QMathCPP), the signed angle between plane vectors.
//
// A bone map object belongs to its script instance: releasing the instance
// takes the object out of the entities map and deletes it. Register needs
// the entities map laid out (navigation loaded) and does nothing before.
//
// Failure: a constructor without a live skinned mesh and an integer bone
// raises "Invalid CSkinnedBoneMapObject Constructor arguments".
// Threads: the thread that runs the VM.

#include <cstdint>

namespace SquirrelBind
{
namespace CTimer
{
float GetEngineTime();
float GetEngineDelta();
// The counter in microseconds, its low 27 bits (it wraps every 134.2 s).
unsigned GetTime_microseconds();
// ticks converted to microseconds without overflow, for any tick count.
uint64_t TicksToMicroseconds(uint64_t ticks, uint64_t frequency);
} // namespace CTimer

namespace CMath
{
// The signed angle from (x1, y1) to (x2, y2), radians in [-pi, pi].
float AngleBetweenVectors(float x1, float y1, float x2, float y2);
} // namespace CMath

// Registers CSkinnedBoneMapObject, QMathCPP and QTimer.
void RegisterTimerAndMath();
} // namespace SquirrelBind
