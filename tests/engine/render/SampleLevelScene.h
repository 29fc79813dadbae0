#pragma once
// The sample level for the renderer's OpenGL tests and benches: a level of
// crates on a floor made in code with the sample data's material list (from
// the source tree), its meshes
// made by the mesh writer and its colours as in-memory textures, the point
// and spot lights' shaders, the ambient occlusion chain's shaders and the
// white "blank_d" system texture (the occlusion with r_ssao off) as the
// game's start puts them in place, placed into a world stand-in. The
// renderer and the sample shaders must be up.
//
// Thread-safety: main thread, no frame running.

#include "core/base/ByteStream.h"
#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/ThumbPath.h"
#include "engine/world/EntityStaticMesh.h"
#include "tests/engine/world/SampleLevel.h"
#include "tests/engine/render/SampleShaders.h"
#include "tools/matcachewriter/MatCacheWriter.h"
#include "tools/meshwriter/MeshWriter.h"
#include "tools/texwriter/TextureWriter.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class CSampleLevelScene
{
public:
    // The sample data's file under data/ of the source tree.
    static std::string ReadSource(const char* name)
    {
        std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Puts the files in place and reads the level; the message says what
    // failed.
    bool Prepare(std::string& error)
    {
        const char* const lightShaders[2] = {"deferredLight//POINT", "deferredLight//SPOTLIGHT"};
        for (uint32_t kind = 0; kind < 2; ++kind)
        {
            CShaderRes* shader = SampleShaders::Get(lightShaders[kind]);
            if (!shader)
            {
                error = std::string("no sample shader ") + lightShaders[kind];
                return false;
            }
            CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[kind][0][0];
            m_savedLightShaders[kind] = slot;
            slot = shader;
        }
        for (SSystemShader& system : m_systemShaders)
        {
            system.saved = *system.slot;
            *system.slot = SampleShaders::Get(system.path);
            system.installed = true;
            if (!*system.slot)
            {
                error = std::string("no sample shader ") + system.path;
                return false;
            }
        }
        AddTexture("blank_d", {255, 255, 255, 255});
        m_savedBlank = GResourceSystem.m_systemTextures[BlankTextureIndex];
        GResourceSystem.m_systemTextures[BlankTextureIndex] = GTexRes.GetRes(String("blank_d"), 0);
        m_blankInstalled = true;
        AddTexture("crate", {204, 115, 51, 255});
        AddTexture("floor", {140, 140, 128, 255});
        const MeshWriter::SMeshData floor = MeshWriter::MakePlane("Plane", 8.0f, "floor");
        const MeshWriter::SMeshData crate = MeshWriter::MakeBox("Box", 0.5f, "crate");
        AddFile("data\\meshes\\floor.metabin", MeshWriter::WriteMetabin(floor));
        AddFile("data\\meshes\\floor.qzm", MeshWriter::WriteQzm(floor));
        AddFile("data\\meshes\\crate.metabin", MeshWriter::WriteMetabin(crate));
        AddFile("data\\meshes\\crate.qzm", MeshWriter::WriteQzm(crate));

        std::vector<MatCacheWriter::SMaterial> materials;
        if (!MatCacheWriter::ReadMaterialList(ReadSource("materials/sample.matlist"), materials, error))
            return false;
        m_matCache = MatCacheWriter::WriteMatCache(materials);
        CBufferByteSource source(m_matCache.data(), static_cast<uint32_t>(m_matCache.size()));
        GMatCache.Load(source);

        m_text = MakeLevel();
        return true;
    }

    // Three crates on a floor under two point lights, a spot light and the
    // sun, high behind the crates, which casts their shadows towards the
    // camera. Y up.
    static SLevel MakeLevel()
    {
        const Vec3 up(0.0f, 1.0f, 0.0f);
        SLevel level;
        level.m_camera = {Vec3(0.0f, 5.0f, -9.0f), Vec3(0.0f, 0.5f, 0.0f), 60.0f, 0.1f, 100.0f, up};
        level.m_hasSun = true;
        level.m_sun = {30.0f, 160.0f, 1.0f, Vec3(1.0f, 0.95f, 0.85f)};
        level.m_meshes.PushBack({String("data\\meshes\\floor"), Vec3(0.0f, 0.0f, 0.0f), 0.0f, up});
        level.m_meshes.PushBack({String("data\\meshes\\crate"), Vec3(-2.0f, 0.5f, 0.0f), 0.0f, up});
        level.m_meshes.PushBack({String("data\\meshes\\crate"), Vec3(0.5f, 0.5f, 1.5f), 30.0f, up});
        level.m_meshes.PushBack({String("data\\meshes\\crate"), Vec3(2.5f, 0.5f, -0.5f), 60.0f, up});
        const auto point = [](const Vec3& position, float range, const Vec3& colour)
        {
            SLevelLight light;
            light.m_position = position;
            light.m_range = range;
            light.m_innerRange = 0.5f;
            light.m_colour = colour;
            light.m_intensity = 2.0f;
            return light;
        };
        level.m_lights.PushBack(point(Vec3(-2.0f, 2.0f, -1.5f), 4.0f, Vec3(1.0f, 0.85f, 0.7f)));
        level.m_lights.PushBack(point(Vec3(3.0f, 1.5f, -2.0f), 3.0f, Vec3(0.6f, 0.8f, 1.0f)));
        SLevelLight spot;
        spot.m_type = 1;
        spot.m_position = Vec3(0.5f, 4.0f, 0.5f);
        spot.m_direction = Vec3(0.0f, -1.0f, 0.2f).Normalized();
        spot.m_range = 6.0f;
        spot.m_innerRange = 1.0f;
        spot.m_innerAngle = 20.0f;
        spot.m_outerAngle = 30.0f;
        spot.m_colour = Vec3(1.0f, 1.0f, 0.9f);
        spot.m_intensity = 3.0f;
        level.m_lights.PushBack(spot);
        return level;
    }

    // Makes the level's entities (with the context grabbed) and places it.
    void Create(CWorld& world, float aspect)
    {
        m_level.Create(m_text);
        m_level.PlaceInto(world, aspect);
    }

    // Whether every mesh has its geometry on the device and no texture
    // creation is pending (the materials' textures load beside the meshes).
    bool Loaded() const
    {
        if (GRender.GetTexturesToLoad() != 0)
            return false;
        const CTextureRes* blank = GResourceSystem.m_systemTextures[BlankTextureIndex];
        if (!blank || !blank->IsGPULoaded())
            return false;
        if (m_level.GetMeshes().Count() != m_text.m_meshes.Count())
            return false;
        for (const CEntityStaticMesh* mesh : m_level.GetMeshes())
            if (!mesh->GetGeometry() || !mesh->GetGeometry()->IsGPULoaded())
                return false;
        return true;
    }

    // Destroys the entities (context grabbed) and puts the light shaders back.
    void Destroy()
    {
        m_level.Destroy();
        for (uint32_t kind = 0; kind < 2; ++kind)
            GResourceSystem.m_deferredLightShaders[kind][0][0] = m_savedLightShaders[kind];
        for (SSystemShader& system : m_systemShaders)
            if (system.installed)
                *system.slot = system.saved;
        if (m_blankInstalled)
        {
            if (CTextureRes* blank = GResourceSystem.m_systemTextures[BlankTextureIndex])
                blank->RemoveRef(0);
            GResourceSystem.m_systemTextures[BlankTextureIndex] = m_savedBlank;
        }
        GMatCache.Load();
    }

    SLevel m_text;
    CSampleLevel m_level;

private:
    static void AddFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
    }

    // The texture and its thumbnail, which a texture without information
    // shows first.
    static void AddTexture(const char* name, TextureWriter::SColour colour)
    {
        const std::string path = std::string("textures\\") + name + ".dds";
        const std::vector<uint8_t> bytes = TextureWriter::SolidDDS(4, false, colour);
        AddFile(path, bytes);
        char thumb[1024];
        if (RUtils::GetThumbPath(thumb, sizeof(thumb), path.c_str()))
            AddFile(thumb, bytes);
        CPath value;
        value.Set(String(path.c_str()));
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name), value);
    }

    static constexpr unsigned BlankTextureIndex = 9;
    struct SSystemShader
    {
        CShaderRes** slot;
        const char* path;
        CShaderRes* saved = nullptr;
        bool installed = false;
    };
    SSystemShader m_systemShaders[6] = {
        {&GResourceSystem.m_ssaoDepthDownsampleShader, "ppSSAODepthDownsample"},
        {&GResourceSystem.m_ssaoShader, "ppSSAO"},
        {&GResourceSystem.m_ssaoTemporalShader, "ppSSAOTemporal"},
        {&GResourceSystem.m_ssaoBlurShaders[0], "ppSSAOBlur"},
        {&GResourceSystem.m_ssaoUpsampleShader, "ppSSAOUpsample"},
        {&GResourceSystem.m_downsampleShaders[0], "downsample"},
    };
    CShaderRes* m_savedLightShaders[2] = {};
    CTextureRes* m_savedBlank = nullptr;
    bool m_blankInstalled = false;
    std::vector<uint8_t> m_matCache;
};
