// Composes the half-size translucent image (slot 13) over the scene, drawn
// with the screen quad over the run's screen rectangle and premultiplied
// blending (one, one minus source alpha). The half-size image holds
// premultiplied colour and, in alpha, how much of the scene still shows
// through (cleared to 1, faded by every translucent drawn into it), so the
// output alpha is one minus that. The quad lies at the depth of the run's
// nearest point (cb1[2].x, 0..1) and is depth-tested against the scene, so
// where an opaque surface is nearer than everything of the run nothing is
// composed. Per-draw constants: the position transform, the texture
// rectangle's transform, then (nearest depth, 0, 0, 0).
path particleCompose

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[3], ObjectCB
dcl_temps 1
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
// Depth 0..1 to clip depth -1..1, kept inside the clip volume.
mad r0.x, cb1[2].x, l(2.0), l(-1.0)
max r0.x, r0.x, l(-1.0)
min o0.z, r0.x, l(1.0)
mov o0.w, l(1.0)
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[3], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t13, HalfTex
dcl_temps 1
sample r0, v1.xy, t13, s0
mov o0.xyz, r0.xyzx
add o0.w, -r0.w, l(1.0)
ret
