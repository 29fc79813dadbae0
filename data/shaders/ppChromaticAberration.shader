// Chromatic aberration, drawn with the full-screen triangle: red and blue
// are read shifted along the line from the screen's centre, in opposite
// directions, by the shift constant times the distance from the centre
// (1 at the screen's edge); green and alpha stay. A positive shift reads
// red from farther out, so red moves inwards and blue outwards; a negative
// one turns that round. Per-draw constants: the texture rectangle, then the
// shift in texture units (.xy). Reads stay inside the rectangle.
path ppChromaticAberration

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_output o2.xy, TEXCOORD1
dcl_constantbuffer cb1[2], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
// The position from the centre, -1..1 across the screen.
mov o2.xy, v0.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_input v2.xy, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[2], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t12, SceneTex
dcl_temps 4
// The far corner of the rectangle.
add r3.xy, cb1[0].zwzz, cb1[0].zwzz
mad r0.xy, v2.xyxx, cb1[1].xyxx, v1.xyxx
max r0.xy, r0.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r0.xy, r0.xyxx, r3.xyxx
sample r0, r0.xy, t12, s0
mad r1.xy, v2.xyxx, -cb1[1].xyxx, v1.xyxx
max r1.xy, r1.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r1.xy, r1.xyxx, r3.xyxx
sample r1, r1.xy, t12, s0
sample r2, v1.xy, t12, s0
mov o0.x, r0.x
mov o0.y, r2.y
mov o0.z, r1.z
mov o0.w, r2.w
ret
