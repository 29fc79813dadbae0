// Decals in the two G-buffer passes, drawn with the camera's decal view.
//
// World decals draw UtilVertex triangles in their parent's space: the
// position goes to the world by ObjectToWorld and to texture space by
// DecalProjection (three columns each: value = (pos, 1) . column);
// DecalTBN's rows are the decal's U axis, V axis and normal in the parent's
// space. SKINNED decals draw skinned vertices, skinned by the bones of the
// constant buffer the fragment names (SkinnedVSCB, as the opaque family's
// skinned meshes), with their own texture coordinates, tangent frame and,
// in the colour's first channel, the angle fade.
//
// Constants: DecalUVScaleScroll (scale U, V, offset U, V; UV_SCROLL),
// DecalEmissiveAlphaEnv (emissive multiplier, alpha, alpha-test reference,
// environment-map multiplier), DecalAllowMirror (x: 1 where the decal lies
// on the mirror), and for skinned decals DecalDissolveAlpha (the chunks'
// dissolve alpha - 1).
//
// ONLY_NORMALS is the normal pass: the normal texture (slot 3; its tangent
// space along U, V and the normal) turned into view space and encoded
// 0.5 n + 0.5, where the decal's alpha reaches the reference; elsewhere the
// surface's own normal, since the pass overwrites. Without it the compose
// pass: the diffuse texture (slot 0) times the light at the pixel (slot 13)
// and its visibility (slot 10), plus the emissive texture (slot 2) times
// its multiplier, plus the reflection (the environment cube, slot 9, along
// the world normal, or the mirror's picture, slot 16, on the mirror) times
// the specular texture (slot 1) and the environment multiplier; alpha is
// the diffuse alpha times the decal's (and the angle fade and the dissolve
// for skinned ones). USE_ALPHA_TEST clears alpha where the diffuse alpha is
// below the reference. USE_DISPLACEMENT_MAP reads the displacement map's
// normal channels as the normal texture's.
path decal
variant decal//USE_ALPHA_TEST
variant decal//UV_SCROLL
variant decal//USE_DISPLACEMENT_MAP
variant decal//USE_DISPLACEMENT_MAP//USE_ALPHA_TEST
variant decal//USE_DISPLACEMENT_MAP//UV_SCROLL
variant decal//ONLY_NORMALS//USE_ALPHA_TEST
variant decal//ONLY_NORMALS//USE_ALPHA_TEST//UV_SCROLL
variant decal//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP
variant decal//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP//UV_SCROLL
variant decal//SKINNED
variant decal//SKINNED//USE_ALPHA_TEST
variant decal//SKINNED//UV_SCROLL
variant decal//SKINNED//USE_DISPLACEMENT_MAP
variant decal//SKINNED//USE_DISPLACEMENT_MAP//USE_ALPHA_TEST
variant decal//SKINNED//USE_DISPLACEMENT_MAP//UV_SCROLL
variant decal//SKINNED//ONLY_NORMALS//USE_ALPHA_TEST
variant decal//SKINNED//ONLY_NORMALS//USE_ALPHA_TEST//UV_SCROLL
variant decal//SKINNED//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP
variant decal//SKINNED//ONLY_NORMALS//USE_ALPHA_TEST//USE_DISPLACEMENT_MAP//UV_SCROLL

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyz, TEXCOORD0
dcl_output o2.xyz, TEXCOORD1
dcl_output o3.xyz, TEXCOORD2
dcl_output o4.xyz, TEXCOORD3
dcl_output o5.xyz, TEXCOORD4
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_variable cb0[8], View, float4[3]
#ifdef SKINNED
dcl_constantbuffer cb1[4], ObjectCB
#else
dcl_constantbuffer cb1[13], ObjectCB
#endif
dcl_variable cb1[0], DecalUVScaleScroll, float4
dcl_variable cb1[1], DecalEmissiveAlphaEnv, float4
dcl_variable cb1[2], DecalAllowMirror, float4
dcl_variable cb1[3], DecalDissolveAlpha, float
#ifndef SKINNED
dcl_variable cb1[4], ObjectToWorld, float4[3]
dcl_variable cb1[7], DecalProjection, float4[3]
dcl_variable cb1[10], DecalTBN, float4[3]
#endif
dcl_temps 8
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
#ifdef SKINNED
dcl_input v1.xyzw, TANGENT0
dcl_input v2.xyzw, COLOR0
dcl_input v3.xyz, NORMAL0
dcl_input v4.xy, TEXCOORD0
dcl_input v5.xyzw, BLENDWEIGHT0
dcl_input v6.xyzw, BLENDINDICES0, uint
dcl_constantbuffer cb2[342], SkinnedVSCB
dcl_variable cb2[0], SkinningMatrices, float4[342]
// r3, r4, r5: the bones' rows (bone b's start at register 3b) summed by
// weight.
utof r1, v6
mul r1, r1, l(3.0)
ftou r1, r1
mul r3, v5.xxxx, cb2[r1.x + 0]
mul r4, v5.xxxx, cb2[r1.x + 1]
mul r5, v5.xxxx, cb2[r1.x + 2]
mad r3, v5.yyyy, cb2[r1.y + 0], r3
mad r4, v5.yyyy, cb2[r1.y + 1], r4
mad r5, v5.yyyy, cb2[r1.y + 2], r5
mad r3, v5.zzzz, cb2[r1.z + 0], r3
mad r4, v5.zzzz, cb2[r1.z + 1], r4
mad r5, v5.zzzz, cb2[r1.z + 2], r5
mad r3, v5.wwww, cb2[r1.w + 0], r3
mad r4, v5.wwww, cb2[r1.w + 1], r4
mad r5, v5.wwww, cb2[r1.w + 2], r5
mov o1.xy, v4.xyxx
mov o1.z, v2.x
// The stored normal and tangent are unsigned: -1..1 as 0..1; the tangent's
// last field says which way the bitangent turns.
mad r2.xyz, v3.xyzx, l(2.0), l(-1.0)
mad r6.xyz, v1.xyzx, l(2.0), l(-1.0)
mul r7.xyz, r2.yzxy, r6.zxyz
mad r7.xyz, -r2.zxyz, r6.yzxy, r7.xyzx
mad r1.x, v1.w, l(2.0), l(-1.0)
mul r7.xyz, r7.xyzx, r1.xxxx
#else
mov r3, cb1[4]
mov r4, cb1[5]
mov r5, cb1[6]
dp4 o1.x, r0, cb1[7]
dp4 o1.y, r0, cb1[8]
mov o1.z, l(1.0)
// The tangent space's rows: U (r6), V (r7), normal (r2).
mov r6.x, cb1[10].x
mov r6.y, cb1[11].x
mov r6.z, cb1[12].x
mov r7.x, cb1[10].y
mov r7.y, cb1[11].y
mov r7.z, cb1[12].y
mov r2.x, cb1[10].z
mov r2.y, cb1[11].z
mov r2.z, cb1[12].z
#endif
dp4 r1.x, r0, r3
dp4 r1.y, r0, r4
dp4 r1.z, r0, r5
mov r1.w, l(1.0)
dp4 o0.x, r1, cb0[0]
dp4 o0.y, r1, cb0[1]
dp4 o0.z, r1, cb0[2]
dp4 o0.w, r1, cb0[3]
// The frame in the world (r0: U, r1: V, r2: normal), then in view space.
dp3 r0.x, r6.xyzx, r3.xyzx
dp3 r0.y, r6.xyzx, r4.xyzx
dp3 r0.z, r6.xyzx, r5.xyzx
dp3 r1.x, r7.xyzx, r3.xyzx
dp3 r1.y, r7.xyzx, r4.xyzx
dp3 r1.z, r7.xyzx, r5.xyzx
dp3 r6.x, r2.xyzx, r3.xyzx
dp3 r6.y, r2.xyzx, r4.xyzx
dp3 r6.z, r2.xyzx, r5.xyzx
mov o5.xyz, r6.xyzx
dp3 o2.x, r0.xyzx, cb0[8].xyzx
dp3 o2.y, r0.xyzx, cb0[9].xyzx
dp3 o2.z, r0.xyzx, cb0[10].xyzx
dp3 o3.x, r1.xyzx, cb0[8].xyzx
dp3 o3.y, r1.xyzx, cb0[9].xyzx
dp3 o3.z, r1.xyzx, cb0[10].xyzx
dp3 o4.x, r6.xyzx, cb0[8].xyzx
dp3 o4.y, r6.xyzx, cb0[9].xyzx
dp3 o4.z, r6.xyzx, cb0[10].xyzx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyz, TEXCOORD0
dcl_input v2.xyz, TEXCOORD1
dcl_input v3.xyz, TEXCOORD2
dcl_input v4.xyz, TEXCOORD3
dcl_input v5.xyz, TEXCOORD4
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_variable cb0[8], View, float4[3]
#ifdef SKINNED
dcl_constantbuffer cb1[4], ObjectCB
#else
dcl_constantbuffer cb1[13], ObjectCB
#endif
dcl_variable cb1[0], DecalUVScaleScroll, float4
dcl_variable cb1[1], DecalEmissiveAlphaEnv, float4
dcl_variable cb1[2], DecalAllowMirror, float4
dcl_variable cb1[3], DecalDissolveAlpha, float
#ifndef SKINNED
dcl_variable cb1[4], ObjectToWorld, float4[3]
dcl_variable cb1[7], DecalProjection, float4[3]
dcl_variable cb1[10], DecalTBN, float4[3]
#endif
dcl_sampler s0, LinearClampSmp
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t0, Diffuse
dcl_temps 8
#ifdef UV_SCROLL
mad r7.xy, v1.xyxx, cb1[0].xyxx, cb1[0].zwzz
#else
mov r7.xy, v1.xyxx
#endif
sample r0, r7.xy, t0, s0
// r1.x: the decal's alpha at the pixel.
mul r1.x, r0.w, cb1[1].y
mul r1.x, r1.x, v1.z
#ifdef SKINNED
add_sat r1.z, cb1[3].x, l(1.0)
mul r1.x, r1.x, r1.z
#endif
#ifdef ONLY_NORMALS
dcl_resource_texture2d t3, Normal
sample r2, r7.xy, t3, s0
mad r2.xyz, r2.xyzx, l(2.0), l(-1.0)
mul r3.xyz, v2.xyzx, r2.xxxx
mad r3.xyz, v3.xyzx, r2.yyyy, r3.xyzx
mad r3.xyz, v4.xyzx, r2.zzzz, r3.xyzx
ge r1.y, r1.x, cb1[1].z
movc r3.xyz, r1.yyyy, r3.xyzx, v4.xyzx
dp3 r0.x, r3.xyzx, r3.xyzx
rsq r0.x, r0.x
mul r3.xyz, r3.xyzx, r0.xxxx
mad o0.xyz, r3.xyzx, l(0.5), l(0.5)
mov o0.w, l(1.0)
#else
dcl_resource_texture2d t1, Specular
dcl_resource_texture2d t2, Emissive
dcl_resource_texture2d t10, OcclusionTex
dcl_resource_texture2d t13, LightingTex
dcl_resource_texture2d t16, MirrorTex
dcl_resource_texturecube t9, EnvMap
#ifdef USE_ALPHA_TEST
ge r1.y, r0.w, cb1[1].z
movc r1.x, r1.y, r1.x, l(0.0)
#endif
// The light and occlusion targets have the output size; cb0[16].xy is one
// output pixel.
mul r2.xy, v0.xyxx, cb0[16].xyxx
sample r3, r2.xy, t13, s1
sample r4, r2.xy, t10, s1
mul r3.xyz, r3.xyzx, r4.xxxx
mul r5.xyz, r0.xyzx, r3.xyzx
sample r4, r7.xy, t2, s0
mad r5.xyz, r4.xyzx, cb1[1].xxxx, r5.xyzx
sample r4, v5.xyzx, t9, s0
sample r6, r2.xy, t16, s1
add r6.xyz, r6.xyzx, -r4.xyzx
mad r4.xyz, r6.xyzx, cb1[2].xxxx, r4.xyzx
sample r6, r7.xy, t1, s0
mul r4.xyz, r4.xyzx, r6.xyzx
mad o0.xyz, r4.xyzx, cb1[1].wwww, r5.xyzx
mov o0.w, r1.x
#endif
ret
