// The half-size occlusion (slot 2) back to full size. The pixel's
// view-space depth (full depth in slot 0, decoded by c1.xy) is compared
// with the four nearest half-size depths (slot 1, at the half-texel offsets c0): where
// their differences sum to less than c1.z metres the surface is smooth and
// the four occlusions are averaged; otherwise the occlusion of the tap
// nearest in depth is taken, so edges do not bleed. Per-draw constants:
// the texture rectangle, then c0, c1.
path ppSSAOUpsample

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[3], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[3], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t0, DepthTex
dcl_resource_texture2d t1, HalfDepthTex
dcl_resource_texture2d t2, OcclusionTex
dcl_temps 7
sample r0, v1.xy, t0, s0
mad r0.x, r0.x, cb1[2].x, cb1[2].y
div r0.x, l(1.0), r0.x
// Tap 1 starts the nearest (r5.x occlusion, r5.y difference) and the sums
// (r6.x occlusion, r6.y differences).
add r1.xy, v1.xyxx, cb1[1].xyxx
sample r2, r1.xy, t1, s0
sample r3, r1.xy, t2, s0
add r2.x, r2.x, -r0.x
max r2.x, r2.x, -r2.x
mov r5.x, r3.x
mov r5.y, r2.x
mov r6.x, r3.x
mov r6.y, r2.x
// Tap 2.
add r1.xy, v1.xyxx, -cb1[1].xyxx
sample r2, r1.xy, t1, s0
sample r3, r1.xy, t2, s0
add r2.x, r2.x, -r0.x
max r2.x, r2.x, -r2.x
lt r4.x, r2.x, r5.y
movc r5.x, r4.x, r3.x, r5.x
min r5.y, r5.y, r2.x
add r6.x, r6.x, r3.x
add r6.y, r6.y, r2.x
// Tap 3.
add r1.xy, v1.xyxx, cb1[1].zwzz
sample r2, r1.xy, t1, s0
sample r3, r1.xy, t2, s0
add r2.x, r2.x, -r0.x
max r2.x, r2.x, -r2.x
lt r4.x, r2.x, r5.y
movc r5.x, r4.x, r3.x, r5.x
min r5.y, r5.y, r2.x
add r6.x, r6.x, r3.x
add r6.y, r6.y, r2.x
// Tap 4.
add r1.xy, v1.xyxx, -cb1[1].zwzz
sample r2, r1.xy, t1, s0
sample r3, r1.xy, t2, s0
add r2.x, r2.x, -r0.x
max r2.x, r2.x, -r2.x
lt r4.x, r2.x, r5.y
movc r5.x, r4.x, r3.x, r5.x
min r5.y, r5.y, r2.x
add r6.x, r6.x, r3.x
add r6.y, r6.y, r2.x
mul r6.x, r6.x, l(0.25)
lt r4.x, r6.y, cb1[2].z
movc r5.x, r4.x, r6.x, r5.x
mov o0.xyz, r5.xxxx
mov o0.w, l(1.0)
ret
