/*
 * Binds GAnimationHost to a static neutral host, so calls work before installation.
 */
#include "engine/animation/AnimationHost.h"

namespace
{
class CAnimationHostNone final : public IAnimationHost
{
};

CAnimationHostNone GAnimationHostNone;
} // namespace

constinit TInstalledService<IAnimationHost> GAnimationHost{GAnimationHostNone};
