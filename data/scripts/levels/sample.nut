// The sample map, levels/sample: its sections (one mesh file pair each under
// data/levels/sample, written by meshwrite's level form), its states, and
// what stands in it besides the sections: the camera, the sun, the lights,
// the crates, the humanoid, the breakable physics systems, a pool of water
// with a crate floating in it, the sea around the walls, the rain with a rain
// box, a flame jet, a hazard, the exit and the player.
// Z up, metres, degrees. Load() loads the navigation data and the geometry
// in its initial state, sets the sun, places the lights, crates and the
// humanoid, the systems, fills the pool and places the player, whom the
// input client then controls; Unload() takes all of it out again, and Load()
// unloads first, so a reload stands as the first load did. In play the
// world's camera rides at the player's eyes (main/world.nut's CPlayerView);
// the level's Camera is where the game puts it at start-up, behind the menus.

// The sea's buoy: the first crest that passes it wakes it, once.
::CSampleBuoy <- class
{
    m_id = 0;
    m_active = false;

    constructor(id) { m_id = id; }
    function IsActive() { return m_active; }
    function Activate()
    {
        m_active = true;
        print("effects: wave woke " + m_id + "\n");
    }
};

// The player's script object: its template names the level that follows
// this one (the sample again), and closing the level results starts it
// through the loading screen.
::CSamplePlayer <- class
{
    m_id = 0;
    qm_Template = null;

    constructor(id)
    {
        m_id = id;
        qm_Template = { NextLevel = "sample" };
    }
    function AgentEvent(event, text)
    {
        if (event != EAgentEvents.GAMEPLAY || text != "OnLevelStatisticsClosed")
            return;
        print("level: on to " + qm_Template.NextLevel + "\n");
        ::q_menuManager.Clear(0, true);
        ::StartLevelLoad(qm_Template.NextLevel);
    }
};

::q_SampleLevel <- {
    Sections = [
        "data\\levels\\sample\\floor",    // 0
        "data\\levels\\sample\\ramp",     // 1
        "data\\levels\\sample\\steps",    // 2
        "data\\levels\\sample\\ceiling",  // 3
        "data\\levels\\sample\\walls",    // 4
        "data\\levels\\sample\\conveyor", // 5
        "data\\levels\\sample\\blockers"  // 6
    ]

    // "full" holds every section; "open" is the level without its low ceiling.
    States = {
        full = [0, 1, 2, 3, 4, 5, 6]
        open = { Sections = [0, 1, 2, 4, 5, 6], Precache = [], Water = { Enabled = false } }
    }
    InitialState = "full"
    // The navigation mesh and waypoint graph (.navmesh, .waypoints).
    Navigation = "data\\levels\\sample\\sample"

    // From the south wall, over the crates towards the steps: the camera the
    // game starts with, until a player is placed (and a script that holds
    // the player's view at it, as the effects script does).
    Camera = { Position = [0, -9, 5], Target = [0, 0, 0.5], Fov = 60, Near = 0.1, Far = 100 }
    // High in the north, behind the crates: their shadows fall towards the camera.
    Sun = { Pitch = 50, Yaw = 160, Intensity = 1, Colour = [1, 0.95, 0.85] }
    Lights = [
        { Type = "point", Position = [-3, -1.5, 2], Range = 4, Inner = 0.5, Colour = [1, 0.85, 0.7],
          Intensity = 2, Specular = 1 },
        { Type = "point", Position = [3, -2, 1.5], Range = 3, Inner = 0.5, Colour = [0.6, 0.8, 1],
          Intensity = 2, Specular = 1 },
        { Type = "spot", Position = [0.5, 1.5, 4], Direction = [0, 0.2, -1], Range = 6, Inner = 1,
          Angles = [20, 30], Colour = [1, 1, 0.9], Intensity = 3, Specular = 1 }
    ]
    // A flare at the spot light: its soft disc with an occlusion test, a
    // soft light shaft hanging down from it, and the lens flare
    // "sample_flare" (gameplay/const/LensFlareDefinitions.nut).
    Flares = [
        { Position = [0.5, 1.5, 4], Texture = "flare_disc", Size = 0.6, Occlusion = 16, Colour = [1, 0.95, 0.85],
          Intensity = 2, Distances = [0, 0.5, 100, 200], Shaft = { Texture = "flare_disc", Size = [0.35, 1.5],
          Colour = [1, 0.95, 0.8], Intensity = 0.6 }, LensFlare = "sample_flare" }
    ]
    // The crates: one riding the conveyor, two on the floor.
    Props = [
        { Mesh = "data\\meshes\\crate", Position = [-5, 0, 0.6], Yaw = 0 },
        { Mesh = "data\\meshes\\crate", Position = [0.5, 1.5, 0.5], Yaw = 30 },
        { Mesh = "data\\meshes\\crate", Position = [2.5, -0.5, 0.5], Yaw = 60 }
    ]
    // The humanoid in its reference pose, arms out, facing the camera on the
    // sunlit floor behind the conveyor: its shadow falls towards the camera.
    // Its ragdoll follows the pose.
    Characters = [
        { Skeleton = "data\\meshes\\humanoid", Mesh = "data\\meshes\\humanoid", Ragdoll = "data\\meshes\\humanoid",
          Position = [-2, 3.5, 0], Yaw = 0 }
    ]
    // The lights, crates and humanoid placed (entities), which Unload deletes.
    m_scene = []
    // The effects in the camera's view: a fountain of sparks, additive, whose
    // sparks light the floor around it (a quarter of them carry a light).
    Effects = {
        fountain = { Position = [0.5, 7.5, 0], Max = 64, Rate = 30, Cone = 20, Speed = 4, Life = [1, 1.5],
                     Size = 0.15, Lights = 0.25,
                     // Over each spark's life: full size at first, then dwindling (a spark
                     // born small would leave the new fountain's box too small to be seen
                     // from the camera, and an unseen emitter does not simulate).
                     SizeCurve = "<curve use_x_as_time='1'><node position='(0,1)'/><node position='(0.4,0.8)'/>"
                                 + "<node position='(1,0.2)'/></curve>" }
    }
    // The emitters placed, by their name in Effects; Unload deletes them.
    m_effects = {}
    // Lightning in the camera's view, from the top of the characters'
    // blocker: a steady bolt with arms down to the floor, and a flickering
    // one whose agent hears each time it shows or hides. Each is a
    // lightning template (every key it needs: missing keys read as 0) with
    // its ends, handles and agent.
    Lightnings = {
        steady = { Start = [-7, 5, 2], End = [-4.5, 8, 0], Arc = 1.5, Agent = -1,
                   Template = { texture = "textures/fx/lightning", BackgroundTexture = true, BeamTexture = true,
                                ArmsTexture = true, lightningsNumber = 1, endRadius = 0.3,
                                endMoveSpeed = { X = 2, Y = 4 }, visibleTime = { X = 1, Y = 1 },
                                hiddenTime = { X = 0, Y = 0 }, armPosition = { X = 0.1, Y = 0.9 },
                                armTimeBetween = { X = 0.05, Y = 0.15 }, armSize = 0.4,
                                armLifeTime = { X = 0.1, Y = 0.2 }, armBlendOutTime = { X = 0.1, Y = 0.1 },
                                armScale = { X = 0.5, Y = 1 }, armAngle = { X = 0.6, Y = 1.2 },
                                segmentWidth = 0.06, segmentWidthScaleAtStart = 1, segmentLength = 0.5,
                                segmentLengthScale = 2, segmentMaxMoveDist = 0.15,
                                segmentMoveTime = { X = 0.02, Y = 0.05 }, segmentNotMoveTime = { X = 0.05, Y = 0.15 },
                                segmentShowTime = { X = 0.02, Y = 0.05 }, segmentBlendTime = { X = 0.05, Y = 0.1 },
                                movingTexWidth = 0.25, movingTexturePerMeter = 0.5, movingTextureSpeed = 1 } },
        flicker = { Start = [-7, 5, 2], End = [-5.5, 6.5, 0], Arc = 1, Agent = 106,
                    Template = { texture = "textures/fx/lightning", BackgroundTexture = false, BeamTexture = true,
                                 ArmsTexture = false, lightningsNumber = 1, endRadius = 0.2,
                                 endMoveSpeed = { X = 2, Y = 4 }, visibleTime = { X = 0.2, Y = 0.4 },
                                 hiddenTime = { X = 0.1, Y = 0.3 }, blendOutTime = 0.05, segmentWidth = 0.04,
                                 segmentWidthScaleAtStart = 1, segmentLength = 0.4, segmentLengthScale = 2,
                                 segmentMaxMoveDist = 0.2, segmentMoveTime = { X = 0.02, Y = 0.05 },
                                 segmentNotMoveTime = { X = 0.05, Y = 0.15 }, segmentShowTime = { X = 0.02, Y = 0.05 },
                                 segmentBlendTime = { X = 0.05, Y = 0.1 } } }
    }
    // The lightning placed, by their name in Lightnings; Unload deletes them.
    m_lightnings = {}
    // Breakable physics systems (kit file and mesh of the same path, under
    // data/meshes/systems), each placed by a physics system controller of
    // its own agent id: a shootable crate and a hinged door in front of the
    // camera, a destructible wall by the steps, and a platform between the
    // ramp and the player's blocker that rides up and down, pinned, while
    // the level runs. All stand clear of the player's way from its start up
    // the ramp (along y = -6).
    Systems = [
        { Name = "crate", Id = 101, Position = [-1.5, -3, 0], Yaw = 20 },
        { Name = "wall", Id = 102, Position = [3, 2, 0], Yaw = 0 },
        { Name = "door", Id = 103, Position = [-4.5, -2.5, 0], Yaw = -30 },
        { Name = "platform", Id = 104, Position = [4.5, -3, 0], Yaw = 0, Lift = { Speed = 0.5, Seconds = 2 } }
    ]
    m_systems = []
    // The lifts under way, each { Controller }: Unload empties them, so that
    // their pending turns hold no controller of an earlier load.
    m_lifts = []
    // A pool in the north-east corner, clear of the steps and the walls: a
    // water box standing on the floor (its surface 1.2 m up), calm, into
    // which a crate system drops from above and floats upright with a
    // quarter of its volume under water (a relative density: the water is
    // four times as dense as whatever floats in it). The splashes go to the
    // pool's agent.
    Pool = { Id = 105, Position = [7.5, 7, 0.6], HalfExtents = [1.5, 1.5, 0.6], Density = -0.25, LinearDrag = 12,
             AngularDrag = 1, Crate = { Name = "crate", Id = 106, Position = [7.5, 7, 1.8], Yaw = 15 } }
    m_pool = null
    // The sea, the water renderer's open water (the ring grid baked into
    // levels/sample/water) 5 cm under the floor's top: the floor hides it
    // inside the walls, beyond them it reaches the camera's far plane. Its
    // waves come from the material water_ss. A crest passing the buoy, in
    // the sea just north of the wall, wakes the buoy's script object.
    Sea = { Level = -0.05, Material = "water_ss", TextureScales = [[0.005, 0.005, 0], [3, 3, 0]],
            Buoy = { Id = 7, Position = [0, 14, 0] } }

    // Rain over the open floor, kept off by the low ceiling: the rain map
    // levels/sample/sample.rainmap, baked from the sections with these
    // settings (a box over the floor up to the ceiling, 5 degrees off the
    // vertical both ways), and two groups that follow the camera, one holding
    // the rain streaks, the other the splashes on the floor. The rain box by
    // the north wall keeps its own rain and splashes.
    Rain = { Box = [-10, 10, -10, 10, -1, 6], Pitch = 5, Yaw = 5, Height = 20,
             // A streak's quad is Size long along its fall and Size x Aspect across.
             // An emitter draws at most 1024 particles: a second's streaks stay below.
             Streaks = { Max = 1000, Rate = 960, Radii = [0.5, 9], Speed = 12, Size = 0.5, Aspect = 0.08,
                         Colour = 0xA0FFFFFF, Texture = "textures/fx/rain" },
             Splashes = { Max = 120, Rate = 120, Radii = [0.5, 7], Life = [0.2, 0.3], Size = 0.12, Aspect = 1,
                          Colour = 0x80FFFFFF, Texture = "textures/fx/rain_splash" } }
    RainBoxes = [
        { Position = [5, 8.5, 1.5], Size = [1, 1, 1.5], Fall = "textures/fx/rain_fall",
          Splash = "textures/fx/rain_splash", FallSpeed = 6, Falloff = 0.4, FallTile = [1, 0.5], SplashTile = [1, 1] }
    ]
    // The rain's groups and emitters and the rain boxes; Unload deletes them.
    m_rain = []
    // A flame jet in front of the north wall, pointing north at it, clear of
    // the fountain (so that it moves nothing around it between two shots): the rig
    // of nine bones (meshes/flamejet) bent by the
    // flamethrower into a lagging jet of eight nodes, 3.5 m long, its sparks'
    // emitter spawning along the jet's path; it swings slowly from side to
    // side, Swing degrees either way over Period seconds.
    FlameJet = { Mesh = "data\\meshes\\flamejet", Position = [-5.5, 8, 1.2], Nodes = 8, Length = 3.5, Lag = [1.5, 2],
                 Swing = 25, Period = 4, Max = 200, Rate = 160, Life = [0.4, 0.7], Speed = 6, Size = 0.15 }
    // The jet's mesh and its emitter; Unload deletes them.
    m_flameJet = []

    // On the floor west of the low ceiling, in line with the ramp, facing
    // east (up the ramp): Yaw turns left from north. Jump is the speed a
    // jump leaves the floor with, metres a second: about a metre high.
    Player = { Id = 1, Position = [-9, -6, 0], Yaw = -90, Jump = 4.5 }
    // Whether Load gave the player its script object (Unload takes it).
    m_playerObject = false
    // An audio volume over the floor east of the ramp, where the player's
    // way ends: a drone heard near it and inside, and a hall's reverb
    // inside. Corners (x, y) on the floor, 3 m high.
    AudioVolume = { Points = [[6.5, -8], [10, -8], [10, -4], [6.5, -4]], Height = 3,
                    Sound = "global/sample/ambience", Reverb = "sample_hall", Room = 0 }
    m_audioVolume = null
    // The level's effects heard from their places: the fountain's sparks,
    // the flame jet, the lightning's thunder, the rain over the open floor
    // and in the rain box, and the sea off the north wall.
    Sounds = [
        { Sound = "global/sample/sparks", Position = [0.5, 7.5, 0.5] },
        { Sound = "global/sample/flamejet", Position = [-5.5, 8, 1.2] },
        { Sound = "global/sample/thunder", Position = [-6, 6.5, 1] },
        { Sound = "global/sample/rain", Position = [0, 0, 1] },
        { Sound = "global/sample/rainbox", Position = [5, 8.5, 1.5] },
        { Sound = "global/sample/sea", Position = [0, 16, 0] }
    ]
    // The sound instances of Sounds; Unload deletes them.
    m_sounds = []
    // Set while a new sound engine replaces the old one (a speaker change):
    // the volume went with the old engine and comes back on the new one.
    m_audioVolumePurged = false
    // A hazard in the south-east corner, beside the end of the player's way
    // east and far from its start: a trigger zone over the floor that kills
    // the player walking into it (unless immortal); the death menu then asks
    // how to go on. Corners (x, y) on the floor, 2 m high; amber sparks mark
    // it (Markers).
    Hazard = { Points = [[8.4, -9.6], [9.6, -9.6], [9.6, -8.6], [8.4, -8.6]], Height = 2 }
    m_hazard = null
    // The exit in the north-west corner, off the player's way east: a
    // trigger zone that completes the level when the player walks into it,
    // asking for the level's initial save once the results are on screen.
    // Corners (x, y) on the floor, 2 m high; green sparks mark it.
    Exit = { Points = [[-9.6, 8.6], [-8.4, 8.6], [-8.4, 9.6], [-9.6, 9.6]], Height = 2, Checkpoint = "exit" }
    m_exit = null
    // Two hidden places off the player's way, unmarked: the south-west
    // corner behind the player's start and the north wall behind the
    // fountain. Walking into one the first time in a run finds it: the
    // level's results count it against the two (loading.nut), and the
    // profile counts each place once, whatever the run (the explorer
    // achievement counts them). Corners (x, y) on the floor, 2 m high.
    Secrets = [
        { Name = "start_corner", Points = [[-9.6, -9.6], [-8.6, -9.6], [-8.6, -8.6], [-9.6, -8.6]], Height = 2 },
        { Name = "behind_fountain", Points = [[-0.5, 8.8], [1.5, 8.8], [1.5, 9.6], [-0.5, 9.6]], Height = 2 }
    ]
    m_secretZones = []
    // The names of the places found in this run.
    m_secretsFound = {}
    // What marks the zones, seen from afar: a column of sparks of its colour
    // rising over each zone (no light: a light so near the floor would
    // flood the view of a player standing in the zone).
    Markers = [
        { Zone = "Hazard", Sparks = 0xFFFFA030 },
        { Zone = "Exit", Sparks = 0xFF30FF50 }
    ]
    // The markers' emitters; Unload deletes them.
    m_markers = []

    function Load()
    {
        // What an earlier load placed leaves first.
        Unload();
        // The navigation data beside the sections (the mesh and its graph)
        // before the geometry, then the navigation load is closed.
        ::QAreaLoader.BeginAreaLoad();
        ::QAreaLoader.LoadNavigation(Navigation);
        ::QAreaLoader.LoadAreaGeometryDelayed(Sections, States, InitialState, "", "");
        ::QAreaLoader.FinalizeMapLoad();
        PlaceScene();
        PlaceFlares();
        PlaceSystems();
        PlacePool();
        PlaceSea();
        PlaceEffects();
        PlaceLightnings();
        PlaceRain();
        PlaceFlameJet();
        PlaceAudioVolume();
        PlaceSounds();
        PlaceHazard();
        PlaceExit();
        PlaceSecrets();
        PlaceMarkers();
        local player = ::CAgent.Create(Player.Id, 3); // the player creature
        ::CAgent.Add2World(player, Player.Position[0], Player.Position[1], Player.Position[2]);
        local half = Player.Yaw * PI / 360.0;
        ::CAgent.SetPositionAndOrientationFast(Player.Id,
            { X = Player.Position[0], Y = Player.Position[1], Z = Player.Position[2] },
            { W = cos(half), X = 0.0, Y = 0.0, Z = sin(half) });
        ::CAgent.MakePlayerControlable(player, true);
        player.GetCreatureBehavior().SetJumpStrength(Player.Jump);
        ::q_World.qm_User.SetPlayer(Player.Id);
        ::q_World.m_agents[Player.Id] <- ::CSamplePlayer(Player.Id);
        m_playerObject = true;
        print("level " + ::q_World.m_levelName + ": state " + ::QAreaLoader.GetCurrentMapStateName() + ", player "
              + Player.Id + "\n");
        ::QAreaLoader.AreaStarted();
    }

    // Takes out what Load placed: the player (before the geometry goes), the
    // systems with their lifts, the pool and the geometry; releasing a
    // controller destroys it and its parts.
    function Unload()
    {
        ::CAgent.Delete(::CAgent.GetById(Player.Id));
        if (m_playerObject)
        {
            delete ::q_World.m_agents[Player.Id];
            ::q_World.qm_User.SetPlayer(null);
        }
        m_playerObject = false;
        RemoveHazard();
        RemoveExit();
        RemoveSecrets();
        foreach (entity in m_markers)
            ::CEntity.Delete(entity);
        m_markers = [];
        if (m_audioVolume != null)
            ::CAudioVolume.Destroy(m_audioVolume);
        m_audioVolume = null;
        m_audioVolumePurged = false;
        RemoveSounds();
        foreach (entity in m_scene)
            ::CEntity.Delete(entity);
        m_scene = [];
        foreach (name, emitter in m_effects)
            ::CEntity.Delete(emitter);
        m_effects = {};
        foreach (name, lightning in m_lightnings)
            ::CEntity.Delete(lightning);
        m_lightnings = {};
        // The emitters before the groups that hold them.
        for (local i = m_rain.len() - 1; i >= 0; --i)
            ::CEntity.Delete(m_rain[i]);
        m_rain = [];
        ::CFlamethrower.Shutdown();
        for (local i = m_flameJet.len() - 1; i >= 0; --i)
            ::CEntity.Delete(m_flameJet[i]);
        m_flameJet = [];
        foreach (controller in m_systems)
            ::CPhysicsSystemController.DetachFromWorld(controller);
        m_systems = [];
        foreach (lift in m_lifts)
            lift.Controller = null;
        m_lifts = [];
        if (m_pool != null)
            ::CPhysicsWater.DestroyPhantom(m_pool);
        m_pool = null;
        RemoveSea();
        ::QAreaLoader.BeginShutdown();
        ::QAreaLoader.UnloadAreaGeometry();
        ::QAreaLoader.UnloadNavigation();
    }

    // An entity's rotation as SetOrientation takes it (W, X, Y, Z), whose
    // frame's rows are the entity's axes: the vector part is minus the axis
    // times the sine of half the angle.

    // Yaw degrees about Z, to the left seen from above.
    function YawRotation(yaw)
    {
        local half = yaw * PI / 360.0;
        return [cos(half), 0.0, 0.0, -sin(half)];
    }

    // The shortest turn of +Y onto the direction d: a spot light's cone
    // points along its Y axis.
    function RotationOntoY(d)
    {
        local length = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        local x = d[0] / length, y = d[1] / length, z = d[2] / length;
        // Straight down -Y: half a turn about Z.
        if (y < -0.999999)
            return [0.0, 0.0, 0.0, 1.0];
        // The half-way rotation: (1 + cos, the axis Y x d = (z, 0, -x)), normalised.
        local w = 1.0 + y;
        local n = sqrt(w * w + z * z + x * x);
        return [w / n, -z / n, 0.0, x / n];
    }

    // Places the effects of Effects, each kept in m_effects under its name.
    function PlaceEffects()
    {
        local fountain = Effects.fountain;
        local emitter = ::CEntityParticleEmitter.CreateEmptyEmitter(0);
        emitter.SetParticlesMax(fountain.Max);
        emitter.SetEmitterTime(1.0);
        emitter.SetEmitterLooped(true);
        emitter.SetSpawnMultiplierInternal(fountain.Rate);
        emitter.SetVelocityConeMin(0);
        emitter.SetVelocityConeMax(fountain.Cone);
        emitter.SetVelocityDirection(1);
        emitter.SetAlignVelocity(1);
        emitter.SetVelocityLocalMin(0, 0, 1);
        emitter.SetVelocityLocalMax(0, 0, 1);
        emitter.SetSpeedMultiplier(fountain.Speed);
        emitter.SetAcceleration(0, 0, -9.81);
        emitter.SetLifeTime(fountain.Life[0], fountain.Life[1]);
        emitter.SetSizeMultiplier(fountain.Size);
        emitter.SetSizeCurve(fountain.SizeCurve);
        emitter.SetColorBase(0xFFFFB040);
        emitter.SetBlendMode(1);
        emitter.SetTextureDiffuse("textures/fx/spark");
        emitter.SetLights(fountain.Lights);
        emitter.SetLightsParams(8.0, 2.0, 0.2);
        emitter.Create();
        emitter.SetPosition(fountain.Position[0], fountain.Position[1], fountain.Position[2]);
        m_effects.fountain <- emitter;
        print("level effects: " + m_effects.len() + " emitter(s)\n");
    }

    // A rain emitter of Rain (streaks or splashes) under a group of its own,
    // which the rain map moves over the camera; both go to m_rain. Both are
    // drawn whatever the camera sees (level 1): their particles fall around it.
    function PlaceRainEmitter(settings, splash, life)
    {
        local group = ::CEntity.CreateDummy();
        local emitter = ::CEntityParticleEmitter.CreateEmptyEmitter(1);
        emitter.SetSpawnType(3); // rain: placed by the rain map
        emitter.SetRainIsSplash(splash);
        emitter.SetParticlesMax(settings.Max);
        emitter.SetEmitterTime(1.0);
        emitter.SetEmitterLooped(true);
        emitter.SetSpawnMultiplierInternal(settings.Rate);
        emitter.SetSpawnBoxSize(settings.Radii[0], settings.Radii[1], 0, 0, 0, 0);
        emitter.SetSpeedMultiplier(splash ? 0.0 : settings.Speed);
        emitter.SetAlignVelocity(splash ? 0 : 1);
        emitter.SetLifeTime(life[0], life[1]);
        emitter.SetSizeMultiplier(settings.Size);
        emitter.SetAspect(settings.Aspect);
        emitter.SetColorBase(settings.Colour);
        emitter.SetTextureDiffuse(settings.Texture);
        emitter.SetWorldSpace(true);
        emitter.Create();
        emitter.SetParent(group);
        m_rain.append(group);
        m_rain.append(emitter);
        return group;
    }

    // The flame jet of FlameJet, swinging until Unload takes it.
    function PlaceFlameJet()
    {
        local j = FlameJet;
        local mesh = ::CEntitySkinnedMesh.CreateMesh(j.Mesh, j.Mesh, "", "");
        if (mesh == null || ::CEntity.IsNull(mesh))
        {
            print("level flame jet: none, its mesh does not load\n");
            return;
        }
        mesh.SetPosition(j.Position[0], j.Position[1], j.Position[2]);
        mesh.ShowAllChunks();
        local emitter = ::CEntityParticleEmitter.CreateEmptyEmitter(1);
        // Following the spawn path the flamethrower lays (in the mesh's space,
        // the emitter's parent): each spark runs along it at its speed.
        emitter.SetSpawnType(5);
        emitter.SetVelocityDirection(1);
        emitter.SetAlignVelocity(1);
        emitter.SetVelocityLocalMin(1, 0, 0);
        emitter.SetVelocityLocalMax(1, 0, 0);
        emitter.SetSpeedMultiplier(j.Speed);
        emitter.SetParticlesMax(j.Max);
        emitter.SetEmitterTime(1.0);
        emitter.SetEmitterLooped(true);
        emitter.SetSpawnMultiplierInternal(j.Rate);
        emitter.SetLifeTime(j.Life[0], j.Life[1]);
        emitter.SetSizeMultiplier(j.Size);
        emitter.SetColorBase(0xFFFF8A30);
        emitter.SetBlendMode(1);
        emitter.SetTextureDiffuse("textures/fx/spark");
        emitter.SetWorldSpace(false);
        emitter.Create();
        emitter.SetParent(mesh);
        m_flameJet = [mesh, emitter];
        ::CFlamethrower.Initialize(mesh, emitter, j.Nodes, j.Length, j.Lag[0], j.Lag[1]);
        SwingFlameJet(mesh, 0.0);
        print("level flame jet: " + ::CFlamethrower.GetSize() + " nodes\n");
    }

    // Turns the jet to its swing at time t and again a little later, while
    // the jet placed is still this one.
    function SwingFlameJet(mesh, t)
    {
        if (m_flameJet.len() == 0 || m_flameJet[0] != mesh)
            return;
        local q = YawRotation(FlameJet.Swing * sin(2.0 * PI * t / FlameJet.Period));
        mesh.SetOrientation(q[0], q[1], q[2], q[3]);
        local level = this;
        ::q_World.AddGlobalEvent(0.05, function() : (level, mesh, t) { level.SwingFlameJet(mesh, t + 0.05); });
    }

    // The rain of Rain and the rain boxes of RainBoxes.
    function PlaceRain()
    {
        local b = Rain.Box;
        ::QAreaLoader.SetRainMapUsed(true);
        ::QAreaLoader.SetRainEnabled(true);
        ::QAreaLoader.SetRainBoxMinMax(b[0], b[1], b[2], b[3], b[4], b[5]);
        ::QAreaLoader.SetRainPitch(Rain.Pitch);
        ::QAreaLoader.SetRainYaw(Rain.Yaw);
        ::QAreaLoader.SetRainHeight(Rain.Height);
        ::QAreaLoader.RainMapLoad();
        local streaks = PlaceRainEmitter(Rain.Streaks, false, [1, 1]);
        local splashes = PlaceRainEmitter(Rain.Splashes, true, Rain.Splashes.Life);
        ::QAreaLoader.SetRainFXID(streaks.GetId());
        ::QAreaLoader.SetRainSplashFXID(splashes.GetId());
        foreach (r in RainBoxes)
        {
            local box = ::CEntityRainBox.CreateRainBox();
            box.SetPosition(r.Position[0], r.Position[1], r.Position[2]);
            box.SetSizeX(r.Size[0]);
            box.SetSizeY(r.Size[1]);
            box.SetSizeZ(r.Size[2]);
            box.SetFallTexture(r.Fall);
            box.SetSplashTexture(r.Splash);
            box.SetFallSpeed(r.FallSpeed);
            box.SetFalloffSize(r.Falloff);
            box.SetFallTextureTileX(r.FallTile[0]);
            box.SetFallTextureTileY(r.FallTile[1]);
            box.SetSplashTextureTileX(r.SplashTile[0]);
            box.SetSplashTextureTileY(r.SplashTile[1]);
            m_rain.append(box);
        }
        print("level rain: groups " + streaks.GetId() + " and " + splashes.GetId() + ", " + RainBoxes.len()
              + " rain box(es)\n");
    }

    // Places the lightning of Lightnings, each kept in m_lightnings under its
    // name; both handles point up (Arc), so that the bolt arcs over the
    // blocker's edge and comes down onto the floor.
    function PlaceLightnings()
    {
        foreach (name, l in Lightnings)
        {
            local bolt = ::CEntityLightning.CreateLightning();
            ::CEntityLightning.SetTemplate(bolt, l.Template);
            bolt.SetStartPosition(l.Start[0], l.Start[1], l.Start[2]);
            bolt.SetEndPosition(l.End[0], l.End[1], l.End[2]);
            bolt.SetStartNormal(0.0, 0.0, l.Arc);
            bolt.SetEndNormal(0.0, 0.0, l.Arc);
            if (l.Agent != -1)
            {
                bolt.SetAgent(l.Agent);
                bolt.SetExtraId(1);
            }
            bolt.Create();
            bolt.SetActive(true);
            m_lightnings[name] <- bolt;
        }
        print("level lightning: " + m_lightnings.len() + " placed\n");
    }

    // Sets the sun and places the lights, the crates and the humanoid into
    // the world; each is kept in m_scene. A humanoid whose files do not load
    // is left out (the entities manager logs why).
    function PlaceScene()
    {
        ::QAreaLoader.SetSunProperties(Sun.Pitch, Sun.Yaw, Sun.Intensity, Sun.Colour[0], Sun.Colour[1],
            Sun.Colour[2], "", 1.0);
        foreach (light in Lights)
        {
            // A level's lights are drawn at any distance (-2).
            local entity = ::CEntityLight.Create(0, -2.0);
            local spot = light.Type == "spot";
            entity.SetLightType(spot ? 1 : 0);
            entity.SetRange(light.Range, light.Inner);
            entity.SetColor(light.Colour[0], light.Colour[1], light.Colour[2]);
            entity.SetIntensity(light.Intensity);
            entity.SetSpecularIntensity(light.Specular);
            entity.SetPosition(light.Position[0], light.Position[1], light.Position[2]);
            if (spot)
            {
                entity.SetHotspotFalloff(light.Angles[0] * PI / 180.0, light.Angles[1] * PI / 180.0);
                local q = RotationOntoY(light.Direction);
                entity.SetOrientation(q[0], q[1], q[2], q[3]);
            }
            m_scene.append(entity);
        }
        local props = 0;
        foreach (prop in Props)
        {
            local entity = ::CEntity.CreateMesh(prop.Mesh, false, 0, "", null);
            if (::CEntity.IsNull(entity))
                continue;
            local q = YawRotation(prop.Yaw);
            entity.SetPosition(prop.Position[0], prop.Position[1], prop.Position[2]);
            entity.SetOrientation(q[0], q[1], q[2], q[3]);
            m_scene.append(entity);
            props++;
        }
        local characters = 0;
        foreach (character in Characters)
        {
            local entity = ::CEntitySkinnedMesh.CreateMesh(character.Skeleton, character.Mesh, character.Ragdoll, "");
            if (entity == null || ::CEntity.IsNull(entity))
                continue;
            local q = YawRotation(character.Yaw);
            entity.SetPosition(character.Position[0], character.Position[1], character.Position[2]);
            entity.SetOrientation(q[0], q[1], q[2], q[3]);
            entity.ShowAllChunks();
            m_scene.append(entity);
            characters++;
        }
        print("level scene: sun, " + Lights.len() + " lights, " + props + " crates, " + characters + " humanoid(s)\n");
    }

    // The flares, kept in m_scene. Their Y axis points down, along which the
    // shaft hangs.
    function PlaceFlares()
    {
        foreach (f in Flares)
        {
            // Gathered in every frame at any distance (level 1, -2): its box
            // follows the camera, and its own fades hide it far away.
            local flare = ::CEntityFlare.CreateFlare(1, -2.0);
            flare.SetPosition(f.Position[0], f.Position[1], f.Position[2]);
            local q = RotationOntoY([0, 0, -1]);
            flare.SetOrientation(q[0], q[1], q[2], q[3]);
            flare.SetTexture(f.Texture);
            flare.SetParams(f.Size, f.Size, 0.0, 0.0, true, 0.0, f.Occlusion);
            flare.SetColor(f.Colour[0], f.Colour[1], f.Colour[2], f.Intensity);
            flare.SetDistanceParams(f.Distances[0], f.Distances[1], f.Distances[2], f.Distances[3]);
            local shaft = f.Shaft;
            flare.SetVolumetricTexture(shaft.Texture);
            flare.SetVolumetricSize(shaft.Size[0], shaft.Size[1]);
            flare.SetVolumetricParams(0.0, 0.5);
            flare.SetVolumetricColor(shaft.Colour[0], shaft.Colour[1], shaft.Colour[2], shaft.Intensity);
            flare.SetVolumetricDistanceParams(0.0, 1.0, f.Distances[2], f.Distances[3]);
            flare.SetLensFlareParams(f.LensFlare, 1.0);
            m_scene.append(flare);
            print("level flares: flare " + flare.GetId() + " with " + f.LensFlare + "\n");
        }
    }

    // Before the sound engine is replaced: the volume and its sound go while
    // the old engine still runs (a new engine knows neither).
    function PurgeCache()
    {
        RemoveSounds();
        if (m_audioVolume == null)
            return;
        ::CAudioVolume.Destroy(m_audioVolume);
        m_audioVolume = null;
        m_audioVolumePurged = true;
        print("level audio volume: purged\n");
    }

    // On the new sound engine: the volume purged from the old one again.
    function SoundInit()
    {
        if (m_sounds.len() == 0)
            PlaceSounds();
        if (!m_audioVolumePurged)
            return;
        m_audioVolumePurged = false;
        PlaceAudioVolume();
    }

    // The audio volume with its sound, which it owns and destroys with it.
    function PlaceAudioVolume()
    {
        local v = AudioVolume;
        // Without a sound engine (or its sound) there is nothing to carry.
        local sound = ::CSoundInstance.Init(v.Sound, 0.0, 0.0, 0.0);
        if (::CSoundInstance.IsNull(sound))
        {
            print("level audio volume: none, no sound\n");
            return;
        }
        m_audioVolume = ::CAudioVolume.Create(v.Height);
        foreach (point in v.Points)
            m_audioVolume.AddPoint(point[0], point[1], 0.0, 0.0);
        m_audioVolume.SetReverb(v.Reverb, v.Room, false);
        m_audioVolume.AddSound(sound);
        print("level audio volume: " + v.Points.len() + " corners, " + v.Sound + ", reverb " + v.Reverb + "\n");
    }

    // The middle of a zone definition's corners on the floor.
    function ZoneMiddle(zone)
    {
        local x = 0.0, y = 0.0;
        foreach (point in zone.Points)
        {
            x += point[0];
            y += point[1];
        }
        return [x / zone.Points.len(), y / zone.Points.len()];
    }

    // The markers of Markers, kept in m_markers.
    function PlaceMarkers()
    {
        foreach (marker in Markers)
        {
            local at = ZoneMiddle(this[marker.Zone]);
            local sparks = ::CEntityParticleEmitter.CreateEmptyEmitter(0);
            sparks.SetParticlesMax(48);
            sparks.SetEmitterTime(1.0);
            sparks.SetEmitterLooped(true);
            sparks.SetSpawnMultiplierInternal(24);
            sparks.SetSpawnBoxSize(-0.5, -0.4, 0.0, 0.5, 0.4, 0.1);
            sparks.SetVelocityLocalMin(0, 0, 1);
            sparks.SetVelocityLocalMax(0, 0, 1);
            sparks.SetSpeedMultiplier(1.2);
            sparks.SetLifeTime(1.2, 1.8);
            sparks.SetSizeMultiplier(0.18);
            sparks.SetColorBase(marker.Sparks);
            sparks.SetBlendMode(1);
            sparks.SetTextureDiffuse("textures/fx/spark");
            sparks.Create();
            sparks.SetPosition(at[0], at[1], 0.0);
            m_markers.append(sparks);
        }
        print("level markers: " + Markers.len() + " zone(s) marked\n");
    }

    // The level's opening, played once a new game's play begins: a
    // cutscene's sound whose rear pair the engine plays at the music's volume.
    Opening = "global/sample/opening"
    function PlayOpening()
    {
        local sound = ::CSoundEngine.PlayAndForget(Opening, 0.0, 0.0, 0.0);
        print("level opening: " + (sound == null ? "not played" : "playing " + Opening) + "\n");
    }

    // The looping sounds of Sounds, each started at its place.
    function PlaceSounds()
    {
        foreach (placed in Sounds)
        {
            local p = placed.Position;
            local sound = ::CSoundInstance.Init(placed.Sound, p[0], p[1], p[2]);
            if (::CSoundInstance.IsNull(sound))
                continue;
            ::CSoundInstance.PlayAtPos(sound, 0.0, false);
            m_sounds.append(sound);
        }
        print("level sounds: " + m_sounds.len() + " placed\n");
    }

    function RemoveSounds()
    {
        foreach (sound in m_sounds)
            ::CSoundInstance.Delete(sound);
        m_sounds = [];
    }

    // The hazard's zone, whose entering by the player is its death.
    function PlaceHazard()
    {
        local playerId = Player.Id;
        m_hazard = PlaceZone(Hazard, function(event, agent) : (playerId) {
            if (event != 0 || agent != playerId || !::q_World.qm_User.Kill())
                return;
            print("level: the player died in the hazard\n");
            ::q_menuManager.Push("death", 0);
        });
        print("level hazard: zone " + m_hazard + "\n");
    }

    function RemoveHazard()
    {
        RemoveZone(m_hazard);
        m_hazard = null;
    }

    // A zone over the floor between the corners, its events to handler.
    function PlaceZone(zoneDefinition, handler)
    {
        local zone = ::CTriggerZone.CreateNew(0, -1);
        local origin = { X = 0.0, Y = 0.0, Z = 0.0 };
        local facing = { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 };
        foreach (point in zoneDefinition.Points)
            zone.ComputePoint(origin, facing, { X = point[0], Y = point[1], Z = 0.0 });
        zone.SetHeight(zoneDefinition.Height);
        zone.PostConstruction();
        ::q_TriggerEvents.m_zones[zone.GetId()] <- handler;
        return zone.GetId();
    }
    function RemoveZone(id)
    {
        if (id == null)
            return;
        if (id in ::q_TriggerEvents.m_zones)
            delete ::q_TriggerEvents.m_zones[id];
        ::CTriggerZone.Destroy(id);
    }

    // The exit's zone: the player entering it ends the level.
    function PlaceExit()
    {
        local playerId = Player.Id;
        local checkpoint = Exit.Checkpoint;
        local exit = {};
        exit.done <- false;
        m_exit = PlaceZone(Exit, function(event, agent) : (playerId, checkpoint, exit) {
            if (event != 0 || agent != playerId || exit.done || ::q_World.qm_User.IsPlayerDead())
                return;
            exit.done = true;
            print("level: the player reached the exit\n");
            ::q_World.qm_User.ReachedExit();
            ::QSaveGameSystem.InitialSaveGameAndProfileRequestDelayed(::q_World.m_levelName, checkpoint, false);
            ::QMenu.LevelCompleted(playerId);
        });
        print("level exit: zone " + m_exit + "\n");
    }
    function RemoveExit()
    {
        RemoveZone(m_exit);
        m_exit = null;
    }

    // The hidden places' zones; each is found once a run.
    function PlaceSecrets()
    {
        local playerId = Player.Id;
        local level = this;
        m_secretsFound = {};
        foreach (secret in Secrets)
        {
            local name = secret.Name;
            m_secretZones.append(PlaceZone(secret, function(event, agent) : (playerId, level, name) {
                if (event != 0 || agent != playerId || name in level.m_secretsFound || ::q_World.qm_User.IsPlayerDead())
                    return;
                level.m_secretsFound[name] <- true;
                ::q_World.qm_User.FoundSecret(::q_World.m_levelName + "/" + name);
                ::QMenu.AddMessage("sample_msg_secret", playerId);
                print(format("level: secret %s found, %d of %d\n", name, level.m_secretsFound.len(),
                             level.Secrets.len()));
            }));
        }
        print("level secrets: " + m_secretZones.len() + " zone(s)\n");
    }
    function RemoveSecrets()
    {
        foreach (zone in m_secretZones)
            RemoveZone(zone);
        m_secretZones = [];
    }

    // Places the system (a member of Systems) by a controller of its own,
    // attached to the world and kept in m_systems.
    function PlaceSystem(system)
    {
        local controller = ::CPhysicsSystemController(system.Id);
        local path = "data\\meshes\\systems\\" + system.Name;
        local half = system.Yaw * PI / 360.0;
        controller.InitializePhysicSystem(path, path,
            { X = system.Position[0], Y = system.Position[1], Z = system.Position[2] },
            { W = cos(half), X = 0.0, Y = 0.0, Z = sin(half) },
            16, 32,   // the detailed and the simplified shapes' layers: level dynamic, its low resolution
            1.0, 4,   // mass scale, quality: moving
            0, "", false, true);
        ::CPhysicsSystemController.AttachToWorld(controller);
        m_systems.append(controller);
        return controller;
    }

    function PlaceSystems()
    {
        local placed = "";
        foreach (system in Systems)
        {
            local controller = PlaceSystem(system);
            placed += (placed == "" ? "" : ", ") + system.Name + " " + controller.GetEntitiesCount();
            if ("Lift" in system)
            {
                controller.Pin(true);
                local lift = { Controller = controller };
                m_lifts.append(lift);
                Lift(lift, system.Lift.Speed, system.Lift.Seconds);
            }
        }
        print("level systems (parts): " + placed + "\n");
    }

    // Whether the water instance holds a volume: one without refuses GetId.
    function HoldsVolume(volume)
    {
        try
        {
            volume.GetId();
            return true;
        }
        catch (error)
        {
            return false;
        }
    }

    // Fills the pool (a level loads it once, after its systems) and drops
    // its crate in.
    function PlacePool()
    {
        local p = Pool.Position, h = Pool.HalfExtents;
        local volume = ::CPhysicsWater.CreatePhantom({ X = p[0], Y = p[1], Z = p[2] },
            { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 }, { X = h[0], Y = h[1], Z = h[2] }, { X = 0.0, Y = 0.0, Z = 0.0 },
            false, Pool.Density, Pool.LinearDrag, Pool.AngularDrag, Pool.Id);
        if (!HoldsVolume(volume))
        {
            print("level pool: no water\n");
            return;
        }
        m_pool = volume.GetId();
        local crate = PlaceSystem(Pool.Crate);
        // Volume ids are never reused, so a reload's pool has a new one; the
        // count tells whether an earlier pool is still there.
        local volumes = 0;
        for (local id = 1; id <= m_pool; ++id)
            volumes += HoldsVolume(::CPhysicsWater.GetPhantom(id)) ? 1 : 0;
        print("level pool: water volume " + m_pool + ", surface at " + (p[2] + h[2]) + ", " + Pool.Crate.Name + " "
              + crate.GetEntitiesCount() + " dropped in; " + volumes + " water volume(s) in the world\n");
    }

    function Vector(v) { return { X = v[0], Y = v[1], Z = v[2] }; }

    // Turns the sea on and sets its buoy in it, whose script object the
    // world finds by id.
    function PlaceSea()
    {
        ::QAreaLoader.SetWaterParams(true, Sea.Level, Sea.Material, Vector(Sea.TextureScales[0]),
                                     Vector(Sea.TextureScales[1]));
        ::QAreaLoader.AddWaterCustomParticle(Sea.Buoy.Id, Vector(Sea.Buoy.Position));
        ::q_World.m_agents[Sea.Buoy.Id] <- ::CSampleBuoy(Sea.Buoy.Id);
    }

    function RemoveSea()
    {
        ::QAreaLoader.RemoveWaterCustomParticle(Sea.Buoy.Id);
        if (Sea.Buoy.Id in ::q_World.m_agents)
            delete ::q_World.m_agents[Sea.Buoy.Id];
        ::QAreaLoader.SetWaterParams(false, Sea.Level, Sea.Material, Vector(Sea.TextureScales[0]),
                                     Vector(Sea.TextureScales[1]));
    }

    // Moves the lift's pinned controller up at speed for seconds, then down
    // as long, and again, until Unload takes the controller from the lift.
    function Lift(lift, speed, seconds)
    {
        lift.Controller.SetVelocity(0.0, 0.0, speed);
        local level = this;
        ::q_World.AddGlobalEvent(seconds, function() : (level, lift, speed, seconds) {
            if (lift.Controller != null)
                level.Lift(lift, -speed, seconds);
        });
    }
};
::q_Level <- ::q_SampleLevel;

// The engine hands agent events to the root table's AgentEvent(agent, event,
// arguments...): the pool's agent gets "ObjectEnteredPhantom" when the crate
// falls in. The level acts on none of them; without a handler of the game's
// own, it prints the gameplay events with their text ("agent 3:
// MessageShown") and takes the others quietly.
if (!("AgentEvent" in ::getroottable()))
    ::AgentEvent <- function(agent, event, ...) {
        if (event == EAgentEvents.GAMEPLAY && vargc > 0)
        {
            print(format("agent %d: %s\n", agent, vargv[0].tostring()));
            local object = ::q_World.GetById(agent);
            if (object != null && typeof object == "instance" && "AgentEvent" in object)
                object.AgentEvent(event, vargv[0]);
        }
    };
