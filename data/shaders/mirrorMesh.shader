// Opaque meshes seen in the mirror, drawn into the mirror's colour target
// with the mirror view's constants. The mirror view has no light targets of
// its own: the diffuse texture (slot 0, the material's "Diffuse") is lit by
// the ambient colour (cb0[27].xyz) and the sun (colour cb0[28].xyz,
// direction toward the sun cb0[30].xyz) by N.L, plus the emissive texture
// (slot 1, "Emissive") times fEmissiveMultiplier.
//
// Vertices are taken to the world as in opaque.shader: by ObjectToWorld,
// with SKINNED by their bones' skinning matrices, with INSTANCING by the
// instance's three rows (TEXCOORD2 to 4), and with DISSOLVE and INSTANCING
// shrunk toward their origin by the instance's dissolve (TEXCOORD5, first
// channel). The other dissolving variants draw the whole mesh.
path mirrorMesh
variant mirrorMesh//SKINNED
variant mirrorMesh//INSTANCING
variant mirrorMesh//DISSOLVE
variant mirrorMesh//DISSOLVE//INSTANCING
variant mirrorMesh//DISSOLVE_FROM_DIFFUSE
variant mirrorMesh//DISSOLVE_FROM_DIFFUSE//INSTANCING
variant mirrorMesh//DISSOLVE_FROM_SCREEN_POSITION
variant mirrorMesh//DISSOLVE_FROM_SCREEN_POSITION//INSTANCING
variant mirrorMesh//SKINNED//DISSOLVE
variant mirrorMesh//SKINNED//DISSOLVE_FROM_DIFFUSE
variant mirrorMesh//SKINNED//DISSOLVE_FROM_SCREEN_POSITION

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v3.xyz, NORMAL0
dcl_input v4.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyz, NORMAL0
dcl_output o2.xy, TEXCOORD0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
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
mov r1.xyz, v0.xyzx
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
#ifdef DISSOLVE
mad r1.w, v9.x, l(-1.0), l(1.0)
mul r1.xyz, v0.xyzx, r1.wwww
#else
mov r1.xyz, v0.xyzx
#endif
#else
dcl_temps 6
mov r3, cb1[0]
mov r4, cb1[1]
mov r5, cb1[2]
mov r1.xyz, v0.xyzx
#endif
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
// The world-space normal (the stored normal is unsigned: -1..1 as 0..1).
mad r1.xyz, v3.xyzx, l(2.0), l(-1.0)
dp3 o1.x, r1.xyzx, r3.xyzx
dp3 o1.y, r1.xyzx, r4.xyzx
dp3 o1.z, r1.xyzx, r5.xyzx
mov o2.xy, v4.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyz, NORMAL0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[4], ObjectCB
#ifndef SKINNED
dcl_variable cb1[0], ObjectToWorld, float4[3]
#endif
dcl_variable cb1[3], fEmissiveMultiplier, float3
dcl_sampler s0, AnisotropicWrapSmp
dcl_resource_texture2d t0, Diffuse
dcl_resource_texture2d t1, Emissive
dcl_temps 3
dp3 r0.x, v1.xyzx, v1.xyzx
max r0.x, r0.x, l(0.000001)
rsq r0.x, r0.x
mul r0.xyz, v1.xyzx, r0.xxxx
dp3_sat r0.x, r0.xyzx, cb0[30].xyzx
mad r1.xyz, cb0[28].xyzx, r0.xxxx, cb0[27].xyzx
sample r0, v2.xy, t0, s0
mul r0.xyz, r0.xyzx, r1.xyzx
sample r2, v2.xy, t1, s0
mad o0.xyz, r2.xyzx, cb1[3].xyzx, r0.xyzx
mov o0.w, l(1.0)
ret
