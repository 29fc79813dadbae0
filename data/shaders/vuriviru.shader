// Vuriviru triangles: 48-byte vertices (position with the stereo shift in w,
// a float colour, the sprite's and the mask's texture coordinates). The
// position is taken to the world by ObjectToWorld (three rows), unless the
// triangle is drawn into the Vuriviru render target (RENDER_TO_TEXTURE:
// pixels, which the target's own view maps), then shifted in x by w and
// projected by the global view-projection. The sprite in slot 0 times the
// vertex colour; the permutation bits:
//   HDR                the colour squared, for the HDR target
//   TEXTURE_BLEND      alpha times the mask's alpha (slot 1, mask coordinates)
//   RENDER_TO_TEXTURE  no object transform (see above)
//   TEXTURE_NO_RGB     the sprite gives alpha only: its colour is white
//   REFRACTION         the scene copy (slot 11) at the pixel, offset by the
//                      refraction map (slot 2) times the scale, mixed in by
//                      1 - weight (VuriviruRefractionParams x, y, z)
//   FOG                the scene's fog colour by the depth's fog amount
//   SPECULAR           the light cube (slot 4) through the normal map
//                      (slot 3) turned by VuriviruTangentToWorld, times the
//                      specular intensity
//   ALPHA_TEST         alpha 0 below the reference (VuriviruRefractionParams w)
//   OUTLINE            a dark border: the largest alpha of the four
//                      neighbours VuriviruOutlineUVOffset away
path vuriviru
variant_bits HDR TEXTURE_BLEND RENDER_TO_TEXTURE TEXTURE_NO_RGB REFRACTION FOG SPECULAR ALPHA_TEST OUTLINE

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_input v3.xy, TEXCOORD1
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xyzw, TEXCOORD0
dcl_output o3.xyzw, TEXCOORD1
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[9], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_variable cb1[3], VuriviruRefractionParams, float4
dcl_variable cb1[4], VuriviruSpecularParams, float4
dcl_variable cb1[5], VuriviruTangentToWorld, float4[3]
dcl_variable cb1[8], VuriviruOutlineUVOffset, float4
dcl_temps 3
#ifdef RENDER_TO_TEXTURE
mov r0.xyz, v0.xyzx
#else
mov r1.xyz, v0.xyzx
mov r1.w, l(1.0)
dp4 r0.x, r1, cb1[0]
dp4 r0.y, r1, cb1[1]
dp4 r0.z, r1, cb1[2]
#endif
add r0.x, r0.x, v0.w
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 r1.w, r0, cb0[3]
mov o0.w, r1.w
mov o1, v1
mov o2.xy, v2.xyxx
mov o2.zw, v3.xxxy
// The fog amount: density x (depth - start), at most the fog's largest.
mov r2, l(0.0)
#ifdef FOG
mad_sat r2.x, r1.w, -cb0[20].x, cb0[20].y
add r2.y, l(1.0), -cb0[23].x
min r2.x, r2.x, r2.y
#endif
mov o3, r2
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyzw, TEXCOORD0
dcl_input v3.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[9], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_variable cb1[3], VuriviruRefractionParams, float4
dcl_variable cb1[4], VuriviruSpecularParams, float4
dcl_variable cb1[5], VuriviruTangentToWorld, float4[3]
dcl_variable cb1[8], VuriviruOutlineUVOffset, float4
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 4
sample r0, v2.xy, t0, s0
#ifdef TEXTURE_NO_RGB
mov r0.xyz, l(1.0)
#endif
#ifdef OUTLINE
add r1.xy, v2.xy, cb1[8].xy
sample r2, r1.xy, t0, s0
mov r1.z, r2.w
add r1.xy, v2.xy, -cb1[8].xy
sample r2, r1.xy, t0, s0
max r1.z, r1.z, r2.w
add r1.xy, v2.xy, cb1[8].zw
sample r2, r1.xy, t0, s0
max r1.z, r1.z, r2.w
add r1.xy, v2.xy, -cb1[8].zw
sample r2, r1.xy, t0, s0
max r1.z, r1.z, r2.w
mul r0.xyz, r0.xyzx, r0.wwww
max r0.w, r0.w, r1.z
#endif
mul r0, r0, v1
#ifdef TEXTURE_BLEND
dcl_resource_texture2d t1, MaskTex
sample r1, v2.zw, t1, s0
mul r0.w, r0.w, r1.w
#endif
#ifdef ALPHA_TEST
ge r1.x, r0.w, cb1[3].w
movc r0.w, r1.x, r0.w, l(0.0)
#endif
#ifdef SPECULAR
dcl_resource_texture2d t3, NormalTex
dcl_resource_texturecube t4, LightCubeTex
sample r1, v2.xy, t3, s0
mad r1.xyz, r1.xyzx, l(2.0), l(-1.0)
dp3 r2.x, r1.xyzx, cb1[5].xyzx
dp3 r2.y, r1.xyzx, cb1[6].xyzx
dp3 r2.z, r1.xyzx, cb1[7].xyzx
sample r2, r2.xyzx, t4, s0
mad r0.xyz, r2.xyzx, cb1[4].xxxx, r0.xyzx
#endif
#ifdef REFRACTION
dcl_resource_texture2d t2, RefractionMapTex
dcl_resource_texture2d t11, RefractionTex
sample r1, v2.xy, t2, s0
mad r1.xy, r1.xyxx, l(2.0), l(-1.0)
mul r1.xy, r1.xyxx, cb1[3].xyxx
mad r1.xy, v0.xyxx, cb0[16].xyxx, r1.xyxx
sample r2, r1.xy, t11, s0
add r2.xyz, r2.xyzx, -r0.xyzx
mad r0.xyz, r2.xyzx, cb1[3].zzzz, r0.xyzx
#endif
#ifdef FOG
add r1.xyz, cb0[19].xyzx, -r0.xyzx
mad r0.xyz, r1.xyzx, v3.xxxx, r0.xyzx
#endif
#ifdef HDR
mul r0.xyz, r0.xyzx, r0.xyzx
#endif
mov o0, r0
ret
