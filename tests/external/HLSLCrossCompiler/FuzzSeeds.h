#pragma once
// The seed containers of the decoding fuzz target, built by the assembler:
// one of each stage and of each reflection chunk, and DX9 vertex and pixel
// programs. FuzzSeedTest keeps the
// files of the corpus folder equal to them.

#include "tools/shaderasm/ShaderAssembler.h"

#include <string>
#include <utility>
#include <vector>

namespace shaderasm
{
std::vector<std::pair<std::string, Bytes>> FuzzSeeds();

// A vertex program with one interface of two classes (Lambert, Phong) and
// the given array size, calling the given function through it.
Bytes InterfaceProgram(uint32_t arraySize, uint32_t functionIndex);
} // namespace shaderasm
