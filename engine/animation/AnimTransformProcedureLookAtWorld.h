#pragma once
// CWorldAnimLookAtHost (GWorldAnimLookAtHost): the look-at procedure's
// targets in GWorld. The target entity by id, its world position or, with
// an attachment name, the world translation of the transform its
// UpdateAttachment gives; taken into the sampled entity's model space
// through its transform's inverse world matrix. Compiled with the world;
// installed in GAnimLookAtHost.
//
// Failure: no world or no entity of that id is a missing target; an
// attachment id of -1 a missing attachment. A sampled entity without a
// transform takes the point as it is.
//
// Threads: called by the thread that samples the skeleton, during the
// pre-physics pass in which the world does not move entities.

#include "engine/animation/AnimTransformProcedureLookAt.h"

class CWorldAnimLookAtHost final : public IAnimLookAtHost
{
public:
    eTarget GetTargetInModelSpace(CEntity* sampled, unsigned targetId, const String& attachment, Vec3& point) override;
};

extern CWorldAnimLookAtHost GWorldAnimLookAtHost;
