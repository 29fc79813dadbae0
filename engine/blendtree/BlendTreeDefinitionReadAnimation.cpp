// States from script table entries: the state's properties and handlers,
// its node description (one animation, a weighted blend or a random pick)
// and the animation node definitions under the animations path.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "squirrel/host/ScriptString.h"

namespace
{
// Values of a node description's "Type".
constexpr int RandomNode = 1;
constexpr int WeightedNode = 2;

// Used when a loop has neither LoopForever nor its own LoopDuration.
constexpr float DefaultLoopDuration = 0.3f;

using Handler = CBlendTreeFSMState::Handler;

// Combines added after handler.
void Append(Handler*& handler, Handler* added)
{
    handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(handler, added);
}

// Combines shared before handler.
void Prepend(Handler*& handler, Handler* shared)
{
    handler = CBlendTreeFSMState::MultiHandler::CombineHandlers(shared, handler);
}

// The same animation twice in one random list gets two identities.
uint32_t RandomChildBits(uint32_t index)
{
    // The remainder keeps the shift below 32, beyond which a 32-bit shift is undefined. Index 0
    // gives 0x100, index 1 gives 0x200 and index 20 gives 0x10000001; index 32 gives the same bits
    // as index 0.
    const uint32_t m = 1u << (index % 32u);
    return (m << 8) | ((m >> 20) & 0xFFu);
}
} // namespace

// Collects the properties and handlers first, then builds the node from them and adds both to the
// machine as one state. Returns the index of the new state, or -1 when no node could be made, in
// which case the machine is left unchanged.
int CBlendTreeControllerDefinition::ReadAnimation(const String& name, const CScriptObject& value,
                                                  CBlendTreeFSMDefinition* fsm)
{
    // Taken before anything can fail, so a rejected state still uses up an id. The state's nodes,
    // its duration handler and its LOOP_RENEW transition all carry this one number.
    const int nodeId = m_nextNodeId++;
    CAnimationProperties properties;
    Handler* handler = nullptr;
    CAnimNodeDefinition* node = nullptr;
    if (value.IsTable())
    {
        // Has to run before the node is built, because CreateAnimNodeDefinition copies loop, speed
        // and float-track settings into each node and later changes to the properties would not
        // reach it.
        ReadAnimationProperties(value, properties, handler, nodeId);
        InternalReadAnimation(value, handler);
        node = ReadAnimationDefinition(value.GetSubElement("Animation"), properties, handler, nodeId, true);
    }
    else
    {
        // Anything but a string reads as the empty name, which the node
        // reports it cannot load.
        const char* text = value.GetString();
        node = CreateAnimNodeDefinition(String(text ? text : ""), properties, nodeId);
    }
    if (!node)
    {
        // No state has taken the handlers gathered so far, so they are released here; the shared
        // static ones among them are left alone.
        BlendTreeFSMActions::DeleteUnlessShared(handler);
        return -1;
    }
    // Tested after the node is read, since a random node clears the flag and a loop without
    // LoopResetsAnimation has cleared it earlier. Neither then gets the one-shot handler.
    if (properties.m_restartOnEntry)
        Prepend(handler, &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);

    const int id = fsm->AddState(name, node, handler);
    if (value.IsTable() && value.GetBool("IsStartingState"))
        fsm->SetStartingState(id);
    // A transition from the state to itself. When it fires, SelectState returns at once because
    // the target is already current, so there is no exit, blend or StateInit and the re-init
    // signal does all the work.
    if (properties.m_loopHasDuration)
        fsm->AddTransition(id, id, CBlendTreeEvent(CBlendTreeEvent::LOOP_RENEW, uint32_t(nodeId)), 0.0f,
                           &CBlendTreeFSMState::s_cStateReInitSignal);
    return id;
}

// Fills the properties and appends one handler per feature the table asks for, in the order
// duration, synchronization, IK, signals. Ownership of the new handlers passes to the caller
// through the handler reference.
void CBlendTreeControllerDefinition::ReadAnimationProperties(const CScriptObject& table,
                                                             CAnimationProperties& properties, Handler*& handler,
                                                             int nodeId)
{
    if (!table.IsNull("SpeedMultiplier"))
        properties.m_speedMultiplier = table.GetFloat("SpeedMultiplier");

    if (table.GetBool("Loop"))
    {
        properties.m_loop = true;
        // Such a loop carries on when its state is entered again. With the flag off,
        // CreateAnimNodeDefinition also gives the node its full speed from the start instead of 0.
        if (!table.GetBool("LoopResetsAnimation"))
            properties.m_restartOnEntry = false;
        if (!table.GetBool("LoopForever"))
        {
            // An explicit LoopDuration of 0 is passed on as 0; a missing key alone selects the
            // default.
            const float duration = table.IsNull("LoopDuration") ? DefaultLoopDuration : table.GetFloat("LoopDuration");
            Append(handler, new BaseDurationHandler(DefinePrivateValue(0.0f), nodeId, duration));
            properties.m_loopHasDuration = true;
        }
    }

    const CScriptObject synchronize = table.GetSubElement("SynchronizeWithAttachment");
    if (!synchronize.IsNull())
    {
        const char* attachment = synchronize.GetString("Name");
        const char* animation = synchronize.GetString("Animation");
        Append(handler, new SynchronizeWithAttachmentHandler(String(attachment ? attachment : ""),
                                                             String(animation ? animation : "")));
    }

    if (table.GetBool("DisableIK"))
        Append(handler, &CBlendTreeFSMState::s_cDisableIKDefaultStateHandler);

    const char* onInit = table.GetString("SignalOnInit");
    const char* onExit = table.GetString("SignalOnExit");
    // With both names one handler covers entry and exit; with a single name the narrower handler
    // is used, so an absent name never reaches CScriptString as null.
    if (onInit && onExit)
        Append(handler, new SignalState(CScriptString(onInit), CScriptString(onExit)));
    else if (onInit)
        Append(handler, new SignalStateInit(CScriptString(onInit)));
    else if (onExit)
        Append(handler, new SignalStateExit(CScriptString(onExit)));

    properties.m_useFloatTracks = table.GetBool("UseFloatTracks");
}

// Recursive reader for one description: a plain string, a table naming one animation, or a table
// whose Type selects a blend or a random pick. Children share the node id, properties and handler
// chain of the state. Null means that this description gives no node; a parent skips such a child
// and keeps the others.
CAnimNodeDefinition* CBlendTreeControllerDefinition::ReadAnimationDefinition(const CScriptObject& description,
                                                                             CAnimationProperties& properties,
                                                                             Handler*& handler, int nodeId,
                                                                             bool stateRoot)
{
    const bool isTable = description.IsTable();
    // A missing Type becomes 0, and any value other than the two node kinds is read as a single
    // animation at the end of the method.
    const int type = isTable && !description.IsNull("Type") ? description.GetInt("Type") : 0;
    if (type == WeightedNode)
    {
        const CScriptObject children = description.GetSubElement("Animations");
        // Checked before the blend is allocated, so the early return has nothing to free.
        if (description.IsNull("MasterWeight") || children.IsNull())
            return nullptr;
        auto* blend = new CAnimNodeBlendDefinition();
        blend->m_nodeId = nodeId;
        const unsigned masterWeight = unsigned(description.GetInt("MasterWeight"));
        CScriptObjectIteration it(children);
        while (it.Next())
        {
            // A table entry wraps its description in "Animation" and brings its own curve in
            // "Remapped"; any other entry is itself the description and follows the master weight
            // directly.
            if (it.m_value.IsTable())
            {
                CAnimNodeDefinition* child =
                    ReadAnimationDefinition(it.m_value.GetSubElement("Animation"), properties, handler, nodeId, false);
                if (!child)
                    continue;
                const CScriptObject remap = it.m_value.GetSubElement("Remapped");
                // Floats are truncated; a missing point reads as 0.
                const float r0 = float(remap.GetInt(0));
                const float r1 = float(remap.GetInt(1));
                const float r2 = float(remap.GetInt(2));
                // The number of points picks the curve: 0, 5, 10 goes to the three-point form,
                // while 0, 5, 10, 15 goes to the four-point form. A fifth point and beyond are not
                // read.
                if (remap.GetSize() < 4)
                    child->SetMasterWeightRemapped(masterWeight, r0, r1, r2);
                else
                    child->SetMasterWeightRemapped2(masterWeight, r0, r1, r2, float(remap.GetInt(3)));
                blend->AddChild(child);
            }
            else if (CAnimNodeDefinition* child =
                         ReadAnimationDefinition(it.m_value, properties, handler, nodeId, false))
            {
                child->SetMasterWeight(masterWeight);
                blend->AddChild(child);
            }
        }
        // Limited to the root, because nested blends share the same handler chain and would each
        // add the handler again.
        if (stateRoot)
            Prepend(handler, properties.m_restartOnEntry
                                 ? static_cast<Handler*>(&CBlendTreeFSMState::s_cBlendNodeResetHandler)
                                 : &CBlendTreeFSMState::s_cBlendNodeHandler);
        return blend;
    }
    if (type == RandomNode)
    {
        const CScriptObject children = description.GetSubElement("Animations");
        // A random pick is accepted as the whole state only; nested inside a blend or another
        // random list it gives null and is dropped by its parent.
        if (!stateRoot || children.IsNull())
            return nullptr;
        auto* select = new CAnimNodeSelectDefinition();
        select->m_nodeId = nodeId;
        uint32_t index = 0;
        CScriptObjectIteration it(children);
        while (it.Next())
        {
            if (CAnimNodeDefinition* child = ReadAnimationDefinition(it.m_value, properties, handler, nodeId, false))
            {
                // The bits come from the position in the list, and failed entries count too. If
                // the second of three entries gives no node, the others still mix in 0x100 and
                // 0x400.
                child->MixSerializeId(RandomChildBits(index));
                select->AddChild(child);
            }
            ++index;
        }
        Prepend(handler, &CBlendTreeFSMState::s_cRandomAnimationsDefaultStateHandler);
        // Stops ReadAnimation from adding the one-shot handler to a random state. It is cleared
        // after the children are built, so they were created with the earlier value and start at
        // speed 0 if it was set.
        properties.m_restartOnEntry = false;
        return select;
    }

    const char* name = isTable ? description.GetString("Animation") : description.GetString();
    if (!name)
        return nullptr;
    return CreateAnimNodeDefinition(String(name), properties, nodeId);
}

CAnimNodeAnimationDefinition*
CBlendTreeControllerDefinition::CreateAnimNodeDefinition(const String& name, const CAnimationProperties& properties,
                                                         int nodeId)
{
    // The name is joined directly to the path, so an empty name leaves the path alone.
    auto* node = new CAnimNodeAnimationDefinition(m_animationsPath + name, m_skeleton, properties.m_loop);
    node->m_nodeId = nodeId;
    node->m_floatTracks = properties.m_useFloatTracks;
    node->m_speedScale = properties.m_speedMultiplier;
    // States that restart on entry get their speed from the entry handlers.
    node->m_initialSpeed = properties.m_restartOnEntry ? 0.0f : properties.m_speedMultiplier;
    // Looping animations do not report a finish, which matches ReadAnimationTransitions giving
    // looping states no default ANIM_FINISHED exit.
    node->m_reportFinish = !properties.m_loop;
    return node;
}
