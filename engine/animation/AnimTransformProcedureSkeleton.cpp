// The animated skeleton's procedural transforms: its list of (bone,
// procedure) pairs, the create, set and clear operations, and applying them
// to the sampled pose.
#include "core/log/Log.h"
#include "engine/animation/AnimTransformProcedure.h"
#include "engine/animation/AnimTransformProcedureLookAt.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsConversions.h"
#include "platform/havok/KitAnimation.h"

// A procedure its owner destroys (a controller's member) is only let go:
// deleting it here would free what the owner still holds.
void CAnimAnimatedSkeleton::DeleteProcedure(IAnimTransformProcedure* procedure)
{
    if (!procedure->IsDestroyedExternally())
        delete procedure;
}

// Takes charge of the procedure whatever the outcome: it is stored, or handed to DeleteProcedure
// when the bone is invalid. The create functions rely on this and keep no pointer of their own. A
// bone that already has a procedure keeps its place in the list, and with it its turn in the apply
// order.
void CAnimAnimatedSkeleton::ProceduralTransformAdd(unsigned bone, IAnimTransformProcedure* procedure)
{
    if (!procedure)
        return;
    // Past the count as well as -1: the pose has no such bone to write.
    if (bone >= unsigned(GetBoneCount()))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "ProceduralTransformCreateRotation invalid bone index\n");
        DeleteProcedure(procedure);
        return;
    }
    if (SProceduralTransform* pair = ProceduralTransformGet(bone))
    {
        // Adding the same object again must not delete it, since it is stored right below.
        if (pair->m_procedure != procedure)
            DeleteProcedure(pair->m_procedure);
        pair->m_procedure = procedure;
        return;
    }
    m_procedures.PushBack(SProceduralTransform{bone, procedure});
}

// Angle and speed arrive in degrees and are converted here; the procedure itself works in radians.
void CAnimAnimatedSkeleton::ProceduralTransformCreateRotation(unsigned bone, const Vec3& axis, float angle, float speed)
{
    hkVector4f kitAxis;
    Vec3ToHavokVector(axis, kitAxis);
    ProceduralTransformAdd(
        bone, new CAnimTransformProcedureRotation(kitAxis, angle * AnimDegreesToRadians, speed * AnimDegreesToRadians));
}

void CAnimAnimatedSkeleton::ProceduralTransformCreateLookAt(unsigned bone, unsigned targetId, const char* attachment,
                                                            const Vec3& up, unsigned aimAxis, unsigned upAxis,
                                                            float speed)
{
    // The speed is a weight per second, not an angle, so it is not converted: 2 reaches full
    // weight after half a second.
    ProceduralTransformAdd(bone, new CAnimTransformProcedureLookAt(targetId, attachment, up, aimAxis, upAxis, speed));
}

void CAnimAnimatedSkeleton::ProceduralTransformCreateOverride(unsigned bone)
{
    // Starting from the bone's present model-space transform means the override changes nothing
    // until a parameter is set. For an invalid bone the identity only fills the argument, as
    // ProceduralTransformAdd then refuses the procedure.
    hkQsTransformf current;
    current.setIdentity();
    if (m_pose && bone < unsigned(GetBoneCount()))
        current = m_pose->calculateBoneModelSpace(int(bone));
    ProceduralTransformAdd(bone, new CAnimModelSpaceTransformOverride(current));
}

void CAnimAnimatedSkeleton::ProceduralTransformCreateLocalSpace(unsigned bone)
{
    ProceduralTransformAdd(bone, new CAnimLocalSpaceTransform());
}

bool CAnimAnimatedSkeleton::ProceduralTransformSetFloat(unsigned bone, const char* name, float value)
{
    SProceduralTransform* pair = ProceduralTransformGet(bone);
    // False means either that the bone has no procedure or that its procedure does not know the
    // name.
    return pair && pair->m_procedure->SetParamFloat(name, value);
}

bool CAnimAnimatedSkeleton::ProceduralTransformSetVec4(unsigned bone, const char* name, const Vec4& value)
{
    SProceduralTransform* pair = ProceduralTransformGet(bone);
    return pair && pair->m_procedure->SetParamVec4(name, value);
}

// The result points into m_procedures, so use it before any pair is added or removed.
CAnimAnimatedSkeleton::SProceduralTransform* CAnimAnimatedSkeleton::ProceduralTransformGet(unsigned bone)
{
    for (SProceduralTransform& pair : m_procedures)
        if (pair.m_bone == bone)
            return &pair;
    return nullptr;
}

bool CAnimAnimatedSkeleton::ProceduralTransformClear(unsigned bone)
{
    // The test decrements the unsigned index before the body runs: a count of 3 visits 2, 1, 0,
    // and an empty list ends at once without wrapping.
    for (uint32_t i = m_procedures.Count(); i-- > 0;)
    {
        if (m_procedures[i].m_bone != bone)
            continue;
        DeleteProcedure(m_procedures[i].m_procedure);
        m_procedures.RemoveAt(i);
        return true;
    }
    return false;
}

// Unlike clearing by bone, this never deletes: the procedure stays with the caller. Returns the
// bone it was on, or -1 if it was not listed.
int CAnimAnimatedSkeleton::ProceduralTransformClear(IAnimTransformProcedure* procedure)
{
    for (uint32_t i = 0; i < m_procedures.Count(); ++i)
    {
        if (m_procedures[i].m_procedure != procedure)
            continue;
        const int bone = int(m_procedures[i].m_bone);
        m_procedures.RemoveAt(i);
        return bone;
    }
    return -1;
}

void CAnimAnimatedSkeleton::UpdateProceduralTransforms(float dt)
{
    // The loop walks the list directly, so an Update must not add or clear procedures on this
    // skeleton.
    for (SProceduralTransform& pair : m_procedures)
        pair.m_procedure->Update(dt);
}

void CAnimAnimatedSkeleton::ApplyProceduralTransforms(CEntity* entity)
{
    // Each pass reads the pose as earlier ones left it, so a procedure on a parent bone affects a
    // later model-space one on its child. m_pose needs no test: pairs are admitted only for bones
    // that exist, which takes a skeleton set up by Init.
    for (SProceduralTransform& pair : m_procedures)
    {
        const int bone = int(pair.m_bone);
        if (pair.m_procedure->IsModelSpaceTransform())
        {
            // Descendants keep their local transforms and follow the bone.
            hkQsTransformf t = m_pose->calculateBoneModelSpace(bone);
            pair.m_procedure->ApplyTransform(entity, t);
            m_pose->setBoneModelSpace(bone, t, hkaPose::PROPAGATE);
        }
        else
        {
            hkQsTransformf t = m_pose->getBoneLocalSpace(bone);
            pair.m_procedure->ApplyTransform(entity, t);
            m_pose->setBoneLocalSpace(bone, t);
        }
    }
}

void CAnimAnimatedSkeleton::DeleteProceduralTransforms()
{
    for (SProceduralTransform& pair : m_procedures)
        if (!pair.m_procedure->IsDestroyedExternally())
            delete pair.m_procedure;
    // Emptying the list drops the externally owned pointers as well, so a repeated call has
    // nothing left to delete.
    m_procedures.Clear();
}
