// The lens-flare definitions by name, read once at start-up; the lens-flare
// editor writes this file back. Each definition names its atlas (the glow
// rings, four in a row) and lists its elements: sprites on the line from the
// light through the screen centre (position 0 on the light), or at a fixed
// screen place.
return {
    sample_flare = {
        className = "CLensFlareGraph",
        texture = "textures/lensflare_rings.dds",
        layoutWidth = 4,
        layoutHeight = 1,
        length = 1.0,
        Blocks = [
            // The light's own glow, which the flare's brightness comes from.
            { className = "CLensFlareElement", glowSource = true, imageIndex = 0, size = 0.35, position = 0.0,
              color = Vector(1.0, 0.95, 0.8) },
            // A halo that glows with it.
            { className = "CLensFlareElement", useGlow = true, glowStrength = 1.5, imageIndex = 1, size = 0.6,
              position = 0.0, color = Vector(1.0, 0.85, 0.6) },
            { className = "CLensFlareElement", imageIndex = 2, size = 0.12, position = 0.6,
              color = Vector(0.6, 0.8, 1.0) },
            { className = "CLensFlareElement", imageIndex = 3, size = 0.22, position = 1.4, rotate = true,
              color = Vector(1.0, 0.7, 0.4) },
            // A faint ring at the screen centre.
            { className = "CLensFlareElementStatic", imageIndex = 1, size = 0.08, position = Vector(0.0, 0.0, 0.0),
              color = Vector(0.4, 0.4, 0.5) },
        ]
    }
};
