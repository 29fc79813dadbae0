// "sqrun flyers": three overlapping flyer zones of the group "sample_birds"
// in a row high above the loaded level's floor (x -6 to -1, -2 to 2 and 1 to
// 6, y -3 to 3, z 4 to 8), the zone graph started as a level's load ends it,
// and a flyer (behaviour type 257) inside the first zone that idles at a
// height of 6 for two seconds, logging where it is four times a second; then
// it follows a zone path to the zone the script accepts, the last one, and
// its MOVE_COMPLETED (2) is logged once with where it is. A second flyer of
// the group "no_zones", for which no zone exists, logs its first
// "FlyerHitEnviroment" (a GAMEPLAY event, 19) and, at the end, how many it
// sent and where it is. A screenshot is taken at the arrival and the game
// quits half a second later, or after 20 seconds without one.

local flyerId = 700;
local strandedId = 701;
local state = { completed = false, hits = 0, farZone = -1 };

local origin = { X = 0.0, Y = 0.0, Z = 0.0 };
local facing = { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 };
function MakeZone(x0, x1) : (origin, facing) {
    local zone = ::CTriggerZone.CreateNew(3, -1); // FLYER
    foreach (corner in [[x0, -3.0], [x1, -3.0], [x1, 3.0], [x0, 3.0]])
        zone.ComputePoint(origin, facing, { X = corner[0], Y = corner[1], Z = 4.0 });
    zone.SetHeight(4.0);
    zone.SetGroupId("sample_birds");
    zone.PostConstruction();
    return zone.GetId();
}
local zones = [MakeZone(-6.0, -1.0), MakeZone(-2.0, 2.0), MakeZone(1.0, 6.0)];
state.farZone = zones[2];
::QAreaLoader.FinalizeMapLoad();
print(format("flyers: zones %d %d %d\n", zones[0], zones[1], zones[2]));

function FlyerPosition(id) {
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    return position;
}
function LogFlyer(id, what) {
    local p = FlyerPosition(id);
    print(format("flyers: %s at %.3f %.3f %.3f time %.3f\n", what, p.X, p.Y, p.Z, ::q_World.m_time));
}

::AgentEvent <- function(agent, event, ...) : (flyerId, strandedId, state) {
    if (agent == flyerId && event == 2 && !state.completed) {
        state.completed = true;
        LogFlyer(flyerId, "MOVE_COMPLETED");
        ::CAgent.GetById(flyerId).GetFlyerBehavior().AssignTask_Idle(1.0, 6.0);
        ::Console.Execute("screenshot");
        ::q_World.AddGlobalEvent(0.5, function() : (strandedId, state) {
            print(format("flyers: stranded sent %d FlyerHitEnviroment\n", state.hits));
            LogFlyer(strandedId, "stranded end");
            ::Console.Execute("quit");
        });
    }
    else if (agent == flyerId && event == 3)
        print("flyers: MOVE_BLOCKED\n");
    else if (agent == strandedId && event == 19 && vargv[0] == "FlyerHitEnviroment") {
        if (state.hits++ == 0)
            LogFlyer(strandedId, "stranded FlyerHitEnviroment");
    }
};

local flyer = ::CAgent.Create(flyerId, 257);
local birds = flyer.GetFlyerBehavior();
birds.SetZoneId("sample_birds");
::CAgent.Add2World(flyer, -4.0, 0.0, 6.0);
birds.AssignTask_Idle(1.0, 6.0);
LogFlyer(flyerId, "idle start");
for (local t = 0.25; t <= 2.0; t += 0.25)
    ::q_World.AddGlobalEvent(t, function() : (flyerId) { LogFlyer(flyerId, "idle"); });

local stranded = ::CAgent.Create(strandedId, 257);
stranded.GetFlyerBehavior().SetZoneId("no_zones");
::CAgent.Add2World(stranded, 4.0, 0.0, 6.0);
LogFlyer(strandedId, "stranded start");

::q_World.AddGlobalEvent(2.0, function() : (flyerId, state) {
    local accepted = ::CAgent.GetById(flyerId).GetFlyerBehavior().AssignTask_PlotPathProcedural(
                                                                   function(zone) : (state) {
                                                                       return zone == state.farZone;
                                                                   });
    print(format("flyers: path to %d %s time %.3f\n", state.farZone, accepted ? "accepted" : "refused",
                 ::q_World.m_time));
});
::q_World.AddGlobalEvent(20.0, function() : (state) {
    if (state.completed)
        return;
    print("flyers: no arrival\n");
    ::Console.Execute("quit");
});
