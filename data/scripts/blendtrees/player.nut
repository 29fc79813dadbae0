// The player's blend tree, for the sample humanoid (meshes\humanoid). Its
// clips are under data\animations\humanoid: idle, walk, run and turn.
//
// The legs stand or crouch (idle, walk and run blended by speed, the idle
// turning on the spot both ways) and turn on the spot with the turn clip;
// the left hand and the two weapons play over the upper body; the body
// animations take over the whole character. The humanoid's bones are lower
// case and it has no "Spine1" or "LeftShoulder" bone, so on it the upper
// body and left-hand layers mask no bone: the legs' animations show
// throughout.

::q_PlayerBlendTree <- {
    Class = 8
    Path = "data/"
    LegsAnimations = {
        Default = {
            idle = "humanoid/idle"
            idle_rotate_l = "humanoid/turn"
            idle_rotate_r = "humanoid/turn"
            walk = "humanoid/walk"
            run = "humanoid/run"
        }
        Crouch = {
            idle = "humanoid/idle"
            walk = "humanoid/walk"
            SpeedMultiplier = 0.6
        }
        Special = {
            RotateRight = "humanoid/turn"
            RotateLeft = "humanoid/turn"
            CrouchRotateRight = { Animation = "humanoid/turn", SpeedMultiplier = 0.6 }
            CrouchRotateLeft = { Animation = "humanoid/turn", SpeedMultiplier = 0.6 }
        }
    }
    LeftHand = {
        Default = "humanoid/idle"
        Special = {
            Grenade = { Animation = "humanoid/turn" }
        }
    }
    Weapons = {
        Rifle = {
            Default = { Animation = "humanoid/idle", Loop = true, LoopForever = true }
            Special = {
                Fire = { Animation = "humanoid/turn", DisableFire = true, SynchronizeWithWeapon = "fire" }
                Reload = { Animation = "humanoid/walk", OverrideableAnimationSpeedBy = "FireReload",
                           SynchronizeWithWeapon = "reload" }
            }
        }
        Pistol = {
            Default = { Animation = "humanoid/idle", Loop = true, LoopForever = true }
            Special = {
                Fire = { Animation = "humanoid/turn", SynchronizeWithWeapon = "fire" }
                Reload = { Animation = "humanoid/walk", OverrideableAnimationSpeedBy = "ClipReload" }
            }
        }
    }
    BodyAnimations = {
        DefaultTransitions = [ { Event = 2, EventData = "Body", Target = "Default" } ]
        Climb = { Animation = "humanoid/run", Dynamic = true }
    }
}
