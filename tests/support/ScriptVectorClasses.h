#pragma once
// For tests below the script registration: the vector and rotation script
// classes CPPVec and CPPQuat with their members only, so that Vec3 and
// Quaternion results of the classes under test reach scripts as instances.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <cstddef>

inline void RegisterScriptVectorClasses()
{
    SqPlus::SQClassDef<Vec3>("CPPVec")
        .Var<float>(offsetof(Vec3, x), "X")
        .Var<float>(offsetof(Vec3, y), "Y")
        .Var<float>(offsetof(Vec3, z), "Z");
    SqPlus::SQClassDef<Quaternion>("CPPQuat")
        .Var<float>(offsetof(Quaternion, x), "X")
        .Var<float>(offsetof(Quaternion, y), "Y")
        .Var<float>(offsetof(Quaternion, z), "Z")
        .Var<float>(offsetof(Quaternion, w), "W");
}
