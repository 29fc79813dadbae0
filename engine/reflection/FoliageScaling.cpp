/*
 * Fills both lookup maps of the enumeration, name to value and value to name, with one call per
 * enumerator; a new enumerator needs its own call here to be known by name.
 */
#include "engine/reflection/FoliageScaling.h"

void RTTI::FillEnum<EFoliageScaling>::Fill(CRTTIEnum::CNameToValue& nameToValue, CRTTIEnum::CValueToName& valueToName)
{
    RTTI::AddEnumValue(nameToValue, valueToName, "EFoliageScaling::None", uint32_t(EFoliageScaling::None));
    RTTI::AddEnumValue(nameToValue, valueToName, "EFoliageScaling::ScaleZ", uint32_t(EFoliageScaling::ScaleZ));
    RTTI::AddEnumValue(nameToValue, valueToName, "EFoliageScaling::ScaleXY", uint32_t(EFoliageScaling::ScaleXY));
    RTTI::AddEnumValue(nameToValue, valueToName, "EFoliageScaling::Dissolve", uint32_t(EFoliageScaling::Dissolve));
}
