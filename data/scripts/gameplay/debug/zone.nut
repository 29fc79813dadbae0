// "sqrun zone": lays a trigger zone across the path that "sqrun walk" takes
// (x -4 to -3, y -8 to -4, from the floor 2 up) and logs the zone events it
// receives: ENTERED (0) and LEFT (1) with the zone's and the agent's ids.

local zone = ::CTriggerZone.CreateNew(0, -1);
local origin = { X = 0.0, Y = 0.0, Z = 0.0 };
local facing = { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 };
foreach (corner in [[-4.0, -8.0], [-3.0, -8.0], [-3.0, -4.0], [-4.0, -4.0]])
    zone.ComputePoint(origin, facing, { X = corner[0], Y = corner[1], Z = 0.0 });
zone.SetHeight(2.0);
zone.PostConstruction();
local id = zone.GetId();
::q_TriggerEvents.m_zones[id] <- function(event, agent) : (id) {
    print(format("zone: %s zone %d agent %d time %.3f\n", event == 0 ? "ENTERED" : "LEFT", id, agent,
                 ::q_World.m_time));
};
print(format("zone: made %d\n", id));
