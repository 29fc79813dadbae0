// The script class "CCustomAnimationCache": static functions over
// GAnimationCache, no instances.
#include "engine/animation/CustomAnimationCache.h"

#include "squirrel/host/SqPlusDispatch.h"

namespace CustomAnimationCacheScript
{
void RegisterClass()
{
    using T = CCustomAnimationCache;
    // The definition takes no constructor, so scripts get no instances. The quoted strings are the
    // names scripts call; renaming a C++ method leaves scripts working as long as its string stays
    // unchanged, spelling included.
    SqPlus::SQClassDefNoConstructor<T> definition("CCustomAnimationCache");
    definition.StaticFunc(&T::BeginCacheing, "BeginCacheing")
        .StaticFunc(&T::EndCacheing, "EndCacheing")
        .StaticFunc(&T::LoadAnimation, "LoadAnimation")
        .StaticFunc(&T::UnloadAnimation, "UnloadAnimation")
        .StaticFunc(&T::ClearCache, "ClearCache");
}
} // namespace CustomAnimationCacheScript
