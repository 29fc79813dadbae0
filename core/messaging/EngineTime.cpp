#include "core/messaging/EngineTime.h"

#include <atomic>

namespace
{
std::atomic<EngineTimeSource> GEngineTimeSource{nullptr};
} // namespace

void SetEngineTimeSource(EngineTimeSource source) { GEngineTimeSource.store(source, std::memory_order_release); }

float GGetEngineTime()
{
    const EngineTimeSource source = GEngineTimeSource.load(std::memory_order_acquire);
    return source ? source() : 0.0f;
}
