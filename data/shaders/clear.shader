// Fills the bound viewport with one colour, drawn with the screen quad as it
// is (clip-space corners); the colour is the first per-draw constant.
path clear

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
mov o0, v0
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[1], ObjectCB
mov o0, cb1[0]
ret
