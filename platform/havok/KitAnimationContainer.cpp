#include "platform/havok/KitAnimationContainer.h"

namespace
{
template <class T>
void KitContainerAdd(hkArray<T*>& items, T* item)
{
    if (!item)
        return;
    item->addReference();
    items.pushBack(item);
}

template <class T>
void KitContainerRelease(hkArray<T*>& items)
{
    for (int i = items.getSize() - 1; i >= 0; --i)
        items[i]->removeReference();
    items.clear();
}
} // namespace

const hkClass& hkaAnimation::staticClass()
{
    static const hkClass animationClass("hkaAnimation");
    return animationClass;
}

const hkClass& hkaAnimationBinding::staticClass()
{
    static const hkClass bindingClass("hkaAnimationBinding");
    return bindingClass;
}

hkaAnimationBinding::~hkaAnimationBinding() { setAnimation(nullptr); }

void hkaAnimationBinding::setAnimation(hkaAnimation* animation)
{
    if (animation)
        animation->addReference();
    if (m_animation)
        m_animation->removeReference();
    m_animation = animation;
}

int hkaAnimationBinding::findTrackIndexFromBoneIndex(int bone) const
{
    if (m_transformTrackToBoneIndices.isEmpty())
    {
        const int tracks = m_animation ? m_animation->m_numberOfTransformTracks : 0;
        return bone >= 0 && bone < tracks ? bone : -1;
    }
    for (int track = 0; track < m_transformTrackToBoneIndices.getSize(); ++track)
        if (m_transformTrackToBoneIndices[track] == bone)
            return track;
    return -1;
}

const hkClass& hkaBoneAttachment::staticClass()
{
    static const hkClass attachmentClass("hkaBoneAttachment");
    return attachmentClass;
}

const hkClass& hkaMeshBinding::staticClass()
{
    static const hkClass meshBindingClass("hkaMeshBinding");
    return meshBindingClass;
}

const hkClass& hkaAnimationContainer::staticClass()
{
    static const hkClass containerClass("hkaAnimationContainer");
    return containerClass;
}

hkaAnimationContainer::~hkaAnimationContainer()
{
    KitContainerRelease(m_skins);
    KitContainerRelease(m_attachments);
    KitContainerRelease(m_bindings);
    KitContainerRelease(m_animations);
    KitContainerRelease(m_skeletons);
}

void hkaAnimationContainer::addSkeleton(hkaSkeleton* skeleton) { KitContainerAdd(m_skeletons, skeleton); }

void hkaAnimationContainer::addAnimation(hkaAnimation* animation) { KitContainerAdd(m_animations, animation); }

void hkaAnimationContainer::addBinding(hkaAnimationBinding* binding) { KitContainerAdd(m_bindings, binding); }

void hkaAnimationContainer::addAttachment(hkaBoneAttachment* attachment) { KitContainerAdd(m_attachments, attachment); }

void hkaAnimationContainer::addSkin(hkaMeshBinding* skin) { KitContainerAdd(m_skins, skin); }
