// The rain map, the flamethrower and the rain boxes against plain loops of
// the same arithmetic:
// - 10,000 rain streaks placed by CRainMap::GetRainStreakParams (subject)
//   against a loop doing the same random draws and cell lookups over a plain
//   cell array (peer);
// - one tick of a 16-node flame jet, CFlamethrower::Update with its new
//   spawn curve sampled once (subject), against a loop of the same chain
//   arithmetic that smooths the bones into the same Bezier segments and fills
//   the same 32-sample table (peer);
// - one frame's records of 100 rain boxes, CEntityRainBox's gather into the
//   render list (subject), against a loop filling the same records from
//   plain arrays (peer).
// Each pair first gives the same result.

#include "core/math/Matrix.h"
#include "engine/effects/particles/EntityRainBox.h"
#include "engine/effects/particles/Flamethrower.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/particles/RainMap.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/WorldHost.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The tolerance is relative to a when a is larger than 1 and absolute below that: 1e-4 allows
// 0.005 at 50, but 0.0001 at 0.01. A NaN compares as not near, so it fails a check.
bool Near(float a, float b, float tolerance = 1e-4f)
{
    return std::fabs(a - b) <= tolerance * std::max(1.0f, std::fabs(a));
}
bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance);
}

// --- Rain streaks ---

constexpr int Streaks = 10000;
// Both sides reseed with this before each pass. They see the same random numbers as long as they
// draw the same count per streak in the same order.
constexpr unsigned StreakSeed = 7;
// The peer reads x as the inner radius and y as the outer one, and doesn't use z.
const Vec3 StreakRadii = {0.5f, 12.0f, 0.0f};
constexpr float StreakOffsetZ = 0.5f;

// A map of 201 x 201 cells over 0..100 in X and Y, 0..20 high, with the
// rain at 5 degrees both ways; roofs of several heights over a third of it.
void MakeStreakMap(CRainMap& map)
{
    // The map is filled through its fields, so the two cell counts and the length of m_cells must
    // be kept in step by hand.
    map.m_rainMapUsed = map.m_enabled = true;
    map.m_rainBox = Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(100.0f, 100.0f, 20.0f));
    map.UpdateRainDir();
    map.m_cellCountX = map.m_cellCountY = 201;
    map.m_cells.Resize(201 * 201);
    // The product wraps at 32 bits and the shift keeps its top 15, so a roof is at most 32767 of
    // 65535, about half of the box's 20 units. The other two thirds of the cells stay at floor
    // level.
    for (uint32_t i = 0; i < map.m_cells.Count(); ++i)
        map.m_cells[i] = i % 3 == 0 ? uint16_t((i * 2654435761u) >> 17) : 0;
}

// The emitter positions the streaks spawn around.
Vec3 StreakEmitter(int i) { return Vec3(float(i % 100), float((i / 100) % 100), 12.0f); }

struct SStreakTotals
{
    // Totals over the accepted streaks. The sums are doubles, so adding thousands of floats loses
    // little and the two sides stay comparable.
    int m_accepted = 0;
    double m_length = 0.0;
    double m_offset = 0.0;
};

// One streak in eight, 1,250 of 10,000, is asked for as a splash. The peer uses the same test on
// its index, so both treat the same streaks as splashes.
SStreakTotals StreaksOfMap(const CRainMap& map)
{
    std::srand(StreakSeed);
    SStreakTotals totals;
    Vec3 offset, direction;
    float length = 0.0f;
    for (int i = 0; i < Streaks; ++i)
        if (map.GetRainStreakParams(StreakEmitter(i), StreakRadii, (i & 7) == 0, StreakOffsetZ, offset, direction,
                                    length))
        {
            ++totals.m_accepted;
            totals.m_length += length;
            totals.m_offset += offset.x + offset.y + offset.z;
        }
    benchmark::DoNotOptimize(totals);
    return totals;
}

// The peer: the map's settings and cells copied into plain values.
class CPlainStreaks
{
public:
    // Copies the cells and settings, so the map must be finished before this is built; later
    // changes to it aren't seen.
    explicit CPlainStreaks(const CRainMap& map)
        : m_cells(map.m_cells.begin(), map.m_cells.end())
        , m_min(map.m_rainBox.min)
        , m_extent(map.m_rainBox.max - map.m_rainBox.min)
        , m_d(map.m_direction)
        , m_w(int(map.GetCellCountX()))
        , m_h(int(map.GetCellCountY()))
        , m_height(map.m_height)
        , m_splashHeight(map.m_splashHeight)
    {
    }

    SStreakTotals operator()() const
    {
        std::srand(StreakSeed);
        SStreakTotals totals;
        // One over 2^31. With a RAND_MAX of 2^31 - 1, as in glibc, the scaled double lies from 0
        // to just under 1.
        constexpr double scale = 1.0 / 2147483648.0;
        // The rain falls towards negative z, so this is positive. Dividing a height by it gives
        // the distance along the slanted rain.
        const float down = -m_d.z;
        for (int n = 0; n < Streaks; ++n)
        {
            const Vec3 p = StreakEmitter(n);
            const bool splash = (n & 7) == 0;
            // The angle is drawn before the radius. Swapping the two draws would hand each the
            // other's random number and break the match with the map.
            const float a = float(double(std::rand()) * scale * 2.0 * M_PI);
            const float r = StreakRadii.x + float(double(std::rand()) * scale) * (StreakRadii.y - StreakRadii.x);
            // Distance along the rain from the emitter to the box's floor, plus the offset. For an
            // emitter at 12 above a floor at 0 and rain straight down, t is 12.5.
            const float t = std::max(0.0f, StreakOffsetZ + (p.z - m_min.z) / down);
            // The point on the floor this streak is heading for: the emitter carried along the
            // rain by t, then shifted by the random angle and radius.
            const float gx = p.x + m_d.x * t + std::cos(a) * r;
            const float gy = p.y + m_d.y * t + std::sin(a) * r;
            // Snaps the landing point to a cell and takes that cell's position back. At x = 40, 40
            // * 201 / 100 + 0.5 = 80.9 gives cell 80, and 100 * 80 / 200 returns 40. The way in
            // divides by m_w and the way back by m_w - 1.
            const int ix = int((gx - m_min.x) * float(m_w) / m_extent.x + 0.5f);
            const int iy = int((gy - m_min.y) * float(m_h) / m_extent.y + 0.5f);
            const float cx = m_extent.x * float(ix) / float(m_w - 1) + m_min.x;
            const float cy = m_extent.y * float(iy) / float(m_h - 1) + m_min.y;
            // Goes back up the rain from the cell by t, so a streak starting here falls onto that
            // cell. The offset is relative to the emitter and stays at its height.
            Vec3 offset(cx - m_d.x * t - p.x, cy - m_d.y * t - p.y, 0.0f);
            float length = std::min(splash ? m_splashHeight : m_height, t);
            // This result stands for a landing point outside the cells: a plain streak is kept if
            // it has some length, a splash is dropped.
            bool accepted = !splash && length >= 0.001f;
            if (ix >= 0 && iy >= 0 && ix < m_w && iy < m_h)
            {
                // Scales the 16-bit cell to a height within the box, then to a distance along the
                // rain. A cell of 16384 in a box 20 high is a roof at about 5 when the rain falls
                // straight down.
                const float roof = float(m_cells[size_t(iy * m_w + ix)]) / 65535.0f * m_extent.z / down;
                // The clear distance between the emitter and the roof. With t = 12.5, a roof of 5
                // and the offset of 0.5 it is 7; a roof above the emitter makes it negative, which
                // cuts the length to zero and rejects the streak.
                const float h = t - roof - StreakOffsetZ;
                length = std::min(length, std::max(h, 0.0f));
                accepted = !splash && length >= 0.001f;
                // A splash is kept when the roof lies below the emitter but nearer than the splash
                // height. Its offset then moves down the rain to the roof, where the splash
                // belongs.
                if (h > 0.0f && splash && m_splashHeight > h)
                {
                    offset = offset + m_d * h;
                    accepted = true;
                }
            }
            if (accepted)
            {
                ++totals.m_accepted;
                totals.m_length += length;
                totals.m_offset += offset.x + offset.y + offset.z;
            }
        }
        benchmark::DoNotOptimize(totals);
        return totals;
    }

private:
    std::vector<uint16_t> m_cells;
    Vec3 m_min;
    Vec3 m_extent;
    Vec3 m_d;
    int m_w;
    int m_h;
    float m_height;
    float m_splashHeight;
};

void BM_RainStreakParams(benchmark::State& state)
{
    CRainMap map;
    MakeStreakMap(map);
    CPlainStreaks peer(map);
    const SStreakTotals a = StreaksOfMap(map);
    const SStreakTotals b = peer();
    // Besides equal counts, more than 2,500 streaks must be accepted, so two sides that reject
    // nearly everything don't pass as equal.
    if (!PeerPair::SameResult(state, a.m_accepted == b.m_accepted && a.m_accepted > Streaks / 4,
                              "accepted streaks " + std::to_string(a.m_accepted) + " and " +
                                  std::to_string(b.m_accepted)))
        return;
    if (!PeerPair::SameResult(state, std::fabs(a.m_length - b.m_length) < 1e-3 * a.m_length, "streak lengths"))
        return;
    // Offsets have both signs and may nearly cancel in the sum, so a small absolute allowance is
    // added to the relative one.
    if (!PeerPair::SameResult(state, std::fabs(a.m_offset - b.m_offset) < 1e-3 * std::fabs(a.m_offset) + 1e-3,
                              "streak offsets"))
        return;
    PeerPair::Run(
        state, [&] { StreaksOfMap(map); }, peer, 5);
}
BENCHMARK(BM_RainStreakParams)->Unit(benchmark::kMicrosecond);

// --- The flame jet ---

constexpr int JetNodes = 16;
constexpr float JetLength = 6.0f;
constexpr float JetLagScale = 1.5f;
constexpr float JetLagExponent = 2.0f;
constexpr float JetDelta = 1.0f / 60.0f;
constexpr int JetSamples = 32;
constexpr int BezierPoints = 32;

// The muzzle on tick k: swinging about Z at a fixed point.
const Vec3 MuzzlePosition = {-6.0f, 2.0f, 1.2f};
// A function of the tick alone, so the subject and the peer get the same pose for the same tick.
// The swing reaches 1.2 radians either way and repeats about every 126 ticks.
Quaternion MuzzleTurn(int tick)
{
    return Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), std::sin(float(tick) * 0.05f) * 1.2f);
}
Matrix MuzzleAt(int tick)
{
    Matrix world = MuzzleTurn(tick).ToMatrix();
    world.SetTranslation(MuzzlePosition);
    return world;
}

// The peer: the same chain in plain arrays, its bones smoothed into Bezier
// segments measured and sampled as the curve of 32 samples does.
class CPlainJet
{
public:
    // The nodes start at rest along the muzzle's Y axis, 6 / 15 = 0.4 apart, at the pose of tick
    // 0, the pose SJetScene also starts from.
    CPlainJet()
    {
        const Matrix world = MuzzleAt(0);
        for (int i = 0; i < JetNodes; ++i)
        {
            m_rest[i] = Vec3(0.0f, float(i) * JetLength / float(JetNodes - 1), 0.0f);
            m_position[i] = world.TransformPoint(m_rest[i]);
            m_velocity[i] = Vec3(0.0f, 0.0f, 0.0f);
        }
    }

    void operator()()
    {
        // The tick advances before it is used, as in SJetScene, so the first step of each side is
        // tick 1.
        const Matrix world = MuzzleAt(++m_tick);
        Matrix inverse;
        Math::MatInverseFull(&inverse, world);
        Vec3 smoothed[JetNodes];
        for (int i = 0; i < JetNodes; ++i)
        {
            const Vec3 target = world.TransformPoint(m_rest[i]);
            // Falls from 1 at the muzzle to 1 - 15 / 24 = 0.375 at the tip. It stays above zero
            // with these constants, so the logarithm below is finite.
            const float s = std::clamp(1.0f - float(i) / (float(JetNodes) * JetLagScale), 0.0f, 1.0f);
            // This is s raised to the lag exponent. With an exponent of 2, k is 1 at the muzzle
            // and about 0.14 at the tip, so the tip follows its target far more slowly.
            const float k = std::exp(JetLagExponent * std::log(s));
            // The velocity is a blend of the gap to the target and the previous velocity. A small
            // k keeps more of the old motion, which makes the far nodes trail and swing.
            m_velocity[i] = (target - m_position[i]) * k + m_velocity[i] * (1.0f - k);
            m_position[i] += m_velocity[i] * (k * 5.0f * JetDelta);
            // At node 0, where k is 1, this is the target itself, so the jet's root stays on the
            // muzzle however far m_position lags.
            smoothed[i] = m_position[i] * (1.0f - k) + target * k;
        }
        const float segment = JetLength / float(JetNodes - 1);
        m_global[0] = smoothed[0];
        // Lays the nodes out again at a fixed spacing of 0.4 along the smoothed directions, so lag
        // bends the jet without stretching it. Each node builds on the one before, so the loop has
        // to run outwards from the muzzle.
        for (int i = 1; i < JetNodes; ++i)
            m_global[i] = m_global[i - 1] + Unit(smoothed[i] - smoothed[i - 1]) * segment;
        m_bones[0] = Vec3(0.0f, 0.0f, 0.0f);
        for (int i = 1; i < JetNodes; ++i)
        {
            // Back into the muzzle's space. Bone 0 was set to zero outright, since node 0 sits at
            // the muzzle's origin.
            m_bones[i] = inverse.TransformPoint(m_global[i]);
            const Vec3 forward = Unit(m_bones[i] - m_bones[i - 1]);
            // Builds three perpendicular axes with the bone pointing at its successor. The cross
            // product with Z needs a forward that isn't along Z, which holds for this jet swinging
            // in the XY plane.
            const Vec3 side = Unit(Cross(forward, Vec3(0.0f, 0.0f, 1.0f)));
            const Vec3 up = Unit(Cross(side, forward));
            const float rows[3][3] = {{forward.x, forward.y, forward.z}, {up.x, up.y, up.z}, {side.x, side.y, side.z}};
            // Uses the flamethrower's own conversion, so both sides pick the same sign for a
            // quaternion. JetDifference compares component by component and would see q and -q as
            // different.
            m_rotations[i - 1] = CFlamethrower::RowsToQuaternion(rows);
        }
        // The last bone has no successor to point at, so its rotation is fixed.
        m_rotations[JetNodes - 1] = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
        // Sample evaluates the Bezier segments through the handles Smooth writes, so this order
        // matters.
        Smooth();
        Sample();
        benchmark::DoNotOptimize(m_table);
    }

    Vec3 m_global[JetNodes];
    Vec3 m_bones[JetNodes];
    Quaternion m_rotations[JetNodes];
    Vec3 m_table[JetSamples];

private:
    // A vector too short to have a direction is returned unchanged instead of being divided by a
    // length near zero.
    static Vec3 Unit(const Vec3& v)
    {
        const float length = v.Length();
        return length > kDegenerateLength ? v / length : v;
    }
    // A cubic Bezier between bones a and a + 1. The handles are stored as offsets from their
    // bones, hence the additions. The argument a must be below JetNodes - 1.
    Vec3 Bezier(int a, float u) const
    {
        const float v = 1.0f - u;
        const Vec3 c1 = m_bones[a] + m_out[a];
        const Vec3 c2 = m_bones[a + 1] + m_in[a + 1];
        return m_bones[a] * (v * v * v) + c1 * (3.0f * v * v * u) + c2 * (3.0f * v * u * u) +
               m_bones[a + 1] * (u * u * u);
    }
    // Handles as an open curve of smoothness 0.5 has them.
    void Smooth()
    {
        constexpr float h = 0.25f;
        for (int i = 1; i + 1 < JetNodes; ++i)
        {
            // This equals a quarter of the vector from the previous bone to the next. The two
            // handles are opposite and equally long, so the curve passes through the bone without
            // a kink; on a straight jet spaced 0.4 each is 0.1 * 0.8 = 0.08 long.
            const Vec3 tangent = (m_bones[i + 1] - m_bones[i]) * h + (m_bones[i] - m_bones[i - 1]) * h;
            m_in[i] = tangent * -0.4f;
            m_out[i] = tangent * 0.4f;
        }
        const int n = JetNodes;
        m_in[0] = Vec3(0.0f, 0.0f, 0.0f);
        // An end bone has one neighbor, so its handle aims at that neighbor pulled back by a
        // quarter of the following segment. On a straight jet spaced 0.4 that is (0.4 - 0.1) *
        // 0.25 = 0.075.
        m_out[0] = (m_bones[1] - (m_bones[2] - m_bones[1]) * h - m_bones[0]) * h;
        m_in[n - 1] = -((m_bones[n - 1] - (m_bones[n - 2] - m_bones[n - 3]) * h - m_bones[n - 2]) * h);
        m_out[n - 1] = Vec3(0.0f, 0.0f, 0.0f);
    }
    // Each segment's arc-length table, then the samples evenly along the
    // whole length, each at the Bezier parameter of its distance.
    void Sample()
    {
        float start[JetNodes];
        float total = 0.0f;
        for (int a = 0; a + 1 < JetNodes; ++a)
        {
            start[a] = total;
            m_lengths[a][0] = 0.0f;
            float arc = 0.0f;
            // Two bones at the same point get a table of zeros and a zero span, which the sampling
            // below handles as a special case.
            if (!(m_bones[a] == m_bones[a + 1]))
            {
                Vec3 previous = Bezier(a, 0.0f);
                // Adds up 31 straight chords, so the length approximates the true arc. The running
                // sums are what Parameter searches.
                for (int i = 1; i < BezierPoints; ++i)
                {
                    const Vec3 point = Bezier(a, float(i) / float(BezierPoints - 1));
                    arc += (point - previous).Length();
                    m_lengths[a][i] = arc;
                    previous = point;
                }
            }
            else
                for (int i = 1; i < BezierPoints; ++i)
                    m_lengths[a][i] = 0.0f;
            m_span[a] = arc;
            total += arc;
        }
        start[JetNodes - 1] = total;
        // The segment index carries over between samples: distances only grow, so one pass over
        // the segments serves the whole table.
        int j = 1;
        for (int i = 0; i < JetSamples; ++i)
        {
            const float s = float(i) * total / float(JetSamples - 1);
            // Moves on to the segment that contains s. Rounding can put the last sample slightly
            // past the total length; the search then runs out of segments and the remaining
            // samples take the last bone.
            while (s > start[j])
                if (++j == JetNodes)
                {
                    for (int rest = i; rest < JetSamples; ++rest)
                        m_table[rest] = m_bones[JetNodes - 1];
                    return;
                }
            const int a = j - 1;
            // A segment with almost no length keeps 1, which picks its end bone and avoids
            // dividing by its span.
            float f = 1.0f;
            if (std::fabs(m_span[a]) > 0.0001f)
                f = std::clamp((s - start[a]) / m_span[a], 0.0f, 1.0f);
            // The two ends return the bones exactly, without the rounding of a Bezier evaluation.
            m_table[i] = f == 0.0f ? m_bones[a] : f == 1.0f ? m_bones[a + 1] : Bezier(a, Parameter(a, f * m_span[a]));
        }
    }
    // Turns a distance along segment a into a Bezier parameter by interpolating in its table. If
    // neighboring entries are 0.10 and 0.14, a target of 0.12 gives the parameter halfway between
    // theirs.
    float Parameter(int a, float target) const
    {
        for (int i = 0; i < BezierPoints; ++i)
            if (m_lengths[a][i] >= target)
            {
                if (i == 0)
                    return 0.0f;
                const float k0 = float(i - 1) / float(BezierPoints - 1), k1 = float(i) / float(BezierPoints - 1);
                const float v0 = m_lengths[a][i - 1], v1 = m_lengths[a][i];
                // The divisor is positive: v0 is the last entry below the target and v1 is at
                // least the target.
                return k0 + (k1 - k0) * (target - v0) / (v1 - v0);
            }
        // Reached when rounding puts the target just above the table's last entry.
        return 1.0f;
    }

    int m_tick = 0;
    Vec3 m_rest[JetNodes];
    Vec3 m_position[JetNodes];
    Vec3 m_velocity[JetNodes];
    Vec3 m_in[JetNodes];
    Vec3 m_out[JetNodes];
    float m_lengths[JetNodes][BezierPoints];
    float m_span[JetNodes];
};

struct SJetScene
{
    // The clock is installed first with the peer's time step. Both entities are attached and the
    // mesh is posed before InitializeS receives them, so the jet starts from the pose of tick 0.
    SJetScene()
    {
        m_clocks.m_delta = JetDelta;
        GWorldHost.Install(m_clocks);
        m_mesh.Attach(m_world.Get());
        m_emitter.Attach(m_world.Get());
        Move(0);
        CFlamethrower::InitializeS(&m_mesh, &m_emitter, JetNodes, JetLength, JetLagScale, JetLagExponent);
    }
    ~SJetScene()
    {
        // The jet is shut down before the entities it was given are detached. A negative path id
        // means there is no curve to delete. The host is reset last, while m_clocks still exists.
        CFlamethrower::ShutdownS();
        if (m_emitter.m_spawnPathId >= 0)
            GCurvesManager.DeleteCurve(m_emitter.m_spawnPathId);
        m_emitter.Detach(GWorld);
        m_mesh.Detach(GWorld);
        GWorldHost.Reset();
    }
    void Move(int tick)
    {
        m_mesh.SetLocalTransform(MuzzlePosition, MuzzleTurn(tick));
        // Brings the world matrix up to date right after the local change, because the jet's
        // Update follows immediately in the same tick.
        GTransformManager->UpdateResursive(m_mesh.m_transformId);
    }
    // The subject's tick: the muzzle moves, the jet follows, and the
    // emitter's first look at its path fills the curve's table.
    void operator()()
    {
        Move(++m_tick);
        CFlamethrower::GetInstance()->Update();
        benchmark::DoNotOptimize(GCurvesManager.GetValue3D(m_emitter.m_spawnPathId, 0.5f));
    }

    // Declared first, so it is destroyed last, after the entities that were attached to it.
    CTestWorld m_world;
    CWorldStepClock m_clocks;
    CEntitySkinnedMesh m_mesh;
    CEntityParticleEmitter m_emitter;
    int m_tick = 0;
};

// Returns an empty string for a match, otherwise the first part that differs, which the benchmark
// passes on as its message.
std::string JetDifference(const SJetScene& scene, const CPlainJet& peer)
{
    const CFlamethrower& jet = *CFlamethrower::GetInstance();
    for (int i = 0; i < JetNodes; ++i)
    {
        if (!Near(jet.m_nodes[uint32_t(i)].m_globalPosition, peer.m_global[i]))
            return "node " + std::to_string(i);
        const Quaternion& q = jet.m_bones[uint32_t(i)].m_rotation;
        const Quaternion& p = peer.m_rotations[i];
        if (!Near(q.w, p.w) || !Near(q.x, p.x) || !Near(q.y, p.y) || !Near(q.z, p.z))
            return "bone rotation " + std::to_string(i);
    }
    for (int i = 0; i < JetSamples; ++i)
    {
        // Samples at i / 31, the positions the peer's table holds. The tolerance is ten times
        // wider than for the nodes, as these values have also been through the smoothing and the
        // length tables.
        const Vec3 sample = GCurvesManager.GetValue3D(scene.m_emitter.m_spawnPathId, float(i) / float(JetSamples - 1));
        if (!Near(sample, peer.m_table[i], 1e-3f))
            return "path sample " + std::to_string(i);
    }
    return "";
}

void BM_FlamethrowerUpdate(benchmark::State& state)
{
    SJetScene scene;
    CPlainJet peer;
    // Checked before the first tick, since the scene's tick and JetDifference both use the
    // instance.
    if (!PeerPair::SameResult(state, CFlamethrower::GetSize() == JetNodes, "the jet starts"))
        return;
    // Lag carries over from tick to tick, so the comparison follows 30 steps of swinging. Both
    // sides must advance equally often here to be at the same pose.
    for (int tick = 0; tick < 30; ++tick)
    {
        scene();
        peer();
    }
    const std::string difference = JetDifference(scene, peer);
    if (!PeerPair::SameResult(state, difference.empty(), difference))
        return;
    PeerPair::Run(state, scene, peer, 100);
}
BENCHMARK(BM_FlamethrowerUpdate)->Unit(benchmark::kMicrosecond);

// --- Rain boxes ---

constexpr int RainBoxes = 100;

// Box i of a 10 x 10 grid, turned a little more each, of its own size.
Vec3 RainBoxPosition(int i) { return Vec3(float(i % 10) * 6.0f - 30.0f, float(i / 10) * 6.0f, 0.0f); }
Quaternion RainBoxTurn(int i) { return Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), float(i) * 0.1f); }
// Half extents, as the peer's distance test uses them. Box 7 is 1 + 1 = 2 in X, 1.5 in Y and 1 + 2
// * 0.5 = 2 in Z.
Vec3 RainBoxSize(int i) { return Vec3(1.0f + float(i % 3), 1.5f, 1.0f + float(i % 5) * 0.5f); }

struct SRainBoxScene
{
    SRainBoxScene()
    {
        LookAlongY(m_camera, Vec3(0.0f, -10.0f, 1.0f));
        m_world->m_camera = &m_camera;
        for (int i = 0; i < RainBoxes; ++i)
        {
            auto box = std::make_unique<CEntityRainBox>();
            box->Attach(m_world.Get());
            box->SetLocalTransform(RainBoxPosition(i), RainBoxTurn(i));
            // Refreshes the world matrix now, because the peer copies the matrices as soon as the
            // scene is built.
            GTransformManager->UpdateResursive(box->m_transformId);
            box->m_size = RainBoxSize(i);
            // Each box has its own speed, so records that come out in a different order fail the
            // comparison.
            box->m_fallSpeed = 1.0f + float(i) * 0.01f;
            m_boxes.push_back(std::move(box));
        }
    }
    ~SRainBoxScene()
    {
        // The boxes go while the world and its camera are still there. The render list is global
        // and outlives this scene, so it is emptied as well.
        m_boxes.clear();
        GRender.GetCurrentRenderList().Reset();
        m_world->m_camera = nullptr;
    }
    void operator()() const
    {
        // Without this the list would grow by the boxes' records on each call, and the count check
        // and the timing would both be off.
        GRender.GetCurrentRenderList().m_rainBoxes.Clear();
        for (const auto& box : m_boxes)
            box->GatherRenderListPerChunk(0, 1, Box::Empty());
    }

    CTestWorld m_world;
    CEntityCamera m_camera;
    std::vector<std::unique_ptr<CEntityRainBox>> m_boxes;
};

// The peer: the boxes' world matrices, inverses and settings in arrays.
class CPlainRainBoxes
{
public:
    // Matrices and settings are copied once, after the scene has placed its boxes. The camera is
    // held by reference and its position is read on each call, so the scene must outlive this
    // object.
    explicit CPlainRainBoxes(const SRainBoxScene& scene)
        : m_camera(scene.m_camera)
    {
        for (const auto& box : scene.m_boxes)
        {
            m_world.push_back(GTransformManager->GetWorldMatrix(box->m_transformId));
            m_inverse.push_back(GTransformManager->GetInverseWorldMatrix(box->m_transformId));
            // Converts the box through the constructor of SSettings, which is left non-explicit
            // for this.
            m_settings.push_back(*box);
        }
        // Clearing keeps this capacity, so adding the records doesn't allocate during the timed
        // calls.
        m_records.reserve(RainBoxes);
    }
    void operator()()
    {
        m_records.clear();
        const Vec3 eye = m_camera.GetWorldPosition();
        for (size_t i = 0; i < m_world.size(); ++i)
        {
            const SSettings& box = m_settings[i];
            CRainBoxObject& record = m_records.emplace_back();
            record.m_world = m_world[i];
            record.m_box = m_world[i];
            // Scales the three axis rows and leaves the translation row as it is, so m_box maps a
            // cube from -1 to 1 onto the box.
            record.m_box.SetRow(0, m_world[i].Row(0) * box.m_size.x);
            record.m_box.SetRow(1, m_world[i].Row(1) * box.m_size.y);
            record.m_box.SetRow(2, m_world[i].Row(2) * box.m_size.z);
            record.m_splashIntensity = box.m_splashIntensity;
            record.m_fallIntensity = box.m_fallIntensity;
            record.m_fallSpeed = box.m_fallSpeed;
            record.m_falloffSize = box.m_falloffSize;
            record.m_fallTextureTile = box.m_fallTextureTile;
            record.m_splashTextureTile = box.m_splashTextureTile;
            record.m_size = box.m_size;
            // The inverse is that of the unscaled matrix, so the eye keeps its distances in the
            // box's space and can be compared with the half extents.
            const Vec3 local = m_inverse[i].TransformPoint(eye);
            // How far the eye lies beyond the box on each axis, zero where it is within. With a
            // half extent of 2, a coordinate of 5 gives max(3, -7) = 3 and a coordinate of 1 gives
            // max(-1, -3), raised to 0. The length of the three is the distance to the surface,
            // and zero inside.
            const Vec3 outside = Max(Max(local - box.m_size, -box.m_size - local), Vec3(0.0f, 0.0f, 0.0f));
            record.m_distance = outside.Length();
            record.m_cameraInside = record.m_distance <= CEntityRainBox::CAMERA_INSIDE_DISTANCE;
        }
        benchmark::DoNotOptimize(m_records.data());
    }

    std::vector<CRainBoxObject> m_records;

private:
    // Only the settings of each box, copied.
    struct SSettings
    {
        SSettings(const CEntityRainBox& box)
            : m_size(box.m_size)
            , m_splashIntensity(box.m_splashIntensity)
            , m_fallIntensity(box.m_fallIntensity)
            , m_fallSpeed(box.m_fallSpeed)
            , m_falloffSize(box.m_falloffSize)
            , m_fallTextureTile(box.m_fallTextureTile)
            , m_splashTextureTile(box.m_splashTextureTile)
        {
        }
        Vec3 m_size;
        float m_splashIntensity, m_fallIntensity, m_fallSpeed, m_falloffSize;
        Vec2 m_fallTextureTile, m_splashTextureTile;
    };
    const CEntityCamera& m_camera;
    std::vector<Matrix> m_world;
    std::vector<Matrix> m_inverse;
    std::vector<SSettings> m_settings;
};

bool SameMatrix(const Matrix& a, const Matrix& b)
{
    // Compares the first three columns of each row; the fourth is left out.
    for (int r = 0; r < 4; ++r)
        if (!Near(a.Row(r).Xyz(), b.Row(r).Xyz(), 1e-6f))
            return false;
    return true;
}

std::string RainBoxDifference(const CPlainRainBoxes& peer)
{
    const CRenderList& list = GRender.GetCurrentRenderList();
    // Requires the full 100 records on both sides, so two empty lists don't count as equal, and
    // the indexing below stays in range.
    if (list.m_rainBoxes.Count() != peer.m_records.size() || peer.m_records.size() != size_t(RainBoxes))
        return "record counts " + std::to_string(list.m_rainBoxes.Count()) + " and " +
               std::to_string(peer.m_records.size());
    for (uint32_t i = 0; i < list.m_rainBoxes.Count(); ++i)
    {
        const CRainBoxObject& a = list.m_rainBoxes[i];
        const CRainBoxObject& b = peer.m_records[i];
        // Records are paired by index, so the gather must keep the order of the boxes. Computed
        // values get a tolerance, while the speed and size are plain copies and must match
        // exactly.
        if (!SameMatrix(a.m_box, b.m_box) || !SameMatrix(a.m_world, b.m_world) || !Near(a.m_distance, b.m_distance) ||
            a.m_cameraInside != b.m_cameraInside || a.m_fallSpeed != b.m_fallSpeed || !(a.m_size == b.m_size))
            return "record " + std::to_string(i);
    }
    return "";
}

void BM_RainBoxRecords(benchmark::State& state)
{
    SRainBoxScene scene;
    // Built from the finished scene, then both sides run once so that there are records to
    // compare.
    CPlainRainBoxes peer(scene);
    scene();
    peer();
    const std::string difference = RainBoxDifference(peer);
    if (!PeerPair::SameResult(state, difference.empty(), difference))
        return;
    PeerPair::Run(state, scene, peer, 50);
}
BENCHMARK(BM_RainBoxRecords)->Unit(benchmark::kMicrosecond);
} // namespace
