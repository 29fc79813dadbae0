#pragma once
// Rect: an integer rectangle in pixels by its edges left, top, right and
// bottom. Scissor boxes and viewports are given as rectangles.
//
// Thread-safety: a plain value.

#include <cstdint>

struct Rect
{
    int32_t m_left;
    int32_t m_top;
    int32_t m_right;
    int32_t m_bottom;

    bool operator==(const Rect&) const = default;
};
