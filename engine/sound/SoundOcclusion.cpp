// The engine's occlusion geometry and the trace through it. The list holds
// wall triangles and floor-and-ceiling planes in insertion order, except
// that every trace that hits moves its first hit to the end; traces visit
// the list from the end, so the occluder hit last is tried first, and a
// trace stops once its total reaches 1.
//
// Hits are summed per run of consecutive wall hits of one volume (a group):
// an odd count adds its sum, an even count half its mean, since a segment
// through a volume crosses its walls twice and one on a quad's diagonal
// hits both of its triangles.

#include "engine/sound/SoundEngine.h"

#include "core/math/Geometry3D.h"
#include "engine/sound/AudioVolumeLink.h"

#include <cmath>

namespace
{
constexpr float ParallelLimit = 1e-7f;
// Below this height a volume has no floor of its own: only its top counts.
constexpr float FlatVolumeHeight = 0.01f;

struct SOcclusionGroup
{
    float m_sum = 0.0f;
    int m_count = 0;
    const IAudioVolume* m_volume = nullptr;

    void Close(float& total)
    {
        if (m_count > 0)
            total += (m_count % 2) ? m_sum : (m_sum / static_cast<float>(m_count)) * 0.5f;
        m_sum = 0.0f;
        m_count = 0;
    }
};
} // namespace

int Intersect_RayTriangle(const Vec3& start, const Vec3& end, const Vec3& a, const Vec3& b, const Vec3& c, float* param)
{
    const Vec3 u = b - a;
    const Vec3 w = c - a;
    const Vec3 n = Cross(u, w);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return -1;
    const Vec3 d = end - start;
    const float along = Dot(n, d);
    const float away = -Dot(n, start - a);
    if (std::fabs(along) < ParallelLimit)
        return away == 0.0f ? 2 : 0;
    const float r = away / along;
    if (param)
        *param = r;
    if (r < 0.0f || r >= 1.0f)
        return 0;
    const Vec3 x = start + d * r - a;
    const float uu = Dot(u, u);
    const float uv = Dot(u, w);
    const float vv = Dot(w, w);
    const float xu = Dot(x, u);
    const float xv = Dot(x, w);
    const float denominator = uv * uv - uu * vv;
    const float s = (uv * xv - vv * xu) / denominator;
    if (s < 0.0f || s > 1.0f)
        return 0;
    const float t = (uv * xu - uu * xv) / denominator;
    return (t < 0.0f || s + t > 1.0f) ? 0 : 1;
}

void CSoundEngine::AddOcclusionWall(const Vec3& p, const Vec3& q, float occlusion, IAudioVolume* volume)
{
    const Vec3 corners[2][3] = {{p, q, Vec3(q.x, q.y, p.z)}, {p, Vec3(p.x, p.y, q.z), q}};
    for (const auto& triangle : corners)
    {
        auto* entry = new OcclusionTriangleData;
        entry->vCorner0 = triangle[0];
        entry->vCorner1 = triangle[1];
        entry->vCorner2 = triangle[2];
        entry->pVolume = volume;
        entry->fOcclusion = occlusion;
        m_occluders.PushBack(entry);
    }
}

void CSoundEngine::AddOcclusionPlane(float bottom, float top, float occlusion, IAudioVolume* volume)
{
    auto* entry = new OcclusionTriangleData;
    entry->pVolume = volume;
    entry->fOcclusion = occlusion;
    entry->bPlane = true;
    entry->fBottom = bottom;
    entry->fTop = top;
    m_occluders.PushBack(entry);
}

void CSoundEngine::RemoveFromOcclusion(IAudioVolume* volume)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_occluders.Count(); ++i)
    {
        if (m_occluders[i]->pVolume == volume)
            delete m_occluders[i];
        else
            m_occluders[kept++] = m_occluders[i];
    }
    while (m_occluders.Count() > kept)
        m_occluders.PopBack();
}

void CSoundEngine::ClearOcclusionWalls()
{
    for (OcclusionTriangleData* entry : m_occluders)
        delete entry;
    m_occluders.Clear();
}

bool CSoundEngine::TriggerZPlaneTest(float bottom, float top, const Vec3& from, const Vec3& to, Vec3& hit, Vec3& dir)
{
    const float low = std::fmin(from.z, to.z);
    const float high = std::fmax(from.z, to.z);
    float plane = 0.0f;
    if (low <= top && top <= high)
        plane = top;
    else if (top - bottom > FlatVolumeHeight && low <= bottom && bottom <= high)
        plane = bottom;
    else
        return false;
    float t = 0.0f;
    return Math::IntersectLinePlane3D(from, dir, Vec4(0.0f, 0.0f, 1.0f, -plane), hit, t);
}

float CSoundEngine::OcclusionWallTrace(const Vec3& from, const Vec3& to)
{
    Vec3 dir = to - from;
    const float length = dir.Length();
    if (length > kDegenerateLength)
        dir = dir / length;
    float total = 0.0f;
    SOcclusionGroup group;
    int firstHit = -1;
    for (int i = static_cast<int>(m_occluders.Count()) - 1; i >= 0; --i)
    {
        const OcclusionTriangleData& entry = *m_occluders[static_cast<uint32_t>(i)];
        if (!entry.pVolume)
            continue;
        if (entry.bPlane)
        {
            Vec3 hit;
            if (!TriggerZPlaneTest(entry.fBottom, entry.fTop, from, to, hit, dir) ||
                !entry.pVolume->InsideCheck(Vec2(hit.x, hit.y)))
                continue;
            if (firstHit < 0)
                firstHit = i;
            total += entry.fOcclusion;
            if (total >= 1.0f)
                break;
            continue;
        }
        const int result = Intersect_RayTriangle(from, to, entry.vCorner0, entry.vCorner1, entry.vCorner2, nullptr);
        if (result != 1 && result != 2)
            continue;
        if (group.m_volume && group.m_volume != entry.pVolume)
        {
            group.Close(total);
            if (total >= 1.0f)
                break;
        }
        group.m_sum += entry.fOcclusion;
        ++group.m_count;
        group.m_volume = entry.pVolume;
        if (firstHit < 0)
            firstHit = i;
    }
    group.Close(total);
    if (total > 1.0f)
        total = 1.0f;
    if (firstHit < 0)
        return 0.0f;
    const auto first = static_cast<uint32_t>(firstHit);
    if (first + 1 != m_occluders.Count())
    {
        OcclusionTriangleData* moved = m_occluders[first];
        m_occluders.RemoveAt(first);
        m_occluders.PushBack(moved);
    }
    return total;
}

void CSoundEngine::RemoveAudioVolume(IAudioVolume* volume)
{
    for (uint32_t i = 0; i < m_audioVolumes.Count(); ++i)
    {
        if (m_audioVolumes[i] == volume)
        {
            m_audioVolumes.RemoveAt(i);
            return;
        }
    }
}

void CSoundEngine::UpdateAudioVolumes()
{
    for (uint32_t i = 0; i < m_audioVolumes.Count(); ++i)
        m_audioVolumes[i]->UpdateListenerPos(m_listenerPosition);
}
