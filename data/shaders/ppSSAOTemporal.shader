// Blends this frame's raw occlusion (slot 1) with the previous one (slot 0)
// where the history still shows the same surface. The pixel's view-space
// depth (slot 3) is turned back into device depth by c0.xy, the clip position
// (picture top at y = 1) taken to the previous frame's by the reprojection
// whose columns are c2..c5, and the previous occlusion and depth (slot 2)
// read there. History off the screen or more than 5% off the depth the
// point should have had is dropped; otherwise the result is
// raw + (history - raw) x k (c1.x). Per-draw constants: c0..c5.
path ppSSAOTemporal

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
mov o0, v0
mad o1.xy, v0.xyxx, l(0.5, 0.5, 0.0, 0.0), l(0.5, 0.5, 0.0, 0.0)
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[6], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t0, PrevOcclusionTex
dcl_resource_texture2d t1, RawOcclusionTex
dcl_resource_texture2d t2, PrevDepthTex
dcl_resource_texture2d t3, CurDepthTex
dcl_temps 8
sample r0, v1.xy, t1, s0
sample r1, v1.xy, t3, s0
div r1.y, l(1.0), r1.x
mad r2.z, r1.y, cb1[0].x, cb1[0].y
mad r2.x, v1.x, l(2.0), l(-1.0)
mad r2.y, v1.y, l(-2.0), l(1.0)
mov r2.w, l(1.0)
dp4 r3.x, r2, cb1[2]
dp4 r3.y, r2, cb1[3]
dp4 r3.z, r2, cb1[4]
dp4 r3.w, r2, cb1[5]
max r3.w, r3.w, l(0.000001)
div r3.xyz, r3.xyzx, r3.wwww
mad r4.x, r3.x, l(0.5), l(0.5)
mad r4.y, r3.y, l(-0.5), l(0.5)
// The view-space depth the point had, from its previous device depth.
mad r4.z, r3.z, cb1[0].z, cb1[0].w
div r4.z, l(1.0), r4.z
sample r5, r4.xy, t0, s0
sample r6, r4.xy, t2, s0
add r7.x, r6.x, -r4.z
max r7.x, r7.x, -r7.x
mul r7.y, r4.z, l(0.05)
max r7.y, r7.y, -r7.y
lt r7.x, r7.x, r7.y
min r7.z, r4.x, r4.y
ge r7.z, r7.z, l(0.0)
max r7.w, r4.x, r4.y
ge r7.w, l(1.0), r7.w
movc r7.x, r7.z, r7.x, l(0)
movc r7.x, r7.w, r7.x, l(0)
movc r7.y, r7.x, cb1[1].x, l(0.0)
add r5.x, r5.x, -r0.x
mad r5.x, r5.x, r7.y, r0.x
mov o0.xyz, r5.xxxx
mov o0.w, l(1.0)
ret
