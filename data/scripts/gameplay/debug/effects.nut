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
// It logs where the flame jet ends and what its trace meets.
// The reference shot has the rain paused and the rain boxes off as well;
// after the shots, before quitting, the camera visits floor points under
// the low ceiling and in the open and the rain map tells whether it rains
// on each (QSystem.IsRaining, at the camera).

// The shots are taken from the level's own camera, which this script then
// moves itself: the player's view is held meanwhile.
::q_World.qm_User.m_view.HoldAt(::q_Level.Camera.Position, ::q_Level.Camera.Target);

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

// What the script changes of the console's variables goes back before it
// ends, so that the profile's configuration keeps none of it.
local speed = ::CVar.GetVar("g_player_speed");
local speedBefore = speed.GetPChar();
::q_Common.m_decalsBefore <- ::CVar.GetVar("d_decals").GetPChar();
local ran = ::Console.Execute("g_player_speed 3");
print(format("effects: console ran %s, speed reads %.1f\n", ran ? "yes" : "no", speed.GetFloat()));
::Console.Execute("g_player_speed \"" + speedBefore + "\"");

local first = ::CVuriviru.Start("sample", 1.0, false);
local second = ::CVuriviru.Start("sample.aix", 1.0, false);
print(format("effects: vuriviru started %d and %d\n", first, second));
print(format("effects: vuriviru stopped %s and %s\n", ::CVuriviru.Stop(first) ? "yes" : "no",
             ::CVuriviru.Stop(second) ? "yes" : "no"));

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

// The rain at each point in turn (the camera moved there and one tick given
// to it), then done(answers).
function RainAt(points, answers, done)
{
    if (answers.len() == points.len())
    {
        done(answers);
        return;
    }
    local p = points[answers.len()];
    ::CEntity.GetCamera().SetPosition(p[0], p[1], p[2]);
    ::q_World.AddGlobalEvent(0.05, function() : (points, answers, done) {
        answers.append(::QSystem.IsRaining());
        RainAt(points, answers, done);
    });
}

// Under the ceiling and in the open, then a 1 m grid of floor points under
// the roof (x, y within -7.5..-4.5) and one in the open (x -3..0, y -9..-2).
function RainChecks(done)
{
    local points = [[-6.0, -6.0, 0.5], [0.0, -3.0, 0.5]];
    for (local x = -7.5; x <= -4.5; x += 1.0)
        for (local y = -7.5; y <= -4.5; y += 1.0)
            points.append([x, y, 0.1]);
    for (local x = -3.0; x <= 0.0; x += 1.0)
        for (local y = -9.0; y <= -2.0; y += 1.0)
            points.append([x, y, 0.1]);
    RainAt(points, [], function(answers) : (done) {
        print(format("effects: raining under the ceiling %s, in the open %s\n", answers[0] ? "yes" : "no",
                     answers[1] ? "yes" : "no"));
        local roof = 0, open = 0;
        for (local i = 2; i < 18; ++i)
            roof += answers[i] ? 1 : 0;
        for (local i = 18; i < answers.len(); ++i)
            open += answers[i] ? 1 : 0;
        print(format("effects: floor raining under the roof %d of 16, in the open %d of %d\n", roof, open,
                     answers.len() - 18));
        done();
    });
}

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
    local nodes = ::CFlamethrower.GetSize();
    local tip = ::CFlamethrower.GetPositionGlobal(nodes - 1);
    local flame = ::CFlamethrower.Trace(::CPPVec(0.0, 0.0, 0.0), ::CPPVec(0.0, 0.0, 0.0));
    local hit = flame.Hit ? ::CPhysicsContactInfo.HitPos(flame) : null;
    print(format("effects: flame jet of %d nodes ends at (%.1f, %.1f, %.1f), its trace %s\n", nodes, tip.X, tip.Y,
                 tip.Z, hit != null ? format("hits at (%.1f, %.1f, %.1f)", hit.X, hit.Y, hit.Z) : "hits nothing"));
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
    ::Console.Execute("r_rain_enable 0");
    ::Console.Execute("r_rain_boxes 0");
    ::Console.Execute("r_draw_decals 0");
    ::Console.Execute("r_draw_foliage 0");
    ::Console.Execute("screenshot");
    ::q_World.AddGlobalEvent(0.2, function() {
        ::Console.Execute("r_draw_particles 1");
        ::Console.Execute("r_draw_flares 1");
        ::Console.Execute("g_enable_lightnings 1");
        ::Console.Execute("r_rain_enable 1");
        ::Console.Execute("r_rain_boxes 1");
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
                        RainChecks(function() {
                            ::Console.Execute("d_decals \"" + ::q_Common.m_decalsBefore + "\"");
                            print("effects: quitting\n");
                            ::Console.Execute("quit");
                        });
                    });
                });
            });
        });
    });
});
