// One pass of the radial blur, drawn with the full-screen triangle: the
// average of eight samples, from the pixel towards the blur centre, one
// step apart. The second texture rectangle gives each pixel its offset from
// the centre in screen units, already scaled: that is the step. The pixel
// at the centre keeps its colour; the farther a pixel lies, the longer its
// smear. Per-draw constants: the source rectangle, the offset rectangle,
// then (alpha, 0, 0, 0): how much of the blur replaces the picture (the
// pass writes colour only, without blending). Reads stay inside the source
// rectangle.
path ppRadialBlur

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_output o2.xy, TEXCOORD1
dcl_constantbuffer cb1[3], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
mad o2.xy, v0.xyxx, cb1[1].xyxx, cb1[1].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_input v2.xy, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[3], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t12, SourceTex
dcl_temps 6
// The step in texture units: screen units times the rectangle's size
// (twice its transform's scale). The far corner of the rectangle.
mul r0.xy, v2.xyxx, cb1[0].xyxx
add r0.xy, r0.xyxx, r0.xyxx
add r3.xy, cb1[0].zwzz, cb1[0].zwzz
sample r1, v1.xy, t12, s0
mov r2, r1
mov r4.xy, v1.xyxx
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
add r4.xy, r4.xyxx, -r0.xyxx
max r5.xy, r4.xyxx, l(0.0, 0.0, 0.0, 0.0)
min r5.xy, r5.xyxx, r3.xyxx
sample r5, r5.xy, t12, s0
add r2, r2, r5
// picture + (blur - picture) alpha
mul r2, r2, l(0.125, 0.125, 0.125, 0.125)
add r2, r2, -r1
mad o0, r2, cb1[2].xxxx, r1
ret
