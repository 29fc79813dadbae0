// The camera's blend tree, for the camera agent's skeleton
// "data\\meshes\\camera" (the rig cam_root, cam_shake, cam_roll, cam_move,
// cam_eye, each bone below the last; the eye, where the camera rides, 2 m
// ahead of the movement bone, whose nods and sways move it); its clips are
// under data\animations\camera.
// The tree itself is fixed: the table names the still pose, the bone of each
// layer and the layers' animations.
//
// Shakes: QPhysic.Shake(strength, radius, x, y, z, type) with type 0 for the
// blast (the explosion glow comes with it) and 1 for the rumble, renewed
// every frame while it lasts. Rolls: play "RollLeft" or "RollRight", then
// QPhysic.Roll(value) every frame while it lasts. Movement: play "Bob" while
// walking, stop it to settle.

::q_CameraBlendTree <- {
    Class = 64
    Path = "data/"
    IdleAnimation = "camera/idle"
    ShakeBone = "cam_shake"
    RollBone = "cam_roll"
    MovementBone = "cam_move"
    // In this order: the shake type is the position.
    ShakeAnimations = ["camera/shake_blast", "camera/shake_rumble"]
    RollAnimations = {
        RollLeft = { Animation = "camera/roll_left", Loop = true, LoopForever = true }
        RollRight = { Animation = "camera/roll_right", Loop = true, LoopForever = true }
    }
    MovementAnimations = {
        Bob = { Animation = "camera/bob", Loop = true, LoopForever = true }
    }
}
