// Ending the run: Quit decides whether a request ends the main loop or opens
// the exit menu; Shutdown takes the subsystems down in a fixed order, the log
// last; AppActivate carries window focus into input and music; ReInit returns
// the game to its state after start-up.
#include "core/log/Log.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/CustomAnimationCache.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/console/ingame/Console.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/devtools/FoliageEditor.h"
#include "engine/effects/decals/DecalRender.h"
#include "engine/effects/DecalManager.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/effects/foliage/InstanceRenderer.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/effects/particles/ParticleRender.h"
#include "engine/effects/water/WaterRenderer.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/jobs/JobSystem.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/render/Render.h"
#include "engine/render/ParticleLightManager.h"
#include "engine/render/SceneParams.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/save/SaveSystem.h"
#include "platform/steam/UsersSteam.h"
#include "engine/shell/LoadingScreen.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/run/ShellFontRenderHost.h"
#include "engine/shell/run/ShellVuriviruHost.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/video/VideoPlayer.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/SectorManager.h"
#include "engine/vuriviru/VuriviruRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/shell/run/ShellWorldHost.h"
#include "engine/world/LevelCamera.h"
#include "engine/world/World.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "engine/world/WorldEffects.h"
#include "core/packages/AsyncReader.h"
#include "squirrel/bind/AgentManager.h"
#include "squirrel/bind/CollisionPhantoms.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelProfiler.h"

void CSystem::Shutdown()
{
    if (m_shutDown)
        return;
    GShaderCache.Save();
    m_shutDown = true;
    // The last frame handed over (a screenshot asked for just before quit)
    // is drawn to its end before anything it reads is taken down.
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);

    // A load still running is asked to stop and waited for: killing it could
    // leave the world, the script VM or a lock half-way through a change.
    if (GGameMenuManager.GetLoadingState() != 0 && GGameMenuManager.m_loadingThread)
    {
        GGameMenuManager.m_loadingThread->RequestStop();
        GGameMenuManager.m_loadingThread->Join();
        delete GGameMenuManager.m_loadingThread;
        GGameMenuManager.m_loadingThread = nullptr;
        CMutex::CScopedLock lock(&GGameMenuManager.m_loadingMutex);
        GGameMenuManager.m_loadingState = 0;
        GGameMenuManager.m_loadAbandoned = true;
    }
    // The "Init" thread likewise, when start-up was cut short.
    if (m_initThread)
    {
        m_initThread->RequestStop();
        JoinInitThread();
    }

    // A save still being written runs the scripts on its own thread: it ends
    // (or, still behind its start gate, ends unwritten) before the menus and
    // the world it reads are released. The clean-up at the end then takes
    // only a save asked for while the scripts were released.
    GSaveSystem.Cleanup();

    GGameMenuManager.Shutdown();
    CGameMenuOptionsBase::ReleaseNoPadNotice();
    GSquirrel.Shutdown();
    GSquirrelProfiler.Shutdown();
    GInputVuriviru.Uninstall(GVuriviruManager);
    GInputForms.Uninstall(GUIFormsManager);
    GVuriviruManager.Shutdown();
    GVuriviruHost.Uninstall(ShellVuriviruHost());
    CBlendTreeFactory::Shutdown();
    GVideoPlayer.Shutdown();
    GSceneParams.Shutdown();
    GLensFlareDefinitions.Uninstall(GLensFlareManager);
    GLensFlareManager.Shutdown();
    GFoliageEditorPtr = nullptr; // the forms manager closes its window
    GFoliageManager.Shutdown();

    // The physics system controllers that scripts still hold give their
    // geometry back while the managers live.
    CPhysicsSystemController::ShutdownAll();
    SquirrelBind::CAgentManager::DeleteScriptAgents();
    SquirrelBind::CPhysicsManager::DeleteScriptPhantoms();
    delete GStartupCamera;
    GStartupCamera = nullptr;
    delete GWorld;
    GWorld = nullptr;
    GPhysicsWorld = nullptr;
    GTransformManager = nullptr;
    GSectorManager.Shutdown();

    GConsole.Shutdown();
    GUIFormsManager.Shutdown();
    // Windows left to destroy (a menu a level load closed in the last frame)
    // go while their skins' atlases can still release their textures.
    CUIItem::PerformDestroy();
    GDecalRender.Shutdown();
    GWaterRenderer.Shutdown();
    GVuriviruRender.Shutdown();

    GInstanceRenderer.Shutdown();
    GParticleRender.Shutdown();
    GFontRender.Shutdown();
    GFontRenderHost.Uninstall(ShellFontRenderHost());
    GLineRender.Shutdown();
    GRender.DestroyFlareBuffer();

    // The custom animations hold resources and script values: they go once
    // their slot nodes (with the world) have, before the resources and the VM.
    GAnimationCache.ClearCacheInternal(true);
    // So do the shared animation events, which the leaves' handlers use.
    GAnimationEventsCache.Shutdown();
    // The shapes hold geometry and materials: they go before the resources.
    GPhysicsShapeRes.Shutdown();
    GResourceSystem.Shutdown();
    GRender.DiscardGeometry(CEntityFlare::m_geometryStreamId);
    CEntityLightning::FreeGeometry();
    GLightningUpdateable.Reset();
    GParticleLightManager.Shutdown();
    GMaterialBufferManager.Shutdown();

    GRender.RenderThreadSync(true);
    GRender.Shutdown();
    GTexInfoCache.Save();
    GMatCache.Save();
    DeleteSoundEngine();

    Packages::Async::Shutdown();
    GJobSystem.Shutdown();

    GDecalManager.Shutdown();
    GPhysicsEngine.Shutdown();
    GGamepadInput.Shutdown();
    GInput.Shutdown();
    GClient.Shutdown();
    GCurvesManager.Shutdown();
    CUIItem::PerformDestroy();
    GClassManager.Shutdown();
    GSaveSystem.Cleanup();
    GLogSystem.Destroy();
}

void CSystem::AppActivate(bool active, bool minimised)
{
    m_minimised = minimised;
    const bool effective = active && !minimised;
    if (VGameAutoPause.GetInt() != 0 && GetInitStage() == 5 && GSoundEngine->GetLoadingState() == 0)
    {
        if (m_active && !effective)
            GSoundEngine->PauseMusic(true, true);
        else if (!m_active && effective)
        {
            if (GSoundEngine->IsInitializedSoundByName("music/menu/credits"))
                GSoundEngine->PauseGUI(false);
            else
                GSoundEngine->PauseMusic(false, true);
        }
    }
    m_active = effective;
    GInput.Activate(effective);
    if (!effective)
        return;
    if (m_firstActivation)
        m_firstActivation = false;
    else if (GRender.m_fullscreen)
        GRender.GetCurrentRenderList().m_reactivated = 1;
}

void CSystem::ReInit()
{
    GGameMenuManager.LoadingFinalize();
    GGameMenuManager.Clear(true);

    CScriptObject world =
        GSquirrel.m_rootTable.IsNull() ? CScriptObject() : GSquirrel.m_rootTable.GetSubElement("q_World");
    if (!world.IsNull() && !world.GetSubElement("qm_Area").IsNull())
    {
        ShellScripts::Call(world, "StopGame");
        ShellScripts::Call(world, "Release");
        for (CWorld::TEntityArray& queue : GWorld->m_tickListUpdates)
            queue.Clear();
        ShellScripts::Call(world, "Initialize");
    }
    GWorld->DeletePendingEntities();
    GWorld->m_physicsWorld.Shutdown();
    GWorld->m_physicsWorld.Init();

    GVars.RestoreDefaults();
    GUsers.ChooseLanguage();
    RefreshLanguage(true);

    if (m_introVideo)
        GVideoPlayer.Stop(m_introVideo, 0.0f);
    m_introVideo = GVideoPlayer.CreateInstance("system", true, 100);
    PlayIntro();

    m_loadingScreenId = GVuriviruManager.StartFile(String("vx\\hud\\loading_menu.aix"), 0.2f, 0.0f, true, true);
    SetLoadingScreenItemVisible(GVuriviruManager.GetById(m_loadingScreenId), "progress_all", false);

    SetInitStage(1);
    m_startHandled = false;
    m_startKeyPressed = false;
}
