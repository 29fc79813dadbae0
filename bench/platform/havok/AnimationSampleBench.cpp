// Skeletons stepped and sampled per second (items per second): 50 skeletons
// of 60 bones, skeleton i playing 4 + i % 5 looping clips (1 s to 1.7 s, 31
// keys, one track per bone, one float track) at weights that add up to 1.
// The kit: stepDeltaTime and sampleAndCombineAnimations of each
// hkaAnimatedSkeleton. The plain peer: the same local times advanced and
// wrapped by hand, each clip's keys read straight from its arrays,
// interpolated and blended by the same rule into arrays of its own. Both
// run 1/60 s steps in one process, interleaved, after a check that they
// land on the same poses.
#include "bench/platform/havok/PlainPoseBlend.h"
#include "bench/support/PeerPair.h"
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitAnimationControl.h"
#include "tools/kitwriter/KitWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kSkeletons = 50;
constexpr int kBones = 60;
// 31 keys bound 30 intervals, spread evenly over a clip's duration whatever its length, which is
// why the peer scales by kFrames - 1.
constexpr int kFrames = 31;
constexpr float kStep = 1.0f / 60.0f;

// Gives 4 to 8, so an index below it stays inside the scene's 8 clips; skeleton 4 plays all of
// them. Raising the range needs more clips in SBenchScene.
int ClipsOf(int skeleton) { return 4 + skeleton % 5; }

struct SBenchScene
{
    // The scene keeps one reference to this and to each entry of clips and animated, and gives
    // them back in its destructor.
    hkaSkeleton* skeleton = nullptr;
    std::vector<hkaAnimationBinding*> clips; // 8 of them
    std::vector<hkaAnimatedSkeleton*> animated;
    std::vector<hkArray<hkQsTransformf>> poses;
    std::vector<hkArray<hkReal>> floats;

    SBenchScene()
    {
        std::vector<KitWriter::SBone> bones;
        for (int bone = 0; bone < kBones; ++bone)
            bones.push_back({"bone" + std::to_string(bone), bone - 1, {0.0f, 0.0f, 0.1f}});
        skeleton = KitWriter::MakeSkeleton("Bench", bones);
        // The slot's reference value of 0 is the same 0.0f the peer blends towards when its float
        // weights add up to less than 1.
        skeleton->m_floatSlots.pushBack("slot");
        skeleton->m_referenceFloats.pushBack(0.0f);
        for (int c = 0; c < 8; ++c)
        {
            auto* clip = new hkaAnimation();
            clip->m_duration = 1.0f + 0.1f * float(c);
            clip->m_numberOfTransformTracks = kBones;
            clip->m_numberOfFloatTracks = 1;
            clip->m_numFrames = kFrames;
            // Keys go in frame by frame, all 60 bones of one frame before the next, so bone b of
            // frame f sits at f * kBones + b. The peer's pointer arithmetic in Step relies on this
            // layout.
            for (int frame = 0; frame < kFrames; ++frame)
            {
                for (int bone = 0; bone < kBones; ++bone)
                {
                    // Translation and scale stay those of the reference pose in every key; only
                    // the rotation changes with frame, bone and clip.
                    hkQsTransformf key = skeleton->m_referencePose[bone];
                    const float angle = 0.3f * std::sin(0.2f * float(frame) + 0.1f * float(bone + c));
                    key.m_rotation.setAxisAngle(hkVector4f(1, 0, 0), angle);
                    clip->m_transforms.pushBack(key);
                }
                clip->m_floats.pushBack(float(frame % 7));
            }
            auto* binding = new hkaAnimationBinding();
            binding->m_originalSkeletonName = "Bench";
            binding->setAnimation(clip);
            // The binding holds the clip from here on, and the peer reads it back through
            // getAnimation, so the reference left from new is dropped.
            clip->removeReference();
            clips.push_back(binding);
        }
        for (int s = 0; s < kSkeletons; ++s)
        {
            auto* one = new hkaAnimatedSkeleton(skeleton);
            for (int c = 0; c < ClipsOf(s); ++c)
            {
                auto* control = new hkaDefaultAnimationControl(clips[c]);
                // Equal shares: skeleton 2 plays 6 clips at 1/6 each. The peer computes the same
                // weight in Step, so the two must change together.
                control->m_masterWeight = 1.0f / float(ClipsOf(s));
                // The peer has no ease curve, so the control has to count in full from the first
                // step; an ease-in of zero length does that.
                control->easeIn(0.0f);
                // The start can lie past the clip's end: skeleton 49 starts clip 7 at 2.8 s,
                // though it lasts 1.7 s. The peer's constructor repeats this formula.
                control->m_localTime = 0.05f * float(s + c);
                one->addAnimationControl(control);
                control->removeReference();
            }
            animated.push_back(one);
            poses.emplace_back();
            // Sampling writes through the bare pointer from begin(), so the array must have its
            // full size beforehand.
            poses.back().setSize(kBones);
            floats.emplace_back();
            floats.back().setSize(1);
        }
    }
    ~SBenchScene()
    {
        for (hkaAnimatedSkeleton* one : animated)
            one->removeReference();
        for (hkaAnimationBinding* binding : clips)
            binding->removeReference();
        skeleton->removeReference();
    }
};

// The kit's side: every skeleton stepped and sampled into the scene's poses.
void KitStep(SBenchScene& scene)
{
    for (int s = 0; s < kSkeletons; ++s)
    {
        scene.animated[s]->stepDeltaTime(kStep);
        scene.animated[s]->sampleAndCombineAnimations(scene.poses[s].begin(), scene.floats[s].begin());
    }
    benchmark::DoNotOptimize(scene.poses[kSkeletons - 1][kBones - 1].m_rotation.m_vec(0));
}

// The plain peer: the same clips, local times and weights, by hand, into
// poses of its own.
struct SPlainSampler
{
    // Only the clips and the reference pose are read from here; the local times are the peer's
    // own. The scene must outlive the sampler.
    const SBenchScene& scene;
    std::vector<std::vector<float>> times;
    std::vector<hkArray<hkQsTransformf>> poses;
    std::vector<float> floats;
    // Scratch space shared by all skeletons, cleared at the start of each one's blend.
    std::vector<float> boneWeights;

    explicit SPlainSampler(const SBenchScene& benchScene)
        : scene(benchScene)
        , times(kSkeletons)
        , poses(kSkeletons)
        , floats(kSkeletons)
        , boneWeights(kBones)
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            for (int c = 0; c < ClipsOf(s); ++c)
                times[s].push_back(0.05f * float(s + c));
            poses[s].setSize(kBones);
        }
    }

    void Step()
    {
        const hkQsTransformf* reference = scene.skeleton->m_referencePose.begin();
        for (int s = 0; s < kSkeletons; ++s)
        {
            hkQsTransformf* pose = poses[s].begin();
            PlainPoseBlend::Clear(pose, boneWeights.data(), kBones);
            float value = 0.0f;
            float valueWeight = 0.0f;
            const float weight = 1.0f / float(ClipsOf(s));
            for (int c = 0; c < ClipsOf(s); ++c)
            {
                const hkaAnimation& clip = *scene.clips[c]->getAnimation();
                float& time = times[s][c];
                time += kStep;
                // Removes all whole loops at once: 2.8 s plus a step is 2.817 s, and in a 1.7 s
                // clip that becomes 1.117 s. A time exactly at the duration is left there and
                // samples the last key.
                if (time > clip.m_duration)
                    time -= std::trunc(time / clip.m_duration) * clip.m_duration;
                const float at = time / clip.m_duration * float(kFrames - 1);
                // At 0.52 s in a 1.5 s clip, at is 10.4, giving frame 10 and t 0.4. At the very
                // end at is 30; the cap makes that frame 29 with t 1, so the row after it still
                // exists.
                const int frame = std::min(int(at), kFrames - 2);
                const float t = at - float(frame);
                const hkQsTransformf* a = clip.m_transforms.begin() + frame * kBones;
                const hkQsTransformf* b = a + kBones;
                for (int bone = 0; bone < kBones; ++bone)
                {
                    hkQsTransformf key;
                    key.m_translation.setInterpolate(a[bone].m_translation, b[bone].m_translation, t);
                    key.m_scale.setInterpolate(a[bone].m_scale, b[bone].m_scale, t);
                    // Opposite quaternions are the same rotation, so a negative dot product flips
                    // the second key to blend along the shorter arc.
                    const float sign = a[bone].m_rotation.m_vec.dot4(b[bone].m_rotation.m_vec) < 0.0f ? -t : t;
                    for (int i = 0; i < 4; ++i)
                        key.m_rotation.m_vec(i) =
                            a[bone].m_rotation.m_vec(i) * (1.0f - t) + b[bone].m_rotation.m_vec(i) * sign;
                    // A linear mix of two different unit quaternions is shorter than 1, so it is
                    // brought back to unit length before it is weighted in.
                    key.m_rotation.normalize();
                    PlainPoseBlend::Add(pose[bone], key, weight);
                    boneWeights[bone] += weight;
                }
                value += weight * (clip.m_floats[frame] * (1.0f - t) + clip.m_floats[frame + 1] * t);
                valueWeight += weight;
            }
            PlainPoseBlend::Finish(pose, boneWeights.data(), reference, kBones);
            // Six weights of 1/6 may add up to slightly off 1 in floats, so either branch can run:
            // a shortfall is filled with the slot's reference value 0, anything else is divided
            // out.
            floats[s] = valueWeight < 1.0f ? value + (1.0f - valueWeight) * 0.0f : value / valueWeight;
        }
        benchmark::DoNotOptimize(poses[kSkeletons - 1][kBones - 1].m_rotation.m_vec(0));
    }
};

// Whether both sides hold the same poses, to rounding.
bool SamePoses(const SBenchScene& scene, const SPlainSampler& plain, std::string& where)
{
    // An absolute bound for each component, needed because the two sides round differently over
    // many steps.
    constexpr float kTolerance = 1e-4f;
    for (int s = 0; s < kSkeletons; ++s)
    {
        for (int bone = 0; bone < kBones; ++bone)
        {
            const hkQsTransformf& a = scene.poses[s][bone];
            const hkQsTransformf& b = plain.poses[s][bone];
            for (int i = 0; i < 4; ++i)
            {
                // q and -q are one rotation.
                const float dot = a.m_rotation.m_vec.dot4(b.m_rotation.m_vec);
                // With a negative dot product the sum is the difference to the negated quaternion,
                // so equal rotations of opposite sign give about 0.
                const float rotation = dot < 0.0f ? a.m_rotation.m_vec(i) + b.m_rotation.m_vec(i)
                                                  : a.m_rotation.m_vec(i) - b.m_rotation.m_vec(i);
                if (std::fabs(rotation) > kTolerance || std::fabs(a.m_translation(i) - b.m_translation(i)) > kTolerance)
                {
                    where = "skeleton " + std::to_string(s) + " bone " + std::to_string(bone);
                    return false;
                }
            }
        }
        if (std::fabs(scene.floats[s][0] - plain.floats[s]) > kTolerance)
        {
            where = "float slot of skeleton " + std::to_string(s);
            return false;
        }
    }
    return true;
}

// The kit against the plain loop, interleaved; both first run 90 steps from
// the same times and must land on the same poses.
void BM_KitAnimatedSkeletonsVsPlainLoop(benchmark::State& state)
{
    SBenchScene scene;
    SPlainSampler plain(scene);
    // 90 steps are 1.5 s, enough for every clip to wrap on every skeleton that plays it: clip 7 on
    // skeleton 4 goes from 0.55 s to 2.05 s, past its 1.7 s. The check thus covers looping too.
    // Both sides must take the same number of steps, as each keeps its own times.
    for (int step = 0; step < 90; ++step)
    {
        KitStep(scene);
        plain.Step();
    }
    std::string where;
    if (!PeerPair::SameResult(state, SamePoses(scene, plain, where), where))
        return;
    PeerPair::Run(
        state, [&] { KitStep(scene); }, [&] { plain.Step(); });
    state.SetItemsProcessed(state.iterations() * kSkeletons);
}
BENCHMARK(BM_KitAnimatedSkeletonsVsPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace
