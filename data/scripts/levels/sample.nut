// The sample map, levels/sample: its sections (one mesh file pair each under
// data/levels/sample, written by meshwrite's level form), its states, and
// what stands in it besides the sections: the camera, the sun, the lights,
// the crates, the humanoid and the player. Z up, metres, degrees. Load()
// loads the geometry in its initial state and places the player, whom the
// input client then controls.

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

    // From the south wall, over the crates towards the steps.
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
    // On the floor west of the low ceiling, in line with the ramp, facing
    // east (up the ramp): Yaw turns left from north.
    Player = { Id = 1, Position = [-9, -6, 0], Yaw = -90 }

    function Load()
    {
        // A player of an earlier load leaves before the geometry goes.
        ::CAgent.Delete(::CAgent.GetById(Player.Id));
        ::QAreaLoader.LoadAreaGeometryDelayed(Sections, States, InitialState, "", "");
        local player = ::CAgent.Create(Player.Id, 3); // the player creature
        ::CAgent.Add2World(player, Player.Position[0], Player.Position[1], Player.Position[2]);
        local half = Player.Yaw * PI / 360.0;
        ::CAgent.SetPositionAndOrientationFast(Player.Id,
            { X = Player.Position[0], Y = Player.Position[1], Z = Player.Position[2] },
            { W = cos(half), X = 0.0, Y = 0.0, Z = sin(half) });
        ::CAgent.MakePlayerControlable(player, true);
        ::q_World.qm_User.SetPlayer(Player.Id);
        print("level " + ::q_World.m_levelName + ": state " + ::QAreaLoader.GetCurrentMapStateName() + ", player "
              + Player.Id + "\n");
    }
};
::q_Level <- ::q_SampleLevel;
