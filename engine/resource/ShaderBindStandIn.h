#pragma once
// Stand-in for the shader binding and the chunk render records until they
// are built: the two records a geometry resource holds, under their real
// names, empty. The shader binding replaces this file.

// What a chunk material bound to its shaders: constants, buffer state and
// textures.
struct CShaderBind
{
};

// The render-side description of a geometry, built from its chunks.
struct SGeometryRenderData
{
};
