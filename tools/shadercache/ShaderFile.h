#pragma once
// One shader text of the shader cache tools: the shader path it is cached
// under and its vertex and pixel programs in assembly text (the assembler's
// grammar, tools/shaderasm/ShaderText.h):
//
//   // comments and blank lines anywhere
//   path <shader path>            e.g. "path blit" or "path blit//CLAMP_UV"
//   vs_4_0                        the vertex program, up to the next version line
//   ...
//   ps_4_0                        the pixel program, up to the end
//   ...
//
// The path line comes first; the two programs follow in either order, each
// opened by its version line. The path is kept as written (case included):
// it must be the path the engine asks the cache for; it may not hold a NUL
// byte. Failure is a false
// result with one message naming the line. No shared state.

#include "engine/render/ShaderCache.h"
#include "tools/shaderasm/ShaderText.h"

#include <string>

namespace shadercache
{
struct SShaderFile
{
    std::string path;
    shaderasm::AssembledShader vertex;
    shaderasm::AssembledShader pixel;
};

bool ReadShaderFile(const std::string& text, SShaderFile& out, std::string& error);

// One stage's cache block: the reflection's length (4 bytes), the reflection
// padded with zeros to a multiple of 4 bytes, and the assembled program (a
// multiple of 4 bytes), so that programs stay 4-byte aligned in the cache.
bool MakeCacheBlock(const shaderasm::AssembledShader& shader, EShaderType stage, CLookupStringTable& strings,
                    shaderasm::Bytes& out, std::string& error);
// Stores the two stages' blocks under the shader path (case kept).
void StoreCacheBlocks(const std::string& path, const shaderasm::Bytes& vertex, const shaderasm::Bytes& pixel,
                      CShaderCache& cache);
} // namespace shadercache
