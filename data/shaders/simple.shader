// A texture drawn through a screen rectangle and a transform, with the
// screen quad: per-draw constants are the rectangle (x0, y0, x1, y1; y grows
// downwards, as in every screen rectangle) and the four rows of a matrix
// that turns the rectangle's points (x, y, 0, 1) to screen space; y is
// turned upwards for clip space last, so the quad faces the camera as the
// screen rectangles do. The texture's top row is at the rectangle's top.
path simple

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[5], ObjectCB
dcl_temps 2
add r0.xy, cb1[0].zw, -cb1[0].xy
mul r0.xy, r0.xy, l(0.5)
add r1.xy, cb1[0].xy, cb1[0].zw
mul r1.xy, r1.xy, l(0.5)
mad r0.xy, v0.xy, r0.xy, r1.xy
mul r1, r0.xxxx, cb1[1]
mad r1, r0.yyyy, cb1[2], r1
add r1, r1, cb1[4]
mul o0, r1, l(1, -1, 1, 1)
mad o1.xy, v0.xy, l(0.5, 0.5, 0, 0), l(0.5, 0.5, 0, 0)
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 1
sample r0, v1.xy, t0, s0
mov o0, r0
ret
