// Grows the outline mask (red, green, blue: outline groups 1, 2, 3) by the
// sampling offsets and colours it, drawn with the screen quad. Per-draw
// constants: position and texture transforms (as in blit.shader), the
// offsets (dx, dy, -dx, 0), then one colour per group.
path outlineDilate

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[6], ObjectCB
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
mov o0.zw, v0
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[6], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, OutlineMaskTex
dcl_temps 3
add r0.xy, v1.xy, cb1[2].xy
sample r1, r0.xy, t0, s0
add r0.xy, v1.xy, -cb1[2].xy
sample r2, r0.xy, t0, s0
max r1, r1, r2
add r0.xy, v1.xy, cb1[2].zy
sample r2, r0.xy, t0, s0
max r1, r1, r2
add r0.xy, v1.xy, -cb1[2].zy
sample r2, r0.xy, t0, s0
max r1, r1, r2
mul r0, r1.xxxx, cb1[3]
mad r0, r1.yyyy, cb1[4], r0
mad o0, r1.zzzz, cb1[5], r0
ret
