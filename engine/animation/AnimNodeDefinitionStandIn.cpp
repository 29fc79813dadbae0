// The animation definition's resource and its checks.
#include "engine/animation/AnimNodeDefinitionStandIn.h"

#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"

// Gets the resource by name and checks it in order, stopping at the first failure: found, holding
// an animation and a binding, made for this skeleton. A failed check only clears m_valid; the
// object still exists and its destructor gives back the reference.
CAnimNodeAnimationDefinition::CAnimNodeAnimationDefinition(const String& name, CAnimAnimatedSkeleton* skeleton,
                                                           bool loop)
    : CAnimNodeDefinition(Tag)
    , m_loop(loop)
    , m_initialSpeed(loop ? 1.0f : 0.0f)
{
    m_resource = GHavokRes.GetRes(name, 0);
    if (!m_resource)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to load animation %s!\n", name.c_str());
        m_valid = false;
        return;
    }
    if (!m_resource->GetAnimationContainer() || m_resource->GetHavokBindingNum() == 0)
    {
        m_valid = false;
        return;
    }
    if (!skeleton || !skeleton->IsAnimationOfSkeleton(m_resource))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Skeleton from animation '%s' does not match animated skeleton\n",
                          m_resource->GetPath().AsString().c_str());
        m_valid = false;
    }
}

CAnimNodeAnimationDefinition::~CAnimNodeAnimationDefinition()
{
    // Tests the pointer and not m_valid: a definition that failed the binding or skeleton check
    // still holds its resource, and only a missing one leaves null.
    if (m_resource)
        m_resource->RemoveRef(0);
}
