// Line-renderer batches of the last HUD group: the vertex colour taken to
// linear light (squared) before it is blended, for the HUD drawn after the
// gamma step. Vertices are UtilVertex in back-buffer pixels; the
// view-projection comes from the global constants.
path hudGamma

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xy, TEXCOORD0
dcl_constantbuffer cb0[4], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_temps 2
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
mov o1, v1
mov o2.xy, v2.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_output o0.xyzw, SV_Target0
dcl_temps 1
mul r0.xyz, v1.xyzx, v1.xyzx
mov r0.w, v1.w
mov o0, r0
ret
