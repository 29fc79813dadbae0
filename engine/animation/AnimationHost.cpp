#include "engine/animation/AnimationHost.h"

namespace
{
class CAnimationHostNone final : public IAnimationHost
{
};

CAnimationHostNone GAnimationHostNone;
IAnimationHost* GAnimationHostInstalled = nullptr;
} // namespace

IAnimationHost& AnimationHost() { return GAnimationHostInstalled ? *GAnimationHostInstalled : GAnimationHostNone; }

void SetAnimationHost(IAnimationHost* host) { GAnimationHostInstalled = host; }
