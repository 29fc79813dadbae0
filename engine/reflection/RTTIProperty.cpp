#include "engine/reflection/RTTIProperty.h"

#include <utility>

CProperty::CProperty(CProperty&& other) noexcept
    : m_name(other.m_name)
    , m_offset(other.m_offset)
    , m_type(other.m_type)
    , m_ranges(other.m_ranges)
    , m_flags(other.m_flags)
{
    other.m_ranges = nullptr;
}

CProperty& CProperty::operator=(CProperty&& other) noexcept
{
    if (this != &other)
    {
        delete[] m_ranges;
        m_name = other.m_name;
        m_offset = other.m_offset;
        m_type = other.m_type;
        m_ranges = std::exchange(other.m_ranges, nullptr);
        m_flags = other.m_flags;
    }
    return *this;
}

CProperty::~CProperty() { delete[] m_ranges; }

void CProperty::Set(const IRTTIType* type, const String& name, unsigned long long offset, Vec2* ranges, unsigned flags)
{
    delete[] m_ranges;
    m_name = name;
    m_offset = offset;
    m_type = type;
    m_ranges = ranges;
    m_flags = ranges ? (flags | PROPERTY_RANGED) : (flags & ~static_cast<unsigned>(PROPERTY_RANGED));
}

Vec2* CProperty::Ranges(const int&, int minimum, int maximum)
{
    return new Vec2[1]{Vec2(static_cast<float>(minimum), static_cast<float>(maximum))};
}

Vec2* CProperty::Ranges(const unsigned int&, unsigned int minimum, unsigned int maximum)
{
    return new Vec2[1]{Vec2(static_cast<float>(minimum), static_cast<float>(maximum))};
}

Vec2* CProperty::Ranges(const float&, float minimum, float maximum) { return new Vec2[1]{Vec2(minimum, maximum)}; }

Vec2* CProperty::Ranges(const Vec2&, float minX, float minY, float maxX, float maxY)
{
    return new Vec2[2]{Vec2(minX, maxX), Vec2(minY, maxY)};
}

Vec2* CProperty::Ranges(const Vec3&, float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    return new Vec2[3]{Vec2(minX, maxX), Vec2(minY, maxY), Vec2(minZ, maxZ)};
}

Vec2* CProperty::Ranges(const Vec4&, float minX, float minY, float minZ, float minW, float maxX, float maxY, float maxZ,
                        float maxW)
{
    return new Vec2[4]{Vec2(minX, maxX), Vec2(minY, maxY), Vec2(minZ, maxZ), Vec2(minW, maxW)};
}
