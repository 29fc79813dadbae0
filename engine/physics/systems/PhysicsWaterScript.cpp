// The script class of the physics world's water volumes.
#include "engine/physics/systems/PhysicsWaterScript.h"

#include "core/base/Map.h"
#include "engine/physics/PhysicsWater.h"
#include "engine/physics/PhysicsWorld.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"

namespace PhysicsWaterScript
{
namespace
{
using T = CPhysicsWaterPhantom;

CPhysicsWater* Water() { return &GPhysicsWorld->m_water; }

// The identifiers of the volumes handed to scripts. The water deletes
// volumes by identifier or all at once while instances still hold them; an
// instance's pointer counts only while the water files that very volume
// under its identifier, so no method reaches a deleted volume.
TMap<const T*, unsigned>& HandedOut()
{
    static TMap<const T*, unsigned> handed;
    return handed;
}

bool Alive(const T* volume)
{
    const auto* element = volume ? HandedOut().Find(volume) : nullptr;
    return element && Water() && Water()->GetWater(element->second) == volume;
}

// A volume for the script, remembered; entries of deleted volumes go.
SQInteger PushVolume(HSQUIRRELVM vm, T* volume)
{
    TMap<const T*, unsigned>& handed = HandedOut();
    for (TMap<const T*, unsigned>::iterator it(handed); !it.IsEnd(); ++it)
        if (!Alive(it->first))
            handed.Erase(it->first);
    if (volume)
        handed.Insert(volume, volume->GetId());
    return SqPlus::PushResult(vm, volume);
}

T* Self(HSQUIRRELVM vm)
{
    T* volume = static_cast<T*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<T>::Get()));
    return Alive(volume) ? volume : nullptr;
}

// CreatePhantom(position, rotation, half extents, flow, surface effects,
// density, linear drag, angular drag, agent id)
SQInteger CreatePhantom(HSQUIRRELVM vm)
{
    sq_settop(vm, 10);
    CPhysicsWater* water = Water();
    if (!water)
        return PushVolume(vm, nullptr);
    using SqPlus::Arg;
    CPhysicsWaterPhantomInfo info;
    info.m_position = CScriptObject::CopyFromStack(2).GetVector();
    info.m_rotation = CScriptObject::CopyFromStack(3).GetQuaternion();
    info.m_halfExtents = CScriptObject::CopyFromStack(4).GetVector();
    info.m_flow = CScriptObject::CopyFromStack(5).GetVector();
    info.m_surfaceEffects = Arg<bool>::Read(vm, 6);
    info.m_density = Arg<float>::Read(vm, 7);
    info.m_linearDrag = Arg<float>::Read(vm, 8);
    info.m_angularDrag = Arg<float>::Read(vm, 9);
    info.m_agentId = Arg<int>::Read(vm, 10);
    return PushVolume(vm, water->CreateWater(info));
}

// GetPhantom(id)
SQInteger GetPhantom(HSQUIRRELVM vm)
{
    sq_settop(vm, 2);
    CPhysicsWater* water = Water();
    return PushVolume(vm, water ? water->GetWater(SqPlus::Arg<unsigned>::Read(vm, 2)) : nullptr);
}

void DestroyPhantom(unsigned id)
{
    if (CPhysicsWater* water = Water())
        water->DestroyWater(id);
}

void SetPhantomTransform(unsigned id, float x, float y, float z, float rw, float rx, float ry, float rz)
{
    CPhysicsWaterPhantom* volume = Water() ? Water()->GetWater(id) : nullptr;
    if (volume)
        volume->SetTransform(Quaternion(rw, rx, ry, rz), Vec3(x, y, z));
}

// The methods, on a volume that still lives.
template <class R, class TCall>
SQInteger OnVolume(HSQUIRRELVM vm, SQInteger arguments, TCall call)
{
    T* volume = Self(vm);
    if (!volume)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 1 + arguments);
    if constexpr (std::is_void_v<R>)
    {
        call(*volume);
        return 0;
    }
    else
        return SqPlus::PushResult(vm, call(*volume));
}

SQInteger SetEnabled(HSQUIRRELVM vm)
{
    return OnVolume<void>(vm, 1, [vm](T& volume) { volume.SetEnabled(SqPlus::Arg<bool>::Read(vm, 2)); });
}
SQInteger GetId(HSQUIRRELVM vm)
{
    return OnVolume<int>(vm, 0, [](T& volume) { return int(volume.GetId()); });
}
SQInteger SetDensity(HSQUIRRELVM vm)
{
    return OnVolume<void>(vm, 1, [vm](T& volume) { volume.SetDensity(SqPlus::Arg<float>::Read(vm, 2)); });
}
SQInteger SetFlow(HSQUIRRELVM vm)
{
    return OnVolume<void>(vm, 1, [](T& volume) { volume.SetFlow(CScriptObject::CopyFromStack(2).GetVector()); });
}

} // namespace

void RegisterClass()
{
    SqPlus::SQClassDefNoConstructor<T> definition("CPhysicsWater");
    // "*": the function reads its arguments itself.
    definition.RawFunc(&CreatePhantom, "CreatePhantom", "*");
    definition.StaticFunc(&DestroyPhantom, "DestroyPhantom");
    definition.RawFunc(&GetPhantom, "GetPhantom", "*");
    definition.StaticFunc(&SetPhantomTransform, "SetTransform");
    definition.RawFunc(&SetEnabled, "SetEnabled", "b");
    definition.RawFunc(&GetId, "GetId", nullptr);
    definition.RawFunc(&SetDensity, "SetDensity", "n");
    definition.RawFunc(&SetFlow, "SetFlow", ".");
}
} // namespace PhysicsWaterScript
