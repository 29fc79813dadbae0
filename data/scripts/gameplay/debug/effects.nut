// "sqrun effects": builds a particle emitter and a light through their
// accessors, sets the player's speed through the console and reads it back
// as a console variable, starts the sample Vuriviru file twice and stops it.
// Two seconds of game time later it names each effect and flare the level
// placed and counts its lightning bolts, shoots a decal onto the north
// wall's face and one onto the humanoid's chest and logs their ids (and,
// with d_decals on, the skinned decal's size once built), takes a reference
// shot with the effects', flares', decals' and foliage's drawing off
// (particles, flares, lightning, decals and foliage) and, a fifth of a
// second later, the shot with it on. Then it moves the camera over the
// grass of the floor's south-east corner, has the foliage renderer log what
// it draws there (r_foliage_stats) and takes a reference shot with the
// foliage off and one with it on, then quits. The flickering bolt's shows
// and hides reach its agent through
// AgentEvent, which logs them and hands every event on to the handler it
// replaces.

local emitter = ::CEntityParticleEmitter.CreateEmptyEmitter(0);
emitter.SetParticlesMax(5);
emitter.SetColorBase(0x80FF8000);
emitter.SetVelocityConeMax(90);
emitter.SetSoftnessStartDistance(2);
emitter.SetEmitterLooped(true);
emitter.SetLifeTime(0.5, 1.5);
emitter.SetSpawnBoxSize(-1.0, -1.0, 0.0, 1.0, 1.0, 0.5);
emitter.SetAcceleration(0.0, 0.0, -2.0);
emitter.SetRotationZ(0, 360);
emitter.Create();
emitter.SetPosition(1.0, 2.0, 3.0);
print(format("effects: emitter made %s\n", ::CEntityParticleEmitter.IsNull(emitter) ? "no" : "yes"));

local light = ::CEntityLight.Create(0, 4.0);
light.SetIntensity(2.0);
light.SetTubeLen(4.0);
light.SetClipBoxAngle(90, 0, 180);
light.SetPosition(3.0, 4.0, 5.0);
print(format("effects: light made %s\n", ::CEntityLight.IsNull(light) ? "no" : "yes"));

local ran = ::Console.Execute("g_player_speed 3");
local speed = ::CVar.GetVar("g_player_speed");
print(format("effects: console ran %s, speed reads %.1f\n", ran ? "yes" : "no", speed.GetFloat()));

local first = ::CVuriviru.Start("sample", 1.0, false);
local second = ::CVuriviru.Start("sample.aix", 1.0, false);
print(format("effects: vuriviru started %d and %d\n", first, second));
print(format("effects: vuriviru stopped %s and %s\n", ::CVuriviru.Stop(first) ? "yes" : "no",
             ::CVuriviru.Stop(second) ? "yes" : "no"));
print(format("effects: refused start gives %d\n", ::CVuriviru.Start("../vx/hud/sample_hud", 1.0, false)));

local agentEvent = ::AgentEvent;
::AgentEvent <- function(agent, event, ...) : (agentEvent) {
    if (event == EAgentEvents.LIGHTNING_VISIBILITY_CHANGED)
        print(format("effects: lightning of agent %d, bolt %d %s (extra id %d)\n", agent, vargv[0],
                     vargv[1] ? "hidden" : "shown", vargv[2]));
    local call = [this, agent, event];
    for (local i = 0; i < vargc; ++i)
        call.append(vargv[i]);
    agentEvent.acall(call);
};

::q_World.AddGlobalEvent(2.0, function() {
    foreach (name, emitter in ::q_SampleLevel.m_effects)
        print(format("effects: %s %s\n", name, ::CEntityParticleEmitter.IsNull(emitter) ? "missing" : "placed"));
    local flares = [];
    foreach (entity in ::q_SampleLevel.m_scene)
        if (entity instanceof ::CEntityFlare)
            flares.append(entity);
    foreach (i, flare in flares)
        print(format("effects: flare %d with %s\n", flare.GetId(), ::q_SampleLevel.Flares[i].LensFlare));
    local bolts = 0;
    foreach (name, lightning in ::q_SampleLevel.m_lightnings)
        bolts += ::CEntityLightning.IsNull(lightning) ? 0 : 1;
    print(format("effects: lightning %d bolts\n", bolts));
    // The skinned decal's job logs its size once it has run.
    ::Console.Execute("d_decals 1");
    local mark = ::CDecalInfo();
    mark.SetName("decals/sample");
    mark.m_sizeX = 1.2;
    mark.m_sizeY = 1.2;
    mark.SetDirection(0.0, 0.0, 1.0);
    // The mark glows, so it shows on the unlit north wall, and keeps its glow
    // past the shots.
    mark.m_ignoreEmissive = false;
    mark.m_emissiveBlendOutDelay = 10.0;
    local wall = ::QPhysic.Trace(-3.0, 8.0, 0.8, -3.0, 20.0, 0.8, EPhysicsLayer.All_LevelGeometry, true);
    print(format("effects: wall decal %d\n", wall.Hit ? ::QDecal.Spawn(mark, wall) : 0));
    foreach (entity in ::q_SampleLevel.m_scene)
        if (entity instanceof ::CEntitySkinnedMesh)
        {
            local chest = { X = -2.0, Y = 3.35, Z = 1.35 };
            local facing = { X = 0.0, Y = -1.0, Z = 0.0 };
            print(format("effects: humanoid decal %d\n", ::QDecal.SpawnFromPosForSkinnedMesh(entity, mark, chest, facing, 1)));
        }
    ::Console.Execute("r_draw_particles 0");
    ::Console.Execute("r_draw_flares 0");
    ::Console.Execute("g_enable_lightnings 0");
    ::Console.Execute("r_draw_decals 0");
    ::Console.Execute("r_draw_foliage 0");
    ::Console.Execute("screenshot");
    ::q_World.AddGlobalEvent(0.2, function() {
        ::Console.Execute("r_draw_particles 1");
        ::Console.Execute("r_draw_flares 1");
        ::Console.Execute("g_enable_lightnings 1");
        ::Console.Execute("r_draw_decals 1");
        ::Console.Execute("r_draw_foliage 1");
        ::Console.Execute("screenshot");
        ::q_World.AddGlobalEvent(0.2, function() {
            ::CEntity.GetCamera().SetPosition(8.5, -9.5, 3.0);
            ::q_World.AddGlobalEvent(0.2, function() {
                ::Console.Execute("r_foliage_stats");
                ::Console.Execute("r_draw_foliage 0");
                ::Console.Execute("screenshot");
                ::q_World.AddGlobalEvent(0.2, function() {
                    ::Console.Execute("r_draw_foliage 1");
                    ::Console.Execute("screenshot");
                    ::q_World.AddGlobalEvent(0.2, function() {
                        print("effects: quitting\n");
                        ::Console.Execute("quit");
                    });
                });
            });
        });
    });
});
