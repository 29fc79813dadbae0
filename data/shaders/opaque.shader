// The opaque material family in the two G-buffer passes. Vertices are mesh
// vertices (position, tangent, colour, normal, two texture coordinates); the
// position and normal are taken to the world by ObjectToWorld (three rows:
// world = (pos, 1) . row; the normal by the same rows without translation).
//
// ONLY_NORMALS is the normal pass: it writes the view-space normal into the
// normals target, encoded 0.5 n + 0.5.
//
// Without it, the compose pass: the diffuse texture (slot 0, the material's
// "Diffuse") times the light accumulated at the pixel (slot 13) times the
// ambient occlusion's visibility there (slot 10, first channel: 1 open, 0
// occluded; white with SSAO off), plus the
// emissive texture (slot 1, the material's "Emissive"; unbound it is black)
// times fEmissiveMultiplier. NO_LIGHTING takes the diffuse texture as it is.
//
// SKINNED draws skinned meshes: skinned vertices (position, tangent, colour,
// normal, one texture coordinate, four bone weights, largest first, and the
// four bones' indices) are taken to the world by the weighted sum of their
// bones' skinning matrices instead of ObjectToWorld, which the skinned
// fragment does not carry. The matrices are the constant buffer object the
// fragment names, bound as SkinnedVSCB: three rows per bone, laid out as
// ObjectToWorld (world = (pos, 1) . row), for up to 114 bones.
//
// INSTANCING draws one mesh many times from the instance stream: each
// instance's three rows (TEXCOORD2 to 4, laid out as ObjectToWorld) take the
// place of ObjectToWorld, and its colour (TEXCOORD5) carries its fade. With
// DISSOLVE the instance's first colour channel is how far it has dissolved:
// the mesh shrinks toward its origin by that much, so that it is gone at 1.
path opaque
variant opaque//ONLY_NORMALS
variant opaque//ONLY_NORMALS//NO_LIGHTING
variant opaque//NO_LIGHTING
variant opaque//SKINNED
variant opaque//ONLY_NORMALS//SKINNED
variant opaque//ONLY_NORMALS//SKINNED//NO_LIGHTING
variant opaque//SKINNED//NO_LIGHTING
variant opaque//INSTANCING
variant opaque//ONLY_NORMALS//INSTANCING
variant opaque//DISSOLVE//INSTANCING
variant opaque//ONLY_NORMALS//DISSOLVE//INSTANCING

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v3.xyz, NORMAL0
dcl_input v4.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyz, NORMAL0
dcl_output o2.xy, TEXCOORD0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_variable cb0[8], View, float4[3]
dcl_constantbuffer cb1[4], ObjectCB
#ifndef SKINNED
dcl_variable cb1[0], ObjectToWorld, float4[3]
#endif
dcl_variable cb1[3], fEmissiveMultiplier, float3
#ifdef SKINNED
dcl_input v5.xyzw, BLENDWEIGHT0
dcl_input v6.xyzw, BLENDINDICES0, uint
dcl_constantbuffer cb2[342], SkinnedVSCB
dcl_variable cb2[0], SkinningMatrices, float4[342]
dcl_temps 6
// r3, r4, r5: the object-to-world rows, the bones' rows (bone b's start
// at register 3b) summed by weight.
utof r0, v6
mul r0, r0, l(3.0)
ftou r0, r0
mul r3, v5.xxxx, cb2[r0.x + 0]
mul r4, v5.xxxx, cb2[r0.x + 1]
mul r5, v5.xxxx, cb2[r0.x + 2]
mad r3, v5.yyyy, cb2[r0.y + 0], r3
mad r4, v5.yyyy, cb2[r0.y + 1], r4
mad r5, v5.yyyy, cb2[r0.y + 2], r5
mad r3, v5.zzzz, cb2[r0.z + 0], r3
mad r4, v5.zzzz, cb2[r0.z + 1], r4
mad r5, v5.zzzz, cb2[r0.z + 2], r5
mad r3, v5.wwww, cb2[r0.w + 0], r3
mad r4, v5.wwww, cb2[r0.w + 1], r4
mad r5, v5.wwww, cb2[r0.w + 2], r5
#else
#ifdef INSTANCING
dcl_input v6.xyzw, TEXCOORD2
dcl_input v7.xyzw, TEXCOORD3
dcl_input v8.xyzw, TEXCOORD4
dcl_input v9.xyzw, TEXCOORD5
dcl_temps 6
mov r3, v6
mov r4, v7
mov r5, v8
#else
dcl_temps 6
mov r3, cb1[0]
mov r4, cb1[1]
mov r5, cb1[2]
#endif
#endif
#ifdef DISSOLVE
mad r1.w, v9.x, l(-1.0), l(1.0)
mul r1.xyz, v0.xyzx, r1.wwww
#else
mov r1.xyz, v0.xyzx
#endif
mov r1.w, l(1.0)
dp4 r0.x, r1, r3
dp4 r0.y, r1, r4
dp4 r0.z, r1, r5
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
// The stored normal is unsigned: -1..1 as 0..1.
mad r1.xyz, v3.xyzx, l(2.0), l(-1.0)
dp3 r2.x, r1.xyzx, r3.xyzx
dp3 r2.y, r1.xyzx, r4.xyzx
dp3 r2.z, r1.xyzx, r5.xyzx
dp3 o1.x, r2.xyzx, cb0[8].xyzx
dp3 o1.y, r2.xyzx, cb0[9].xyzx
dp3 o1.z, r2.xyzx, cb0[10].xyzx
mov o2.xy, v4.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyz, NORMAL0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_variable cb0[8], View, float4[3]
dcl_constantbuffer cb1[4], ObjectCB
#ifndef SKINNED
dcl_variable cb1[0], ObjectToWorld, float4[3]
#endif
dcl_variable cb1[3], fEmissiveMultiplier, float3
dcl_temps 3
#ifdef ONLY_NORMALS
dp3 r0.x, v1.xyzx, v1.xyzx
rsq r0.x, r0.x
mul r0.xyz, v1.xyzx, r0.xxxx
mad o0.xyz, r0.xyzx, l(0.5), l(0.5)
mov o0.w, l(1.0)
#else
dcl_sampler s0, AnisotropicWrapSmp
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t0, Diffuse
dcl_resource_texture2d t1, Emissive
sample r0, v2.xy, t0, s0
#ifndef NO_LIGHTING
dcl_resource_texture2d t10, OcclusionTex
dcl_resource_texture2d t13, LightingTex
// The light and occlusion targets have the output size; cb0[16].xy is one
// output pixel.
mul r1.xy, v0.xyxx, cb0[16].xyxx
sample r2, r1.xy, t10, s1
sample r1, r1.xy, t13, s1
mul r1.xyz, r1.xyzx, r2.xxxx
mul r0.xyz, r0.xyzx, r1.xyzx
#endif
sample r2, v2.xy, t1, s0
mad o0.xyz, r2.xyzx, cb1[3].xyzx, r0.xyzx
mov o0.w, l(1.0)
#endif
ret
