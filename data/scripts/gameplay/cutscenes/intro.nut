// The intro cutscene's blend tree, for an actor whose skeleton is the
// cutscene rig (meshes/cutscene/rig): its "Fade" and "FOV" tracks drive the
// main camera. The scene fades in from black while the camera pulls back
// and narrows its view, then holds its last frame until the next cut.

IntroCutsceneBlendTree <- {
    Class = 2064,
    Path = "data/cutscenes/intro/",
    Blend = 0.0,
    DefaultState = "FadeIn",
    Animations = {
        FadeIn = {
            Animation = "fadein",
            UseFloatTracks = true,
            Transitions = [ { Event = 3, Target = "Hold" } ]
        },
        Hold = { Animation = "fadein", UseFloatTracks = true, Loop = true }
    }
};
