// The properties of the humanoid's walk clip (animations/humanoid/walk):
// a footstep as each foot comes down, at the clip's start and half-way, on
// sound layer 1, following the walker.
return {
    Events = [
        { time = 0.0, type = "PlaySound", Data = { Sound = "global/sample/footstep", Layer = 1 } },
        { time = 0.5, type = "PlaySound", Data = { Sound = "global/sample/footstep", Layer = 1 } }
    ]
};
