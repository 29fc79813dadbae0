// A plain colour drawn from utility vertices: the positions come in clip
// space, and every pixel takes the colour the draw sets as fColoring in its
// object constants.
path colour

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
mov o0.xyz, v0.xyzx
mov o0.w, l(1.0)
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0], fColoring, float4
mov o0.xyzw, cb1[0].xyzw
ret
