#pragma once
// SDL_LodePNG: a PNG file read by path into an SDL surface of 32-bit RGBA
// pixels that owns its pixels (the window icon). Null on any failure; the
// caller frees the surface with SDL_FreeSurface.
//
// Thread-safety: no state; any thread.

struct SDL_Surface;

SDL_Surface* SDL_LodePNG(const char* path);
