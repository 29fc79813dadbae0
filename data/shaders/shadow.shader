// Shadow casters into a shadow map (the sun's cascades, a spot-style map or
// a cube face), the shadow passes of the materials; the cascades ask for
// BIAS_LIGHT_DIR, which this caster draws the same. The mesh position is
// taken to the world by the fragment's ObjectToWorld rows (world = (pos, 1)
// . row), then to the map's clip space by the shadow block in constant slot
// 0, whose rows 0-3 are the columns of that world-to-clip matrix. Depth
// only: no colour target is bound.
//
// SKINNED casts skinned meshes: the vertex is taken to the world by the
// weighted sum of its four bones' skinning matrices (SkinnedVSCB, three rows
// per bone as ObjectToWorld's, for up to 114 bones) instead of ObjectToWorld,
// as the skinned opaque passes do.
path shadow
variant shadow//BIAS_LIGHT_DIR
variant shadow//SKINNED
variant shadow//BIAS_LIGHT_DIR//SKINNED

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_constantbuffer cb0[8], GlobalCB
dcl_variable cb0[0], ShadowViewProj, float4[4]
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
mov o0, l(0.0)
ret
