// The clips of the humanoid, the camera rig, the mounted gun and the
// animated system, and the camera's and the gun's rigs: every key is a pose
// computed from the clip's time (swings of the bones about one axis each,
// the rest at the reference pose), sampled 30 times a second with both ends
// keyed, so a looping clip's last key equals its first.
#include "tools/kitwriter/KitWriter.h"

#include "platform/havok/KitAnimationContainer.h"

#include <cmath>
#include <functional>

namespace KitWriter
{
namespace
{
constexpr float Pi = 3.14159265f;
constexpr float KeysPerSecond = 30.0f;

// Bones of MakeHumanoid.
enum EHumanoidBone
{
    ROOT = 0,
    PELVIS = 1,
    SPINE1 = 2,
    SPINE2 = 3,
    NECK = 4,
    L_CLAVICLE = 6,
    L_UPPERARM = 7,
    L_FOREARM = 8,
    R_CLAVICLE = 10,
    R_UPPERARM = 11,
    R_FOREARM = 12,
    R_HAND = 13,
    L_THIGH = 14,
    L_CALF = 15,
    R_THIGH = 17,
    R_CALF = 18
};

// What a clip's keys are made from: the local pose (starting at the
// reference pose) and the float tracks at a time, and the root's motion
// since time 0.
struct SClipKeys
{
    float duration = 1.0f;
    std::vector<int> bones; // the tracks' bones; empty: every bone, in order
    int floatTracks = 0;
    std::function<void(float t, std::vector<hkQsTransformf>& pose, std::vector<float>& floats)> poseAt;
    std::function<void(float t, hkQsTransformf& motion)> motionAt; // may be empty
};

void Swing(hkQsTransformf& local, float x, float y, float z, float angle)
{
    local.m_rotation.setAxisAngle(hkVector4f(x, y, z), angle);
}

hkaAnimation* MakeClipAnimation(const hkaSkeleton& skeleton, const SClipKeys& keys)
{
    const int bones = skeleton.m_bones.getSize();
    auto* animation = new hkaAnimation();
    animation->m_duration = keys.duration;
    animation->m_numberOfTransformTracks = keys.bones.empty() ? bones : int(keys.bones.size());
    animation->m_numberOfFloatTracks = keys.floatTracks;
    animation->m_numFrames = int(std::lround(keys.duration * KeysPerSecond)) + 1;
    std::vector<hkQsTransformf> pose(bones);
    std::vector<float> floats(keys.floatTracks);
    for (int frame = 0; frame < animation->m_numFrames; ++frame)
    {
        const float t = keys.duration * float(frame) / float(animation->m_numFrames - 1);
        for (int bone = 0; bone < bones; ++bone)
            pose[bone] = skeleton.m_referencePose[bone];
        keys.poseAt(t, pose, floats);
        for (int track = 0; track < animation->m_numberOfTransformTracks; ++track)
            animation->m_transforms.pushBack(pose[keys.bones.empty() ? track : keys.bones[track]]);
        for (float value : floats)
            animation->m_floats.pushBack(value);
        if (keys.motionAt)
        {
            hkQsTransformf motion;
            motion.setIdentity();
            keys.motionAt(t, motion);
            animation->m_extractedMotion.pushBack(motion);
        }
    }
    return animation;
}

SClipKeys IdleKeys()
{
    SClipKeys keys;
    keys.duration = 2.0f;
    keys.bones = {SPINE1, SPINE2, NECK, L_CLAVICLE, R_CLAVICLE};
    keys.poseAt = [](float t, std::vector<hkQsTransformf>& pose, std::vector<float>&)
    {
        const float breath = std::sin(Pi * t);
        Swing(pose[SPINE1], 1, 0, 0, 0.03f * breath);
        Swing(pose[SPINE2], 1, 0, 0, 0.02f * breath);
        Swing(pose[NECK], 1, 0, 0, -0.03f * breath);
        Swing(pose[L_CLAVICLE], 0, 1, 0, -0.05f * breath);
        Swing(pose[R_CLAVICLE], 0, 1, 0, 0.05f * breath);
    };
    return keys;
}

// Walk and run: legs swing about x against each other, arms about z against
// the legs, the pelvis bobs twice a cycle.
SClipKeys StrideKeys(float duration, float swing, float lean)
{
    SClipKeys keys;
    keys.duration = duration;
    keys.poseAt = [=](float t, std::vector<hkQsTransformf>& pose, std::vector<float>& floats)
    {
        const float phase = 2.0f * Pi * t / duration;
        const float s = std::sin(phase);
        Swing(pose[L_THIGH], 1, 0, 0, swing * s);
        Swing(pose[R_THIGH], 1, 0, 0, -swing * s);
        Swing(pose[L_CALF], 1, 0, 0, -0.5f * swing * (1.0f - std::cos(phase)));
        Swing(pose[R_CALF], 1, 0, 0, -0.5f * swing * (1.0f + std::cos(phase)));
        Swing(pose[L_UPPERARM], 0, 0, 1, -0.6f * swing * s);
        Swing(pose[R_UPPERARM], 0, 0, 1, -0.6f * swing * s);
        Swing(pose[SPINE1], 1, 0, 0, lean);
        pose[PELVIS].m_translation(2) += 0.03f * std::cos(2.0f * phase);
        for (std::size_t i = 0; i < floats.size(); ++i)
            floats[i] = 0.5f + (i == 0 ? 0.5f : -0.5f) * s;
    };
    return keys;
}

// A quarter turn on the spot: to the left (+z) for side 1, to the right for -1.
SClipKeys TurnKeys(float side)
{
    SClipKeys keys;
    keys.duration = 1.0f;
    keys.poseAt = [side](float t, std::vector<hkQsTransformf>& pose, std::vector<float>&)
    {
        const float step = side * std::sin(2.0f * Pi * t);
        Swing(pose[L_THIGH], 1, 0, 0, 0.3f * step);
        Swing(pose[R_THIGH], 1, 0, 0, -0.3f * step);
    };
    keys.motionAt = [side](float t, hkQsTransformf& motion) { Swing(motion, 0, 0, 1, side * 0.5f * Pi * t); };
    return keys;
}

// The right arm rises (first) and waves (second).
SClipKeys ArmKeys(bool wave)
{
    SClipKeys keys;
    keys.duration = wave ? 2.0f : 1.0f;
    keys.bones = {R_CLAVICLE, R_UPPERARM, R_FOREARM, R_HAND};
    keys.poseAt = [wave](float t, std::vector<hkQsTransformf>& pose, std::vector<float>&)
    {
        Swing(pose[R_UPPERARM], 0, 1, 0, wave ? 1.2f : 1.2f * t);
        if (wave)
            Swing(pose[R_FOREARM], 0, 0, 1, 0.5f * std::sin(2.0f * Pi * t));
    };
    return keys;
}

bool HumanoidClipKeys(const std::string& name, std::vector<SClipKeys>& clips)
{
    if (name == "idle")
        clips = {IdleKeys()};
    else if (name == "walk")
    {
        clips = {StrideKeys(1.0f, 0.4f, 0.0f)};
        clips[0].floatTracks = 2;
        clips[0].motionAt = [](float t, hkQsTransformf& motion) { motion.m_translation.set(0.0f, 1.4f * t, 0.0f); };
    }
    else if (name == "run")
        clips = {StrideKeys(0.6f, 0.8f, 0.2f)};
    else if (name == "turn")
        clips = {TurnKeys(1.0f)};
    else if (name == "turnright")
        clips = {TurnKeys(-1.0f)};
    else if (name == "chain")
        clips = {ArmKeys(false), ArmKeys(true)};
    return !clips.empty();
}
// A file of one animation container: the clips sampled over the skeleton
// of those bones, then a binding of each to the skeleton's name.
hkResource* MakeClipFile(const char* skeletonName, const std::vector<SBone>& bones, const std::vector<SClipKeys>& clips)
{
    hkaSkeleton* skeleton = MakeSkeleton(skeletonName, bones);
    auto* container = new hkaAnimationContainer();
    for (const SClipKeys& clip : clips)
    {
        hkaAnimation* animation = MakeClipAnimation(*skeleton, clip);
        container->addAnimation(animation);
        animation->removeReference();
    }
    for (std::size_t i = 0; i < clips.size(); ++i)
    {
        auto* binding = new hkaAnimationBinding();
        binding->m_originalSkeletonName = skeletonName;
        binding->setAnimation(container->m_animations[int(i)]);
        for (int bone : clips[i].bones)
            binding->m_transformTrackToBoneIndices.pushBack(static_cast<hkInt16>(bone));
        container->addBinding(binding);
        binding->removeReference();
    }
    skeleton->removeReference();
    auto* resource = new hkResource();
    resource->adoptObject("Animation Container", container);
    return resource;
}

// Bones of the camera rig. Sampling keeps every bone's translation but the
// root's, so the layers move the eye by turning their bones: the movement
// bone is a pivot a stride's length behind the eye (cam_eye, at the rig's
// origin at rest), so a small nod or sway of it lifts or shifts the eye.
enum ECameraBone
{
    CAM_ROOT = 0,
    CAM_SHAKE = 1,
    CAM_ROLL = 2,
    CAM_MOVE = 3,
    CAM_EYE = 4
};
constexpr float CameraPivotBehind = 2.0f;

const std::vector<SBone>& CameraBones()
{
    static const std::vector<SBone> bones = {{"cam_root", -1, {0, 0, 0}},
                                             {"cam_shake", CAM_ROOT, {0, 0, 0}},
                                             {"cam_roll", CAM_SHAKE, {0, 0, 0}},
                                             {"cam_move", CAM_ROLL, {0, -CameraPivotBehind, 0}},
                                             {"cam_eye", CAM_MOVE, {0, CameraPivotBehind, 0}}};
    return bones;
}

// One bone's track: a turn about an axis and a shift, both from the time.
SClipKeys CameraKeys(float duration, int bone, std::function<void(float t, hkQsTransformf& local)> move)
{
    SClipKeys keys;
    keys.duration = duration;
    keys.bones = {bone};
    keys.poseAt = [bone, move](float t, std::vector<hkQsTransformf>& pose, std::vector<float>&)
    { move(t, pose[bone]); };
    return keys;
}

bool CameraClipKeys(const std::string& name, SClipKeys& keys)
{
    if (name == "idle")
        keys = CameraKeys(1.0f, CAM_ROOT, [](float, hkQsTransformf&) {});
    else if (name == "shake_blast")
        keys = CameraKeys(0.5f, CAM_SHAKE,
                          [](float t, hkQsTransformf& local)
                          {
                              const float s = std::sin(8.0f * Pi * t);
                              local.m_rotation.setAxisAngle(hkVector4f(0.6f, 0.0f, 0.8f), 0.05f * s);
                              local.m_translation.set(0.02f * s, 0.0f, 0.03f * std::sin(12.0f * Pi * t));
                          });
    else if (name == "shake_rumble")
        keys =
            CameraKeys(1.0f, CAM_SHAKE,
                       [](float t, hkQsTransformf& local) { Swing(local, 1, 0, 0, 0.01f * std::sin(4.0f * Pi * t)); });
    else if (name == "roll_left" || name == "roll_right")
    {
        const float angle = name == "roll_left" ? -0.3f : 0.3f;
        keys = CameraKeys(1.0f, CAM_ROLL, [angle](float, hkQsTransformf& local) { Swing(local, 0, 1, 0, angle); });
    }
    else if (name == "bob")
        // Two steps a second: the eye rises and falls 3 cm with each step
        // (a nod of the pivot about x) and sways 2 cm to each side once a
        // stride (a turn about z).
        keys = CameraKeys(1.0f, CAM_MOVE,
                          [](float t, hkQsTransformf& local)
                          {
                              const float nod = 0.03f / CameraPivotBehind * std::sin(4.0f * Pi * t);
                              const float sway = 0.02f / CameraPivotBehind * std::sin(2.0f * Pi * t);
                              const float angle = std::sqrt(nod * nod + sway * sway);
                              if (angle > 0.0f)
                                  Swing(local, nod / angle, 0.0f, -sway / angle, angle);
                          });
    else
        return false;
    return true;
}

// The gun's bones and its clips' keys: the barrel's track and the control
// track, both from the time.
enum EGunBone
{
    GUN_ROOT = 0,
    GUN_BARREL = 1
};

const std::vector<SBone>& GunBones()
{
    static const std::vector<SBone> bones = {{"root", -1, {0, 0, 0}}, {"barrel", GUN_ROOT, {0, 0, 1.1f}}};
    return bones;
}

SClipKeys GunKeys(float duration, std::function<float(float t)> control, float kick = 0.0f)
{
    SClipKeys keys;
    keys.duration = duration;
    keys.bones = {GUN_BARREL};
    keys.floatTracks = 1;
    keys.poseAt = [=](float t, std::vector<hkQsTransformf>& pose, std::vector<float>& floats)
    {
        pose[GUN_BARREL].m_translation(1) -= kick * std::sin(Pi * t / duration);
        floats[0] = control(t);
    };
    return keys;
}

bool GunClipKeys(const std::string& name, SClipKeys& keys)
{
    if (name == "idle")
        keys = GunKeys(2.0f, [](float) { return 0.0f; });
    else if (name == "mount")
        keys = GunKeys(1.0f, [](float t) { return t; });
    else if (name == "aim")
        keys = GunKeys(1.0f, [](float) { return 1.0f; });
    else if (name == "fire")
        keys = GunKeys(
            0.5f, [](float) { return 1.0f; }, 0.1f);
    else if (name == "dismount")
        keys = GunKeys(1.0f, [](float t) { return 1.0f - t; });
    else
        return false;
    return true;
}

// The animated system's clips: the door on its hinge, the platform on its
// pivot.
enum EAnimatedBone
{
    SYS_HINGE = 1,
    SYS_PIVOT = 3,
    SYS_PLATFORM = 4
};

SClipKeys HingeKeys(float duration, std::function<float(float t)> angle)
{
    SClipKeys keys;
    keys.duration = duration;
    keys.bones = {SYS_HINGE};
    keys.poseAt = [angle](float t, std::vector<hkQsTransformf>& pose, std::vector<float>&)
    { Swing(pose[SYS_HINGE], 0, 0, 1, angle(t)); };
    return keys;
}

SClipKeys PlatformKeys(float duration, float swing)
{
    SClipKeys keys;
    keys.duration = duration;
    keys.bones = {SYS_PIVOT, SYS_PLATFORM};
    keys.poseAt = [=](float t, std::vector<hkQsTransformf>& pose, std::vector<float>&)
    { Swing(pose[SYS_PIVOT], 1, 0, 0, swing * std::sin(2.0f * Pi * t / duration)); };
    return keys;
}

bool DoorClipKeys(const std::string& name, SClipKeys& keys)
{
    if (name == "closed")
        keys = HingeKeys(1.0f, [](float) { return 0.0f; });
    else if (name == "open")
        keys = HingeKeys(1.0f, [](float) { return 1.5f; });
    else if (name == "slam")
        keys = HingeKeys(0.5f, [](float t) { return 1.5f * (1.0f - 2.0f * t); });
    else if (name == "still")
        keys = PlatformKeys(1.0f, 0.0f);
    else if (name == "swing")
        keys = PlatformKeys(2.0f, 0.4f);
    else
        return false;
    return true;
}

// A rig file: the skeleton, and an animation container holding it.
hkResource* MakeRigFile(hkaSkeleton* skeleton, const char* name)
{
    auto* container = new hkaAnimationContainer();
    container->addSkeleton(skeleton);
    auto* resource = new hkResource();
    resource->adoptObject(name, skeleton);
    resource->adoptObject("Animation Container", container);
    return resource;
}
} // namespace

hkResource* MakeHumanoidClip(const std::string& name)
{
    std::vector<SClipKeys> clips;
    if (!HumanoidClipKeys(name, clips))
        return nullptr;
    const SSceneFile humanoid = MakeHumanoid();
    return MakeClipFile(humanoid.skeleton.c_str(), humanoid.bones, clips);
}

hkResource* MakeCameraFixture(const std::string& name)
{
    if (name == "camera")
        return MakeRigFile(MakeSkeleton("Camera", CameraBones()), "Camera");
    SClipKeys keys;
    if (name.rfind("camera_", 0) != 0 || !CameraClipKeys(name.substr(7), keys))
        return nullptr;
    return MakeClipFile("Camera", CameraBones(), {keys});
}

hkResource* MakeGunFixture(const std::string& name)
{
    if (name == "gun")
    {
        hkaSkeleton* skeleton = MakeSkeleton("Gun", GunBones());
        skeleton->m_floatSlots.pushBack("PlayerControl");
        skeleton->m_referenceFloats.pushBack(0.0f);
        return MakeRigFile(skeleton, "Gun");
    }
    SClipKeys keys;
    if (name.rfind("gun_", 0) != 0 || !GunClipKeys(name.substr(4), keys))
        return nullptr;
    return MakeClipFile("Gun", GunBones(), {keys});
}

hkResource* MakeDoorClip(const std::string& name)
{
    SClipKeys keys;
    if (name.rfind("door_", 0) != 0 || !DoorClipKeys(name.substr(5), keys))
        return nullptr;
    return MakeClipFile("AnimatedRig", AnimatedSystemBones(), {keys});
}
} // namespace KitWriter
