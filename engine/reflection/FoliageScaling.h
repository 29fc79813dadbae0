#pragma once
// EFoliageScaling: how a foliage element scales with distance; the one
// enumeration that the class registry describes, filled by its names here.

#include "engine/reflection/RTTIEnum.h"

#include <cstdint>

enum class EFoliageScaling : uint32_t
{
    None = 0,
    ScaleZ = 1,
    ScaleXY = 2,
    Dissolve = 3,
};

template <>
struct RTTI::FillEnum<EFoliageScaling>
{
    static void Fill(CRTTIEnum::CNameToValue& nameToValue, CRTTIEnum::CValueToName& valueToName);
};
