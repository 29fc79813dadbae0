#include "engine/resource/ResourceRender.h"

#include <atomic>

namespace
{
constinit CResourceRenderNone GResourceRenderNone;
// Constant-initialised, so a render side installed during static
// initialisation is never overwritten.
std::atomic<IResourceRender*> GResourceRenderInstalled{nullptr};
} // namespace

IResourceRender& ResourceRender()
{
    IResourceRender* render = GResourceRenderInstalled.load(std::memory_order_acquire);
    return render ? *render : GResourceRenderNone;
}

void InstallResourceRender(IResourceRender* render)
{
    GResourceRenderInstalled.store(render, std::memory_order_release);
}

void UninstallResourceRender(IResourceRender* render)
{
    IResourceRender* expected = render;
    GResourceRenderInstalled.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
