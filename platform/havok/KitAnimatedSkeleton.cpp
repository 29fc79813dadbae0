#include "platform/havok/KitAnimatedSkeleton.h"

hkaAnimatedSkeleton::hkaAnimatedSkeleton(const hkaSkeleton* skeleton)
    : m_skeleton(skeleton)
{
}

hkaAnimatedSkeleton::~hkaAnimatedSkeleton()
{
    for (hkaAnimationControl* control : m_animationControls)
        control->removeReference();
}

void hkaAnimatedSkeleton::addAnimationControl(hkaAnimationControl* control)
{
    if (!control)
        return;
    control->addReference();
    m_animationControls.pushBack(control);
}

void hkaAnimatedSkeleton::removeAnimationControl(hkaAnimationControl* control)
{
    const int at = m_animationControls.indexOf(control);
    if (at < 0)
        return;
    m_animationControls.removeAtAndCopy(at);
    control->removeReference();
}

void hkaAnimatedSkeleton::stepDeltaTime(hkReal) {}
void hkaAnimatedSkeleton::sampleAndCombineAnimations(hkQsTransformf*, hkReal*) const {}
void hkaAnimatedSkeleton::getDeltaReferenceFrame(hkReal, hkQsTransformf& deltaMotionOut) const
{
    deltaMotionOut.setIdentity();
}
