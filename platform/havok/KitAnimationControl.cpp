#include "platform/havok/KitAnimationControl.h"

hkaAnimationControl::hkaAnimationControl(hkaAnimationBinding* binding) { setAnimationBinding(binding); }

hkaAnimationControl::~hkaAnimationControl() { setAnimationBinding(nullptr); }

void hkaAnimationControl::setAnimationBinding(hkaAnimationBinding* binding)
{
    if (binding)
        binding->addReference();
    if (m_binding)
        m_binding->removeReference();
    m_binding = binding;
}

hkaDefaultAnimationControl::hkaDefaultAnimationControl(hkaAnimationBinding* binding, hkBool startEasedIn,
                                                       hkInt32 maxCycles)
    : hkaAnimationControl(binding)
    , m_maxCycles(maxCycles)
{
    m_easeStatus = startEasedIn ? EASED_IN : EASED_OUT;
    m_weight = startEasedIn ? 1.0f : 0.0f;
}

void hkaDefaultAnimationControl::update(hkReal) {}

void hkaDefaultAnimationControl::getFutureTime(hkReal timestep, hkReal& localTimeOut, int& loopsOut) const
{
    localTimeOut = m_localTime + timestep;
    loopsOut = 0;
}

void hkaDefaultAnimationControl::setEaseInCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3)
{
    m_easeInCurve.set(y0, y1, y2, y3);
}

void hkaDefaultAnimationControl::setEaseOutCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3)
{
    m_easeOutCurve.set(y0, y1, y2, y3);
}

hkReal hkaDefaultAnimationControl::easeIn(hkReal) { return 0.0f; }
hkReal hkaDefaultAnimationControl::easeOut(hkReal) { return 0.0f; }
hkReal hkaDefaultAnimationControl::getEaseValue() const { return 1.0f; }

void hkaDefaultAnimationControl::addDefaultListener(hkaDefaultAnimationControlListener* listener)
{
    m_defaultListeners.pushBack(listener);
}

void hkaDefaultAnimationControl::removeDefaultListener(hkaDefaultAnimationControlListener* listener)
{
    const int at = m_defaultListeners.indexOf(listener);
    if (at >= 0)
        m_defaultListeners.removeAtAndCopy(at);
}

hkReal hkaDefaultAnimationControl::getCroppedDuration() const { return 0.0f; }
void hkaDefaultAnimationControl::updateWeight() {}
void hkaDefaultAnimationControl::advance(hkReal, hkReal&, int&, hkUint32, hkUint32) const {}
hkReal hkaDefaultAnimationControl::evaluateCurve(const hkVector4f&, hkReal) { return 1.0f; }
