#pragma once
// Engine key codes of the mouse buttons, the wheel and the double click,
// which no scancode produces.

namespace ShellKeys
{
inline constexpr int MouseLeft = 164;
inline constexpr int MouseDoubleClick = 165;
inline constexpr int MouseRight = 166;
inline constexpr int MouseMiddle = 167;
inline constexpr int Mouse4 = 168;
inline constexpr int WheelDown = 170;
inline constexpr int WheelUp = 171;
} // namespace ShellKeys
