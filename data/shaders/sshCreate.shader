// The sun shafts from their blurred mask (slot 0), drawn with the
// full-screen triangle at half size: eight samples from the pixel towards
// the sun (cb1[1].xy, in the mask's texture coordinates), each weighted by
// the decay (cb1[1].z) to the power of its step, so the light near the
// pixel counts most; the mean times the shaft colour (cb1[2], faded).
// Samples stay below cb1[3].xy, the end of the mask's rectangle.
path sshCreate

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[4], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[4], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, MaskTex
dcl_temps 5
// r0 the sample point, r1 one step, r2 the sum, r3.x the weight.
add r1.xy, cb1[1].xyxx, -v1.xyxx
mul r1.xy, r1.xyxx, l(0.125, 0.125, 0.0, 0.0)
mov r0.xy, v1.xyxx
mov r2.xyz, l(0.0, 0.0, 0.0, 0.0)
mov r3.x, l(1.0)
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r3.x, r3.x, cb1[1].z
add r0.xy, r0.xyxx, r1.xyxx
min r4.xy, r0.xyxx, cb1[3].xyxx
sample r4, r4.xy, t0, s0
mad r2.xyz, r4.xyzx, r3.xxxx, r2.xyzx
mul r2.xyz, r2.xyzx, l(0.125, 0.125, 0.125, 0.0)
mul o0.xyz, r2.xyzx, cb1[2].xyzx
mov o0.w, l(1.0)
ret
