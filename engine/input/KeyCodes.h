#pragma once
// Engine key codes that the input routing and the gamepad name in code.

namespace InputKeys
{
inline constexpr int Escape = 27;
inline constexpr int Grave = 96;
inline constexpr int ArrowUp = 132;
inline constexpr int ArrowDown = 133;
inline constexpr int ArrowLeft = 134;
inline constexpr int ArrowRight = 135;
inline constexpr int Alt = 136;
inline constexpr int Ctrl = 137;
inline constexpr int ShiftLeft = 138;
inline constexpr int ShiftRight = 139;
inline constexpr int Del = 141;
inline constexpr int PageDown = 142;
inline constexpr int PageUp = 143;
inline constexpr int Home = 144;
inline constexpr int End = 145;
inline constexpr int Mouse5 = 169;
} // namespace InputKeys
