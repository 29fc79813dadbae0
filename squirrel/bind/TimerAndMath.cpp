// The bone map objects' script class, the timer and the plane angle.
#include "squirrel/bind/TimerAndMath.h"

#include "core/system/Timer.h"
#include "engine/shell/System.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/SkinnedBoneMapObject.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <algorithm>
#include <cmath>

namespace SquirrelBind
{
namespace CTimer
{
float GetEngineTime() { return GSystem.GetEngineTime(); }

float GetEngineDelta() { return GSystem.GetEngineDelta(); }

uint64_t TicksToMicroseconds(uint64_t ticks, uint64_t frequency)
{
    // Both the division and the remainder below need a non-zero frequency. Example: 7500000 ticks
    // at 3000000 per second give 2 whole seconds (2000000) plus 1500000 left over (500000),
    // 2500000 in all.
    if (frequency == 0)
        return 0;
    // Whole seconds first, then the rest: no product can overflow.
    return ticks / frequency * 1000000u + ticks % frequency * 1000000u / frequency;
}

unsigned GetTime_microseconds()
{
    // The mask keeps the value positive in a signed 32-bit integer. An interval shorter than one
    // wrap is still found by masking the difference: from 134217720 to 5 is 13 microseconds.
    return static_cast<unsigned>(TicksToMicroseconds(QZSys::GetTSCValue(), QZSys::GetTSCFrequency()) & 0x7FFFFFFu);
}
} // namespace CTimer

namespace CMath
{
float AngleBetweenVectors(float x1, float y1, float x2, float y2)
{
    // Vectors of length 1e-7 or less stay as they are, which avoids a division by zero. With a
    // zero vector the dot and cross products are both 0, so the result is +pi/2.
    const auto normalise = [](float& x, float& y)
    {
        const float length = std::sqrt(x * x + y * y);
        if (length > 1e-7f)
        {
            x /= length;
            y /= length;
        }
    };
    normalise(x1, y1);
    normalise(x2, y2);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN; the clamp prevents that.
    const float angle = std::acos(std::clamp(x1 * x2 + y1 * y2, -1.0f, 1.0f));
    // The cross product's sign gives the direction: (1, 0) to (0, 1) has +1 and yields +pi/2, the
    // reverse has -1 and yields -pi/2. Exactly opposite vectors have 0 and yield +pi.
    return x1 * y2 - y1 * x2 < 0.0f ? -angle : angle;
}
} // namespace CMath

namespace CSkinnedBoneHelper
{
namespace
{
SQInteger Release(SQUserPointer object, SQInteger)
{
    // The map object's destructor takes it out of the map that lists it.
    delete static_cast<CSkinnedBoneMapObject*>(object);
    return 0;
}

SQInteger Construct(HSQUIRRELVM vm)
{
    // The argument is read as a skinned mesh first, and LiveEntity then filters it, so the cast
    // only restores the type it was read as.
    auto* mesh =
        static_cast<CEntitySkinnedMesh*>(CEntitiesManager::LiveEntity(SqPlus::Arg<CEntitySkinnedMesh*>::Read(vm, 2)));
    SQInteger bone = 0;
    // Three stack slots are `this`, the mesh and the bone. Everything is checked before the
    // allocation, so a failed constructor leaves nothing to free.
    if (sq_gettop(vm) != 3 || !mesh || sq_getinteger(vm, 3, &bone) < 0)
        return sq_throwerror(vm, "Invalid CSkinnedBoneMapObject Constructor arguments");
    // From here the instance owns the object. The release hook must go with the pointer, because
    // it is what deletes the object when the instance goes.
    sq_setinstanceup(vm, 1, new CSkinnedBoneMapObject(mesh, static_cast<int>(bone)));
    sq_setreleasehook(vm, 1, &Release);
    return 1;
}

void Register(CSkinnedBoneMapObject* object)
{
    // A call made too early is not remembered; the script has to call Register again once the map
    // is initialised.
    if (WorldAgentsManager().EntitiesMap().IsInitialized())
        object->Register();
}

// The instance's object, else the binding's error.
CSkinnedBoneMapObject* Self(HSQUIRRELVM vm) { return SqPlus::Arg<CSkinnedBoneMapObject*>::Read(vm, 1); }

SQInteger ScriptUpdate(HSQUIRRELVM vm)
{
    // A raw function gets only the VM, so the instance is read from the stack here, and an
    // unsuitable `this` becomes a script error instead of a call through null.
    CSkinnedBoneMapObject* object = Self(vm);
    if (!object)
        return sq_throwerror(vm, "Invalid Instance Type");
    object->Update();
    return 0;
}

SQInteger ScriptRegister(HSQUIRRELVM vm)
{
    CSkinnedBoneMapObject* object = Self(vm);
    if (!object)
        return sq_throwerror(vm, "Invalid Instance Type");
    Register(object);
    return 0;
}
} // namespace
} // namespace CSkinnedBoneHelper

namespace
{
// Empty tags that give the QTimer and QMathCPP class definitions a C++ type; neither class has
// instance data.
struct STimerClass
{
};
struct SMathClass
{
};
} // namespace

void RegisterTimerAndMath()
{
    // Register goes through the raw wrapper for its map check, whereas Unregister and GetBoneId
    // bind straight to the object's methods.
    SqPlus::SQClassDefNoConstructor<CSkinnedBoneMapObject> bone("CSkinnedBoneMapObject");
    bone.RawFunc(&CSkinnedBoneHelper::Construct, "constructor", "*")
        .RawFunc(&CSkinnedBoneHelper::ScriptRegister, "Register", "*")
        .Func(&CSkinnedBoneMapObject::Unregister, "Unregister")
        .RawFunc(&CSkinnedBoneHelper::ScriptUpdate, "Update", "*")
        .Func(&CSkinnedBoneMapObject::GetBoneId, "GetBoneId");
    SqPlus::SQClassDefNoConstructor<SMathClass>("QMathCPP")
        .StaticFunc(&CMath::AngleBetweenVectors, "AngleBetweenVectors");
    SqPlus::SQClassDefNoConstructor<STimerClass>("QTimer")
        .StaticFunc(&CTimer::GetTime_microseconds, "GetTime_us")
        .StaticFunc(&CTimer::GetEngineTime, "GetEngineTime")
        .StaticFunc(&CTimer::GetEngineDelta, "GetEngineDelta");
}
} // namespace SquirrelBind
