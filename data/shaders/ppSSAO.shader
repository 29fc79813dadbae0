// The occlusion estimate at half size. Each pixel's view-space position P
// is rebuilt from the half-size depth (slot 15, view-space z, negative in
// front of the camera) as z x (uv x c1.xy + c1.zw), and its view-space
// normal n read from the normals target (slot 12, 0.5 n + 0.5). Sixteen taps
// on a spiral within a disc of a metres (a = -c2.z, the scene's first SSAO
// parameter) around P, projected, and at most c2.xy in texture units, each
// rebuild their own point Q and add
// saturate(n . (Q - P) / |Q - P| - bias) x saturate(1 - |Q - P|^2 / a^2),
// where bias = constant bias + distance x the distance scale bias. A tap on
// the pixel's own plane adds nothing (n . (Q - P) = 0), so open floor keeps
// its full visibility; a tap on something metres in front of or behind the
// pixel lies outside the disc and adds nothing either, so there are no
// haloes around objects. At most the half of the disc on one side of a
// crease can rise above the pixel's plane, so the sum is taken over eight
// taps: the visibility written to every channel is
// max(saturate(1 - c x b / 8 x sum), d) for the scene's SSAO parameters
// (a, b, c, d). Per-draw constants: the texture rectangle, then c0..c3.
path ppSSAO

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[5], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[5], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t12, NormalsTex
dcl_resource_texture2d t15, HalfDepthTex
dcl_temps 8
// r1.xyz = P.
sample r0, v1.xy, t15, s0
min r1.z, r0.x, l(-0.0001)
mad r1.xy, v1.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r1.xy, r1.xyxx, r1.zzzz
// r5.xyz = n.
sample r5, v1.xy, t12, s0
mad r5.xyz, r5.xyzx, l(2.0, 2.0, 2.0, 0.0), l(-1.0, -1.0, -1.0, 0.0)
dp3 r5.w, r5.xyzx, r5.xyzx
max r5.w, r5.w, l(0.000001)
rsq r5.w, r5.w
mul r5.xyz, r5.xyzx, r5.wwww
// r0.y = -bias; r6.x = -1 / a^2.
mad r0.y, r1.z, cb1[3].w, cb1[4].x
mul r6.x, cb1[3].z, cb1[3].z
max r6.x, r6.x, l(0.000001)
div r6.x, l(-1.0), r6.x
// r0.zw = the disc's radius in texture units: a metres at the pixel's
// distance, at most c2.x across (and as many pixels down).
mul r0.z, r1.z, cb1[2].x
max r0.z, r0.z, l(0.000001)
div r0.z, -cb1[3].z, r0.z
min r0.z, r0.z, cb1[3].x
div r0.w, cb1[1].y, cb1[1].x
mul r0.w, r0.w, r0.z
mov r7.x, l(0.0)
// Tap 1.
mad r2.xy, l(0.1768, 0.0, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 2.
mad r2.xy, l(-0.2258, 0.2068, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 3.
mad r2.xy, l(0.0346, -0.3938, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 4.
mad r2.xy, l(0.2846, 0.3712, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 5.
mad r2.xy, l(-0.5222, -0.0924, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 6.
mad r2.xy, l(0.4947, -0.3147, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 7.
mad r2.xy, l(-0.1655, 0.6155, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 8.
mad r2.xy, l(-0.3156, -0.6076, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 9.
mad r2.xy, l(0.6846, 0.25, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 10.
mad r2.xy, l(-0.7123, 0.294, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 11.
mad r2.xy, l(0.3434, -0.7337, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 12.
mad r2.xy, l(0.2537, 0.8089, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 13.
mad r2.xy, l(-0.7647, -0.4432, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 14.
mad r2.xy, l(0.8971, -0.1972, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 15.
mad r2.xy, l(-0.5475, 0.7788, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Tap 16.
mad r2.xy, l(-0.1265, -0.9761, 0.0, 0.0), r0.zwzz, v1.xyxx
sample r3, r2.xy, t15, s0
mad r2.xy, r2.xyxx, cb1[2].xyxx, cb1[2].zwzz
mul r4.xy, r2.xyxx, r3.xxxx
add r4.xy, r4.xyxx, -r1.xyxx
add r4.z, r3.x, -r1.z
dp3 r4.w, r4.xyzx, r4.xyzx
dp3 r4.x, r4.xyzx, r5.xyzx
max r4.y, r4.w, l(0.00000001)
rsq r4.y, r4.y
mad_sat r4.x, r4.x, r4.y, r0.y
mad_sat r4.w, r4.w, r6.x, l(1.0)
mad r7.x, r4.x, r4.w, r7.x
// Visibility.
mul r7.y, cb1[4].y, cb1[4].z
add r7.y, r7.y, r7.y
mad_sat r7.x, -r7.x, r7.y, l(1.0)
max r7.x, r7.x, cb1[4].w
mov o0.xyz, r7.xxxx
mov o0.w, l(1.0)
ret
