#include "engine/resource/SDLLodePNG.h"

#include <SDL.h>
#include <lodepng.h>

#include <cstdlib>

SDL_Surface* SDL_LodePNG(const char* path)
{
    unsigned char* pixels = nullptr;
    unsigned width = 0, height = 0;
    if (lodepng_decode32_file(&pixels, &width, &height, path) != 0)
    {
        std::free(pixels);
        return nullptr;
    }
    // The wrapping surface borrows the decoded block; the converted copy owns
    // pixels of its own, so the block can go.
    SDL_Surface* wrapped =
        SDL_CreateRGBSurfaceFrom(pixels, static_cast<int>(width), static_cast<int>(height), 32,
                                 static_cast<int>(width * 4), 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    SDL_Surface* copy = wrapped ? SDL_ConvertSurface(wrapped, wrapped->format, 0) : nullptr;
    SDL_FreeSurface(wrapped);
    std::free(pixels);
    return copy;
}
