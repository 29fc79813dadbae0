// The script API registration: the eight registration functions (the
// constants export is ScriptConstants.cpp).
#include "squirrel/bind/SquirrelBind.h"

#include "engine/animation/CustomAnimationCache.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/physics/systems/PhysicsWaterScript.h"
#include "engine/world/TriggerZoneScript.h"
#include "engine/world/World.h"
#include "engine/effects/DecalManager.h"
#include "squirrel/bind/AgentManager.h"
#include "squirrel/bind/AnimationManagers.h"
#include "squirrel/bind/AreaLoader.h"
#include "squirrel/bind/AreaQueries.h"
#include "squirrel/bind/CollisionPhantoms.h"
#include "squirrel/bind/CurveManager.h"
#include "squirrel/bind/EffectAccessors.h"
#include "squirrel/bind/EntitiesManager.h"
#include "squirrel/bind/FileAccess.h"
#include "squirrel/bind/InputManager.h"
#include "squirrel/bind/MenuManager.h"
#include "squirrel/bind/PhysicSystemHelper.h"
#include "squirrel/bind/PhysicsTraces.h"
#include "squirrel/bind/RandomAndDecals.h"
#include "squirrel/bind/RenderAndDebug.h"
#include "squirrel/bind/ResourceCache.h"
#include "squirrel/bind/SaveGameSystem.h"
#include "squirrel/bind/ScriptAccessors.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/bind/SoundManager.h"
#include "squirrel/bind/SystemManager.h"
#include "squirrel/bind/TimerAndMath.h"
#include "squirrel/bind/VectorTypes.h"
#include "squirrel/bind/VuriviruManager.h"
#include "squirrel/bind/VuriviruObjectAccessors.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelImpl.h"
#include "engine/devtools/SquirrelValueTweaker.h"

namespace
{
// The developer tools' tweaker for the host that the script API serves.
class CValueTweakerMaker final : public IValueTweakerMaker
{
public:
    CSquirrelValueTweaker* Make() override { return new CSquirrelValueTweaker; }
    void Delete(CSquirrelValueTweaker* tweaker) override { delete tweaker; }
};
CValueTweakerMaker GValueTweakerMakerOfTheTools;

// Installs GSquirrelBindRegistration as the script host's registration, and
// the tools' tweaker maker with it.
struct SSquirrelBindRegistrationInstaller
{
    SSquirrelBindRegistrationInstaller()
    {
        GScriptRegistration.Install(GSquirrelBindRegistration);
        GValueTweakerMaker.Install(GValueTweakerMakerOfTheTools);
    }
};
} // namespace

CSquirrelBindRegistration GSquirrelBindRegistration;
static SSquirrelBindRegistrationInstaller GSquirrelBindRegistrationInstaller;

namespace
{
class CNoScriptWorld final : public IScriptWorld
{
};
CNoScriptWorld GNoScriptWorld;
} // namespace

constinit TInstalledService<IScriptWorld> GScriptWorld{GNoScriptWorld};

namespace SquirrelBind
{
void Bind2Squirrel()
{
    bind_internal1();
    bind_internal2();
    bind_internal3();
    bind_internal4();
    bind_internal5();
    bind_internal6();
    bind_internal7();
    bind_internal8();
}

// Agents and their behaviours.
void bind_internal1()
{
    RegisterVectorTypes();
    CAgentManager::Register();
}

// Entities.
void bind_internal2() { CEntitiesManager::Register(); }

// Animation, console variables, sound, curves, files, saves, randomness and
// decals.
void bind_internal3()
{
    RegisterSkeletonAccessors();
    RegisterCVarAccessors();
    CSound::RegisterInstance();
    CCurveManager::RegisterManager();
    CSound::RegisterEngine();
    RegisterAnimNodeAccessors();
    RegisterAnimPathManager();
    BlendTreeFactoryScript::RegisterClass();
    RegisterAnimConstraintCache();
    CustomAnimationCacheScript::RegisterClass();
    RegisterFileAccess();
    RegisterRandom();
    CSaveGameSystem::Register();
    RegisterDecals();
}

// Steering and custom behaviours, the sound properties record, decal
// descriptions, forces, breaks and physics systems, triggers, water,
// collision phantoms and audio volumes.
void bind_internal4()
{
    CAgentManager::RegisterSteering();
    CAgentManager::RegisterCustom();
    CAgentManager::RegisterSoundProperties();
    RegisterDecalInfo();
    CPhysicSystemHelper::Register();
    TriggerZoneScript::RegisterZone(&CPhysicsManager::EffectPhysicsObjectsInTrigger);
    PhysicsWaterScript::RegisterClass();
    CPhysicsManager::RegisterPhantoms();
    TriggerZoneScript::RegisterMoveable();
    CAudio_Volume::Register();
}

// Input, console, debugging, the system, menus, rendering, Vuriviru, curves
// and resources.
void bind_internal5()
{
    RegisterInput();
    RegisterConsole();
    RegisterVisualDebug();
    RegisterIKBlockers();
    RegisterPhysicsTrigger();
    CQSystem::Register();
    CMenu::Register();
    RegisterRender();
    RegisterDebug();
    CVuriviru::Register();
    RegisterVuriviruObjectAccessors();
    CCurveManager::RegisterCurve2D();
    CCache::Register();
}

// Area loading, physics queries, bone maps, maths, timers, the developer
// tree window, the flamethrower and device lights.
void bind_internal6()
{
    CAreaLoader::Register();
    CPhysicsManager::RegisterTraces();
    RegisterTimerAndMath();
    RegisterTreeWindow();
    RegisterFlamethrower();
    RegisterAlienFx();
    RegisterGamePad();
}

// Lightning and particle emitters.
void bind_internal7() { CEntitiesManager::RegisterLightningAndEmitter(); }

// Special entities.
void bind_internal8() { CEntitiesManager::RegisterSpecialEntities(); }

void WorldDeletePendingEntities()
{
    GWorld->DeletePendingEntities();
    GDecalManager.Update(0.0f);
}

} // namespace SquirrelBind
