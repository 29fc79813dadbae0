/*
 * Turns a resource name into a path and a load flag, fills the mesh's metadata from disk and
 * answers questions about it. Reading tries the binary file first and the text form only when the
 * binary one cannot be opened. Both parse into a temporary record, which TakeMeta moves into the
 * caller's places once the whole file has passed. The set-name list sits behind an owned pointer
 * that a metadata read or a matset file may replace; a null pointer counts as one unnamed set.
 */
#include "engine/resource/GeometryBaseRes.h"

#include "core/base/ByteStream.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/Timer.h"
#include "engine/resource/ResourceRender.h"

#include <new>
#include <utility>

namespace
{
const char* const RESOURCE_LOG = "resource";

// A new, empty set-name list; the list object lives in the array group.
MaterialSetNames* NewMaterialSets()
{
    // The object is built in place in tagged memory, so DestroyMaterialSets must run the
    // destructor by hand and then call GFree; a plain delete would not match this allocation.
    return new (GMallocTagged(sizeof(MaterialSetNames), MEMTAG_DYNARRAY)) MaterialSetNames();
}
} // namespace

CGeometryBaseRes::SLoadName CGeometryBaseRes::SplitLoadName(const CPath& path)
{
    // Without a "(" in the last component the path is kept whole and the flag stays 0.
    SLoadName name{path, 0};
    const uint32_t count = path.GetComponentCount();
    String before, after;
    if (count == 0 || !path.GetComponent(count - 1).Split(String("("), before, after))
        return name;
    // For "props/crate(cpu)" the directory is "props", before is "crate" and after is "cpu)",
    // which gives the path "props/crate" and LOAD_FLAG_CPU.
    name.m_path = path.GetDirectory();
    if (!before.IsEmpty()) // a path never holds an empty component
        name.m_path.PushBack(before);
    // The last character is taken as the closing parenthesis, whatever it is.
    const String word = after.SubString(0, after.Length() - 1);
    if (word == String("cpu"))
        name.m_flag = LOAD_FLAG_CPU;
    else if (word == String("desc"))
        name.m_flag = LOAD_FLAG_DESC;
    else if (word == String("nodecals"))
        name.m_flag = LOAD_FLAG_NODECALS;
    // An unknown word still loses its suffix, so "crate(foo)" names the mesh "crate" with flag 0.
    return name;
}

// Delegates so that the name is split once, before the base is built: the base must receive the
// path without the suffix, and the flag comes from the same split.
CGeometryBaseRes::CGeometryBaseRes(const CPath& path)
    : CGeometryBaseRes(SplitLoadName(path))
{
}

CGeometryBaseRes::CGeometryBaseRes(const SLoadName& name)
    : CRenderingRes(name.m_path)
    , m_loadFlags(name.m_flag)
{
}

CGeometryBaseRes::~CGeometryBaseRes() { DestroyMaterialSets(); }

void CGeometryBaseRes::ReloadGlobalMaterials()
{
    UnloadGlobalMaterials(true);
    LoadGlobalMaterials();
}

void CGeometryBaseRes::GetStats(CResStats& stats)
{
    CRenderingRes::GetStats(stats);
    // Counts the elements in use; the text held by the strings and the parameters of the chunk
    // materials is not added.
    stats.memory += m_chunks.Count() * sizeof(CChunk) + m_chunkMaterials.Count() * sizeof(CChunkMaterial);
    if (m_materialSets)
        stats.memory += m_materialSets->Count() * sizeof(String);
}

// Asks the renderer through the render object's index, while the base's function of the same name
// is reached only by a qualified call.
bool CGeometryBaseRes::IsGPULoaded() const { return ResourceRender().IsGeometryGPULoaded(GetRenderObjectIndex()); }

void CGeometryBaseRes::PrintGeometryStatsLine(uint32_t memory) const
{
    // The path is padded to column 90; a longer path pushes the padding to
    // the left-justified side, as printf does with a negative width.
    const String path = GetPath().AsString();
    // A path of 30 characters gives a width of 60 for the empty string, so the counts start at
    // column 90.
    const int padding = 90 - path.Length();
    GLogSystem.PrintF(nullptr, LOG_INFO, "%s%*s ref#:%4d dep:%4d %s internal mem usage=%9d\n", path.c_str(), padding,
                      "", GetRefCount(), static_cast<int>(GetDependencies().Count()),
                      CRenderingRes::IsGPULoaded() ? "loaded  " : "unloaded", static_cast<int>(memory));
}

String CGeometryBaseRes::GetFileName(const char* ext) const
{
    return String::PrintfToString("%s%s", GetPath().AsString().c_str(), ext);
}

bool CGeometryBaseRes::ReadMeta(uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                                ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat)
{
    const String path = GetPath().AsString();
    auto reader = GFileSystem.OpenFileForRead(GetFileName(METABIN_EXT), true);
    // The text form is a fallback for an absent binary file only. A binary file that opens but
    // fails to parse ends in an error, even if a text file lies beside it.
    if (!reader->GetFile()->IsValid())
    {
        auto text = GFileSystem.OpenFileForRead(GetFileName(META_EXT), true);
        if (!text->GetFile()->IsValid())
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Binary meta data for mesh '%s' is missing!\n", path.c_str());
            return false;
        }
        return ReadTextMeta(*text, numIndices, numVertices, chunks, chunkMaterials, meshes, vertexFormat);
    }
    if (!ReadMeta(*reader, numIndices, numVertices, chunks, chunkMaterials, meshes, vertexFormat))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Binary meta data for mesh '%s' is damaged!\n", path.c_str());
        return false;
    }
    return true;
}

bool CGeometryBaseRes::ReadTextMeta(IByteSource& file, uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                                    ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat)
{
    SGeometryMeta meta;
    const uint64_t size = file.GetBytesLeft();
    TDynArray<char> text;
    // The limit is tested before the buffer is sized, so an oversized file allocates nothing, and
    // the casts to 32 bits below lose nothing.
    bool read = size <= MaxTextMetaBytes;
    if (read)
    {
        text.Resize(uint32_t(size));
        // A short read counts as damage, the same as text that does not parse.
        read =
            file.Read(text.Data(), uint32_t(size)) == uint32_t(size) && ReadMetaText(text.Data(), text.Count(), meta);
    }
    if (!read)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Text meta data for mesh '%s' is damaged!\n",
                          GetPath().AsString().c_str());
        return false;
    }
    TakeMeta(meta, numIndices, numVertices, chunks, chunkMaterials, meshes, vertexFormat);
    return true;
}

bool CGeometryBaseRes::ReadMeta(IByteSource& source, uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                                ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat)
{
    SGeometryMeta meta;
    if (!ReadMetabin(source, meta))
        return false;
    TakeMeta(meta, numIndices, numVertices, chunks, chunkMaterials, meshes, vertexFormat);
    return true;
}

void CGeometryBaseRes::TakeMeta(SGeometryMeta& meta, uint32_t& numIndices, uint32_t& numVertices, ChunkArray& chunks,
                                ChunkMaterialArray& chunkMaterials, MeshArray& meshes, EVertexFormat& vertexFormat)
{
    // A file without set names leaves the present list alone, so names read earlier from a matset
    // file survive.
    if (!meta.m_setNames.Empty())
    {
        DestroyMaterialSets();
        m_materialSets = NewMaterialSets();
        *m_materialSets = std::move(meta.m_setNames);
    }
    numIndices = meta.m_numIndices;
    numVertices = meta.m_numVertices;
    chunks = std::move(meta.m_chunks);
    chunkMaterials = std::move(meta.m_chunkMaterials);
    meshes = std::move(meta.m_meshes);
    vertexFormat = meta.m_vertexFormat;
}

void CGeometryBaseRes::DestroyMeta(MeshArray* meshes)
{
    // Assigning fresh arrays, not just clearing the old ones, lets go of the previous contents and
    // leaves both members usable for the next load.
    m_chunks = ChunkArray();
    m_chunkMaterials = ChunkMaterialArray();
    m_numIndices = 0;
    m_numVertices = 0;
    if (meshes)
        *meshes = MeshArray();
}

void CGeometryBaseRes::DestroyMaterialSets()
{
    // Does nothing on null, and the pointer is reset at the end, so a repeated call or the class
    // destructor cannot free the list twice.
    if (!m_materialSets)
        return;
    m_materialSets->~MaterialSetNames();
    GFree(m_materialSets);
    m_materialSets = nullptr;
}

bool CGeometryBaseRes::ReadMaterialSet()
{
    const String name = GetFileName(MATSET_EXT);
    if (!GFileSystem.IsFileExisting(name))
        return false;
    // From here on the old names are gone. If the file exists but LoadData fails, the answer is
    // still true and the list is empty, so GetMaterialSetCount gives 0, not 1.
    DestroyMaterialSets();
    m_materialSets = NewMaterialSets();
    const uint64_t start = QZSys::GetTSCValue();
    CKeyValueSections sections;
    if (GFileSystem.LoadData(name, sections))
    {
        GLogSystem.PrintF(RESOURCE_LOG, LOG_INFO, "Loading matset %s...\n", GetPath().AsString().c_str());
        const String setSection("MaterialSet");
        TArrayMap<String, CFileDataConvert> descriptors;
        for (const auto& section : sections)
        {
            if (section.first != setSection)
                continue;
            m_materialSets->PushBack(String());
            // The descriptor points into the list itself, and PushBack may move the elements. It
            // is therefore set again for each section, after the push and before ConvertData
            // writes through it.
            descriptors[String("Name")] = {CFileDataConvert::ConvertString, &m_materialSets->Back()};
            GFileSystem.ConvertData(section.second, descriptors);
        }
    }
    // Ticks divided by ticks per second: the figure logged is in seconds.
    GLogSystem.PrintF(RESOURCE_LOG, LOG_INFO, "Loading matset took %f\n",
                      static_cast<double>(QZSys::GetTSCValue() - start) /
                          static_cast<double>(QZSys::GetTSCFrequency()));
    return true;
}

String CGeometryBaseRes::GetChunkMaterialName(uint32_t set, uint32_t chunk) const
{
    // The set test also guards the list: without one the set count is 1, so only set 0 passes and
    // the pointer is not touched below.
    if (chunk >= m_chunks.Count() || set >= GetMaterialSetCount() || chunk >= m_chunkMaterials.Count())
        return String();
    // The lookup uses the bare chunk index even for higher sets, as the first chunk materials in
    // the array belong to set 0. With "Material" as "wood" and set 1 named "snow", the result is
    // "snow_wood".
    const auto* material = m_chunkMaterials[chunk].m_stringParams.Find(String("Material"));
    const String base = material ? material->second : String();
    if (set == 0)
        return base;
    return (*m_materialSets)[set] + "_" + base;
}
