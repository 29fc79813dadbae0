// A flyer's blend tree, for the sample humanoid (meshes\humanoid) as a
// stand-in body. Its clips are under data\animations\humanoid: idle, walk,
// run and turn.
//
// "Default" hovers on the idle and blends into the run clip, its flight,
// as the flying speed nears its maximum, with the turn clip both ways for
// the turning rate; "Glide" hovers on the walk clip with no flight blend.

::q_FlyerBlendTree <- {
    Class = 5
    Path = "data/"
    DefaultAnimationSet = "Default"
    AnimationSets = {
        Default = {
            Movement = {
                idle = "humanoid/idle"
                flight = "humanoid/run"
                turnL = "humanoid/turn"
                turnR = "humanoid/turn"
                SpeedMultiplier = 1.2
                TurnSpeedMultiplier = 0.8
            }
            Special = {
                Swoop = "humanoid/turn"
            }
        }
        Glide = {
            Movement = {
                idle = "humanoid/walk"
            }
        }
    }
}
