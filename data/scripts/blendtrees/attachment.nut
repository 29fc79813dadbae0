// An attachment's blend tree (a backpack or a rider carried by another
// agent), for the sample humanoid (meshes\humanoid). Its clips are under
// data\animations\humanoid: idle, walk, run and turn.
//
// The attachment follows its parent's speed: "Default" blends idle, walk and
// run by it and can play the turn clip beside the movement; "Carried" holds
// the idle whatever the speed. The parent's script switches between them.

::q_AttachmentBlendTree <- {
    Class = 1024
    Path = "data/"
    AnimationSets = {
        Default = {
            Movement = {
                idle = "humanoid/idle"
                walk = "humanoid/walk"
                run = "humanoid/run"
            }
            DefaultNodeAnimations = {
                Shake = "humanoid/turn"
            }
        }
        Carried = {
            Movement = "humanoid/idle"
            Special = {
                Drop = "humanoid/turn"
            }
        }
    }
}
