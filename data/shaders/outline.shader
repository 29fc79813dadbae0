// The outline mask of an outlined mesh: drawn into the mask target, whose
// channels are the three outline groups (the mesh's blend state keeps the
// largest value in its group's channel only). Where the mesh shows, the
// value is 1; where the scene's depth (slot 15) lies in front of it by more
// than the separation (cb0[37].z, in view-space depth), the occluded
// multiplier (cb0[37].y). Depths are made linear with the global position
// decoding row: z = 1 / (depth x cb0[18].x + cb0[18].z).
//
// The mesh is taken to the world by ObjectToWorld, or with SKINNED by the
// weighted sum of its four bones' skinning matrices, as in opaque.shader.
// The dissolving variants draw the mask of the whole mesh.
path outline
variant outline//SKINNED
variant outline//DISSOLVE
variant outline//DISSOLVE_FROM_DIFFUSE
variant outline//DISSOLVE_FROM_SCREEN_POSITION
variant outline//SKINNED//DISSOLVE
variant outline//SKINNED//DISSOLVE_FROM_DIFFUSE
variant outline//SKINNED//DISSOLVE_FROM_SCREEN_POSITION

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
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
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_temps 6
mov r3, cb1[0]
mov r4, cb1[1]
mov r5, cb1[2]
#endif
mov r1.xyz, v0.xyzx
mov r1.w, l(1.0)
dp4 r0.x, r1, r3
dp4 r0.y, r1, r4
dp4 r0.z, r1, r5
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t15, DepthTex
dcl_temps 3
// The scene's depth at the pixel and the mesh's, both made linear.
mul r0.xy, v0.xyxx, cb0[16].xyxx
sample r1, r0.xy, t15, s0
mad r1.y, r1.x, cb0[18].x, cb0[18].z
div r1.y, l(1.0), r1.y
mad r1.z, v0.z, cb0[18].x, cb0[18].z
div r1.z, l(1.0), r1.z
// How far the mesh lies behind the scene, less the separation.
max r1.y, r1.y, -r1.y
max r1.z, r1.z, -r1.z
add r2.x, r1.z, -r1.y
add r2.x, r2.x, -cb0[37].z
lt r2.y, l(0.0), r2.x
movc r0.x, r2.y, cb0[37].y, l(1.0)
mov o0.xyz, r0.xxxx
mov o0.w, l(1.0)
ret
