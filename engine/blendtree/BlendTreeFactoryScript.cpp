// The script class "CBlendTreeFactory": static functions over
// GBlendTreeFactory, no instances; and the enumeration EBlendTreeClasses.
#include "engine/blendtree/BlendTreeFactory.h"

#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace
{
// Makes the factory usable from scripts in two separate steps: one registers its static functions
// as a script class, the other writes the names and numbers of the tree classes through an
// exporter. Both leave the factory's cache untouched. The numbers come from the C++ enumeration,
// so the exported values match those the factory's switch compares.
struct SFactoryScriptConstant
{
    const char* m_name;
    EBlendTreeClasses m_value;
};
// Rows are exported in this order. The list is kept by hand, so a new enumerator needs its own row
// to reach the scripts.
constexpr SFactoryScriptConstant FactoryScriptClasses[] = {
    {"NPC", EBlendTreeClasses::NPC},
    {"BOSS", EBlendTreeClasses::BOSS},
    {"FLYER", EBlendTreeClasses::FLYER},
    {"PLAYER", EBlendTreeClasses::PLAYER},
    {"SIMPLIFIED", EBlendTreeClasses::SIMPLIFIED},
    {"ANIMATED_SYSTEM", EBlendTreeClasses::ANIMATED_SYSTEM},
    {"CUTSCENE", EBlendTreeClasses::CUTSCENE},
    {"CAMERA", EBlendTreeClasses::CAMERA},
    {"WINGS", EBlendTreeClasses::WINGS},
    {"ATTACHMENT", EBlendTreeClasses::ATTACHMENT},
    {"STATIONARY_GUN", EBlendTreeClasses::STATIONARY_GUN},
};
} // namespace

namespace BlendTreeFactoryScript
{
void RegisterClass()
{
    using T = CBlendTreeFactory;
    SqPlus::SQClassDefNoConstructor<T> definition("CBlendTreeFactory");
    // These are static members, so a script calls them on the class without an object.
    definition.StaticFunc(&T::BeginCacheing, "BeginCacheing")
        .StaticFunc(&T::EndCacheing, "EndCacheing")
        .StaticFunc(&T::CreateBlendTreeDefinition, "CreateBlendTreeDefinition")
        .StaticFunc(&T::ClearCache, "ClearCache");
}

void ExportConstants(IExporterImpl& exporter)
{
    exporter.EnumBeginDefinition("EBlendTreeClasses");
    // Each value goes out as a plain integer, for example BOSS as 513.
    for (const SFactoryScriptConstant& constant : FactoryScriptClasses)
        exporter.EnumExport(constant.m_name, int(constant.m_value));
    exporter.EnumEndDefinition();
}
} // namespace BlendTreeFactoryScript
