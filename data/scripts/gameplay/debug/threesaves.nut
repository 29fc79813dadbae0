// "sqrun threesaves": three new saves of the running level with the call
// the pause menu's Save makes, each with the player placed somewhere else
// and photographed there ("screenshot") in the call that asks for the save:
// "threesaves: <place> at x y z" as the photograph is asked, "threesaves:
// saved <place>" once the save is written, "threesaves: done" after the
// third. The saves are more than a second apart, so that their timestamps
// list them newest first in the order they were made. Run again once the
// three are made (a level loaded later runs it again), it only tells where
// the player stands: "threesaves: now at x y z facing yaw y".

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("threesaves: no player\n");
    return;
}
if ("m_threeSavesMade" in ::q_Common)
{
    local where = ::q_World.PlayerPosition();
    print(format("threesaves: now at %.3f %.3f %.3f facing yaw %.1f\n", where.X, where.Y, where.Z,
                 ::q_World.PlayerFacing().yaw));
    return;
}
::q_Common.m_threeSavesMade <- true;

// Where the player stands and looks for each save: a few steps apart on the
// start's line towards the ramp, turned differently.
local places = [
    { name = "threesaves_first", X = -8.5, Y = -6.0, yaw = -60.0 },
    { name = "threesaves_second", X = -7.0, Y = -6.0, yaw = -90.0 },
    { name = "threesaves_third", X = -5.5, Y = -6.0, yaw = -120.0 },
];

::ThreeSavesNext <- function(places, at) : (id)
{
    if (at >= places.len())
    {
        print("threesaves: done\n");
        return;
    }
    local place = places[at];
    local position = ::q_World.PlayerPosition();
    position.X = place.X;
    position.Y = place.Y;
    ::CAgent.SetPositionAndOrientationFast(id, position, ::q_World.FacingRotation(place.yaw, 0.0));
    // A few frames later the view stands where the player was put. The
    // photograph and the save's shot are asked in the same frame, so the
    // renderer draws both from that frame's scene: the rain's drops and the
    // lightning change from one frame to the next, and a drop in front of
    // the eyes covers a good part of a picture.
    ::q_World.AddGlobalEvent(0.3, function() : (places, at, place) {
        local where = ::q_World.PlayerPosition();
        print(format("threesaves: %s at %.3f %.3f %.3f\n", place.name, where.X, where.Y, where.Z));
        ::Console.Execute("screenshot");
        if (!::q_World.qm_User.SaveGameFromMenu())
        {
            print("threesaves: " + place.name + " refused\n");
            return;
        }
        ::ThreeSavesWait(places, at, 0);
    });
};

// Polled every tenth of a second of game time, which stands still while the
// save's full pause holds the world.
::ThreeSavesWait <- function(places, at, polls)
{
    ::q_World.AddGlobalEvent(0.1, function() : (places, at, polls) {
        if (::QSaveGameSystem.IsOperating() && polls < 300)
        {
            ::ThreeSavesWait(places, at, polls + 1);
            return;
        }
        print("threesaves: " + (polls < 300 ? "saved " : "no save ") + places[at].name + "\n");
        ::q_World.AddGlobalEvent(1.2, function() : (places, at) { ::ThreeSavesNext(places, at + 1); });
    });
};

::ThreeSavesNext(places, 0);
