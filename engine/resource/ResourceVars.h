#pragma once
// The console variables the resource system reads; globals of the game's
// globals unit, which every program linking the engine links too.

class CVar;

extern CVar VTexQuality;                    // "r_texture_quality", -1 until the renderer picks 0 to 3
extern CVar VMipCap;                        // "r_mip_cap", 0 to 11, added to every class's mip reduction
extern CVar VPreloadThumbs;                 // "r_preload_thumbs", preload the whole texture repository
extern CVar VUIFont;                        // "ui_font", selects the fonts that stay loaded
extern CVar VAsyncIOEnableTextureStreaming; // "r_async_io_enable_texture_streaming", 0 stops the loader streaming
