#pragma once
// hkGeometry: a triangle surface, its vertices (the fourth component 0) and
// its triangles of three vertex indices and a material. A plain container;
// nothing checks that the indices name vertices.
//
// Threads: one thread at a time per geometry.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitMath.h"

struct hkGeometry
{
    HK_DECLARE_KIT_ALLOCATOR();

    struct Triangle
    {
        int m_a = 0;
        int m_b = 0;
        int m_c = 0;
        int m_material = -1;

        void set(int a, int b, int c, int material = -1)
        {
            m_a = a;
            m_b = b;
            m_c = c;
            m_material = material;
        }
    };

    hkArray<hkVector4f> m_vertices;
    hkArray<Triangle> m_triangles;
};
