// The cutscene tree's camera drive and its posed first frames.
#include "engine/blendtree/BlendTreeCutscene.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"

namespace
{
constexpr float DegreesToRadians = 0.017453292f;
// A fade this close to full is drawn fully black.
constexpr float FullFadeFrom = 0.99f;
// The tiny step that poses the first frame of a new animation.
constexpr float PoseStep = 0.00001f;
} // namespace

bool CCutsceneBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                    CDefinitionContext& context)
{
    if (!CSimplifiedBlendTreeControllerDefinition::ReadDefinitionInternal(table, context))
        return false;
    // The tracks are looked up by name once, here, so that each update can read them by index.
    m_fadeTrack = m_skeleton ? m_skeleton->GetFloatTrackIndex("Fade") : -1;
    m_fovTrack = m_skeleton ? m_skeleton->GetFloatTrackIndex("FOV") : -1;
    return true;
}

float CCutsceneBlendTreeController::ReadTrack(int index) const
{
    return index >= 0 && m_skeleton ? m_skeleton->GetFloatTrack(index) : 0.0f;
}

void CCutsceneBlendTreeController::Update()
{
    CEntityCamera* camera = GWorld->GetCamera();
    if (!camera)
        return;
    // The cast holds because the constructor takes only a cutscene definition.
    const auto* definition = static_cast<const CCutsceneBlendTreeControllerDefinition*>(m_definition);

    // Percent to fraction: 50 gives 0.5, while 99.5 gives 0.995, which is above the limit and
    // becomes 1.
    float fade = ReadTrack(definition->GetFadeTrack()) * 0.01f;
    if (fade > FullFadeFrom)
        fade = 1.0f;
    camera->SetFade(EFadeSource(0), fade);

    if (!camera->m_animatedFov)
        return;
    float degrees = ReadTrack(definition->GetFOVTrack());
    // Written as a negation so that a NaN from the track falls back to r_fov too, as 0 and
    // negative values do.
    if (!(degrees > 0.0f))
        degrees = VFov.GetFloat();
    camera->m_baseFov[CAMERA_MODE_WORLD] = degrees * DegreesToRadians;
    // The base stays free of the multiplier, so the product doesn't build up over updates: 60
    // degrees is 1.047 radians, and a multiplier of 0.5 makes it 0.524.
    camera->m_fov[CAMERA_MODE_WORLD] = camera->m_baseFov[CAMERA_MODE_WORLD] * camera->m_fovMultiplier;
    camera->UpdateFOV();
}

bool CCutsceneBlendTreeController::PlayCustomAnimationFile(const String& file, float, bool loop, bool cachedOnly)
{
    if (!CSimplifiedBlendTreeController::PlayCustomAnimationFile(file, 0.0f, loop, cachedOnly))
        return false;
    if (m_skeleton)
    {
        // The order matters: the tiny tick advances the new animation, sampling turns it into a
        // pose, and constraints and attachments then work from that pose.
        m_skeleton->Tick(PoseStep);
        m_skeleton->Sample(m_agent->GetEntity(), false);
        m_skeleton->ApplyConstraints();
        m_skeleton->UpdateAttachments();
    }
    return true;
}
