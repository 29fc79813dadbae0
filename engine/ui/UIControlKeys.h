#pragma once
// The engine's key and character codes that the value controls read, and
// the modifier tests they share.
//
// Thread-safety: main thread (the input client's key states).

#include "engine/input/Client.h"

namespace UIControlKeys
{
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Space = 32;
constexpr int FirstTyped = 32; // printable ASCII without 126 and 127
constexpr int LastTyped = 125;
constexpr int Minus = 45;
constexpr int Point = 46;
constexpr int LetterA = 97;
constexpr int LetterC = 99;
constexpr int LetterV = 118;
constexpr int ArrowUp = 132;
constexpr int ArrowDown = 133;
constexpr int ArrowLeft = 134;
constexpr int ArrowRight = 135;
constexpr int Ctrl = 137;
constexpr int LeftShift = 138;
constexpr int RightShift = 139;
constexpr int Del = 141;
constexpr int PageDown = 142;
constexpr int PageUp = 143;
constexpr int Home = 144;
constexpr int End = 145;
constexpr int MouseLeft = 164;
constexpr int DoubleClick = 165;
constexpr int PadAccept = 182;

inline bool IsShift(int key) { return key == LeftShift || key == RightShift; }
inline bool ShiftHeld() { return GClient.IsKeyDown(LeftShift) || GClient.IsKeyDown(RightShift); }
inline bool CtrlHeld() { return GClient.IsKeyDown(Ctrl); }
} // namespace UIControlKeys
