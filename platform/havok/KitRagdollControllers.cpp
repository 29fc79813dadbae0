// The ragdoll controllers (KitRagdollControllers.h).

#include "platform/havok/KitRagdollControllers.h"

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

hkaRagdollRigidBodyController::hkaRagdollRigidBodyController(hkaRagdollInstance* ragdoll)
    : m_ragdollInstance(ragdoll)
{
    m_ragdollInstance->addReference();
    m_controlDataPalette.expandOne();
}

hkaRagdollRigidBodyController::~hkaRagdollRigidBodyController() { m_ragdollInstance->removeReference(); }

void hkaRagdollRigidBodyController::driveToPose(hkReal, const hkQsTransformf*, const hkQsTransformf&,
                                                hkaKeyFrameHierarchyUtility::Output*)
{
}

void hkaRagdollRigidBodyController::reinitialize() { m_previousTargets.clear(); }

void hkaRagdollPoweredConstraintController::startMotors(hkaRagdollInstance*) {}

void hkaRagdollPoweredConstraintController::stopMotors(hkaRagdollInstance*) {}

void hkaRagdollPoweredConstraintController::driveToPose(hkaRagdollInstance*, const hkQsTransformf*) {}
