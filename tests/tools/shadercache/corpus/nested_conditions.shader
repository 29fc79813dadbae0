path tint
variant tint//RED
variant tint//RED//HALF
vs_4_0
dcl_input v0, POSITION
dcl_output o0, SV_Position
mov o0, v0
ret
ps_4_0
dcl_output o0, SV_Target0
#ifdef RED
dcl_temps 1
mov r0, l(1, 0, 0, 1)
#ifndef HALF
mov o0, r0
#else
mul o0, r0, l(0.5)
#endif
#else
mov o0, l(1)
#endif
ret
