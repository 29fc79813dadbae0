// The vertex format table against the formats as the renderer's design
// writes them, and the strides against the element sizes.
#include "engine/resource/VertexFormats.h"
#include "tests/engine/resource/TableRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// number | type | elements (semantic index: format) | stride | declaration
const char* const kVertexFormatRows[] = {
    "0 | MeshVertex | POSITION0: 22, TANGENT0: 16, COLOR0: 12, NORMAL0: 16, TEXCOORD0: 10, TEXCOORD1: 10 | 32 | "
    "\"decl\\DECL_NAME=Mesh\"",
    "1 | WaterVertex | POSITION0: 22, TEXCOORD0: 10, TEXCOORD1: 10, TEXCOORD2: 8, TEXCOORD3: 8 | 28 | "
    "\"decl\\DECL_NAME=Water\"",
    "2 | SkinnedVertex | POSITION0: 21, TANGENT0: 16, COLOR0: 12, NORMAL0: 16, TEXCOORD0: 10, BLENDWEIGHT0: 12, "
    "BLENDINDICES0: 11 | 32 | \"decl\\DECL_NAME=Mesh\\SKINNED\"",
    "3 | UtilVertex | POSITION0: 22, COLOR0: 14, TEXCOORD0: 20 | 24 | \"decl\\DECL_NAME=Util\"",
    "4 | PosHDRColUV2Vertex | POSITION0: 23, COLOR0: 23, TEXCOORD0: 20, TEXCOORD1: 20 | 48 | "
    "\"decl\\DECL_NAME=PosHDRColUV2\"",
    "5 | ParticleLightVertex | POSITION0: 23, TEXCOORD0: 23, TEXCOORD1: 22 | 44 | \"decl\\DECL_NAME=ParticleLight\"",
    "6 | SimplePos4Vertex | POSITION0: 23 | 16 | \"decl\\DECL_NAME=SimplePos4\"",
    "7 | ParticleVertex | POSITION0: 22, COLOR0: 14, TEXCOORD0: 22, BINORMAL0: 12 | 32 | \"decl\\DECL_NAME=Particle\"",
    "8 | MeshVertex with ParticleInstancingVertex | vertex stream as format 0; instance stream TEXCOORD2: 23, "
    "TEXCOORD3: 23, TEXCOORD4: 23, TEXCOORD5: 23 | 64 | \"decl\\DECL_NAME=Mesh\\INSTANCING\"",
    "9 | FlareVertex | POSITION0: 22, COLOR0: 14, TEXCOORD0: 22 | 28 | \"decl\\DECL_NAME=Flare\"",
    "10 | LensFlareVertex | POSITION0: 22, TEXCOORD0: 23, TEXCOORD1: 23 | 44 | \"decl\\DECL_NAME=LensFlare\"",
    "11 | LightningVertex | POSITION0: 22, COLOR0: 14, TEXCOORD0: 23, TEXCOORD1: 23 | 48 | "
    "\"decl\\DECL_NAME=Lightning\"",
};

// One element as a plain value with its own copy of the name. The defaulted operator== compares
// the text, index and format code, so two vectors match only when they hold the same elements in
// the same order.
struct SElement
{
    std::string semantic;
    uint32_t index;
    uint32_t format;

    bool operator==(const SElement&) const = default;
};

// "POSITION0: 22, TANGENT0: 16" as elements.
std::vector<SElement> ReadElements(const std::string& list)
{
    std::vector<SElement> elements;
    for (const std::string& item : TableRows::Split(list, ','))
    {
        const std::string name = item.substr(0, item.find(':'));
        // Finds where the trailing index starts: in "TEXCOORD1" the last non-digit is at 7, so
        // digits is 8 and the parts are "TEXCOORD" and 1. A name without an index would leave
        // std::stoul an empty string, on which it throws, so the rows write even a 0 out.
        const size_t digits = name.find_last_not_of("0123456789") + 1;
        elements.push_back({name.substr(0, digits), static_cast<uint32_t>(std::stoul(name.substr(digits))),
                            static_cast<uint32_t>(std::stoul(item.substr(item.find(':') + 1)))});
    }
    return elements;
}

// Brings an engine array into the form ReadElements gives for a row. With a count of 0 the pointer
// is not touched, so a format without an instance stream gives an empty vector even when its array
// is null.
std::vector<SElement> TableElements(const SVertexElement* elements, uint32_t count)
{
    std::vector<SElement> result;
    for (uint32_t i = 0; i < count; ++i)
        result.push_back({elements[i].m_semanticName, elements[i].m_semanticIndex, elements[i].m_format});
    return result;
}

TEST(VertexFormats, TableMatchesItsRows)
{
    // Ends the test when the counts differ, because the loop indexes the rows up to VF_COUNT.
    ASSERT_EQ(std::size(kVertexFormatRows), size_t{VF_COUNT});
    const std::string instancePrefix = "vertex stream as format 0; instance stream ";
    for (uint32_t i = 0; i < VF_COUNT; ++i)
    {
        const std::vector<std::string> cells = TableRows::Split(kVertexFormatRows[i], '|');
        ASSERT_EQ(cells.size(), 5u);
        ASSERT_EQ(std::stoul(cells[0]), i);
        const SVertexFormatDesc& desc = GVertexFormatDescArr[i];

        std::vector<SElement> vertexStream;
        std::vector<SElement> instanceStream;
        // Row 8 describes its vertex stream in words that ReadElements cannot parse, so the
        // elements are taken from the third cell of row 0 and only the text after the prefix is
        // read. In the other rows instanceStream stays empty.
        if (cells[2].starts_with(instancePrefix))
        {
            vertexStream = ReadElements(TableRows::Split(kVertexFormatRows[0], '|')[2]);
            instanceStream = ReadElements(cells[2].substr(instancePrefix.size()));
        }
        else
            vertexStream = ReadElements(cells[2]);

        EXPECT_EQ(TableElements(desc.m_elems, desc.m_elemNum), vertexStream) << "format " << i;
        EXPECT_EQ(TableElements(desc.m_instanceElems, desc.m_instanceElemNum), instanceStream) << "format " << i;
        // The pointer must be null exactly when the row names no instance stream; the stride test
        // below picks the stream by this pointer.
        EXPECT_EQ(desc.m_instanceElems == nullptr, instanceStream.empty()) << "format " << i;
        EXPECT_EQ(desc.m_stride, std::stoul(cells[3])) << "format " << i;
        EXPECT_EQ("\"" + std::string(desc.m_declaration) + "\"", cells[4]) << "format " << i;
    }
}

// Pins GetGPUFormatSize to literal numbers for each code the rows use. The stride test adds up the
// same function's results, so it relies on these sizes.
TEST(VertexFormats, ElementSizesFollowTheFormatCodes)
{
    // code: bytes, from what each code holds; the others are no element format.
    const std::pair<uint32_t, unsigned> sizes[] = {{8, 4},  {10, 4}, {11, 4},  {12, 4},  {14, 4}, {16, 4},
                                                   {20, 8}, {21, 8}, {22, 12}, {23, 16}, {0, 0},  {9, 0}};
    for (const auto& [code, bytes] : sizes)
        EXPECT_EQ(GetGPUFormatSize(static_cast<EGPUFormat>(code)), bytes) << "code " << code;
}

TEST(VertexFormats, StrideIsTheSizeOfTheStreamTheBufferHolds)
{
    for (uint32_t i = 0; i < VF_COUNT; ++i)
    {
        const SVertexFormatDesc& desc = GVertexFormatDescArr[i];
        // With an instance stream the stride belongs to that stream: format 8 has four elements of
        // code 23, 4 * 16 = 64, while its vertex stream would add up to 32. Format 0 is summed
        // from m_elems: 12 + 5 * 4 = 32.
        const bool instanced = desc.m_instanceElems != nullptr;
        const SVertexElement* elements = instanced ? desc.m_instanceElems : desc.m_elems;
        const uint32_t count = instanced ? desc.m_instanceElemNum : desc.m_elemNum;
        unsigned size = 0;
        for (uint32_t e = 0; e < count; ++e)
            size += GetGPUFormatSize(elements[e].m_format);
        EXPECT_EQ(size, desc.m_stride) << "format " << i;
    }
    // The instanced mesh draws MeshVertex geometry with a 64-byte instance stream.
    EXPECT_EQ(GVertexFormatDescArr[VF_MESH_INSTANCING].m_elems, MeshVertex::m_formatElems);
    // Addresses are compared here, not contents: the format has to refer to the very arrays of the
    // two vertex types, which the row comparison could not tell from equal copies.
    EXPECT_EQ(GVertexFormatDescArr[VF_MESH_INSTANCING].m_instanceElems, ParticleInstancingVertex::m_formatElems);
}

} // namespace
