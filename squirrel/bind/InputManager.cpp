/*
 * Adapters between Squirrel's static calls and the engine's global managers. Plain functions check
 * or convert their arguments and forward them to globals such as GClient, GGamepadInput or
 * GConsole, and the Register functions at the end bind them under their script names. Whatever a
 * call changes lives in those globals, since nothing is stored here. The node creators and
 * SetupEvents first swap the pointer they got for LiveSkeleton's or LiveNode's answer and stop
 * when that is null. The functions of CAnimNodeManager are not bound by the Register functions
 * below.
 */
#include "squirrel/bind/InputManager.h"

#include "core/base/String.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimationControl.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/IKBlockersManager.h"
#include "engine/console/ingame/Console.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/movement/AgentsManager.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/TriggerZoneScript.h"
#include "platform/havok/KitAnimationContainer.h"
#include "squirrel/bind/ScriptAccessors.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"

namespace SquirrelBind
{
namespace
{
// Empty tags: each gives SQClassDefNoConstructor a C++ type of its own to tie a script class to,
// and none is instantiated here.
struct SInputClass
{
};
struct SConsoleClass
{
};
struct SIKBlockersClass
{
};
struct SPhysicsTriggerClass
{
};
struct SAlienFxClass
{
};
struct SGamePadClass
{
};

// Key numbers as GClient.IsKeyDown takes them. They are not adjacent, so the right button cannot
// be computed as left + 1.
constexpr int LeftMouseKey = 164;
constexpr int RightMouseKey = 166;

// Guards the casts to EButtons below: 0 to eButtonCount - 1 pass, while -1 and eButtonCount itself
// are refused.
bool IsButton(int button) { return button >= 0 && button < eButtonCount; }

// Wraps the member call on the global manager, because StaticFunc binds the address of a plain
// function.
void AddBlocker(int id, const Vec3& position, const Quaternion& rotation, float width, float depth)
{
    GIKBlockersManager.AddBlocker(id, position, rotation, width, depth);
}
void RemoveBlocker(int id) { GIKBlockersManager.RemoveBlocker(id); }
} // namespace

namespace CInput
{
// The range check comes first, so an out-of-range number answers false without reaching the
// client.
bool GetButtonState(int button) { return IsButton(button) && GClient.ButtonState(static_cast<EButtons>(button)); }

void SetButtonState(int button, bool down)
{
    if (IsButton(button))
        GClient.ChangeButtonState(static_cast<EButtons>(button), down);
}

bool IsAttackSystemDown()
{
    // Any slot counts: the shipped bindings put "+attack" in a plain slot.
    TDynArray<CKeyBind> binds;
    GClient.FindBind(String("+attack"), binds);
    // The first held key settles it: with two keys bound and only the second held, the second
    // round returns true.
    for (const CKeyBind& bind : binds)
        if (GClient.IsKeyDown(bind.m_key))
            return true;
    // Reached when no bound key is held, which includes an empty bind list.
    return GGamepadInput.ButtonState(eButtonAttack);
}

bool IsMouseDown(int button)
{
    if (button == 0)
        return GClient.IsKeyDown(LeftMouseKey);
    if (button == 1)
        return GClient.IsKeyDown(RightMouseKey);
    return false;
}

// The movement's z runs backward: steering forward makes it negative.
bool MovingForward() { return GClient.m_move.z < 0.0f; }

// The cursor has two coordinates and scripts get a three-part vector, so z is filled with 0: (640,
// 360) becomes (640, 360, 0).
Vec3 GetMousePosition()
{
    const Vec2 position = GClient.GetCursorPosition();
    return Vec3(position.x, position.y, 0.0f);
}

void BlockPlayer(bool block) { GClient.BlockPlayer(block); }
void Reset() { GClient.ResetState(); }
void SetCursorLocked(bool locked) { GInput.SetCursorLocked(locked, false); }
void RestoreCursorLocked() { GInput.RestoreCursorLocked(false); }

void SetPadVibration(float first, float second, float time)
{
    GGamepadInput.SetVibrationFactor(eVibrationScript, Vec2(first, second), time);
}

void PadReset() { GGamepadInput.Reset(); }
} // namespace CInput

namespace CConsole
{
// A null line answers false before a String is built from it, and the console is not called.
bool ExecuteCommand(const char* line) { return line && GConsole.Execute(String(line), false); }
} // namespace CConsole

namespace CAnimNodeManager
{
CAnimNodeBlend* CreateAnimNodeBlend(CAnimAnimatedSkeleton* skeleton)
{
    // The assignment inside the condition is meant: the constructor must get LiveSkeleton's
    // answer, not the pointer passed in. The new node is returned raw and nothing here keeps or
    // frees it.
    return (skeleton = LiveSkeleton(skeleton)) ? new CAnimNodeBlend(skeleton) : nullptr;
}

CAnimNodeAnimation* CreateAnimNodeAnimation(CAnimAnimatedSkeleton* skeleton, const char* animation, bool looped)
{
    return (skeleton = LiveSkeleton(skeleton)) ? new CAnimNodeAnimation(skeleton, StringOf(animation), looped)
                                               : nullptr;
}

CAnimNodeOverride* CreateAnimNodeOverride(CAnimAnimatedSkeleton* skeleton, CAnimNode* input, CAnimNode* override)
{
    // Only the skeleton decides whether a node is made; both inputs go through LiveNode and on to
    // the constructor.
    return (skeleton = LiveSkeleton(skeleton)) ? new CAnimNodeOverride(skeleton, LiveNode(input), LiveNode(override))
                                               : nullptr;
}

CAnimNodeSelect* CreateAnimNodeSelect(CAnimAnimatedSkeleton* skeleton)
{
    return (skeleton = LiveSkeleton(skeleton)) ? new CAnimNodeSelect(skeleton) : nullptr;
}

float GetPosition(CAnimNode* node)
{
    // A node of another kind fails the cast and ends at 0, just as a null one does.
    auto* animation = dynamic_cast<CAnimNodeAnimation*>(LiveNode(node));
    const CAnimAnimationControl* control = animation ? animation->GetAnimation() : nullptr;
    // Progress includes the chain offset, so it is taken off: progress 5.0 with offset 3.0 gives
    // 2.0.
    return control ? control->GetProgress() - control->GetChainOffset() : 0.0f;
}

float GetAnimationLengthStatic(const char* resource)
{
    CHavokRes* havok = GHavokRes.GetRes(StringOf(resource), 0);
    if (!havok)
        return 0.0f;
    const hkaAnimation* animation = havok->GetHavokAnimation();
    // The duration is copied out before RemoveRef, because the animation belongs to the resource
    // and must not be read after the reference is dropped.
    const float duration = animation ? animation->m_duration : 0.0f;
    havok->RemoveRef(0);
    return duration;
}

void SetupEvents(CAnimNodeAnimation* node, int agentId, unsigned entityId, const char* containerName,
                 CScriptObject container, CScriptObject)
{
    if (!(node = LiveNode(node)))
        return;
    // The ids count only when the handler is created. A later call with other ids keeps the
    // existing handler and just assigns its container.
    if (!node->GetEventsHandler())
        node->CreateEventsHandler(agentId, entityId);
    if (CAnimationEventsHandler* handler = node->GetEventsHandler())
        handler->AssignContainer(StringOf(containerName), container);
}
} // namespace CAnimNodeManager

namespace CPhysicsTrigger
{
int CreateNewPhysicsTrigger(int agentId, const Vec3& position, const Quaternion& rotation, const Vec3& size)
{
    return GAgentsManager.CreateNewPhysicsTrigger(agentId, position, rotation, size);
}

void DestroyPhysicsTrigger(int triggerId) { GAgentsManager.DestroyPhysicsTrigger(triggerId); }
} // namespace CPhysicsTrigger

void RegisterInput()
{
    // The quoted names are what scripts call, so changing one breaks them, while the C++ names are
    // free. SqPlus derives the script arguments from each function's signature, so changing a
    // parameter changes the script call too.
    SqPlus::SQClassDefNoConstructor<SInputClass>("QInput")
        .StaticFunc(&CInput::GetButtonState, "GetButtonState")
        .StaticFunc(&CInput::IsAttackSystemDown, "IsAttackSystemDown")
        .StaticFunc(&CInput::SetButtonState, "SetButtonState")
        .StaticFunc(&CInput::GetMousePosition, "GetMousePosition")
        .StaticFunc(&CInput::Reset, "Reset")
        .StaticFunc(&CInput::BlockPlayer, "BlockPlayer")
        .StaticFunc(&CInput::IsMouseDown, "IsMouseDown")
        .StaticFunc(&CInput::MovingForward, "MovingForward")
        .StaticFunc(&CInput::SetCursorLocked, "SetCursorLocked")
        .StaticFunc(&CInput::PadReset, "PadReset")
        .StaticFunc(&CInput::SetPadVibration, "SetPadVibration")
        .StaticFunc(&CInput::RestoreCursorLocked, "RestoreCursorLocked");
}

void RegisterConsole()
{
    SqPlus::SQClassDefNoConstructor<SConsoleClass>("Console").StaticFunc(&CConsole::ExecuteCommand, "Execute");
}

void RegisterIKBlockers()
{
    SqPlus::SQClassDefNoConstructor<SIKBlockersClass>("QIKBlockersManager")
        .StaticFunc(&AddBlocker, "AddBlocker")
        .StaticFunc(&RemoveBlocker, "RemoveBlocker");
}

void RegisterPhysicsTrigger()
{
    SqPlus::SQClassDefNoConstructor<SPhysicsTriggerClass>("QPhysicsTrigger")
        .StaticFunc(&CPhysicsTrigger::CreateNewPhysicsTrigger, "CreateNewPhysicsTrigger")
        .StaticFunc(&CPhysicsTrigger::DestroyPhysicsTrigger, "DestroyPhysicsTrigger");
}

void RegisterAlienFx()
{
    SqPlus::SQClassDefNoConstructor<SAlienFxClass>("QAlienFx")
        .StaticFunc(&CAlienFx::DisableAllLights, "DisableAllLights")
        .StaticFunc(&CAlienFx::IsEnabled, "IsEnabled")
        .StaticFunc(&CAlienFx::RestartToDefault, "RestartToDefault")
        .StaticFunc(&CAlienFx::SetLight, "SetLight");
}

void RegisterGamePad()
{
    // RestartToDefault returns nothing here, while its QAlienFx namesake returns 0.
    SqPlus::SQClassDefNoConstructor<SGamePadClass>("QGamePad")
        .StaticFunc(&CGamePad::SetLight, "SetLight")
        .StaticFunc(&CGamePad::RestartToDefault, "RestartToDefault");
}
} // namespace SquirrelBind
