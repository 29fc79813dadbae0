// A walking NPC's blend tree, for the sample humanoid (meshes\humanoid). Its
// clips are under data\animations\humanoid: idle, walk, run, turn (to the
// left) and turnright.
//
// The "Default" set walks and runs by the steering's speed, turns on the spot
// and makes strict quarter turns with the two turn clips; "Alert" only stands and
// runs and switches back to "Default" through a short turn. Both sets can
// wave, and any set can be left for the common stumble.

::q_NPCBlendTree <- {
    Class = 3
    Path = "data/"
    DefaultAnimationSet = "Default"
    AnimationSets = {
        Default = {
            Movement = {
                idle = "humanoid/idle"
                walk = "humanoid/walk"
                run = "humanoid/run"
                turnL = "humanoid/turn"
                turnR = "humanoid/turnright"
                turn90L = "humanoid/turn"
                turn90R = "humanoid/turnright"
                TurnSpeedMultiplier = 1.5
            }
            Special = {
                Wave = { Animation = "humanoid/turn", TurnRate = 0.5 }
            }
        }
        Alert = {
            Movement = {
                idle = "humanoid/idle"
                run = "humanoid/run"
            }
            Special = {
                Wave = "humanoid/turn"
            }
            Transitions = {
                Default = { Animation = "humanoid/turn", Blend = 0.2 }
            }
        }
    }
    Common = {
        Stumble = { Animation = "humanoid/turn", Dynamic = true, KeyframedMovement = true }
    }
}
