// Sided movement from a movement table: the gaits idle, walk, run and sprint
// cross-faded by the speed master weight (0 idle, 5 walk, 10 run, 15 sprint),
// each gait either one forward animation or eight directional animations
// weighted by the direction master weights of the configuration.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "engine/animation/AnimNodeDefinition.h"

#include <string>

namespace
{
// The seven keys besides the forward one, after the gait's name; with the
// forward animation first they follow the configuration's direction order.
constexpr int MovementReadDirectionCount = 8;
const char* const MovementReadDirectionSuffixes[MovementReadDirectionCount - 1] = {"_b",  "_r",  "_l", "_fr",
                                                                                   "_fl", "_br", "_bl"};

// The configurations of attachments and wings carry no direction weights.
constexpr uint32_t MovementReadNoMasterWeight = 0xFFFFFFFFu;

bool MovementReadHasDirectionWeights(const CBlendTreeControllerDefinition::CSideMovementConfig& config)
{
    for (uint32_t index : config.m_directionMasterWeights)
        if (index == MovementReadNoMasterWeight)
            return false;
    return true;
}

// The speed master weight of each gait: where its animation weighs 1.
constexpr float MovementReadSpeedIdle = 0.0f;
constexpr float MovementReadSpeedWalk = 5.0f;
constexpr float MovementReadSpeedRun = 10.0f;
constexpr float MovementReadSpeedSprint = 15.0f;
// Where the sprint fades out again: after a run or a walk, and alone beside
// the first gait.
constexpr float MovementReadSprintFadeEnd = 20.0f;
constexpr float MovementReadLoneSprintFadeEnd = 30.0f;

// Two or more of the gaits (null when absent) cross-faded by the speed
// master weight: each weighs 1 at its own speed and fades out at its
// neighbours'.
CAnimNodeBlendDefinition* MovementReadSpeedBlend(CAnimNodeDefinition* idle, CAnimNodeDefinition* walk,
                                                 CAnimNodeDefinition* run, CAnimNodeDefinition* sprint, int count,
                                                 unsigned speed)
{
    auto* blend = new CAnimNodeBlendDefinition();
    const auto add = [blend, speed](CAnimNodeDefinition* node, float fadeIn, float peak, float fadeOut)
    {
        node->SetMasterWeightRemapped(speed, fadeIn, peak, fadeOut);
        blend->AddChild(node);
    };

    // Without idle and walk, run and sprint alone make the blend.
    if (CAnimNodeDefinition* first = idle ? idle : walk)
    {
        const float spread = count > 2 ? MovementReadSpeedWalk
                             : sprint  ? MovementReadSpeedSprint
                                       : MovementReadSpeedRun;
        add(first, -spread, MovementReadSpeedIdle, spread);
    }
    const bool walkSecond = walk && idle;
    if (walkSecond && run)
        add(walk, MovementReadSpeedIdle, MovementReadSpeedWalk, MovementReadSpeedRun);
    else if (walkSecond)
        add(walk, MovementReadSpeedIdle, MovementReadSpeedRun, MovementReadSpeedSprint);
    if (run)
        add(run, walkSecond ? MovementReadSpeedWalk : MovementReadSpeedIdle, MovementReadSpeedRun,
            MovementReadSpeedSprint);
    if (sprint && (run || walkSecond))
        add(sprint, MovementReadSpeedRun, MovementReadSpeedSprint, MovementReadSprintFadeEnd);
    else if (sprint)
        add(sprint, MovementReadSpeedIdle, MovementReadSpeedSprint, MovementReadLoneSprintFadeEnd);
    return blend;
}
} // namespace

CAnimNodeDefinition* CBlendTreeControllerDefinition::ReadIdleAnimation(const CScriptObject& table, unsigned&)
{
    return new CAnimNodeAnimationDefinition(m_animationsPath + table.GetText("idle"), m_skeleton, true);
}

CAnimNodeDefinition* CBlendTreeControllerDefinition::ReadSidedMovement(const CScriptObject& movement,
                                                                       const CSideMovementConfig& config,
                                                                       unsigned& movementFlags)
{
    struct Local
    {
        // One looping animation of a gait, its speed scaled by the table's
        // multiplier from the start.
        static CAnimNodeAnimationDefinition* Animation(CBlendTreeControllerDefinition& definition,
                                                       const CScriptObject& table, const std::string& key,
                                                       float multiplier)
        {
            auto* node = new CAnimNodeAnimationDefinition(definition.m_animationsPath + table.GetText(key.c_str()),
                                                          definition.m_skeleton, true);
            node->m_speedScale = multiplier;
            node->m_initialSpeed = multiplier;
            return node;
        }

        // One gait: eight directional animations when the table has all
        // seven extra keys (and the configuration has weights for them),
        // else the forward animation alone.
        static CAnimNodeDefinition* ReadMoveNode(CBlendTreeControllerDefinition& definition, const CScriptObject& table,
                                                 const CSideMovementConfig& config, const char* gait, unsigned& flags,
                                                 float multiplier)
        {
            const std::string name(gait);
            const std::string forward = table.Exist(name.c_str()) ? name : name + "_f";
            bool directional = MovementReadHasDirectionWeights(config);
            for (const char* suffix : MovementReadDirectionSuffixes)
                directional = directional && table.Exist((name + suffix).c_str());
            if (!directional)
                return Animation(definition, table, forward, multiplier);

            auto* blend = new CAnimNodeBlendDefinition();
            for (int direction = 0; direction < MovementReadDirectionCount; ++direction)
            {
                const std::string key = direction == 0 ? forward : name + MovementReadDirectionSuffixes[direction - 1];
                CAnimNodeAnimationDefinition* child = Animation(definition, table, key, multiplier);
                child->SetMasterWeight(config.m_directionMasterWeights[direction]);
                blend->AddChild(child);
            }
            flags |= MOVEMENT_DIRECTIONAL;
            return blend;
        }

        static bool HasGait(const CScriptObject& table, const char* gait)
        {
            return table.Exist(gait) || table.Exist((std::string(gait) + "_f").c_str());
        }
    };

    if (movement.IsString())
        return new CAnimNodeAnimationDefinition(m_animationsPath + String(movement.GetString()), m_skeleton, true);
    if (!movement.IsTable())
        return nullptr;

    const float multiplier = movement.IsNull("SpeedMultiplier") ? 1.0f : movement.GetFloat("SpeedMultiplier");
    const bool hasIdle = movement.Exist("idle");
    const bool hasWalk = Local::HasGait(movement, "walk");
    const bool hasRun = Local::HasGait(movement, "run");
    const bool hasSprint = Local::HasGait(movement, "sprint");

    CAnimNodeDefinition* idle = hasIdle ? ReadIdleAnimation(movement, movementFlags) : nullptr;
    CAnimNodeDefinition* walk =
        hasWalk ? Local::ReadMoveNode(*this, movement, config, "walk", movementFlags, multiplier) : nullptr;
    CAnimNodeDefinition* run =
        hasRun ? Local::ReadMoveNode(*this, movement, config, "run", movementFlags, multiplier) : nullptr;
    CAnimNodeDefinition* sprint = nullptr;
    if (hasSprint)
    {
        sprint = Local::ReadMoveNode(*this, movement, config, "sprint", movementFlags, multiplier);
        movementFlags |= MOVEMENT_SPRINT;
    }

    const int count = int(hasIdle) + int(hasWalk) + int(hasRun) + int(hasSprint);
    if (count == 0)
        return nullptr;
    if (count == 1)
        return idle ? idle : walk ? walk : run ? run : sprint;

    movementFlags |= MOVEMENT_SPEED_BLEND;
    return MovementReadSpeedBlend(idle, walk, run, sprint, count, config.m_speedMasterWeight);
}
