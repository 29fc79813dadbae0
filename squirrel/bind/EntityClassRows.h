#pragma once
// The rows that every entity script class repeats from CEntity (the common
// entity set), and instance methods of entity classes.
//
// An entity class registers its own method list in order and calls
// AddCommonEntityRow for each of its rows that the set holds: Null, IsNull
// and GetById are made for the class T itself (GetById answers the world's
// entity of that id only when its type flags hold every bit of Kind, 0 for
// any entity); the other rows have CEntity's targets, so a class's row does
// what CEntity's of that name does.
//
// Liveness: an instance method runs only on a receiver whose entity the
// world's table still holds (else "Invalid Instance Type"), and an entity
// argument that the table no longer holds arrives as null, so a kept
// instance never reaches freed memory. IsNull is true for such instances.
// Threads: the thread that runs the VM.

#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/bind/ScriptMethods.h"

#include <cstdint>
#include <cstring>

namespace SquirrelBind
{
namespace CEntitiesManager
{
// The receiver test of entity instance methods.
template <class T>
T* LiveEntityOf(T* entity)
{
    return LiveEntity(entity) ? entity : nullptr;
}

// Method (a member of C or of a native base, or a free function taking C*
// first) as the instance method name of an entity class.
template <class C, auto Method, class TDef>
void AddEntityMethod(TDef& definition, const char* name)
{
    AddCheckedMethod<C, Method, &LiveEntityOf<C>>(definition, name);
}

// Null, IsNull and GetById made for the script class of T.
template <class T, uint32_t Kind>
struct SEntityClassOf
{
    static T* Null() { return nullptr; }
    static bool IsNull(T* entity) { return LiveEntity(entity) == nullptr; }
    static T* GetById(unsigned id)
    {
        CEntity* entity = GWorld ? GWorld->GetEntity(static_cast<int>(id)) : nullptr;
        return entity && (static_cast<uint32_t>(entity->m_type) & Kind) == Kind ? static_cast<T*>(entity) : nullptr;
    }
};

// CEntity's targets of the set's instance rows.
struct SCommonEntityRows
{
    static void SetPosition(CEntity* self, float x, float y, float z) { self->SetLocalPosition(Vec3(x, y, z)); }
    // W first, as every four-number rotation of the scripts.
    static void SetOrientation(CEntity* self, float w, float x, float y, float z)
    {
        self->SetLocalRotation(Quaternion(w, x, y, z));
    }
    static void SetParent(CEntity* self, CEntity* parent) { self->SetParent(LiveEntity(parent)); }
    static int SetParentAttachment(CEntity* self, CEntity* parent, const char* name)
    {
        return self->SetParentAttachment(LiveEntity(parent), name ? name : "");
    }
    static unsigned GetAttachmentTransformId(CEntity* self, const char* name)
    {
        return static_cast<unsigned>(self->GetAttachmentTransformId(String(name ? name : "")));
    }
    static CEntitySkinnedMesh* AsSkinnedMesh(CEntity* self) { return self->As<CEntitySkinnedMesh>(); }
    static CEntity* GetCamera() { return GWorld ? GWorld->GetCamera() : nullptr; }
};

// Registers the set's row of that name on the class of T; false (nothing
// registered) for a name the set does not hold.
template <class T, uint32_t Kind, class TDef>
bool AddCommonEntityRow(TDef& definition, const char* name)
{
    using TClass = SEntityClassOf<T, Kind>;
    using TRows = SCommonEntityRows;
    const auto is = [name](const char* row) { return std::strcmp(name, row) == 0; };
    if (is("Null"))
        definition.StaticFunc(&TClass::Null, name);
    else if (is("IsNull"))
        definition.StaticFunc(&TClass::IsNull, name);
    else if (is("GetById"))
        definition.StaticFunc(&TClass::GetById, name);
    else if (is("Delete"))
        definition.StaticFunc(&DeleteEntity, name);
    else if (is("GetCamera"))
        definition.StaticFunc(&TRows::GetCamera, name);
    else if (is("GetId"))
        AddEntityMethod<CEntity, &CEntity::GetId>(definition, name);
    else if (is("SetAgent"))
        AddEntityMethod<CEntity, &CEntity::SetAgent>(definition, name);
    else if (is("SetVisible"))
        AddEntityMethod<CEntity, &CEntity::SetVisible>(definition, name);
    else if (is("SetPosition"))
        AddEntityMethod<CEntity, &TRows::SetPosition>(definition, name);
    else if (is("SetOrientation"))
        AddEntityMethod<CEntity, &TRows::SetOrientation>(definition, name);
    else if (is("SetParent"))
        AddEntityMethod<CEntity, &TRows::SetParent>(definition, name);
    else if (is("SetParentAttachment"))
        AddEntityMethod<CEntity, &TRows::SetParentAttachment>(definition, name);
    else if (is("GetPosition"))
        AddEntityMethod<CEntity, &CEntity::GetLocalPosition>(definition, name);
    else if (is("GetOrientation"))
        AddEntityMethod<CEntity, &CEntity::GetLocalRotation>(definition, name);
    else if (is("GetWorldPosition"))
        AddEntityMethod<CEntity, &CEntity::GetWorldPosition>(definition, name);
    else if (is("GetWorldOrientation"))
        AddEntityMethod<CEntity, &CEntity::GetWorldRotation>(definition, name);
    else if (is("GetAttachmentTransformId"))
        AddEntityMethod<CEntity, &TRows::GetAttachmentTransformId>(definition, name);
    else if (is("AsSkinnedMesh"))
        AddEntityMethod<CEntity, &TRows::AsSkinnedMesh>(definition, name);
    else
        return false;
    return true;
}
} // namespace CEntitiesManager
} // namespace SquirrelBind
