#pragma once
// Stand-in for the texture information cache and the material buffers until
// they are built: what start-up, the frame and shutdown call, under the real
// names. Their own subsystems replace this file.

class CTexInfoCache
{
public:
    static void Load() {}
    static void Save() {}
};

class CMaterialBufferManager
{
public:
    static void Init() {}
    static void Shutdown() {}
};
