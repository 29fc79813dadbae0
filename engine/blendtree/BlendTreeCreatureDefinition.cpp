// The creature's reader: "Root" over "AnimSets" over one machine per
// animation set, the sets' default nodes (movement, override, poses) and
// special states, the transitions between the sets and the common states.
// Tables of states are read in two passes (every state, then the
// transitions of the entries that became states), so no transition starts or
// ends at a state that does not exist.
#include "engine/blendtree/BlendTreeCreatureDefinition.h"

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"

#include <utility>
#include <vector>

namespace
{
// The blend time used wherever the script gives none: between sets, between poses and as the
// default handed on for states.
constexpr float CreatureBlendTime = 0.25f;

// These names are keys as well as labels: PostReadInternal finds the two machines again by the
// same strings, and the controller depends on the ids found there.
const String CreatureRootName("Root");
const String CreatureAnimSetsName("AnimSets");
const String CreatureDefaultName("Default");
const String CreatureDefaultTransitionsName("DefaultTransitions");
// The suffixes build the names of nested machines from the set's name. A set "Swim" with an
// override gets "Swim_D_Input" and "Swim_D_Override", and multiple states inside its input would
// live in "Swim_D_Input_DefaultState".
const String CreatureInputSuffix("_D_Input");
const String CreatureOverrideSuffix("_D_Override");
const String CreatureDefaultStateSuffix("_DefaultState");

using CreatureHandler = CBlendTreeFSMState::Handler;

void CreatureAppend(CreatureHandler*& handler, CreatureHandler* added)
{
    // Combining may return a different object, so the result replaces the caller's pointer, which
    // may start out null. Callers must go on with that pointer and not with one they copied
    // earlier.
    handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, added);
}

// Which entries of a table of states the reader takes.
enum class ECreatureEntries
{
    ALL,
    TABLES_AND_STRINGS,
};

// Every accepted entry a state of the machine, then the transitions of the
// entries that became states, with the default ones. Common states read
// transitions only for their table entries.
void CreatureReadStates(CBlendTreeControllerDefinition& definition, const CScriptObject& states,
                        CBlendTreeFSMDefinition* fsm, ECreatureEntries entries, const CScriptObject& defaultTransitions)
{
    // Only entries that became states are kept for the second pass. It needs the script value
    // again, since that is where the transitions are written.
    std::vector<std::pair<String, CScriptObject>> read;
    {
        CScriptObjectIteration it(states);
        while (it.Next())
        {
            const String name = it.m_key.GetText();
            if (entries == ECreatureEntries::TABLES_AND_STRINGS)
            {
                // The common table holds its default transitions beside its states, so that key
                // has to be passed over or it would be read as a state. Special states have theirs
                // outside the table and need no such test.
                if (name == CreatureDefaultTransitionsName || (!it.m_value.IsTable() && !it.m_value.IsString()))
                    continue;
            }
            if (definition.ReadAnimation(name, it.m_value, fsm) >= 0)
                read.emplace_back(name, it.m_value);
        }
    }
    for (const auto& [name, value] : read)
    {
        // A common state given as a plain string is skipped here, so the default transitions are
        // not applied to it either.
        if (entries == ECreatureEntries::TABLES_AND_STRINGS && !value.IsTable())
            continue;
        definition.ReadAnimationTransitions(name, value, fsm, CreatureBlendTime, false, defaultTransitions);
    }
}
} // namespace

bool CCreatureBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject& table,
                                                                    CDefinitionContext& context)
{
    const CScriptObject sets = table.GetSubElement("AnimationSets");
    // This test comes before anything is spawned, so a table without animation sets fails without
    // leaving machines behind.
    if (!sets.IsTable())
        return false;

    auto* rootSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* root = SpawnFSM(CreatureRootName, rootSelect, 0, true);
    auto* animSetsSelect = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* animSets = SpawnFSM(CreatureAnimSetsName, animSetsSelect, 0, false);
    // "Root" plays the whole of "AnimSets" through this one state, whose node is the select node
    // of that machine. The dependency ties the lower machine to the state, as is done below for
    // each set.
    const int rootDefault = root->AddState(CreatureDefaultName, animSetsSelect, nullptr);
    context.AddDependency(root, animSets, rootDefault);

    {
        CScriptObjectIteration it(sets);
        while (it.Next())
        {
            const String name = it.m_key.GetText();
            // The handler is filled while the set is read but belongs to the set's state in
            // "AnimSets", so it must be handed to AddState after the reading.
            CreatureHandler* handler = nullptr;
            CBlendTreeFSMDefinition* set = ReadAnimationSelection(name, it.m_value, context, handler, true, nullptr);
            const int state = animSets->AddState(name, set->GetSelectNodeDefinition(), handler);
            context.AddDependency(animSets, set, state);
        }
    }

    // A name that is no set counts as absent.
    const int named =
        table.GetString("DefaultAnimationSet") ? animSets->GetStateId(table.GetText("DefaultAnimationSet")) : -1;
    // If the script asks for "Swim" and there is no such set, the id is -1 and "Default" is tried.
    // If that is missing too, no default state is set here.
    const int defaultSet = named >= 0 ? named : animSets->GetStateId(CreatureDefaultName);
    if (defaultSet >= 0)
        animSets->SetDefaultState(defaultSet);

    // This waits until each set has its state, because a transition looks up the ids of both its
    // ends.
    ReadAnimationSetTransitions(sets, animSets);

    const CScriptObject common = table.GetSubElement("Common");
    // The common states go into "Root", beside the state that plays "AnimSets", so they belong to
    // no single set.
    CreatureReadStates(*this, common, root, ECreatureEntries::TABLES_AND_STRINGS,
                       common.GetSubElement("DefaultTransitions"));

    SpawnCustomAnimationSlot(root, m_customSlotStates);
    m_rootNode = rootSelect;
    return true;
}

void CCreatureBlendTreeControllerDefinition::ReadAnimationSetTransitions(const CScriptObject& sets,
                                                                         CBlendTreeFSMDefinition* animSets)
{
    // The sets are copied to a list because each one is paired with all the others. Three sets
    // give six ordered pairs, each with its own rule for the way there.
    std::vector<std::pair<String, CScriptObject>> list;
    {
        CScriptObjectIteration it(sets);
        while (it.Next())
            list.emplace_back(it.m_key.GetText(), it.m_value);
    }
    for (const auto& [source, sourceTable] : list)
    {
        const CScriptObject transitions = sourceTable.GetSubElement("Transitions");
        for (const auto& [target, targetTable] : list)
        {
            if (source == target)
                continue;
            // An entry for the target replaces the default transition for that pair, even when it
            // names another event. Without an entry the pair gets a plain blend, unless either of
            // the two sets has NoDefaultTransitions.
            if (transitions.IsTable() && transitions.Exist(target.c_str()))
            {
                const CScriptObject value = transitions.GetSubElement(target.c_str());
                // An array gives one pair several transitions, for instance one for each of
                // several events.
                if (value.IsArray())
                {
                    CScriptObjectIteration it(value);
                    while (it.Next())
                        ReadAnimationSetTransition(source, target, it.m_value, animSets);
                }
                else
                    ReadAnimationSetTransition(source, target, value, animSets);
            }
            else if (!sourceTable.GetBool("NoDefaultTransitions") && !targetTable.GetBool("NoDefaultTransitions"))
                animSets->AddTransition(animSets->GetStateId(source), animSets->GetStateId(target),
                                        CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, target), CreatureBlendTime,
                                        nullptr);
        }
    }
}

// A string names the animation to play in between, and a table can set animation, blend and event.
// A value of another type leaves the defaults: a direct blend on the target's animation-set event.
void CCreatureBlendTreeControllerDefinition::ReadAnimationSetTransition(const String& source, const String& target,
                                                                        const CScriptObject& value,
                                                                        CBlendTreeFSMDefinition* animSets)
{
    String animation;
    float blendTime = CreatureBlendTime;
    CBlendTreeEvent event(CBlendTreeEvent::SET_ANIMSET, target);
    if (value.IsString())
        animation = value.GetText();
    else if (value.IsTable())
    {
        animation = value.GetText("Animation");
        // The key is tested for presence and not for its value, so a blend time of 0 written in
        // the script is kept and not replaced by 0.25.
        if (!value.IsNull("Blend"))
            blendTime = value.GetFloat("Blend");
        // A table that names neither keeps the animation-set event of the
        // target, as a plain string does.
        if (!value.IsNull("Event") || !value.IsNull("EventData"))
        {
            // With only EventData "Alert" the event is SET_ANIMSET with "Alert" in place of the
            // target's name. With only Event it is that type with NoId, so the target's name no
            // longer plays a part.
            const auto type =
                value.IsNull("Event") ? CBlendTreeEvent::SET_ANIMSET : CBlendTreeEvent::eType(value.GetInt("Event"));
            event = value.GetString("EventData") ? CBlendTreeEvent(type, value.GetText("EventData"))
                                                 : CBlendTreeEvent(type, CBlendTreeEvent::NoId);
        }
    }

    const int from = animSets->GetStateId(source);
    const int to = animSets->GetStateId(target);
    // Without an animation the sets blend directly. Returning before the handlers are read also
    // means that none is created with no state to take it.
    if (animation.IsEmpty())
    {
        animSets->AddTransition(from, to, event, blendTime, nullptr);
        return;
    }

    CreatureHandler* handler = nullptr;
    if (value.IsTable())
        InternalReadAnimation(value, handler);
    CAnimationProperties properties;
    CAnimNodeAnimationDefinition* node = CreateAnimNodeDefinition(animation, properties, m_nextNodeId++);
    // For an animation "Dive" from "Walk" to "Swim" the state is called "T_Walk_Swim_Dive". With
    // the animation in the name, several transitions of one pair can each have their own state.
    const String name = String("T_") + source + String("_") + target + String("_") + animation;
    // The event leads from the source into this in-between state, which plays the animation on the
    // way to the target.
    animSets->AddTransitionalState(name, node, from, to, event, blendTime, handler, nullptr);
}

// Builds one machine with its select node and is used for whole sets as well as for the two halves
// of an override, which reach it again through ReadAnimationSetDefaultNode. The handler is passed
// in and out: what is added here goes to the state the caller creates for this machine.
CBlendTreeFSMDefinition*
CCreatureBlendTreeControllerDefinition::ReadAnimationSelection(const String& name, const CScriptObject& table,
                                                               CDefinitionContext& context, CreatureHandler*& handler,
                                                               bool allowTurns, CBlendTreeFSMDefinition* outer)
{
    auto* select = new CAnimNodeSelectDefinition();
    CBlendTreeFSMDefinition* fsm = SpawnFSM(name, select, 0, false);
    const CScriptObject defaultTransitions = table.GetSubElement("DefaultTransitions");

    // A top-level set passes no outer machine and stands for itself; nested ones hand on what they
    // were given. A movement node at any depth therefore gets the machine of the whole set. The
    // default state is read first, so it is in place when the transitions of the special states
    // are read.
    ReadAnimationSetDefaultNode(name, table, CreatureDefaultName, fsm, context, allowTurns, outer ? outer : fsm);

    if (table.Exist("Special"))
        CreatureReadStates(*this, table.GetSubElement("Special"), fsm, ECreatureEntries::ALL, defaultTransitions);

    const CScriptObject synchronize = table.GetSubElement("SynchronizeWithAttachment");
    // This handler goes to the caller and not into the new machine, so it sits on the state that
    // plays the set as a whole.
    if (!synchronize.IsNull())
        CreatureAppend(handler, new SynchronizeAnimsetWithAttachmentHandler(synchronize.GetText("Name"),
                                                                            synchronize.GetText("AnimationSet")));
    return fsm;
}

// Tries Movement, Override and MultiStates in that order and uses the first one present; the
// others are then ignored. The handlers gathered at the top go to the state made by that branch.
// With none of the three the result is null and the machine gets no default state from here.
CAnimNodeDefinition* CCreatureBlendTreeControllerDefinition::ReadAnimationSetDefaultNode(
    const String& setName, const CScriptObject& table, const String& stateName, CBlendTreeFSMDefinition* fsm,
    CDefinitionContext& context, bool allowTurns, CBlendTreeFSMDefinition* outer)
{
    CreatureHandler* handler = nullptr;
    // This handler is a shared object and not a new one, unlike the two below, which is why the
    // clean-up at the end must tell them apart.
    if (table.GetBool("DefaultNodeAllowFire"))
        CreatureAppend(handler, &s_cCustomHandlerFirePose);
    if (table.GetString("DefaultNodeCustomFlags"))
        CreatureAppend(handler, new CustomHandlerPosePrivateFlag(table.GetText("DefaultNodeCustomFlags")));
    const CScriptObject nodeHandler = table.GetSubElement("DefaultNodeHandler");
    if (!nodeHandler.IsNull())
        CreatureAppend(handler, new CustomHandler(nodeHandler.GetText("OnInit"), nodeHandler.GetText("OnExit")));

    if (table.Exist("Movement"))
        return ReadMovementNode(table.GetSubElement("Movement"), stateName, fsm, allowTurns, handler, outer);

    if (table.Exist("Override"))
    {
        const CScriptObject override = table.GetSubElement("Override");
        auto* node = new CAnimNodeOverrideDefinition(m_skeleton);
        node->ReadBonesOverride(override, m_skeleton);
        // Both halves may add to the handler while they are read, so they have to be read before
        // the state that takes it is added.
        CBlendTreeFSMDefinition* input =
            ReadAnimationSelection(setName + CreatureInputSuffix, override.GetSubElement("InputAnimations"), context,
                                   handler, allowTurns, outer);
        // Turns are switched off for the overriding half, so only the input half can have them,
        // and only if the caller allowed them.
        CBlendTreeFSMDefinition* overriding =
            ReadAnimationSelection(setName + CreatureOverrideSuffix, override.GetSubElement("OverrideAnimations"),
                                   context, handler, false, outer);
        node->SetInput(input->GetSelectNodeDefinition());
        node->SetOverride(overriding->GetSelectNodeDefinition());
        const int state = fsm->AddState(stateName, node, handler);
        fsm->SetDefaultState(state);
        // Both machines hang on the same state, since the override node needs its input and its
        // override together.
        context.AddDependency(fsm, input, state);
        context.AddDependency(fsm, overriding, state);
        return node;
    }

    if (table.Exist("MultiStates"))
    {
        const CScriptObject poses = table.GetSubElement("MultiStates");
        auto* select = new CAnimNodeSelectDefinition();
        CBlendTreeFSMDefinition* poseMachine = SpawnFSM(setName + CreatureDefaultStateSuffix, select, 0, false);
        // The handlers read for the set go on this outer state. Each pose collects its own in the
        // call below.
        const int state = fsm->AddState(stateName, select, handler);
        fsm->SetDefaultState(state);

        std::vector<std::pair<String, CScriptObject>> list;
        {
            CScriptObjectIteration it(poses);
            while (it.Next())
            {
                const String pose = it.m_key.GetText();
                // A pose is read like a set's default node, so it may itself be a movement, an
                // override or a further group of poses. Its name serves both as state name and as
                // the base for nested machine names.
                ReadAnimationSetDefaultNode(pose, it.m_value, pose, poseMachine, context, allowTurns, outer);
                list.emplace_back(pose, it.m_value);
            }
        }
        for (const auto& [pose, poseTable] : list)
        {
            const int from = poseMachine->GetStateId(pose);
            // A pose with none of the known nodes made no state, so it is left out both as source
            // and, below, as target.
            if (from < 0)
                continue;
            if (poseTable.GetBool("DefaultState"))
                poseMachine->SetDefaultState(from);
            // The second loop does not leave out the pose itself, so three poses that became
            // states give nine transitions.
            for (const auto& other : list)
            {
                const int to = poseMachine->GetStateId(other.first);
                if (to >= 0)
                    poseMachine->AddTransition(from, to, CBlendTreeEvent(CBlendTreeEvent::POSE, other.first),
                                               CreatureBlendTime, nullptr);
            }
        }
        // The pose is kept while the set is away: activation re-enters it.
        poseMachine->SetStartingState(-1);
        context.AddDependency(fsm, poseMachine, state);
        return select;
    }

    // No state took the handlers on this path, so they are released here, except for shared ones
    // that other states may be using.
    BlendTreeFSMActions::DeleteUnlessShared(handler);
    return nullptr;
}

bool CCreatureBlendTreeControllerDefinition::PostReadInternal(const CScriptObject&)
{
    // The ids are looked up once after reading, and the controller uses them in Initialize to find
    // its own run-time machines.
    m_rootFSMId = GetFSMId(CreatureRootName);
    m_animSetsFSMId = GetFSMId(CreatureAnimSetsName);
    return true;
}

// Turns the keys of an animation's table into handlers, added to whatever the caller already has.
// The in-between animations of set transitions are read through it too, so they accept the same
// keys.
void CCreatureBlendTreeControllerDefinition::InternalReadAnimation(const CScriptObject& table,
                                                                   CreatureHandler*& handler)
{
    if (table.GetBool("IsFirePose"))
        CreatureAppend(handler, &s_cCustomHandlerFirePose);
    if (table.GetString("CustomFlags"))
        CreatureAppend(handler, new CustomHandlerPosePrivateFlag(table.GetText("CustomFlags")));

    // A missing, zero or negative rate adds no turn handler, and the dynamic flags below follow
    // the same test.
    const float turnRate = table.IsNull("TurnRate") ? 0.0f : table.GetFloat("TurnRate");
    if (turnRate > 0.0f)
        CreatureAppend(handler, new TurnHandler(turnRate));

    if (table.GetBool("Dynamic"))
    {
        // The flag goes with the turn handler added above. For example, TurnRate 2 with ControlZ
        // gives TURN_RATE | CONTROL_Z, while TurnRate 0 with ControlZ gives CONTROL_Z alone.
        unsigned flags = turnRate > 0.0f ? unsigned(DynamicHandler::TURN_RATE) : 0u;
        static constexpr std::pair<const char*, unsigned> keys[] = {
            {"ControlZ", DynamicHandler::CONTROL_Z},
            {"ControlTurn", DynamicHandler::CONTROL_TURN},
            {"ReportCollisions", DynamicHandler::REPORT_COLLISIONS},
            {"KeyframedMovement", DynamicHandler::KEYFRAMED_MOVEMENT},
            {"NoCollisionDetection", DynamicHandler::NO_COLLISION_DETECTION},
        };
        for (const auto& [key, flag] : keys)
            if (table.GetBool(key))
                flags |= flag;
        CreatureAppend(handler, new DynamicHandler(flags));
    }

    // Looking is allowed unless the script says false outright. The test for the key is needed so
    // that a table that leaves it out is not taken as forbidding it.
    if (table.Exist("LookAtEnabled") && !table.GetBool("LookAtEnabled"))
        CreatureAppend(handler, &GetLookAtHandler());
}

CreatureHandler* CCreatureBlendTreeControllerDefinition::GetCustomAnimationSlotHandler()
{
    // The address of an existing handler is handed out and not a new object, so the caller does
    // not become its owner.
    return &GetAnimationSlotHandler();
}
