// The compose of a Vuriviru group drawn into its image: a quad of the
// group's pixel rectangle (TEXCOORD0 the pixel, mirrored inside the box) or,
// with USE_MESHVERTEX, the mesh's own vertices (position and TEXCOORD0 over
// the image). The image's uv is the pixel times PPVuriviruUV.xy plus .zw
// (the mesh's 0..1 coordinates times the image's extent, PPVuriviruParams[2].zw).
// The image holds the colour drawn over black and, in alpha, how much of
// what lies behind still shows; the output is premultiplied.
//   CHROMATIC_ABERRATION  red and blue read PPVuriviruParams[1].zw away on
//                         either side
//   DISTORTION            u moved by amplitude x sin(frequency x v + phase)
//                         ([0].x, [0].z / [2].z, [0].y), inside the band
//                         that [1].xy maps onto -1..1
//   DESATURATION          towards the luminance times the colour ([3].xyz)
//                         by the strength ([3].w)
//   FOG                   on meshes, the scene's fog by the depth
path ppVuriviru//FOG
variant_bits CHROMATIC_ABERRATION DISTORTION DESATURATION USE_MESHVERTEX

vs_4_0
// Inputs are numbered as the vertex format orders its elements.
#ifdef USE_MESHVERTEX
dcl_input v0.xyz, POSITION0
dcl_input v4.xy, TEXCOORD0
#else
dcl_input v0.xyzw, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
#endif
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, TEXCOORD0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[8], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_variable cb1[3], PPVuriviruUV, float4
dcl_variable cb1[4], PPVuriviruParams, float4[4]
dcl_temps 3
mov r1.xyz, v0.xyzx
mov r1.w, l(1.0)
dp4 r0.x, r1, cb1[0]
dp4 r0.y, r1, cb1[1]
dp4 r0.z, r1, cb1[2]
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 r1.w, r0, cb0[3]
mov o0.w, r1.w
#ifdef USE_MESHVERTEX
mul o1.xy, v4.xyxx, cb1[6].zwzz
mad_sat r2.x, r1.w, -cb0[20].x, cb0[20].y
add r2.y, l(1.0), -cb0[23].x
min o1.z, r2.x, r2.y
#else
mad o1.xy, v2.xyxx, cb1[3].xyxx, cb1[3].zwzz
mov o1.z, l(0.0)
#endif
mov o1.w, l(0.0)
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[8], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_variable cb1[3], PPVuriviruUV, float4
dcl_variable cb1[4], PPVuriviruParams, float4[4]
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 4
mov r3.xy, v1.xyxx
#ifdef DISTORTION
// v over the image's extent, 0 to 1; the band's weight 1 - |t|.
div r1.x, v1.y, cb1[6].w
mad r1.y, r1.x, cb1[5].x, cb1[5].y
max r1.z, r1.y, -r1.y
add_sat r1.z, l(1.0), -r1.z
// The angle frequency x v + phase in turns, wrapped to 0..1 (kept positive
// so truncation is a floor), then sine by a parabola over -pi..pi.
div r1.w, cb1[4].z, cb1[6].z
mad r1.w, r1.x, r1.w, cb1[4].y
mul r1.w, r1.w, l(0.15915494)
add r1.w, r1.w, l(4096.0)
ftou r2.x, r1.w
utof r2.x, r2.x
add r1.w, r1.w, -r2.x
mad r1.w, r1.w, l(6.2831853), l(-3.1415927)
max r2.y, r1.w, -r1.w
mul r2.y, r2.y, r1.w
mul r2.y, r2.y, l(-0.40528473)
mad r2.y, r1.w, l(1.2732395), r2.y
mul r2.y, r2.y, l(-1.0)
mul r2.y, r2.y, cb1[4].x
mad r3.x, r2.y, r1.z, r3.x
#endif
sample r0, r3.xy, t0, s0
#ifdef CHROMATIC_ABERRATION
add r1.xy, r3.xyxx, cb1[5].zwzz
sample r2, r1.xy, t0, s0
mov r0.x, r2.x
add r1.xy, r3.xyxx, -cb1[5].zwzz
sample r2, r1.xy, t0, s0
mov r0.z, r2.z
#endif
#ifdef DESATURATION
dp3 r1.x, r0.xyzx, l(0.299, 0.587, 0.114, 0.0)
mul r1.xyz, r1.xxxx, cb1[7].xyzx
add r1.xyz, r1.xyzx, -r0.xyzx
mad r0.xyz, r1.xyzx, cb1[7].wwww, r0.xyzx
#endif
#ifdef USE_MESHVERTEX
add r1.xyz, cb0[19].xyzx, -r0.xyzx
mad r0.xyz, r1.xyzx, v1.zzzz, r0.xyzx
#endif
mov o0.xyz, r0.xyzx
add o0.w, l(1.0), -r0.w
ret
