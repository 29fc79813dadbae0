// Particle sprites: the quads, trails and ribbons of the particle emitters.
// Vertices are ParticleVertex: world position, colour (BGRA bytes, seen as
// RGBA), texture coordinates with the colour's intensity as the third, and
// the tangent.
//
// The sprite is its texture (slot 0) times the vertex colour and intensity.
// BLEND_MODE_ADD weights the colour by its alpha for additive blending.
// SOFT fades the sprite out where it comes near the scene behind it: the
// squared view-depth distance between the two times the softness (x of
// ParticleSoftRefraction, one over the squared start distance), the scene's
// depth read from slot 15 (bound while translucents draw).
// PARTICLE_LIGHTING multiplies the colour by the light that reaches the
// emitter (ParticleLightingColor). FOGVOLUME brings the colour towards the
// colour of the fog volume the view crosses by what the fog lets through
// (ParticleFogVolumeParams: colour, transmission); an additive sprite only
// loses what the fog holds back. OFFSCREEN writes premultiplied colour for
// the half-size target's blending (colour added, the scene behind faded by
// alpha): an additive sprite fades nothing. The specular, refraction, fog
// and diffuse-cube defines draw the sprite as without them.
path particle_sprites
variant particle_sprites//SOFT
variant particle_sprites//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_LIGHTING
variant particle_sprites//REFRACTION
variant particle_sprites//SOFT//REFRACTION
variant particle_sprites//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR
variant particle_sprites//SOFT//PARTICLE_SPECULAR
variant particle_sprites//PARTICLE_SPECULAR//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD
variant particle_sprites//BLEND_MODE_ADD//SOFT
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//REFRACTION_NO_DIFFUSE
variant particle_sprites//OFFSCREEN
variant particle_sprites//SOFT//OFFSCREEN
variant particle_sprites//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//SOFT//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//OFFSCREEN//REFRACTION
variant particle_sprites//SOFT//OFFSCREEN//REFRACTION
variant particle_sprites//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//REFRACTION_NO_DIFFUSE
variant particle_sprites//FOG
variant particle_sprites//SOFT//FOG
variant particle_sprites//FOG//PARTICLE_LIGHTING
variant particle_sprites//SOFT//FOG//PARTICLE_LIGHTING
variant particle_sprites//FOG//REFRACTION
variant particle_sprites//SOFT//FOG//REFRACTION
variant particle_sprites//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//FOG
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG
variant particle_sprites//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//FOG//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//FOG
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG
variant particle_sprites//BLEND_MODE_ADD//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//OFFSCREEN//FOG
variant particle_sprites//SOFT//OFFSCREEN//FOG
variant particle_sprites//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//SOFT//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//SOFT//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//REFRACTION_NO_DIFFUSE
variant particle_sprites//FOGVOLUME
variant particle_sprites//SOFT//FOGVOLUME
variant particle_sprites//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//FOGVOLUME//REFRACTION
variant particle_sprites//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//FOGVOLUME
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOGVOLUME
variant particle_sprites//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//OFFSCREEN//FOGVOLUME
variant particle_sprites//SOFT//OFFSCREEN//FOGVOLUME
variant particle_sprites//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//FOG//FOGVOLUME
variant particle_sprites//SOFT//FOG//FOGVOLUME
variant particle_sprites//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//FOG//FOGVOLUME
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME
variant particle_sprites//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//SOFT//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//REFRACTION_NO_DIFFUSE
variant particle_sprites//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE
variant particle_sprites//BLEND_MODE_ADD//SOFT//PARTICLE_SPECULAR//OFFSCREEN//FOG//FOGVOLUME//PARTICLE_LIGHTING//PARTICLE_DIFFUSE

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyz, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xyz, TEXCOORD0
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
#else
dcl_constantbuffer cb0[4], GlobalCB
#endif
dcl_variable cb0[0], ViewProj, float4[4]
dcl_temps 1
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
mov o1, v1
mov o2.xyz, v2.xyzx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyz, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[3], ObjectCB
#else
#ifdef PARTICLE_LIGHTING
dcl_constantbuffer cb1[3], ObjectCB
#else
#ifdef FOGVOLUME
dcl_constantbuffer cb1[3], ObjectCB
#endif
#endif
#endif
#ifdef SOFT
dcl_variable cb1[0], ParticleSoftRefraction, float4
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t15, DepthTex
#endif
#ifdef PARTICLE_LIGHTING
dcl_variable cb1[1], ParticleLightingColor, float4
#endif
#ifdef FOGVOLUME
dcl_variable cb1[2], ParticleFogVolumeParams, float4
#endif
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 2
sample r0, v2.xy, t0, s0
mul r0, r0, v1
mul r0.xyz, r0.xyzx, v2.zzzz
#ifdef PARTICLE_LIGHTING
mul r0.xyz, r0.xyzx, cb1[1].xyzx
#endif
#ifdef SOFT
// The view depths of the scene and of the sprite, as distances.
mul r1.xy, v0.xyxx, cb0[16].xyxx
sample r1, r1.xy, t15, s1
mad r1.y, r1.x, cb0[18].x, cb0[18].z
div r1.y, l(1.0), r1.y
max r1.y, r1.y, -r1.y
mad r1.z, v0.z, cb0[18].x, cb0[18].z
div r1.z, l(1.0), r1.z
max r1.z, r1.z, -r1.z
add r1.y, r1.y, -r1.z
mul r1.y, r1.y, r1.y
mul_sat r1.y, r1.y, cb1[0].x
mul r0.w, r0.w, r1.y
#endif
#ifdef FOGVOLUME
#ifdef BLEND_MODE_ADD
mul r0.xyz, r0.xyzx, cb1[2].wwww
#else
// fog + (colour - fog) · transmission
add r1.xyz, r0.xyzx, -cb1[2].xyzx
mad r0.xyz, r1.xyzx, cb1[2].wwww, cb1[2].xyzx
#endif
#endif
#ifdef BLEND_MODE_ADD
mul r0.xyz, r0.xyzx, r0.wwww
#endif
#ifdef OFFSCREEN
#ifdef BLEND_MODE_ADD
mov r0.w, l(0.0)
#else
mul r0.xyz, r0.xyzx, r0.wwww
#endif
#endif
mov o0, r0
ret
