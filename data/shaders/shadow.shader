// Shadow casters into a shadow map (the sun's cascades, a spot-style map or
// a cube face), the shadow passes of the materials; the cascades ask for
// BIAS_LIGHT_DIR, which this caster draws the same. The mesh position is
// taken to the world by the fragment's ObjectToWorld rows (world = (pos, 1)
// . row), then to the map's clip space by the shadow block in constant slot
// 0, whose rows 0-3 are the columns of that world-to-clip matrix. Depth
// only: no colour target is bound.
path shadow
variant shadow//BIAS_LIGHT_DIR

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_constantbuffer cb0[8], GlobalCB
dcl_variable cb0[0], ShadowViewProj, float4[4]
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_temps 2
mov r1.xyz, v0.xyzx
mov r1.w, l(1.0)
dp4 r0.x, r1, cb1[0]
dp4 r0.y, r1, cb1[1]
dp4 r0.z, r1, cb1[2]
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
