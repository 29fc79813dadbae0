// The shared blend-tree definition: reading order, ids from the String order
// of the two maps, private values and the custom animation slot with its
// shared handler and signal.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/World.h"

namespace
{
// Blend time of the custom slot states' transitions, and of the hand-over
// to the default state when a slot animation that does not loop ends.
constexpr float CustomSlotBlendTime = 0.2f;
constexpr float CustomSlotEndBlendTime = 0.25f;

const String AnimationsFolder("animations/");
const String CustomNodeEventName("CustomNode");

// The position of the first pair with that key in a map kept in key order.
template <class TMap>
int FindIndex(const TMap& map, const String& name)
{
    const auto* found = map.Find(name);
    // Positions come from the map's current order, so an insert can shift them. An index is only
    // worth keeping once reading has added its last entry.
    return found == map.end() ? -1 : int(found - map.begin());
}
} // namespace

// CalculateChecksum compares a machine's current state name with these two and, on a match, hashes
// the name of the slot's animation instead.
const String CBlendTreeControllerDefinition::CUSTOM_ANIMATION_NODE_NAME[2] = {String("CustomNode0"),
                                                                              String("CustomNode1")};

CBlendTreeControllerDefinition::~CBlendTreeControllerDefinition()
{
    delete m_rootNode;
    delete m_skeleton;
    // m_customSlotFSM gets no delete of its own, because it points at one of these machines.
    for (auto& pair : m_fsms)
        delete pair.second;
    for (auto& pair : m_eventHandlers)
        delete pair.second;
}

bool CBlendTreeControllerDefinition::ReadDefinition(const CScriptObject& table, const String& skeletonName)
{
    // Null on the first read, where the delete does nothing; a repeated read releases the earlier
    // skeleton here.
    delete m_skeleton;
    m_skeleton = new CAnimAnimatedSkeleton(skeletonName);
    m_table = table;
    // The two parts are joined without a separator, so "Path" has to bring its own slash:
    // "actors/wolf/" gives "actors/wolf/animations/". Without a "Path" the member keeps the value
    // it had.
    if (const char* path = table.GetString("Path"))
        m_animationsPath = String(path) + AnimationsFolder;

    CDefinitionContext context;
    if (!ReadDefinitionInternal(table, context))
        return false;

    // Dependencies are recorded as pointers while reading, since a position in the map is not
    // final until the last insert. They turn into ids only after this call.
    AssignIds();
    for (const CDefinitionContext::SDependency& dependency : context.GetDependencies())
        dependency.m_owner->AddDependency(dependency.m_dependent->m_id, dependency.m_state);

    // Runs after the ids are set, so a derived reader can look up machines and handlers by name
    // here and store the result.
    if (!PostReadInternal(table))
        return false;
    if (m_rootNode)
        m_rootNode->RecursiveSerializeId();
    return true;
}

void CBlendTreeControllerDefinition::AssignIds()
{
    // Counts in the same map order that FindIndex measures, which keeps m_id equal to GetFSMId and
    // valid as the index GetFSM takes.
    int index = 0;
    for (auto& pair : m_fsms)
        pair.second->m_id = index++;
    index = 0;
    // The third handler gets 0x80000002, and GetEventHandler masks the bit off again to reach
    // position 2.
    for (auto& pair : m_eventHandlers)
        pair.second->m_id = CBlendTreeEventHandlerDefinition::CustomHandlerBit | index++;
}

CBlendTreeFSMDefinition* CBlendTreeControllerDefinition::SpawnFSM(const String& name, CAnimNodeSelectDefinition* select,
                                                                  int defaultState, bool activeAtStart)
{
    // A select node that a derived reader has already numbered keeps its id. Fresh ids come from
    // the counter that also sizes each controller's node table, so ids must stay below it.
    if (select->m_nodeId < 0)
        select->m_nodeId = m_nextNodeId++;
    auto* fsm = new CBlendTreeFSMDefinition(name, select, defaultState, activeAtStart);
    // The map owns the machine from here; the returned pointer is for adding states and
    // transitions.
    m_fsms.Insert(name, fsm);
    return fsm;
}

void CBlendTreeControllerDefinition::AddCustomEventHandler(CBlendTreeCustomEventHandlerDefinition* handler)
{
    m_eventHandlers.Insert(handler->GetName(), handler);
}

int CBlendTreeControllerDefinition::GetFSMId(const String& name) const { return FindIndex(m_fsms, name); }

int CBlendTreeControllerDefinition::GetEventHandlerId(const String& name) const
{
    const int index = FindIndex(m_eventHandlers, name);
    // Valid ids are negative as an int because of bit 31, so callers must compare with -1 itself
    // and not test for a value below zero.
    return index < 0 ? -1 : (CBlendTreeEventHandlerDefinition::CustomHandlerBit | index);
}

int CBlendTreeControllerDefinition::DefinePrivateValue(float value) { return DefinePrivateValue(value, StringEmpty); }

int CBlendTreeControllerDefinition::DefinePrivateValue(float value, const String& name)
{
    // Values are only appended, so an index stays good. Saved states store them by position
    // without names, so changing the order of the definitions makes an existing save restore into
    // different values.
    m_privateValues.PushBack(CBlendTreePrivateValue{value, name});
    return int(m_privateValues.Count()) - 1;
}

int CBlendTreeControllerDefinition::GetPrivateValueId(const String& name) const
{
    for (uint32_t i = 0; i < m_privateValues.Count(); ++i)
        if (m_privateValues[i].m_name == name)
            return int(i);
    return -1;
}

void CBlendTreeControllerDefinition::SpawnCustomAnimationSlot(CBlendTreeFSMDefinition* fsm, int* states)
{
    for (int i = 0; i < 2; ++i)
    {
        auto* slot = new CAnimNodeAnimationSlotDefinition();
        slot->m_nodeId = m_nextNodeId++;
        CBlendTreeFSMState::Handler* handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(
            &CustomAnimationSlotHandler::GetInstance(), GetCustomAnimationSlotHandler());
        CBlendTreeFSMState::Signal* signal = CBlendTreeFSMState::MultiSignal::CombineSignals(
            &CustomAnimationSlotSignal::GetInstance(), GetCustomAnimationSlotSignal());
        const int state = fsm->AddState(CUSTOM_ANIMATION_NODE_NAME[i], slot, handler);
        states[i] = state;
        // The state leads back to itself when its own node finishes, and the signal then decides:
        // a looping slot stays, any other goes on to the default state.
        fsm->AddTransition(state, state, CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(slot->m_nodeId)),
                           CustomSlotBlendTime, signal);
        // The default state is read now, so the machine must already have its final one when the
        // slots are added.
        fsm->AddTransition(state, fsm->GetDefaultState(), CBlendTreeEvent(CBlendTreeEvent::STOP, CustomNodeEventName),
                           CustomSlotBlendTime, nullptr);
    }
    // One machine is remembered; a later call replaces it.
    m_customSlotFSM = fsm;
}

bool CBlendTreeControllerDefinition::ReadDefinitionInternal(const CScriptObject&, CDefinitionContext&) { return true; }

bool CBlendTreeControllerDefinition::PostReadInternal(const CScriptObject&) { return true; }

CBlendTreeFSMState::Signal* CBlendTreeControllerDefinition::InternalReadSignals(const CScriptObject&,
                                                                                CAnimNodeDefinition*)
{
    return nullptr;
}

void CBlendTreeControllerDefinition::InternalReadAnimation(const CScriptObject&, CBlendTreeFSMState::Handler*&) {}

CBlendTreeFSMState::Handler* CBlendTreeControllerDefinition::GetCustomAnimationSlotHandler() { return nullptr; }

CBlendTreeFSMState::Signal* CBlendTreeControllerDefinition::GetCustomAnimationSlotSignal() { return nullptr; }

CustomAnimationSlotHandler& CustomAnimationSlotHandler::GetInstance()
{
    // Built on the first call and shared by address between definitions, so it must hold no data
    // of a single machine.
    static CustomAnimationSlotHandler instance;
    return instance;
}

void CustomAnimationSlotHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CBlendTreeController* controller = fsm->GetController();
    const CAnimNodeAnimationSlot* slot = controller->GetAnimationSlot();
    CMoveAgent* agent = controller->GetAgent();
    // The attachments are listed by the agent's behavior, so without one there is nothing to
    // start.
    if (!slot || !agent || !agent->GetBehavior())
        return;
    const bool loop = slot->IsLooping();
    const String name = slot->GetAnimationName();
    const String directory = name.GetDirectoryFromPath();
    const String file = name.GetFilenameFromPath();
    const float blendTime = controller->GetCustomBlendTime();
    for (const auto& attachment : agent->GetBehavior()->GetRegisteredAttachments())
    {
        CMoveAgent* attached = GWorld->GetAgent(attachment.second);
        CBlendTreeController* attachedController =
            attached && attached->GetBehavior() ? attached->GetBehavior()->GetBlendTreeController() : nullptr;
        // An attachment whose agent is gone, or has no behavior or controller, is passed over and
        // the rest still play.
        if (!attachedController)
            continue;
        // Directory "body", attachment "sword" and file "wave" give "body_sword/wave".
        const String attachedFile =
            String::PrintfToString("%s_%s/%s", directory.c_str(), attachment.first.c_str(), file.c_str());
        // Blend time and looping are taken from the owner, so the attachment's animation blends
        // and repeats as the owner's does.
        attachedController->PlayCustomAnimationFile(attachedFile, blendTime, loop, true);
    }
}

void CustomAnimationSlotHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    const CMoveAgent* agent = fsm->GetController()->GetAgent();
    // Without an agent, or while script events are held back, the state is left and the script
    // hears nothing.
    if (agent && CMoveAgent::CanSendScriptEvents())
        CMoveAgent::ScriptEvent(agent->GetId(), GAMEPLAY).Argument("CustomAnimationFinished");
}

CustomAnimationSlotSignal& CustomAnimationSlotSignal::GetInstance()
{
    static CustomAnimationSlotSignal instance;
    return instance;
}

void CustomAnimationSlotSignal::DoSignal(CBlendTreeFSM* fsm)
{
    // The cast gives null when the machine's current node is not a slot, and the signal then does
    // nothing.
    const auto* slot = dynamic_cast<const CAnimNodeAnimationSlot*>(fsm->GetCurrentNode());
    if (slot && !slot->IsLooping())
        fsm->SelectState(fsm->GetDefinition()->GetDefaultState(), CustomSlotEndBlendTime);
}
