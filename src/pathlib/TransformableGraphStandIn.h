#pragma once
// Stand-in for the transformable (moving-platform) graph until it is built:
// it records what the path-finding manager gives it (the area name, the
// transform, enabling) and changes no area. The real transformable graph
// replaces this file.
//
// Failure: none. Threads: main thread only.

#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CTransformableGraphData
{
public:
    void LoadNavigationData(const char* name)
    {
        m_name = String(name);
        ++m_loadCount;
    }
    void SetTransformation(const Vec3& position, const Quaternion& rotation)
    {
        m_position = position;
        m_rotation = rotation;
    }
    void Enable() { m_enabled = true; }
    void Disable() { m_enabled = false; }
    bool IsEnabled() const { return m_enabled; }

    String m_name;
    uint32_t m_loadCount = 0;
    Vec3 m_position = Vec3(0.0f, 0.0f, 0.0f);
    Quaternion m_rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    bool m_enabled = false;
};

} // namespace PathLib
