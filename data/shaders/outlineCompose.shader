// Adds the dilated outline to the frame (the blend adds), softened by four
// reads half an output pixel apart, drawn with the screen quad. Per-draw
// constants: position and texture transforms (as in blit.shader), then the
// offsets (dx, dy, -dx, dy).
path outlineCompose

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[3], ObjectCB
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
mov o0.zw, v0
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[3], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, OutlineTex
dcl_temps 3
add r0.xy, v1.xy, cb1[2].xy
sample r1, r0.xy, t0, s0
add r0.xy, v1.xy, cb1[2].zw
sample r2, r0.xy, t0, s0
add r1, r1, r2
add r0.xy, v1.xy, -cb1[2].xy
sample r2, r0.xy, t0, s0
add r1, r1, r2
add r0.xy, v1.xy, -cb1[2].zw
sample r2, r0.xy, t0, s0
add r1, r1, r2
mul o0, r1, l(0.25)
ret
