/*
 * Turns one kit scene into the mesh's files, step by step, and serializes the meta through a byte
 * sink. ImportSkinnedMesh runs the steps on a single mesh object and judges the skin and decal
 * steps by whether their files exist afterwards. WriteMetaFile then wraps a file in CFileSink and
 * passes it to WriteMeta, which builds the layout from the small Put functions. Each of those
 * returns false on a short write, and the chained conditions stop at the first failure.
 */
#include "tools/skinimporter/SkinImport.h"

#include "core/files/FileSystem.h"
#include "core/files/FileWriterContainer.h"
#include "engine/resource/GeometryMeta.h"

#include <cstring>

namespace
{
// Writes the value's bytes as they lie in memory, so the argument's type sets the field's width
// and the host sets its byte order. Changing the type of a member passed here changes the file
// layout.
template <class T>
bool Put(IByteSink& sink, const T& value)
{
    return sink.Write(&value, sizeof(T)) == sizeof(T);
}

bool PutBytes(IByteSink& sink, const void* bytes, size_t size)
{
    // An empty array succeeds without touching the sink, so its pointer is not used.
    return size == 0 || sink.Write(bytes, static_cast<uint32_t>(size)) == size;
}

bool PutString(IByteSink& sink, const String& text)
{
    // The length excludes the terminating zero, which is not written: "abc" is the number 3 and
    // then three bytes. A text over the limit is refused before its length goes out.
    const uint32_t length = static_cast<uint32_t>(std::strlen(text.c_str()));
    return length <= MetaBytes::MaxStringLength && Put(sink, length) && PutBytes(sink, text.c_str(), length);
}

bool PutChunk(IByteSink& sink, const CChunk& chunk)
{
    // Copying into a flat array fixes the order, minimum before maximum, as 24 bytes regardless of
    // how the bounds type is laid out.
    const float bounds[6] = {chunk.m_bounds.min.x, chunk.m_bounds.min.y, chunk.m_bounds.min.z,
                             chunk.m_bounds.max.x, chunk.m_bounds.max.y, chunk.m_bounds.max.z};
    return PutString(sink, chunk.m_name) && PutBytes(sink, bounds, sizeof(bounds)) && Put(sink, chunk.m_baseIndex) &&
           Put(sink, chunk.m_startIndex) && Put(sink, chunk.m_primCount) && Put(sink, chunk.m_numVertices) &&
           Put(sink, chunk.m_visibilityDistance);
}

bool PutMaterial(IByteSink& sink, const CChunkMaterial& material)
{
    // The count goes first, then a name and a value string for each parameter, in the container's
    // iteration order.
    if (!Put(sink, material.m_stringParams.Count()))
        return false;
    for (CChunkMaterial::StringParams::const_iterator it(material.m_stringParams); !it.IsEnd(); ++it)
    {
        if (!PutString(sink, it->first) || !PutString(sink, it->second))
            return false;
    }
    return true;
}

// A file sink over the file system's writer.
class CFileSink : public IByteSink
{
public:
    explicit CFileSink(Ptr<CFileWriterContainer> file)
        : m_file(file)
    {
    }
    bool IsValid() const override { return m_file->IsValid(); }
    uint32_t Write(const void* bytes, uint32_t count) override { return m_file->Write(bytes, count); }

private:
    Ptr<CFileWriterContainer> m_file;
};

bool WriteMetaFile(const CAnimSkinnedMeshRes& mesh)
{
    Ptr<CFileWriterContainer> file = GFileSystem.OpenFileForWrite(mesh.GetFileName(CAnimSkinnedMeshRes::META_EXT));
    if (!file->IsValid())
        return false;
    CFileSink sink(file);
    return SkinImport::WriteMeta(mesh, sink);
}
} // namespace

bool SkinImport::WriteMeta(const CAnimSkinnedMeshRes& mesh, IByteSink& sink)
{
    const uint8_t reserved[16] = {};
    bool ok = PutBytes(sink, CAnimSkinnedMeshRes::QZSM_HEADER, sizeof(CAnimSkinnedMeshRes::QZSM_HEADER)) &&
              Put(sink, CAnimSkinnedMeshRes::QZSM_VERSION_WORD) && PutBytes(sink, reserved, sizeof(reserved));

    const MaterialSetNames* sets = mesh.GetMaterialSets();
    // A mesh without material sets is written like one with an empty list: a count of 0 and no
    // names.
    ok = ok && Put(sink, sets ? sets->Count() : 0u);
    for (uint32_t i = 0; ok && sets && i < sets->Count(); ++i)
        ok = PutString(sink, (*sets)[i]);

    // The element size stands before the bone count. Both products are widened to size_t before
    // multiplying, so they are not computed in 32 bits.
    ok = ok && Put(sink, CAnimSkinnedMeshRes::MATRIX_SIZE) && Put(sink, mesh.GetBoneCount()) &&
         PutBytes(sink, mesh.GetBoneMatrices(), size_t(mesh.GetBoneCount()) * sizeof(Matrix)) &&
         Put(sink, mesh.GetBoundingPointCount()) &&
         PutBytes(sink, mesh.GetBoundingPoints(), size_t(mesh.GetBoundingPointCount()) * sizeof(Vec3));

    const ChunkArray& chunks = mesh.GetChunks();
    ok = ok && Put(sink, chunks.Count());
    for (uint32_t i = 0; ok && i < chunks.Count(); ++i)
        ok = PutChunk(sink, chunks[i]);

    const ChunkMaterialArray& materials = mesh.GetChunkMaterials();
    ok = ok && Put(sink, materials.Count());
    // Testing ok in the loop condition keeps a later success from overwriting an earlier failure.
    for (uint32_t i = 0; ok && i < materials.Count(); ++i)
        ok = PutMaterial(sink, materials[i]);

    return ok && Put(sink, mesh.GetNumVertices()) && Put(sink, mesh.GetNumIndices());
}

SkinImport::EResult SkinImport::ImportSkinnedMesh(const CPath& path)
{
    CAnimSkinnedMeshRes mesh(path);
    const String skin = mesh.GetFileName(CAnimSkinnedMeshRes::SKIN_EXT);
    const String decals = mesh.GetFileName(CAnimSkinnedMeshRes::DECALDATA_EXT);
    // Old files must go before the import: the existence checks below would otherwise take a
    // leftover skin or decal file for a new one.
    for (const char* ext :
         {CAnimSkinnedMeshRes::META_EXT, CAnimSkinnedMeshRes::SKIN_EXT, CAnimSkinnedMeshRes::DECALDATA_EXT})
    {
        const String name = mesh.GetFileName(ext);
        if (GFileSystem.IsFileExisting(name))
            GFileSystem.RemoveFile(name);
    }

    mesh.ReadMaterialSet();
    if (!mesh.ImportFromHKX())
        return EResult::NotImported;
    mesh.SaveSkin();
    // SaveSkin's outcome is read from the disk, which holds no earlier skin file if the removal
    // above succeeded.
    if (!GFileSystem.IsFileExisting(skin))
        return EResult::SkinFailed;
    mesh.ComputeAdjency();
    mesh.CreateBoneToFaceMapping();
    mesh.SaveDecalData();
    if (!GFileSystem.IsFileExisting(decals))
        return EResult::DecalsFailed;
    return WriteMetaFile(mesh) ? EResult::Written : EResult::MetaFailed;
}

const char* SkinImport::ResultText(EResult result)
{
    switch (result)
    {
        case EResult::Written: return "written";
        case EResult::NotImported: return "the kit file's scene could not be imported";
        case EResult::SkinFailed: return "the skin file could not be written";
        case EResult::DecalsFailed: return "no decal data was written";
        case EResult::MetaFailed: return "the skin meta could not be written";
    }
    // Reached for a value outside the enumerators; the empty text keeps the result printable,
    // never null.
    return "";
}
