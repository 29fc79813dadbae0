#pragma once
// Stand-in for the material buffers until they are built: what start-up and
// shutdown call, under the real names. The renderer's material buffers
// replace this file.

class CMaterialBufferManager
{
public:
    static void Init() {}
    static void Shutdown() {}
};
