// Plain colour: the vertices come in clip space; every pixel takes the
// colour the draw sets as fColoring in its object constants.
path colour

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
mov o0.xyzw, v0.xyzw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0], fColoring, float4
mov o0.xyzw, cb1[0].xyzw
ret
