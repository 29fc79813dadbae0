// The mounted gun's blend tree, for the gun's skeleton (the bones root and
// barrel; the float track "PlayerControl", 1 while the gunner holds the
// grips, falling to 0 as the dismount clip lets go of them). Its clips are
// under data\animations\gun.
//
// The player mounts with PLAY "Mount" and leaves with PLAY "Dismount": while
// "Aim" is current the barrel follows the mouse; after "Dismount" it keeps
// following the track until the track reaches 0. Limits in radians:
// SetStationaryGunAngleLimits(agent, yawLimit, pitchLimit,
// yawSensitivity, pitchSensitivity, smoothing); a negative yaw limit lets
// the gun turn all the way round.

::q_StationaryGunBlendTree <- {
    Class = 272
    Path = "data/"
    ProceduralTransformBone = "barrel"
    DefaultState = "Idle"
    Blend = 0.2
    Animations = {
        Idle = { Animation = "gun/idle", Loop = true }
        Mount = { Animation = "gun/mount", Transitions = [ { Event = 3, Target = "Aim" } ] }
        Aim = { Animation = "gun/aim", Loop = true, IsInUse = true }
        Fire = { Animation = "gun/fire", IsInUse = true, Transitions = [ { Event = 3, Target = "Aim" } ] }
        Dismount = { Animation = "gun/dismount", Transitions = [ { Event = 3, Target = "Idle" } ] }
    }
}
