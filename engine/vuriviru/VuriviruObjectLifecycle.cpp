// A Vuriviru node as a whole: built with its defaults, deep-copied (the copy's
// children attached anew, so they get new numbers), compared, torn down, and
// changed by property name. Copying and comparing visit children in draw
// order; teardown visits them in m_children order.

#include "engine/vuriviru/VuriviruObject.h"

#include "game/GlobalNames.h"

#include <cstdlib>

namespace
{
using TCurveMember = CVuriviruCurvePtr CVuriviruObject::*;

// The seventeen curves, in declaration order.
constexpr TCurveMember Curves[] = {
    &CVuriviruObject::position,
    &CVuriviruObject::speed,
    &CVuriviruObject::clipping,
    &CVuriviruObject::rotation,
    &CVuriviruObject::scale,
    &CVuriviruObject::scale_y,
    &CVuriviruObject::alpha,
    &CVuriviruObject::alpha_test_ref,
    &CVuriviruObject::color,
    &CVuriviruObject::intensity,
    &CVuriviruObject::uv_left_top,
    &CVuriviruObject::uv_right_bottom,
    &CVuriviruObject::chromatc_aberration_x,
    &CVuriviruObject::chromatc_aberration_y,
    &CVuriviruObject::distortion_position,
    &CVuriviruObject::distortion_height,
    &CVuriviruObject::desaturation_strength,
};

// The curves Destroy drops; the other seven stay until the node goes.
constexpr TCurveMember CurvesDroppedByDestroy[] = {
    &CVuriviruObject::position,        &CVuriviruObject::speed,     &CVuriviruObject::rotation,
    &CVuriviruObject::scale,           &CVuriviruObject::scale_y,   &CVuriviruObject::alpha,
    &CVuriviruObject::alpha_test_ref,  &CVuriviruObject::intensity, &CVuriviruObject::uv_left_top,
    &CVuriviruObject::uv_right_bottom,
};

// Both null, or both present with the same keys and the same y range.
bool CurvesEqual(const CVuriviruCurvePtr& a, const CVuriviruCurvePtr& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b && a->m_valueYMin == b->m_valueYMin && a->m_valueYMax == b->m_valueYMax;
}
} // namespace

// The members start at the defaults Init gives, so the constructors need not
// assign them a second time.
CVuriviruObject::CVuriviruObject() { NoteTreeChange(); }

CVuriviruObject::CVuriviruObject(const String& name)
    : id(name)
{
    NoteTreeChange();
}

// A node freed counts too: a new one may come to the same address.
CVuriviruObject::~CVuriviruObject() { NoteTreeChange(); }

void CVuriviruObject::Init()
{
    static_cast<SVuriviruSettings&>(*this) = SVuriviruSettings();
    m_startDelta = 0.0f;
    m_deltaLength = 10.0f;
    m_reversedOriginal = false;
    m_visibleOriginal = true;
    for (TCurveMember curve : Curves)
        (this->*curve) = nullptr;
    m_atlas = nullptr;
    m_rootInfo = nullptr;
    m_loopCount = 0;
    m_paused = false;
}

void CVuriviruObject::DestroyChildren()
{
    NoteTreeChange();
    // Taken out first: a child's Destroy must not see a half-emptied parent.
    TChildren children = static_cast<TChildren&&>(m_children);
    m_children.Clear();
    m_childOrder.Clear();
    for (auto& pair : children)
        pair.second->Destroy();
}

void CVuriviruObject::Destroy()
{
    m_absolute.Destroy();
    DestroyChildren();
    m_parent = nullptr;
    for (TCurveMember curve : CurvesDroppedByDestroy)
        (this->*curve) = nullptr;
    m_atlas = nullptr;
}

CVuriviruObject& CVuriviruObject::operator=(const CVuriviruObject& other)
{
    if (&other == this)
        return *this;
    DestroyChildren();
    static_cast<SVuriviruSettings&>(*this) = other;
    CopyFrom(other);
    return *this;
}

void CVuriviruObject::CopyFrom(const CVuriviruObject& other)
{
    m_fileName = other.m_fileName;
    m_stereoDepth = other.m_stereoDepth;
    id = other.id;
    m_startDelta = other.m_startDelta;
    m_deltaLength = other.m_deltaLength;
    m_reversedOriginal = other.m_reversedOriginal;
    m_visibleOriginal = other.m_visibleOriginal;
    for (TCurveMember curve : Curves)
        CopyCurve(this->*curve, other.*curve);
    order = other.order;
    for (int32_t number : other.m_childOrder)
        AddItem(other.GetChild(number)->Copy(), true);
}

CVuriviruObjectPtr CVuriviruObject::Copy() const
{
    CVuriviruObjectPtr copy(new CVuriviruObject(*this, SCopyOf()));
    copy->CopyFrom(*this);
    return copy;
}

// The settings are built as copies at once instead of defaults overwritten.
CVuriviruObject::CVuriviruObject(const CVuriviruObject& other, SCopyOf)
    : SVuriviruSettings(other)
{
    NoteTreeChange();
}

bool CVuriviruObject::operator==(const CVuriviruObject& other) const
{
    if (m_children.Count() != other.m_children.Count() || id != other.id)
        return false;
    if (!(static_cast<const SVuriviruSettings&>(*this) == other))
        return false;
    for (TCurveMember curve : Curves)
        if (!CurvesEqual(this->*curve, other.*curve))
            return false;
    for (uint32_t i = 0; i < m_childOrder.Count(); ++i)
        if (!(*GetChild(m_childOrder[i]) == *other.GetChild(other.m_childOrder[i])))
            return false;
    return true;
}

bool CVuriviruObject::IsPathCurve(const CVuriviruCurvePtr& curve) const
{
    return &curve == &position || &curve == &clipping || &curve == &uv_left_top || &curve == &uv_right_bottom;
}

void CVuriviruObject::CheckCurve(CVuriviruCurvePtr& curve)
{
    if (!curve)
        curve = new CCurve2D();
    // One change when the flag is set, so that the sample table is rebuilt.
    if (!IsPathCurve(curve))
        curve->SetUseXAsTime(true);
}

void CVuriviruObject::CopyCurve(CVuriviruCurvePtr& target, const CVuriviruCurvePtr& source)
{
    if (!source)
    {
        target = nullptr;
        return;
    }
    // A new target is built as the copy at once: the same result as an empty
    // curve marked by CheckCurve and then assigned.
    if (!target || target == source)
        target = new CCurve2D(*source);
    else
        *target = *source;
}

bool CVuriviruObject::SetProperty(const String& property, const String& value)
{
    if (property == GVuriviruObjectPropertyTexture)
        sprite = value;
    else if (property == GVuriviruObjectPropertyBaseSizeX)
        base_size.x = static_cast<float>(std::strtod(value.c_str(), nullptr));
    else if (property == GVuriviruObjectPropertyBaseSizeY)
        base_size.y = static_cast<float>(std::strtod(value.c_str(), nullptr));
    else
        return false;
    return true;
}
