// Fuzz target of the sample level's text: any bytes read without a crash,
// and a level that reads gives light records and camera matrices without
// infinities or NaNs.
#include "engine/world/SampleLevel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void CheckFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    SLevel level;
    String error;
    if (!ReadLevel(reinterpret_cast<const char*>(data), size, level, error))
        return 0;
    for (const SLevelLight& light : level.m_lights)
    {
        const CLightObject record = MakeLightObject(light);
        CheckFinite(&record.m_bounds.min.x, 6);
        CheckFinite(&record.m_axisX.x, 3);
        CheckFinite(&record.m_axisY.x, 3);
        CheckFinite(&record.m_axisZ.x, 3);
    }
    const SWorldSceneCamera camera = CSampleLevel::MakeCamera(level.m_camera, 16.0f / 9.0f);
    CheckFinite(camera.m_view.m, 16);
    CheckFinite(camera.m_projection.m, 16);
    return 0;
}
