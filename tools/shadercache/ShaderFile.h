#pragma once
// One shader text of the shader cache tools: the shader path it is cached
// under, the variant paths made from the same text, and the vertex and pixel
// programs in assembly text (the assembler's grammar,
// tools/shaderasm/ShaderText.h):
//
//   // comments and blank lines anywhere
//   path <shader path>            e.g. "path blit"
//   variant <shader path>         e.g. "variant blit//CLAMP_UV"; any number
//   variant_bits <DEFINE> ...      every non-empty set of the defines (the
//                                 first is bit 0) as a variant, in the
//                                 order of the bits' values
//   vs_4_0                        the vertex program, up to the next version line
//   ...
//   ps_4_0                        the pixel program, up to the end
//   ...
//
// The path line comes first, then the variant lines; the two programs follow
// in either order, each opened by its version line. A constant buffer both
// programs declare is declared alike (registers and variables): the two
// stages share it. Paths are kept as
// written (case included): each must be a path the engine asks the cache for;
// none may hold a NUL byte.
//
// Variants. A path's defines are the names that follow each "//" in it
// ("blit//CLAMP_UV" defines CLAMP_UV; "blit" defines nothing); a name may
// carry a value ("ppDOF//DOF_SAMPLE_COUNT=4"), and #ifdef then names both. A variant's
// name before its first "//" is the base path's, and it adds at least one
// define; no path is named twice. Every path is assembled from the same text
// with its own defines, through conditional lines in the programs:
//
//   #ifdef <NAME>      the lines up to the matching #else or #endif are kept
//   #ifndef <NAME>     when the name is defined (#ifndef: when it is not)
//   #else              the other branch
//   #endif             closes the innermost open #ifdef or #ifndef
//
// Conditionals nest; a "//" comment may follow a directive. Directive lines
// and the lines they leave out become blank, so messages keep the file's line
// numbers. Conditional lines before the first program are refused.
//
// Failure is a false result with one message naming the line (and, for a
// variant's program, the variant's path first). No shared state.

#include "engine/render/ShaderCache.h"
#include "tools/shaderasm/ShaderText.h"

#include <string>
#include <vector>

namespace shadercache
{
struct SShaderFile
{
    std::string path;
    shaderasm::AssembledShader vertex;
    shaderasm::AssembledShader pixel;
};

// Every path of the text, the base path first and then the variants in the
// order the text names them, each with its programs assembled for its
// defines. Nothing is written to out on failure.
bool ReadShaderVariants(const std::string& text, std::vector<SShaderFile>& out, std::string& error);
// The base path alone, with the programs for its own defines.
bool ReadShaderFile(const std::string& text, SShaderFile& out, std::string& error);

// The defines a path names: "a//B//C" gives {"B", "C"}.
std::vector<std::string> PathDefines(const std::string& path);
// The text as assembled for the defines: directive lines and the lines they
// leave out are blank; every other line is kept as it is.
bool PreprocessShaderText(const std::string& text, const std::vector<std::string>& defines, std::string& out,
                          std::string& error);

// One stage's cache block: the reflection's length (4 bytes), the reflection
// padded with zeros to a multiple of 4 bytes, and the assembled program (a
// multiple of 4 bytes), so that programs stay 4-byte aligned in the cache.
bool MakeCacheBlock(const shaderasm::AssembledShader& shader, EShaderType stage, CLookupStringTable& strings,
                    shaderasm::Bytes& out, std::string& error);
// Stores the two stages' blocks under the shader path (case kept).
void StoreCacheBlocks(const std::string& path, const shaderasm::Bytes& vertex, const shaderasm::Bytes& pixel,
                      CShaderCache& cache);
} // namespace shadercache
