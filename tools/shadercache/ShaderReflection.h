#pragma once
// Writes one stage's serialized reflection block, the form the engine's
// shader objects read in front of each cached program: the object constant
// block's size, its constants as (engine parameter, byte offset), and the
// stage's textures as (name, slot, default texture path), names and paths
// as indices into the cache's lookup string table.
//
// The object constant block is the constant buffer named "ObjectCB" (the
// per-draw constants); other buffers are bound whole by the renderer and are
// not described. Failure (false, with a message) when a constant names no
// engine parameter, when the engine's write of a parameter would pass the
// end of the block, or when a texture sits in a slot the stage has no place
// for; the table may have gained strings then. Not thread-safe: the string
// table is shared.

#include "engine/render/ShaderCache.h"
#include "tools/shaderasm/ShaderText.h"

#include <string>

namespace shadercache
{
// Texture slots a stage's reflection can carry (the slots materials fill).
constexpr uint32_t VertexTextureSlots = 1;
constexpr uint32_t PixelTextureSlots = 10;
// Pixel slots past those are bound by the renderer's passes (the G-buffer,
// the accumulated light, depth): a program may read them, the reflection
// leaves them out, and no default texture can be named for them.
constexpr uint32_t PixelTextureUnits = 17;

bool WriteShaderReflection(const shaderasm::AssembledShader& shader, EShaderType stage, CLookupStringTable& strings,
                           shaderasm::Bytes& out, std::string& error);
} // namespace shadercache
