#pragma once
// Stand-in for the resource system, the texture manager and the texture
// information and material caches until the resource subsystem is wired in:
// what start-up, the frame and shutdown call, under the real names. The
// texture manager makes no resources (GetRes gives null) and its automatic
// tick list is empty. Swapped for the resource subsystem at integration.

#include "core/base/String.h"

class CEngineRes
{
public:
    virtual ~CEngineRes() = default;
    void RemoveRef(bool) {}
    void Tick(float) {}
};

class CTextureRes : public CEngineRes
{
public:
    static inline const char* const TEXTURE_EXT[] = {".dds", ".tga", ".png", ".jpg", nullptr};
    unsigned GetWidth() const { return 0; }
    unsigned GetHeight() const { return 0; }
};

template <class T>
class CResourceManager
{
public:
    T* GetRes(String, unsigned) { return nullptr; }
    // The automatic tick list.
    CEngineRes** m_autoTick = nullptr;
    unsigned m_autoTickCount = 0;
};

inline CResourceManager<CTextureRes> GTexRes;

class CResourceSystem
{
public:
    void Init() {}
    void Shutdown() {}
    void RemoveUnusedFonts() {}
    void UnloadFonts() {}
};

inline CResourceSystem GResourceSystem;

class CTexInfoCache
{
public:
    static void Load() {}
    static void Save() {}
};

class CMatCache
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
