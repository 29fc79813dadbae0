// The animated door's blend tree, for the animated system's skeleton
// (meshes\systems\animated: the door on its hinge and the swinging
// platform). Its clips are under data\animations\door.
//
// Each state other than "Closed" keeps the system's bodies following the
// skeleton while it runs: "Open" until the door is told to close, the
// one-shot "Slam" until its clip ends. The platform swings on its own layer,
// so door and platform can run at once; the system stops animating when
// both are back at rest.

::q_AnimatedDoorBlendTree <- {
    Class = 48
    Path = "data/"
    DefaultState = "Closed"
    Animations = {
        Closed = "door/closed"
        Open = { Animation = "door/open", Loop = true }
        Slam = { Animation = "door/slam" }
    }
    Override = {
        DefaultState = "Still"
        Animations = {
            Still = "door/still"
            Swing = { Animation = "door/swing", Loop = true }
        }
    }
}
