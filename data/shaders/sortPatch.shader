// A plain colour whose object constants also hold the three blocks the
// sort-list drawing patches before each upload: the refraction rectangle,
// the Vuriviru uv block and the Vuriviru parameters. Only fColoring reaches
// the pixels.
path sortPatch

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
mov o0.xyz, v0.xyzx
mov o0.w, l(1.0)
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[7], ObjectCB
dcl_variable cb1[0], RefractionSrcRect, float4
dcl_variable cb1[1], PPVuriviruUV, float4
dcl_variable cb1[2], PPVuriviruParams, float4[4]
dcl_variable cb1[6], fColoring, float4
mov o0.xyzw, cb1[6].xyzw
ret
