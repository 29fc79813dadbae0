// Animated skeletons ticked and sampled (items: skeletons): 50 skeletons
// loaded through GHavokRes, skeleton i playing 4 + i % 5 looping clips (1 s
// to 1.7 s, 31 keys, one track per bone, one float track) as animation
// leaves under one blend, leaf c of n weighted 0.9 (c + 1) / (n (n + 1) / 2)
// so that every leaf is active and the reference pose takes the last tenth.
// The engine: Tick then Sample of each CAnimAnimatedSkeleton (the tree's
// weights, the leaves' controls stepped, the kit's blend into the pose).
//
// Against a plain peer: the same local times advanced and wrapped by hand,
// each clip sampled with its own sampleTracks and blended by the same rule
// into the same kind of arrays (locked bones keeping their reference
// translations, as the kit's sampling does); the peer first checks that it
// lands on the engine's poses.
//
// Against itself: clips whose bindings carry an explicit track-to-bone list
// (as imported animations do; here track i still drives bone i) against the
// same clips without the list, at 60 and 120 bones: the list must cost
// nothing per tick.
//
// Each pair runs interleaved in one process (bench/support/PeerPair.h).
#include "bench/platform/havok/PlainPoseBlend.h"
#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kSkeletons = 50;
constexpr int kClips = 8;
constexpr int kFrames = 31;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kTreeWeight = 0.9f;

// The files of one set: a rig of that many bones and its clips, with or
// without explicit track-to-bone lists.
struct SBenchSet
{
    int bones;
    bool explicitList;

    std::string Tag() const { return std::to_string(bones) + (explicitList ? "l" : ""); }
    std::string RigPath() const { return "data\\bench\\rig" + std::to_string(bones); }
    std::string RigName() const { return "BenchRig" + std::to_string(bones); }
    std::string ClipPath(int clip) const { return "data\\bench\\clip" + Tag() + "_" + std::to_string(clip); }
};

int ClipsOf(int skeleton) { return 4 + skeleton % 5; }

float LeafWeight(int clip, int clips) { return kTreeWeight * float(clip + 1) / (0.5f * float(clips * (clips + 1))); }

float StartTime(int skeleton, int clip) { return 0.05f * float(skeleton + clip); }

// The rig and the clips of the set as in-memory kit files.
void BenchAddFiles(const SBenchSet& set)
{
    const int boneCount = set.bones;
    std::vector<KitWriter::SBone> bones;
    for (int bone = 0; bone < boneCount; ++bone)
        bones.push_back({"bone" + std::to_string(bone), bone - 1, {0.0f, 0.0f, 0.1f}});
    const std::string rig = AnimationTest::SkeletonFile(set.RigName().c_str(), bones, {"slot"});
    GFileSystem.SetVirtualFile(String((set.RigPath() + ".hkt").c_str()), rig.data(), uint32_t(rig.size()));
    for (int c = 0; c < kClips; ++c)
    {
        AnimationTest::SClip clip;
        clip.duration = 1.0f + 0.1f * float(c);
        clip.frames = kFrames;
        clip.transformTracks = boneCount;
        clip.floatTracks = 1;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (int bone = 0; bone < boneCount; ++bone)
            {
                const float phase = 0.2f * float(frame) + 0.1f * float(bone + c);
                hkQsTransformf key;
                key.setIdentity();
                key.m_translation.set(0.01f * std::cos(phase), 0.0f, 0.1f);
                key.m_rotation.setAxisAngle(hkVector4f(1, 0, 0), 0.3f * std::sin(phase));
                clip.transforms.push_back(key);
            }
            clip.floats.push_back(float(frame % 7));
        }
        if (set.explicitList)
            for (int bone = 0; bone < boneCount; ++bone)
                clip.trackToBone.push_back(hkInt16(bone));
        const std::string file = AnimationTest::AnimationFile({clip}, set.RigName().c_str());
        GFileSystem.SetVirtualFile(String((set.ClipPath(c) + ".hkt").c_str()), file.data(), uint32_t(file.size()));
    }
}

// The skeletons with their trees, and the clips' resources for the peer.
struct SBenchScene
{
    SBenchSet set;
    std::vector<CAnimAnimatedSkeleton*> skeletons;
    std::vector<CHavokRes*> clips;
    bool ready = true;

    explicit SBenchScene(const SBenchSet& benchSet)
        : set(benchSet)
    {
        BenchAddFiles(set);
        for (int c = 0; c < kClips; ++c)
        {
            CHavokRes* clip = GHavokRes.GetRes(String(set.ClipPath(c).c_str()), 0);
            ready = ready && clip && clip->GetHavokAnimation();
            clips.push_back(clip);
        }
        for (int s = 0; s < kSkeletons && ready; ++s)
        {
            auto* skeleton = new CAnimAnimatedSkeleton(String(set.RigPath().c_str()));
            skeletons.push_back(skeleton);
            ready = skeleton->GetBoneCount() == set.bones;
            auto* blend = new CAnimNodeBlend(skeleton);
            for (int c = 0; c < ClipsOf(s) && ready; ++c)
            {
                auto* leaf = new CAnimNodeAnimation(skeleton, String(set.ClipPath(c).c_str()), true);
                ready = leaf->GetAnimation() != nullptr;
                leaf->SetWeight(LeafWeight(c, ClipsOf(s)));
                leaf->SetProgress(StartTime(s, c));
                blend->AddChild(leaf);
            }
            skeleton->SetBlendTreeRoot(blend);
        }
    }
    ~SBenchScene()
    {
        for (CAnimAnimatedSkeleton* skeleton : skeletons)
            delete skeleton;
        for (CHavokRes* clip : clips)
            if (clip)
                clip->RemoveRef(0);
    }

    void Step()
    {
        for (CAnimAnimatedSkeleton* skeleton : skeletons)
        {
            skeleton->Tick(kStep);
            skeleton->Sample(nullptr, false);
        }
    }
};

// The plain loop's state: the local times and the poses it writes.
struct SPlainScene
{
    int boneCount;
    const hkaSkeleton* skeleton = nullptr;
    std::vector<const hkaAnimation*> clips;
    std::vector<std::vector<float>> times;
    std::vector<hkArray<hkQsTransformf>> poses;
    std::vector<float> floats;
    hkArray<hkQsTransformf> sampled;
    std::vector<float> boneWeights;

    explicit SPlainScene(const SBenchScene& scene)
        : boneCount(scene.set.bones)
        , skeleton(scene.skeletons[0]->GetHavokSkeleton())
        , times(kSkeletons)
        , poses(kSkeletons)
        , floats(kSkeletons)
        , boneWeights(scene.set.bones)
    {
        for (CHavokRes* clip : scene.clips)
            clips.push_back(clip->GetHavokAnimation());
        for (int s = 0; s < kSkeletons; ++s)
        {
            for (int c = 0; c < ClipsOf(s); ++c)
                times[s].push_back(StartTime(s, c));
            poses[s].setSize(boneCount);
        }
        sampled.setSize(boneCount);
    }

    void Step()
    {
        const hkQsTransformf* reference = skeleton->m_referencePose.begin();
        const float referenceFloat = skeleton->m_referenceFloats[0];
        for (int s = 0; s < kSkeletons; ++s)
        {
            hkQsTransformf* pose = poses[s].begin();
            PlainPoseBlend::Clear(pose, boneWeights.data(), boneCount);
            float value = 0.0f;
            float valueWeight = 0.0f;
            for (int c = 0; c < ClipsOf(s); ++c)
            {
                const hkaAnimation& clip = *clips[c];
                float& time = times[s][c];
                time += kStep;
                if (time > clip.m_duration)
                    time = std::fmax(0.0f, time - std::trunc(time / clip.m_duration) * clip.m_duration);
                float sampledFloat = 0.0f;
                clip.sampleTracks(time, sampled.begin(), &sampledFloat);
                const float weight = LeafWeight(c, ClipsOf(s));
                for (int bone = 0; bone < boneCount; ++bone)
                {
                    PlainPoseBlend::Add(pose[bone], sampled[bone], weight);
                    boneWeights[bone] += weight;
                }
                value += weight * sampledFloat;
                valueWeight += weight;
            }
            PlainPoseBlend::Finish(pose, boneWeights.data(), reference, boneCount);
            for (int bone = 0; bone < boneCount; ++bone)
                if (skeleton->m_bones[bone].m_lockTranslation)
                    pose[bone].m_translation = reference[bone].m_translation;
            floats[s] = valueWeight < 1.0f ? value + (1.0f - valueWeight) * referenceFloat : value / valueWeight;
        }
    }

    // Every bone and float slot within 1e-4 of the engine's skeletons.
    bool Matches(const SBenchScene& scene) const
    {
        for (int s = 0; s < kSkeletons; ++s)
        {
            const hkaPose& pose = *scene.skeletons[s]->GetPose();
            const hkArray<hkQsTransformf>& engine = pose.getSyncedPoseLocalSpace();
            if (std::fabs(pose.getFloatSlotValues()[0] - floats[s]) > 1e-4f)
                return false;
            for (int bone = 0; bone < boneCount; ++bone)
                for (int i = 0; i < 4; ++i)
                {
                    const hkQsTransformf& a = engine[bone];
                    const hkQsTransformf& b = poses[s][bone];
                    const float dq = std::fabs(a.m_rotation.m_vec(i) - b.m_rotation.m_vec(i));
                    const float dt = i < 3 ? std::fabs(a.m_translation(i) - b.m_translation(i)) : 0.0f;
                    const float ds = i < 3 ? std::fabs(a.m_scale(i) - b.m_scale(i)) : 0.0f;
                    if (dq > 1e-4f || dt > 1e-4f || ds > 1e-4f)
                        return false;
                }
        }
        return true;
    }
};

// Whether two scenes' skeletons hold the same poses and float slots.
bool SamePoses(const SBenchScene& a, const SBenchScene& b)
{
    for (size_t s = 0; s < a.skeletons.size(); ++s)
    {
        const hkaPose& poseA = *a.skeletons[s]->GetPose();
        const hkaPose& poseB = *b.skeletons[s]->GetPose();
        if (poseA.getFloatSlotValues()[0] != poseB.getFloatSlotValues()[0])
            return false;
        const hkArray<hkQsTransformf>& localA = poseA.getSyncedPoseLocalSpace();
        const hkArray<hkQsTransformf>& localB = poseB.getSyncedPoseLocalSpace();
        for (int bone = 0; bone < localA.getSize(); ++bone)
            for (int i = 0; i < 4; ++i)
                if (localA[bone].m_rotation.m_vec(i) != localB[bone].m_rotation.m_vec(i) ||
                    localA[bone].m_translation(i) != localB[bone].m_translation(i))
                    return false;
    }
    return true;
}

// The engine's skeletons against the plain loop.
void BM_EngineAnimatedSkeletonsVsPlainLoop(benchmark::State& state)
{
    SBenchScene scene({60, false});
    if (!scene.ready)
    {
        state.SkipWithError("the bench rig or its clips do not load");
        return;
    }
    SPlainScene plain(scene);
    for (int step = 0; step < 90; ++step)
    {
        scene.Step();
        plain.Step();
    }
    if (!PeerPair::SameResult(state, plain.Matches(scene), "the plain loop does not land on the engine's poses"))
        return;
    PeerPair::Run(
        state, [&] { scene.Step(); }, [&] { plain.Step(); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkeletons);
}
BENCHMARK(BM_EngineAnimatedSkeletonsVsPlainLoop)->Unit(benchmark::kMicrosecond);

// Bindings with an explicit track-to-bone list against the same clips
// without it (state.range(0) bones).
void BM_ExplicitTrackListVsImplicit(benchmark::State& state)
{
    const int bones = int(state.range(0));
    SBenchScene listed({bones, true});
    SBenchScene implicit({bones, false});
    if (!listed.ready || !implicit.ready)
    {
        state.SkipWithError("the bench rig or its clips do not load");
        return;
    }
    for (int step = 0; step < 90; ++step)
    {
        listed.Step();
        implicit.Step();
    }
    if (!PeerPair::SameResult(state, SamePoses(listed, implicit), "the listed clips do not give the same poses"))
        return;
    PeerPair::Run(
        state, [&] { listed.Step(); }, [&] { implicit.Step(); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkeletons);
}
BENCHMARK(BM_ExplicitTrackListVsImplicit)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);
} // namespace
