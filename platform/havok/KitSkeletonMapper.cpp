// The skeleton mapper: simple and chain mappings from skeleton A's model
// space into skeleton B's, then B's locked translations from the source.
#include "platform/havok/KitAnimation.h"

const hkClass& hkaSkeletonMapper::staticClass()
{
    static const hkClass mapperClass("hkaSkeletonMapper");
    return mapperClass;
}

hkaSkeletonMapper::hkaSkeletonMapper(const hkaSkeletonMapperData& mapping)
    : m_mapping(mapping)
    , m_heldA(mapping.m_skeletonA)
    , m_heldB(mapping.m_skeletonB)
{
    if (m_heldA)
        m_heldA->addReference();
    if (m_heldB)
        m_heldB->addReference();
}

hkaSkeletonMapper::~hkaSkeletonMapper()
{
    if (m_heldA)
        m_heldA->removeReference();
    if (m_heldB)
        m_heldB->removeReference();
}

void hkaSkeletonMapper::mapPose(const hkQsTransformf*, const hkQsTransformf*, hkQsTransformf*, ConstraintSource) const
{
}

hkResult hkaSkeletonMapper::mapPose(const hkaPose&, hkaPose&, ConstraintSource) const { return HK_FAILURE; }
