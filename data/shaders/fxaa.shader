// Fast approximate anti-aliasing, drawn with the screen quad. The luma of
// the four diagonal neighbours gives the direction along an edge; two
// pairs of samples along it (at 1/6 and 1/2 of the clamped span each side)
// blend the edge, and the wider blend is taken unless its luma leaves the
// neighbourhood's range (then it crossed another edge and the narrow one is
// used). Flat areas and edges along the axes keep their pixels. Per-draw
// constants: the position transform, the texture rectangle's transform and
// the texel size (.xy).
path fxaa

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
dcl_resource_texture2d t0, SourceTex
dcl_temps 8
// The centre and the lumas of the corners: x up-left, y up-right, z
// down-left, w down-right.
sample r5, v1.xy, t0, s0
dp3 r7.x, r5.xyzx, l(0.299, 0.587, 0.114, 0.0)
mad r1, cb1[2].xyxy, l(-1.0, -1.0, 1.0, -1.0), v1.xyxy
sample r2, r1.xy, t0, s0
dp3 r6.x, r2.xyzx, l(0.299, 0.587, 0.114, 0.0)
sample r2, r1.zw, t0, s0
dp3 r6.y, r2.xyzx, l(0.299, 0.587, 0.114, 0.0)
mad r1, cb1[2].xyxy, l(-1.0, 1.0, 1.0, 1.0), v1.xyxy
sample r2, r1.xy, t0, s0
dp3 r6.z, r2.xyzx, l(0.299, 0.587, 0.114, 0.0)
sample r2, r1.zw, t0, s0
dp3 r6.w, r2.xyzx, l(0.299, 0.587, 0.114, 0.0)
// The range of the neighbourhood: r0.x lowest, r0.z highest.
min r0.x, r6.x, r6.y
min r0.y, r6.z, r6.w
min r0.x, r0.x, r0.y
min r0.x, r0.x, r7.x
max r0.z, r6.x, r6.y
max r0.w, r6.z, r6.w
max r0.z, r0.z, r0.w
max r0.z, r0.z, r7.x
// The direction along the edge: across the luma gradient.
add r1.x, r6.z, r6.w
add r1.y, r6.x, r6.y
add r1.z, r6.x, r6.z
add r1.w, r6.y, r6.w
add r2.x, r1.x, -r1.y
add r2.y, r1.z, -r1.w
// Scaled so that its shorter component is about one texel, at most eight
// texels long; the reduction keeps faint gradients from spreading far.
add r2.z, r1.x, r1.y
mul r2.z, r2.z, l(0.03125)
max r2.z, r2.z, l(0.0078125)
max r3.xy, r2.xyxx, -r2.xyxx
min r2.w, r3.x, r3.y
add r2.w, r2.w, r2.z
div r2.w, l(1.0), r2.w
mul r2.xy, r2.xyxx, r2.wwww
min r2.xy, r2.xyxx, l(8.0, 8.0, 0.0, 0.0)
max r2.xy, r2.xyxx, l(-8.0, -8.0, 0.0, 0.0)
mul r2.xy, r2.xyxx, cb1[2].xyxx
// The narrow blend.
mad r3.xy, r2.xyxx, l(-0.16666667), v1.xyxx
sample r3, r3.xy, t0, s0
mad r4.xy, r2.xyxx, l(0.16666667), v1.xyxx
sample r4, r4.xy, t0, s0
add r3.xyz, r3.xyzx, r4.xyzx
mul r3.xyz, r3.xyzx, l(0.5)
// The wide blend.
mad r4.xy, r2.xyxx, l(-0.5), v1.xyxx
sample r4, r4.xy, t0, s0
mad r1.xy, r2.xyxx, l(0.5), v1.xyxx
sample r1, r1.xy, t0, s0
add r4.xyz, r4.xyzx, r1.xyzx
mul r4.xyz, r4.xyzx, l(0.25)
mad r4.xyz, r3.xyzx, l(0.5), r4.xyzx
// The wide one unless its luma lies outside the range.
dp3 r1.x, r4.xyzx, l(0.299, 0.587, 0.114, 0.0)
add r1.y, r0.x, -r1.x
add r1.z, r1.x, -r0.z
max r1.y, r1.y, r1.z
lt r1.y, l(0.0), r1.y
movc o0.xyz, r1.yyyy, r3.xyzx, r4.xyzx
mov o0.w, r5.w
ret
