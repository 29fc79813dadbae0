/*
 * Converts a material to and from one packed byte block and rebuilds it when its source file is
 * newer. Create passes the object and its path to the material cache; Deserialize fills the fields
 * from such a block, and Serialize writes one. Both walk the same sequence: fixed header, counted
 * parameters, counted text properties, so a change to one needs the same change in the other. The
 * time stamp is not in the block: Deserialize takes it as an argument, and CheckTimeStamp compares
 * it with the source file.
 */
#include "engine/resource/MaterialRes.h"

#include "core/files/FileSystem.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceBytes.h"

#include "core/log/Log.h"

#include <cstring>

namespace
{
void AppendText(CMaterialRes::Bytes& bytes, const String& text)
{
    // The length field is 16 bits wide: longer texts are cut to fit it.
    const uint16_t length = text.Length() > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(text.Length());
    ResourceBytes::Append(bytes, length);
    ResourceBytes::Append(bytes, text.c_str(), length);
}

// The length is checked before the bytes are read, so the read always fits the stack buffer; its
// extra byte holds the terminator when a text has the full 2047 characters. On failure the
// caller's text is left as it was.
bool ReadText(IByteSource& source, String& text)
{
    uint16_t length = 0;
    if (!ResourceBytes::Read(source, length) || length > CMaterialRes::MaxTextLength)
        return false;
    char buffer[CMaterialRes::MaxTextLength + 1];
    if (source.Read(buffer, length) != length)
        return false;
    buffer[length] = 0;
    text = String(buffer);
    return true;
}

// The fixed record at the head of the binary form.
struct SMaterialHeader
{
    // Members are copied as raw bytes, so their order, widths and packing are the stored format.
    // Unpacked, two padding bytes would follow cullTest to align mirrorMode, giving 64 bytes
    // instead of 62.
    uint32_t flags;
    int32_t alphaMode;
    uint8_t blendMode;
    uint8_t cullTest;
    int32_t mirrorMode;
    int32_t auxInt;
    float surfaceVelocity[3];
    float auxVector[3];
    float sortOffset;
    float chunkOverride;
    float auxFloat;
    int32_t diffuseFiltering;
    int32_t detailBlend;
} __attribute__((packed));
static_assert(sizeof(SMaterialHeader) == 62);
} // namespace

CMaterialRes::CMaterialRes(const CPath& path)
    : CEngineRes(path)
{
}

bool CMaterialRes::Create() { return GMatCache.Get(this, GetPath().AsString()); }

bool CMaterialRes::CheckTimeStamp()
{
    auto reader = GFileSystem.OpenFileForRead(GetPath().AsString() + MATERIAL_EXT, false);
    if (!reader->GetFile()->IsValid())
        return true;
    // Equal times count as unchanged; only a strictly later write triggers a rebuild.
    return GetTimeStamp() < reader->GetFile()->GetLastWriteTime();
}

void CMaterialRes::Reload()
{
    // Create works on this same object, so pointers to the material stay valid across a reload.
    if (CheckTimeStamp())
        Create();
}

void CMaterialRes::LogStats()
{
    PrintStatsLine(nullptr, 24 * m_params.Count() + 16 * m_strings.Count() + 4 * GetDependencies().Capacity());
}

bool CMaterialRes::GetShaderDefaultParam(const String& name, Vec4& value) const
{
    const auto* entry = m_params.Find(name);
    if (!entry)
        return false;
    value = entry->second;
    return true;
}

void CMaterialRes::Serialize(Bytes& bytes) const
{
    bytes.Clear();
    const SMaterialHeader header = {m_flags,
                                    m_alphaMode,
                                    m_blendMode,
                                    m_cullTest,
                                    m_mirrorMode,
                                    m_auxInt,
                                    {m_surfaceVelocity.x, m_surfaceVelocity.y, m_surfaceVelocity.z},
                                    {m_auxVector.x, m_auxVector.y, m_auxVector.z},
                                    m_sortOffset,
                                    m_chunkOverride,
                                    m_auxFloat,
                                    m_diffuseFiltering,
                                    m_detailBlend};
    ResourceBytes::Append(bytes, header);
    ResourceBytes::Append(bytes, m_params.Count());
    for (const auto& param : m_params)
    {
        AppendText(bytes, param.first);
        ResourceBytes::Append(bytes, param.second);
    }
    ResourceBytes::Append(bytes, m_strings.Count());
    for (const auto& property : m_strings)
    {
        AppendText(bytes, property.first);
        AppendText(bytes, property.second);
    }
}

bool CMaterialRes::Deserialize(const Bytes& bytes, uint64_t timeStamp)
{
    // Set before anything is read, so the new stamp stays even when a later read fails.
    SetTimeStamp(timeStamp);
    CBufferByteSource source(bytes.Data(), bytes.Count());
    SMaterialHeader header;
    // A block shorter than the header fails here, with the old fields and both maps still in
    // place. Failures further down leave the new header values and partly filled maps.
    if (!ResourceBytes::Read(source, header))
        return false;
    m_flags = header.flags;
    m_alphaMode = header.alphaMode;
    m_blendMode = EBlendMode(header.blendMode);
    m_cullTest = ECullTest(header.cullTest);
    m_mirrorMode = header.mirrorMode;
    m_auxInt = header.auxInt;
    // Tested as a signed number, so 7 and -2 both become -1 while -1 itself passes silently. A bad
    // group does not fail the load.
    if (m_auxInt < -1 || m_auxInt > 6)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Material '%s' has collision group %d, outside -1 to 6: using -1\n",
                          GetPath().AsString().c_str(), m_auxInt);
        m_auxInt = -1;
    }
    m_surfaceVelocity = Vec3(header.surfaceVelocity[0], header.surfaceVelocity[1], header.surfaceVelocity[2]);
    m_auxVector = Vec3(header.auxVector[0], header.auxVector[1], header.auxVector[2]);
    m_sortOffset = header.sortOffset;
    m_chunkOverride = header.chunkOverride;
    m_auxFloat = header.auxFloat;
    m_diffuseFiltering = header.diffuseFiltering;
    m_detailBlend = header.detailBlend;

    // Cleared first because a reload fills an object that may still hold entries from the previous
    // data.
    m_params.Clear();
    m_strings.Clear();
    uint32_t count = 0;
    if (!ResourceBytes::Read(source, count))
        return false;
    // The count needs no check of its own: if it promises more entries than the bytes hold, a read
    // fails and ends the loop.
    for (uint32_t i = 0; i < count; ++i)
    {
        String name;
        Vec4 value;
        if (!ReadText(source, name) || !ResourceBytes::Read(source, value))
            return false;
        m_params.Insert(name, value);
    }
    if (!ResourceBytes::Read(source, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        String key;
        String value;
        if (!ReadText(source, key) || !ReadText(source, value))
            return false;
        m_strings.Insert(key, value);
    }
    return true;
}

void CMaterialRes::DoVersionCorrections(int version, CMaterialRes* material, const String* name, String* value)
{
    if (version > 1)
        return;
    static const String envMapMultiplier("fEnvMapMultiplier");
    // A given material takes precedence: name and value are then ignored, even if the material
    // lacks the parameter.
    if (material)
    {
        if (auto* entry = material->m_params.Find(envMapMultiplier))
            entry->second.z = 1.0f;
        return;
    }
    if (name && value && *name == envMapMultiplier)
    {
        // The text is parsed, changed and written back, so the other components survive: (2, 3, 0,
        // 1) becomes (2, 3, 1, 1).
        Vec4 vector(0.0f, 0.0f, 0.0f, 0.0f);
        value->ToVec4(vector);
        vector.z = 1.0f;
        *value = String::FromVec(vector);
    }
}

bool CMaterialRes::TryExpandingParameter(const String& name, Vec4& value)
{
    struct SExpansion
    {
        const char* name;
        float y, z, w;
    };
    static const SExpansion expansions[] = {
        {"fEnvMapMultiplier", 1.0f, 1.0f, 1.0f},
        {"fDisplacementScale", 0.0f, 0.0f, 0.0f},
        {"fAlphaTest", 0.0f, 0.0f, 0.0f},
        {"fFresnelPower", 0.5f, 1.0f, 10.0f},
    };
    for (const SExpansion& expansion : expansions)
    {
        if (std::strcmp(name.c_str(), expansion.name) == 0)
        {
            // Only x is kept; whatever y, z and w held is overwritten. For "fFresnelPower", an x
            // of 3 gives (3, 0.5, 1, 10).
            value = Vec4(value.x, expansion.y, expansion.z, expansion.w);
            return true;
        }
    }
    return false;
}

bool CMaterialRes::IsGammaUncorrectionNeeded(const String&) { return false; }
