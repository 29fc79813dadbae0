#pragma once
// The font renderer's test side: a host that projects and lends atlas images
// as a test sets them up, and fixture fonts written into the global file
// system for the length of a test.

#include "core/files/FileSystem.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/resource/FontTestSupport.h"

#include <map>
#include <string>
#include <vector>

class CTestFontRenderHost final : public IFontRenderHost
{
public:
    float GetStereoShift(float depth) override { return m_shiftPerDepth * depth; }
    bool ProjectToScreen(Vec3& out, const Vec3& world) override
    {
        // In front of the camera while z is positive; the screen point is
        // the world's x and y moved by m_screenOrigin.
        if (world.z <= 0.0f)
            return false;
        out = Vec3(world.x + m_screenOrigin.x, world.y + m_screenOrigin.y, 0.5f);
        return true;
    }
    bool FindAtlasImage(const String& atlas, const String& entry, SFontAtlasImage& out) override
    {
        m_atlasAsked.push_back(atlas.c_str());
        const auto found = m_images.find(entry.c_str());
        if (found == m_images.end())
            return false;
        out = found->second;
        return true;
    }

    float m_shiftPerDepth = 0.0f;
    Vec2 m_screenOrigin{0.0f, 0.0f};
    std::map<std::string, SFontAtlasImage> m_images; // by entry name
    std::vector<std::string> m_atlasAsked;
};

// Font files in the global file system, removed again by Remove.
class CFontFiles
{
public:
    void Add(const std::string& name, const FontWriter::SFontFile& font)
    {
        const std::string path = "data/fonts_unicode/" + name + ".fnt";
        const std::vector<uint8_t> bytes = FontWriter::Write(font);
        GFileSystem.SetVirtualFile(String(path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
        m_files.push_back(path);
    }
    void Remove()
    {
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        m_files.clear();
    }

private:
    std::vector<std::string> m_files;
};
