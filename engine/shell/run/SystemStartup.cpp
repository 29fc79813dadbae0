// Start-up: PreInit starts the physics engine, the job system and the package
// reader; Init brings the engine up on the main thread and then draws the
// loading screen while the "Init" thread runs CoInit, which builds the world
// and runs the game's entry scripts.
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "core/packages/AsyncReader.h"
#include "core/system/SystemThread.h"
#include "core/system/Timer.h"
#include "engine/animation/AnimIK.h"
#include "engine/animation/AnimTransformProcedureLookAtWorld.h"
#include "engine/animation/AnimationHost.h"
#include "engine/console/CVar.h"
#include "engine/console/ingame/Console.h"
#include "engine/effects/decals/DecalRender.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/effects/foliage/InstanceRenderer.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/effects/particles/ParticleRender.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/water/WaterRenderer.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/jobs/JobSystem.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuOptionsGame.h"
#include "engine/physics/PhysicsEngine.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/reflection/ClassManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/ParticleLightManager.h"
#include "engine/render/SceneParams.h"
#include "engine/render/ShaderCache.h"
#include "engine/console/Vars.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ResourceVars.h"
#include "engine/resource/TextureRes.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "platform/steam/textures/SteamTextures.h"
#include "platform/steam/UsersSteam.h"
#include "engine/shell/LoadingScreen.h"
#include "engine/world/WorldEffects.h"
#include "engine/world/WorldFoliage.h"
#include "engine/world/WorldWater.h"
#include "engine/shell/PlayGo.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/shell/SettingObservers.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/run/ShellFontRenderHost.h"
#include "engine/shell/run/ShellVuriviruHost.h"
#include "engine/shell/run/ShellPhysicsDebugCollisionsHost.h"
#include "engine/shell/run/ShellPhysicsWorldHost.h"
#include "engine/shell/run/ShellRenderHost.h"
#include "engine/shell/run/ShellUIMenus.h"
#include "engine/shell/run/ShellSaveSystemHost.h"
#include "engine/shell/run/ShellUsersHost.h"
#include "engine/shell/run/ShellWorldHost.h"
#include "engine/shell/System.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/world/SoundEngineWorld.h"
#include "engine/video/VideoPlayer.h"
#include "engine/editor/UIEditorControlsOfEditor.h"
#include "engine/ui/UIEditorControls.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/SectorManager.h"
#include "engine/vuriviru/VuriviruRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/StaticMeshPhysicsOwner.h"
#include "engine/world/World.h"
#include "engine/movement/WorldAnimIKHost.h"
#include "engine/world/WorldHost.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>
#include <xmmintrin.h>

namespace
{
// Builds the engine up in one fixed order on the main thread and connects the shell's adapters to
// the engine's service slots along the way. Settings reach the start-up in two steps: the command
// line is first only parsed into members, and those members then steer safe mode, the intro and
// the list of variables to set. The renderer has to exist before the drawing services, and these
// before the loading screen that uses them. Once the second thread runs, this one stays in the
// loading loop, and clean-up follows when that loop ends.
constexpr const char* LoadingScreenFile = "vx\\hud\\loading_menu.aix";
constexpr const char* IntroPlaylist = "data\\cs\\intro.lst";
constexpr unsigned LineRenderEntries = 0x19000;
constexpr unsigned FlareVertices = 8192;
constexpr EVertexFormat VertexFormatFlare = VF_FLARE;
// Two triangles of one quad, 0-1-2 and 0-2-3, sharing the diagonal from corner 0 to corner 2.
const unsigned short FlareIndices[6] = {0, 1, 2, 0, 2, 3};

// The sound engine's calls into the script root object.
class CShellSoundEngineScripts final : public ISoundEngineScripts
{
public:
    void SetMusicType(int type) override
    {
        // Without a script root object the request is dropped; it is not kept for later.
        if (!GSquirrel.m_world.IsNull())
            CScriptCallObject(GSquirrel.m_world).CallMethod("SetMusicType").Argument(type).ReturnValue();
    }
};

ISoundEngineScripts& ShellSoundEngineScripts()
{
    // Built on the first call and alive until the process exits, so the reference handed to
    // Install in Init stays valid without anyone owning it.
    static CShellSoundEngineScripts scripts;
    return scripts;
}

// The sound engine's bank memory report, printed by the font renderer.
class CShellSoundEngineScreen final : public ISoundEngineScreen
{
public:
    void PrintReportLine(const Vec2& position, unsigned colour, const char* text) override
    {
        GFontRender.Print(position, colour, text, StringGeneric, CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f, 0.0f,
                          nullptr, 0);
    }
};

ISoundEngineScreen& ShellSoundEngineScreen()
{
    static CShellSoundEngineScreen screen;
    return screen;
}
// The game page loads a language chosen on it when it closes.
bool RefreshMenuLanguage(bool force) { return GSystem.RefreshLanguage(force); }
// The material animators' clock.
float SystemGameTime() { return GSystem.GetGameTime(); }
} // namespace

void CSystem::PreInit()
{
    GPhysicsEngine.Init();
    GJobSystem.Init();
    Packages::Async::Init();
}

// Maps a fraction from 0 to 1 onto the part of the bar from 0.05 to 0.75: 0.5 gives 0.05 + 0.35 =
// 0.40. The fraction is not clamped here.
void CSystem::SetInitSquirrelProgress(float fraction) { SetProgressTarget(0.05f + 0.7f * fraction); }

void CSystem::ParseCommandLine()
{
    // strstr needs a real string, so a null command line is treated as an empty one.
    const char* line = m_commandLine ? m_commandLine : "";
    // The switches are matched as substrings anywhere in the line, so "-safemode" turns this on as
    // well.
    m_safeMode = std::strstr(line, "-safe") != nullptr;
    m_autoexecFile = String("autoexec.cfg");
    static const char autoexecSwitch[] = "-autoexec:";
    if (const char* found = std::strstr(line, autoexecSwitch))
    {
        // sizeof counts the terminating zero, hence the minus 1: the switch is 10 characters long
        // and the name starts right behind it.
        const char* name = found + sizeof(autoexecSwitch) - 1;
        // The name runs to the next space or to the end of the line: "-autoexec:my.cfg -safe"
        // gives "my.cfg". Quotes have no special meaning, so a name cannot contain a space.
        const char* end = std::strchr(name, ' ');
        m_autoexecFile = end ? String(std::string(name, end).c_str()) : String(name);
    }
    m_benchmarkMode = std::strstr(line, "-benchmark") != nullptr || std::strstr(line, "/benchmark") != nullptr;
    static const char setSwitch[] = "-set:";
    // Emptied first, so that parsing again does not add the same settings twice.
    m_commandLineSettings.Clear();
    // Collects every occurrence in the order written: "-set:a=1 -set:b=2" gives "a=1" and "b=2".
    // Each pass first steps past the switch it found, which keeps the next search from finding the
    // same one again.
    for (const char* found = std::strstr(line, setSwitch); found; found = std::strstr(found, setSwitch))
    {
        found += sizeof(setSwitch) - 1;
        const char* end = std::strchr(found, ' ');
        m_commandLineSettings.PushBack(end ? String(std::string(found, end).c_str()) : String(found));
    }
}

void CSystem::ApplyCommandLineSettings()
{
    // A setting that fails is logged and skipped, and the ones after it are still applied.
    for (const String& setting : m_commandLineSettings)
    {
        const std::string text = setting.c_str();
        // The first equals sign splits the text, so the value may contain more of them: "a=b=c"
        // sets a to "b=c".
        const size_t equals = text.find('=');
        CVar* variable = equals == std::string::npos ? nullptr : GVars.FindVar(String(text.substr(0, equals).c_str()));
        // The order of the two tests matters: a setting without an equals sign or with an unknown
        // name leaves variable null, and it must not be dereferenced.
        if (!variable || !GSaveSystem.SetForThisRun(*variable, String(text.substr(equals + 1).c_str())))
            GLogSystem.PrintF(nullptr, LOG_WARNING, "-set:%s: no such writable variable, skipped\n", text.c_str());
    }
}

// Forces a small window and the lowest quality settings. Init calls this after the save system is
// up and before GRender.Init, so the renderer starts with these values.
void CSystem::SetSafeMode()
{
    VFullscreenMonitor.ForceSet(-1);
    VFullscreen.ForceSet(0);
    VWindowPosX.ForceSet(0);
    VWindowPosY.ForceSet(0);
    VWindowWidth.ForceSet(1024);
    VWindowHeight.ForceSet(768);
    // The same size as the window width and height set just above, here as text; the three belong
    // together.
    VFullscreenModes.ForceSet("1024x768");
    for (CVar* off : {&VFXAA, &VTexQuality, &VTrippleBuffering, &VSSAO, &VFoliageQuality, &VDrawMirror})
        off->ForceSet(0);
    VFov.ForceSet(65.0f);
    for (CVar* off : {&VAnisotropy, &VShadowsQuality, &VRemainsQuality})
        off->ForceSet(0);
    VGamma.ForceSet(1.0f);
    for (CVar* off : {&VPPQuality, &VParticleQuality, &VPhysicsQuality})
        off->ForceSet(0);
}

void CSystem::ChooseCursor()
{
    // The forms manager's resize cursors are made here, on the main thread,
    // which SDL's video calls belong to; the pointer itself is the forms
    // manager's choice, also when the viewport is resized.
    GUIFormsManager.CreateResizeCursors();
    GUIFormsManager.UpdateCursor();
}

// Needs a running renderer, because vertex streams are created here. Init therefore calls it after
// GRender.Init and before the loading screen is started.
void CSystem::InitDrawingServices()
{
    GLineRender.Init(LineRenderEntries);
    GFontRender.Init();
    GFontRenderHost.Install(ShellFontRenderHost());
    // One stream whose id is a static member, so all flares share it. The six indices address four
    // vertices, so 8192 vertices have room for 2048 quads.
    CEntityFlare::m_geometryStreamId =
        GRender.CreateStream(VertexFormatFlare, FlareVertices, 6, FlareIndices, true, false, "flare");
    CEntityLightning::InitGeometry();
    GLightningUpdateable.Install(SetLightningUpdateable);
    GParticleLightManager.Init();
    GWorldEffects.Install(ParticleWorldEffects());
    GWorldFoliage.Install(FoliageWorldHook());
    GWorldWater.Install(WaterRendererWorldWater());
    static CCommandsFx fxCommands; // fx_dump_stats, rain_map_generate
    GParticleRender.Init(98304, 1024, 1024);
    GDecalRender.Init(65536);
    GInstanceRenderer.Init();
    // The console's second step: GConsole.Init already ran in Init, before the renderer was up.
    GConsole.PostRenderInit();
    GVuriviruRender.Init(0x3000);
    GVuriviruHost.Install(ShellVuriviruHost());
    GVuriviruManager.Init();
    // Input gets the manager only after the manager's own Init just above.
    GInputVuriviru.Install(GVuriviruManager);
    GInputForms.Install(GUIFormsManager);
}

void CSystem::PlayIntro()
{
    // A benchmark run goes without the intro, although Init has created the video instance by
    // then.
    if (m_benchmarkMode)
        return;
    SVideoOptionsPlay options;
    options.SetFileName(IntroPlaylist);
    options.m_loopVideo = false;
    options.m_loopOnLastFrame = true;
    options.m_doFirstFrame = false;
    options.m_alphaPlane = true;
    options.m_resetAlpha = true;
    options.m_markAsPlayed = false;
    GVideoPlayer.Play(m_introVideo, options);
}

void CSystem::InitLoadingScreen()
{
    const String file(LoadingScreenFile);
    // GetUsedTexture takes only an index, so it depends on this call having gathered the list for
    // the file first.
    const int count = GVuriviruManager.CountUsedTextures(file);
    // Textures that cannot be had are left out, so m_initTextures holds no null pointers. Init
    // calls InitTexturesClear on both of its ways out after this point.
    for (int i = 0; i < count; ++i)
        if (CTextureRes* texture = GTexRes.GetRes(GVuriviruManager.GetUsedTexture(i), 0))
            m_initTextures.PushBack(texture);
    m_loadingScreenId = GVuriviruManager.StartFile(file, 0.2f, 0.0f, true, true);
    // The progress display starts hidden, although the screen itself is already running.
    SetLoadingScreenItemVisible(GVuriviruManager.GetById(m_loadingScreenId), "progress_all", false);
}

// Returns false when the loading loop does. The closing steps, from the users' update to lifting
// the pause, are then skipped.
bool CSystem::Init()
{
    GSaveSystemHost.Install(ShellSaveSystemHost());
    // Stored this early because the script VM is given the main thread's id in GSquirrel.PreInit
    // below.
    m_mainThreadId = QZSys::GetCurrentThreadId();
    QZSys::SetThreadAttr(QZSys::GetCurrentThreadHandle(), EngineThreadAttr::Main);
    // The log comes before the first message is printed and before the script log is registered
    // with it.
    GLogSystem.Create();
    GFileSystem.GetFileListCache().LoadCache(GFileSystem);
    RegisterCustomLog(SQUIRREL_LOG);
    // Denormal SSE results become zero, which avoids their slow arithmetic. The mode sits in a
    // control register that each thread has for itself, so this call sets it for the main thread.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);

    m_shutDown = false;
    // Before the VM opens: the registration adds the world's script classes.
    GScriptWorld.Install(ShellScriptWorld());
    GSquirrel.PreInit(static_cast<unsigned>(m_mainThreadId));
    SetInitStage(0);
    // Stands for no loading screen until InitLoadingScreen stores a real id.
    m_loadingScreenId = -1;
    // The class manager has to be up before the RegisterClasses calls that follow.
    GClassManager.Init();
    CSectorGraph::RegisterClasses();
    CLensFlareManager::RegisterClasses();
    CFoliageManager::RegisterClasses();
    GLensFlareDefinitions.Install(GLensFlareManager);
    GLogSystem.PrintF(nullptr, LOG_INFO, "CSystem::Init() --begin\n");

    InitFolders();
    // Comes before the first use of its results: m_safeMode is tested further down and
    // m_benchmarkMode in PlayIntro.
    ParseCommandLine();
    m_frameNumber = 0;
    GLogSystem.SetFrameNumber(0);
    std::memset(m_keyDown, 0, sizeof(m_keyDown));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RegisterSettingObservers();

    GClient.Init();
    GInput.Init();
    GGamepadInput.Init();
    GSaveSystem.Init();
    GConsole.Init();
    GUsersHost.Install(ShellUsersHost());
    InstallSteamTextures();
    GUsers.InitSteam();
    GFileSystem.RegisterGlobalRepo(EGlobalRepo(0), CTextureRes::TEXTURE_REPO_EXT, GFileSystem.GetDataFolder());
    if (m_safeMode)
        SetSafeMode();
    GShaderCache.Load(nullptr, nullptr);
    GTexInfoCache.Load();
    GMatCache.Load();
    // From here to the renderer's start the adapters are put in place, so that a subsystem calling
    // out during its own Init already finds the shell's object.
    GRenderHost.Install(ShellRenderHost());
    GUIMenus.Install(ShellUIMenus());
    GUIEditorControls.Install(EditorUIControls());
    GMenuLanguageRefresh.Install(RefreshMenuLanguage);
    GWorldHost.Install(ShellWorldHost());
    GAnimationHost.Install(ShellAnimationHost());
    GAnimIKHost.Install(WorldAnimIKHost());
    GAnimLookAtHost.Install(GWorldAnimLookAtHost);
    GPhysicsWorldHost.Install(ShellPhysicsWorldHost());
    GPhysicsDebugCollisionsHost.Install(ShellPhysicsDebugCollisionsHost());
    GPhysicsObjectOwner.Install(StaticMeshPhysicsOwner());
    GGameTimeSource.Install(SystemGameTime);
    GRender.Init();
    GMaterialBufferManager.Init();
    ChooseCursor();
    InitDrawingServices();

    GSoundEngineScripts.Install(ShellSoundEngineScripts());
    GSoundEngineScreen.Install(ShellSoundEngineScreen());
    GSoundEngineWorld.Install(WorldSoundEngineWorld());
    // The three sound services are installed before this point. The pointer must be set before a
    // bank is loaded, because CSoundBank::Load fetches the event system through it.
    GSoundEngine = new CSoundEngine;
    CSoundEngine::MarkForWrite();
    GSoundEngine->Init();
    GSoundEngine->SetLoadingState(2);
    CSoundEngine::UnmarkForWrite();
    GVideoPlayer.Init();
    SetProgressTarget(0.0f);
    // Target and shown value both start at zero, so the bar begins empty and not at an old
    // position.
    m_progressShown = 0.0f;
    // PlayIntro plays on this instance, so it has to be created first.
    m_introVideo = GVideoPlayer.CreateInstance("system", true, 100);
    PlayIntro();
    // The resource system first: its texture information tells which of
    // the loading screen's textures are never streamed.
    GResourceSystem.Init();
    InitLoadingScreen();
    GUsers.InitResources();

    // Set before the thread starts, so CoInit runs under the full pause from its first step.
    // ClearFullPause at the end of Init lifts it.
    m_pauseWord = FullPause;
    // Whatever CoInit relies on must be finished above this line, because from here both threads
    // run at the same time.
    m_initThread = new CSystemInitThread();
    m_initThread->Run("Init", EngineThreadAttr::Init);
    if (!LoadingLoop())
    {
        InitTexturesClear();
        return false;
    }

    GUsers.Update();
    InitTexturesClear();
    // The renderer lets go of its fonts first; only then can the resource system find them unused
    // and remove them.
    GFontRender.UnloadFonts();
    GResourceSystem.RemoveUnusedFonts();
    // Events and the game clock come back last, when the loading screen's resources are already
    // gone.
    BlockEvents(false);
    ClearFullPause();
    return true;
}
