// A dynamic geometry object on the CPU side, for the geometry object's tests.
#pragma once

#include "engine/render/GeometryObject.h"

// A dynamic object of capacity vertices of stride bytes, as the renderer
// makes one.
struct SDynamicGeometry
{
    SDynamicGeometry(unsigned capacity, unsigned stride)
    {
        object.m_stride = stride;
        object.m_capacityBytes = capacity * stride;
        object.m_dynamic = 1;
        object.CreateDynamicData();
    }
    CGeometryObject object;
};
