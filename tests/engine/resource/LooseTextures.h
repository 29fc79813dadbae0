#pragma once
// Texture files made up for a test over the fake render side: each is
// entered in the texture repository under its name as a one-byte virtual
// file, loaded and held, and given its pixel size by the fake. Release gives
// the references, names and files back (before GTexRes.Shutdown).

#include "core/base/Path.h"
#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/resource/FakeResourceRender.h"

#include <cstdint>
#include <string>
#include <vector>

class CLooseTextures
{
public:
    CTextureRes* Add(CFakeResourceRender& render, const char* name, uint32_t width, uint32_t height)
    {
        CPath full;
        full.Set((std::string("data/textures/ui/") + name + ".dds").c_str());
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name), full);
        m_repoNames.push_back(name);
        GFileSystem.SetVirtualFile(full.AsString(), "x", 1);
        m_files.push_back(full.AsString().c_str());
        CTextureRes* texture = GTexRes.GetRes(String(name), 0);
        render.m_textureInfo[texture->GetRenderObjectIndex()] = STextureInfo{width, height, 1, 1, 2, 0, {}};
        m_held.push_back(texture);
        return texture;
    }
    void Release()
    {
        for (CTextureRes* texture : m_held)
            texture->RemoveRef(0);
        m_held.clear();
        for (const std::string& name : m_repoNames)
            GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String(name.c_str()));
        m_repoNames.clear();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_files.clear();
    }

private:
    std::vector<CTextureRes*> m_held;
    std::vector<std::string> m_repoNames;
    std::vector<std::string> m_files;
};
