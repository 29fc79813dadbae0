#pragma once
// The script classes of the engine's vector and rotation values: CPPVec over
// Vec3 (members X, Y, Z) and CPPQuat over Quaternion (members X, Y, Z, W; W
// first in memory and first in the four-number constructor), with the static
// orientation functions that turn a direction into angles or a rotation.
// A constructed instance owns its value (a block of the script allocator,
// freed with the instance); an instance made for a Vec3* or Quaternion*
// result is a view of the engine's own memory.
//
// Failure: a constructor called with another count of arguments raises
// "Invalid Vector Constructor arguments" / "Invalid Quaternion Constructor
// arguments"; a non-numeric argument or a missing member reads as 0. A zero
// direction given to VectorToOrientation or QuaternionFromNormal logs a
// warning and uses a fixed direction instead.
// Threads: the thread that runs the VM.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "external/squirrel/include/squirrel.h"

namespace SquirrelBind
{
// The classes' raw constructors and the release hooks of their values.
SQInteger ConstructVector(HSQUIRRELVM vm);
SQInteger ConstructQuaternion(HSQUIRRELVM vm);
SQInteger ReleaseVector(SQUserPointer value, SQInteger size);
SQInteger ReleaseQuaternion(SQUserPointer value, SQInteger size);

// The yaw (X, degrees, -90 to 270; 0 looks along +y) and pitch (Y, degrees,
// negative upwards) of a direction; Z is 0. Scripts call it GetRotationTo.
Vec3 YawPitch2Vec(float x, float y, float z);
// A rotation about the vertical axis only, turning +x towards the direction
// seen from above (the identity for a vertical or zero direction).
Quaternion VectorToZOrientation(float x, float y, float z);
// A rotation whose second axis is the direction (not normalised).
Quaternion VectorToOrientation(float x, float y, float z);
// The rotation of a surface with that normal (also for native callers).
Quaternion QuaternionFromNormal(float x, float y, float z);

// Registers CPPVec and CPPQuat.
void RegisterVectorTypes();
} // namespace SquirrelBind
