// The shader parameter table against the parameters as the renderer's
// design lists them, and the two look-ups.
#include "engine/resource/ShaderParams.h"
#include "tests/engine/resource/TableRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// What one entry of the parameter table has to hold. ExpectedParams builds these in table order,
// so the position in its vector is the parameter's number, and the table test compares both lists
// index by index.
struct SExpectedParam
{
    std::string name;
    unsigned size;
    unsigned material;
    Vec4 value;
};

// number | name | size | material | default
const char* const kMaterialParamRows[] = {
    "0 | ObjectToWorld | 48 | 0 | 0, 0, 0, 0",
    "1 | fGeometryDistortParams | 16 | 1 | 1, 1, 0.1, 0",
    "2 | EmissiveUVScaleScroll | 16 | 1 | 1, 1, 0, 0",
    "3 | BaseUVScaleScroll | 16 | 1 | 1, 1, 0, 0",
    "4 | LayerUVScaleScroll | 16 | 1 | 1, 1, 0, 0",
    "5 | DetailNormalUVScaleScroll | 16 | 1 | 7, 7, 0, 0",
    "6 | fGeometryDistortDir | 16 | 1 | 0, 0, 1, 0",
    "7 | fGeometryRGBDistortSpeed | 16 | 1 | 1, 1, 1, 0",
    "8 | fGeometryRGBDistortAmplitude | 16 | 1 | 1, 1, 1, 0",
    "9 | fGeometryRGBDistortScale | 16 | 1 | 0.1, 0.1, 0.1, 0",
    "10 | fGeometryRGBDistortDirR | 16 | 1 | 0, 0, 1, 0",
    "11 | fGeometryRGBDistortDirG | 16 | 1 | 0, 0, 1, 0",
    "12 | fGeometryRGBDistortDirB | 16 | 1 | 0, 0, 1, 0",
    "13 | BlinkingEnabled | 4 | 1 | 0, 0, 0, 0",
    "14 | vDissolveBorderParams | 16 | 0 | 0, 0, 0, 0",
    "15 | fIntesectionsScale | 4 | 1 | 10, 0, 0, 0",
    "16 | fRefractionScale | 4 | 1 | 0.05, 0, 0, 0",
    "17 | fSpecularMultiplier | 4 | 1 | 4, 0, 0, 0",
    "18 | fEnvMapMultiplier | 16 | 1 | 1, 1, 1, 0",
    "19 | fEmissiveMultiplier | 12 | 1 | 2, 2, 2, 0",
    "20 | fAlphaTest | 16 | 1 | 0, 0, 0, 0",
    "21 | fFresnelColor | 16 | 1 | 0.5, 0.5, 1, 0",
    "22 | fAlphaMultiplier | 16 | 1 | 1, 0, 0, 0",
    "23 | fColoring | 16 | 1 | 1, 1, 1, 0",
    "24 | fDisplacementScale | 16 | 1 | 0.05, 0, 0, 0",
    "25 | fDetailNormalScale | 4 | 1 | 1, 0, 0, 0",
    "26 | vDistanceFadeOut | 16 | 1 | 0, 1, 5, 0",
    "27 | fEmissiveDynScale | 16 | 1 | 0, 0.2, 0, 0",
    "28 | fFresnelPower | 16 | 1 | 3, 3, 1, 0",
    "29 | fSpecularPowerMultiplier | 4 | 1 | 0.57, 0, 0, 0",
    "30 | fSoftnessScale | 4 | 1 | 10, 0, 0, 0",
    "31 | vSkinSubdermalColor | 16 | 1 | 0, 0, 0, 0",
    "32 | fAOMultiplier | 4 | 1 | 1, 0, 0, 0",
    "33 | fMaterialBufferId | 4 | 0 | 1, 0, 0, 0",
    "34 | fWaterNormal0ScaleScroll | 16 | 1 | 4, 4, 0.07, 0",
    "35 | fWaterNormal1ScaleScroll | 16 | 1 | 3, 3, 0.05, 0",
    "36 | fWaterGeomWave0 | 16 | 1 | 1, 0, 1.13, 0",
    "37 | fWaterGeomWave1 | 16 | 1 | 0, 1, 1.27, 0",
    "38 | fWaterDebris0ScaleScroll | 16 | 1 | 2, 2, 0.05, 0",
    "39 | fWaterDiffuseScaleScroll | 16 | 1 | 1, 1, 0, 0",
    "40 | fWaterGeomWave2 | 16 | 1 | 1, 0, 1.13, 0",
    "41 | fWaterGeomWave3 | 16 | 1 | 0, 1, 1.27, 0",
    "42 | fWaterGeomWaveChoppiness | 16 | 1 | 1, 1, 1, 0",
    "43 | fWaterGeomWaveNormalDistortion | 16 | 1 | 1, 1, 1, 0",
    "44 | fWaterGeomWaveDebrisMultiplier | 16 | 1 | 1, 1, 1, 0",
    "45 | fWaterGeomWaveDebrisOffset | 16 | 1 | 0, 0, 0, 0",
    "46 | fWaterGeomWaveDebrisPhase | 16 | 1 | 0, 0, 0, 0",
    "47 | fWaterGeomWaveAsymmetry | 16 | 1 | 1, 1, 1, 0",
    "48 | fWaterGeomWave0FunctionParam | 16 | 1 | 0, 0, 0, 0",
    "49 | fWaterGeomWave1FunctionParam | 16 | 1 | 0, 0, 0, 0",
    "50 | fWaterGeomWave2FunctionParam | 16 | 1 | 0, 0, 0, 0",
    "51 | fWaterGeomWave3FunctionParam | 16 | 1 | 0, 0, 0, 0",
    "52 | vWaterDisplacement0 | 16 | 1 | 0.01, 1, 1, 0",
    "53 | vWaterFarBlendOut | 16 | 1 | 800, 200, 0, 0",
    "54 | fWaterDiffuseRefractionScale | 4 | 1 | 0.05, 0, 0, 0",
    "55 | fWaterDebrisShoreLine | 16 | 1 | 1, 1, 0, 0",
    "56 | fWaterFogColor | 16 | 1 | 0.2, 0.6, 0.7, 0",
    "57 | fWaterFogStartDensity | 16 | 1 | 1, 0.9, 0, 0",
    "58 | fWaterFresnelBiasPower | 16 | 1 | 0.4, 5, 0, 0",
    "59 | fWaterDebrisParams | 16 | 1 | 5, 0.05, 0, 0",
};

// The engine's own parameters after those: name and size, material flag 0,
// default 0 except where kEngineParamDefaults says otherwise.
const char* const kEngineParams =
    "SoftnessDistanceParam 4, RefractionSrcRect 16, FWDirectionalStrength 4, FWLocalLightParams 240, "
    "VuriviruRefractionParams 16, VuriviruSpecularParams 16, VuriviruTangentToWorld 48, VuriviruOutlineUVOffset 16, "
    "PPVuriviruUV 16, PPVuriviruParams 64, DecalProjection 48, DecalTBN 48, DecalUVScaleScroll 16, "
    "DecalEmissiveAlphaEnv 16, DecalAllowMirror 16, DecalDissolveAlpha 4, FlareNoiseUVMulAdd 32, ParticleNormalWS 16, "
    "ParticleSoftRefraction 16, ParticleSpecularColorExp 16, ParticleLightingColor 16, ParticleDiffuseLightCube 96, "
    "ParticleFogVolumeParams 16, FontStereoShift 4, FontUVOffset 16, OutlineOccludedMultiplier 4, "
    "OutlineOccludedSeparation 4";
// Exceptions to the all-zero default, matched by name. A name that matches no engine parameter is
// passed over silently, and the parameter meant by it keeps the expected default 0.
const std::pair<const char*, Vec4> kEngineParamDefaults[] = {{"VuriviruRefractionParams", Vec4(0, 0, 1, 0)}};

// Joins three pieces in enum order: 60 material rows, 27 engine parameters and the closing __MAX__
// entry. That puts __MAX__ at index 87, which is SP_MAX, and makes 88 entries, which has to equal
// SP_COUNT.
std::vector<SExpectedParam> ExpectedParams()
{
    std::vector<SExpectedParam> params;
    for (const char* text : kMaterialParamRows)
    {
        // Row 1 splits into "1", "fGeometryDistortParams", "16", "1" and "1, 1, 0.1, 0", and the
        // last cell splits again at its commas into four numbers. The names are compared exactly
        // later on, so this relies on Split removing the blanks around each cell.
        const std::vector<std::string> cells = TableRows::Split(text, '|');
        const std::vector<std::string> v = TableRows::Split(cells[4], ',');
        // The written number must equal the count of rows parsed so far, so a row left out,
        // doubled or moved is reported here at its own place instead of only as a mismatch further
        // on.
        EXPECT_EQ(std::stoul(cells[0]), params.size());
        params.push_back({cells[1], static_cast<unsigned>(std::stoul(cells[2])),
                          static_cast<unsigned>(std::stoul(cells[3])),
                          Vec4(std::stof(v[0]), std::stof(v[1]), std::stof(v[2]), std::stof(v[3]))});
    }
    for (const std::string& item : TableRows::Split(kEngineParams, ','))
    {
        // "RefractionSrcRect 16" has its blank at 17: the first 17 characters are the name and the
        // text from 18 on is the size. A blank left in front of the item would be found first and
        // give an empty name.
        const size_t blank = item.find(' ');
        SExpectedParam param{item.substr(0, blank), static_cast<unsigned>(std::stoul(item.substr(blank + 1))), 0,
                             Vec4(0, 0, 0, 0)};
        for (const auto& [name, value] : kEngineParamDefaults)
            if (param.name == name)
                param.value = value;
        params.push_back(param);
    }
    // The table's last entry is a real one with size 0, which GetDesc hands out for numbers beyond
    // the table.
    params.push_back({"__MAX__", 0, 0, Vec4(0, 0, 0, 0)});
    return params;
}

TEST(ShaderParams, TableMatchesTheParameterList)
{
    const std::vector<SExpectedParam> expected = ExpectedParams();
    // Fatal on purpose: the loop indexes expected up to SP_COUNT, so a shorter list would be read
    // past its end.
    ASSERT_EQ(expected.size(), size_t{SP_COUNT});
    for (unsigned i = 0; i < SP_COUNT; ++i)
    {
        const SShaderParamDesc& desc = ShaderParamDescArr[i];
        EXPECT_STREQ(desc.m_name.c_str(), expected[i].name.c_str()) << "parameter " << i;
        EXPECT_EQ(desc.m_size, expected[i].size) << expected[i].name;
        EXPECT_EQ(desc.m_material, expected[i].material) << expected[i].name;
        EXPECT_EQ(desc.m_default, expected[i].value) << expected[i].name;
    }
}

TEST(ShaderParams, GetByNameFindsEveryParameterByItsInternedName)
{
    // Each name is built anew from its text, so the look-up has to work for a String that was not
    // copied from the table. Two entries with the same name would fail here too, since one name
    // can give only one number. The loop stops before __MAX__, whose name must not be found.
    for (unsigned i = 0; i < SP_MAX; ++i)
        EXPECT_EQ(ShaderParam::GetByName(String(ShaderParamDescArr[i].m_name.c_str())), i);
    EXPECT_EQ(ShaderParam::GetByName(String("ObjectToWorld")), SP_ObjectToWorld);
    // 0 is a valid parameter, so a failed look-up has to be recognised by SP_MAX and not by zero.
    EXPECT_EQ(SP_ObjectToWorld, 0);
    EXPECT_EQ(SP_MAX, 87);
    // Names compare exactly; anything else is not found.
    for (const char* name : {"objecttoworld", "ObjectToWorld ", "", "__MAX__", "fAlpha"})
        EXPECT_EQ(ShaderParam::GetByName(String(name)), SP_MAX) << '"' << name << '"';
}

TEST(ShaderParams, GetDescNeverReadsPastTheTable)
{
    // Numbers 0 to 87 give their own entry, 87 being __MAX__, and 88 to 255 all give that last
    // entry as well. Comparing addresses shows that the result refers into the table and is not a
    // copy.
    for (unsigned value = 0; value < 256; ++value)
    {
        const SShaderParamDesc& desc = ShaderParam::GetDesc(static_cast<EShaderParam>(value));
        EXPECT_EQ(&desc, &ShaderParamDescArr[value < SP_COUNT ? value : unsigned{SP_MAX}]) << value;
    }
    EXPECT_EQ(ShaderParam::GetDesc(SP_MAX).m_size, 0);
}

} // namespace
