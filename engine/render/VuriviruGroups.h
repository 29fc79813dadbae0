#pragma once
// The render list's two Vuriviru records, written by the Vuriviru renderer
// (engine/vuriviru/VuriviruRender.h) and drawn by the sort-list hooks
// (RenderVuriviru.cpp).
//
// A post-processed group is one tree (one mesh chunk, one bucket) drawn into
// the intermediate image and composed from it. The renderer fills it so:
//   m_first, m_count     its fragments of sort group 45: the list's running
//                        count, and the number it made there
//   m_pixelWidth/Height  the pixel size the group is rendered at
//   m_view*              its pixel area of the image (left, top, right,
//                        bottom), origin and view offset left at 0
//   m_padScaleX/Y        the chromatic aberration offset (x, y); padding stays
//                        off, so the compose reads it as a uv offset
//   m_param0, m_param1   the distortion's amplitude and phase
//   m_padExtra           the distortion's frequency
//   m_rangeStart/Width   the distortion band's position and height
//   m_tint               the desaturation colour (rgb) and its strength (w)
//   m_uvBox, m_clipBox   the area and the caller's clip box
//   m_boxFromChunk       m_uvBox came from the chunk boxes
//   m_pixelEntries       the tree's atlas holds pixel entries
// What it does not fill keeps its default.
//
// A text group is one text node's glyphs (sort group 46) and the rectangle
// of the Vuriviru text target they are printed into.

#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cstdint>

// One post-processed Vuriviru group: its range of fragments (sort group 45),
// what the renderer needs to draw them into the intermediate image and to
// hand to the fragment that composes it, and the two boxes that the writer
// grows from empty.
struct CVuriviruFragmentGroup
{
    uint32_t m_first; // the list's running fragment total when the group was made
    uint32_t m_count;
    float m_pixelWidth = 0.0f; // the group's size in pixels
    float m_pixelHeight = 0.0f;
    uint8_t m_offsetByView = 0; // the composing uv start at the view rectangle's corner
    float m_viewLeft = 0.0f;    // the group's rectangle in its fragments' coordinates
    float m_viewTop = 0.0f;
    float m_viewRight = 0.0f;
    float m_viewBottom = 0.0f;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    uint8_t m_halfTexel = 0; // the composing uv move by half an output pixel
    // A border around the image for effects that reach past the group's edge:
    // one pixel, or the larger pad scale times the size plus one, and an
    // extra fraction of the width on both sides.
    uint8_t m_padEnabled = 0;
    uint8_t m_padExtraEnabled = 0;
    uint8_t m_padByScale = 0;
    float m_padScaleX = 0.0f;
    float m_padScaleY = 0.0f;
    float m_padExtra = 0.0f;
    float m_param0 = 0.0f; // effect parameters, passed through
    float m_param1 = 0.0f;
    float m_rangeStart = 0.0f;
    float m_rangeWidth = 0.0f;
    Vec4 m_tint = {0.0f, 0.0f, 0.0f, 0.0f};
    Box m_uvBox;
    Box m_clipBox;
    uint8_t m_boxFromChunk = 0;
    uint8_t m_pixelEntries = 0;
};

// One Vuriviru text block: its range of fragments and the dirty rectangle
// of the Vuriviru target it redraws (fractions of the target size, corners in
// any order).
struct CVuriviruTextFragmentGroup
{
    uint32_t m_first;
    uint32_t m_count;
    float m_rectX0 = 0.0f;
    float m_rectY0 = 0.0f;
    float m_rectX1 = 0.0f;
    float m_rectY1 = 0.0f;
};
