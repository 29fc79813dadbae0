#pragma once
// Stand-in for the render-list records of subsystems that are not built yet:
// rain boxes, fog volumes, flares, lens flares and their parts, Vuriviru
// groups, lights, and the render copy of the scene parameters. Each holds
// only what the render list itself reads or sets; the subsystems that write
// and draw these records replace each one with its full layout.

#include "core/math/Box.h"

#include <cstdint>

// A rain box as the rain effect gathers it.
struct CRainBoxObject
{
};

// A fog volume as its entity gathers it.
struct CFogVolumeObject
{
};

// A flare as its entity gathers it.
struct CFlareObject
{
};

// A lens flare as its graph gathers it.
struct CLensFlareObject
{
};

// One part of a lens flare (glow source, glow mask or overlay).
struct CLensFlarePart
{
};

// A light as the visible-light gather writes it.
struct CLightObject
{
};

// One Vuriviru tree drawn into the Vuriviru target: its range of fragments
// and the two boxes that the writer grows from empty.
struct CVuriviruFragmentGroup
{
    uint32_t m_first; // the list's running fragment total when the group was made
    uint32_t m_count;
    Box m_uvBox;
    Box m_clipBox;
};

// One Vuriviru text block: its range of fragments.
struct CVuriviruTextFragmentGroup
{
    uint32_t m_first;
    uint32_t m_count;
};

// The render copy of the scene parameters.
struct SSceneRenderParams
{
    uint8_t m_sunShadows; // the sun casts cascaded shadows this frame
};
