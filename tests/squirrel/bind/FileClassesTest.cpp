// The script classes of files, saves, randomness and decals: each holds
// exactly its methods (and CDecalInfo its variables) in registration order,
// QRandom's names reach their generators, the constructors make what the
// classes own, and the out-of-range and missing cases give empty strings.
#include "core/math/Random.h"
#include "engine/effects/decals/EntityDecal.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/bind/RandomAndDecals.h"
#include "tests/squirrel/bind/ScriptClassesFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using FileClassesTest = ScriptClassesTest;

// The order inside each list counts, because the test compares whole vectors: a newly registered
// method belongs here at its place of registration, not at the end. Classes listed without a
// constructor are used through the class itself, as in QRandom.Dice(1, 6).
const SScriptClassMethods FileClasses[] = {
    {"QBigBuffer", {"constructor", "Write"}},
    {"QFileWriter", {"constructor", "IsInvalid", "Save", "SaveBuffer"}},
    {"QFileList", {"constructor", "FindFiles", "GetSize", "GetFileName", "Get"}},
    {"QFileSystem", {"LoadFrom", "LoadStringFrom", "SaveStringTo", "SaveTo", "FindDirectories", "GetFound", "Exist"}},
    {"QRandom", {"Hash", "Dice", "Coin", "Float", "DiceFloat", "DiceVecFromNormal"}},
    {"QSaveGameSystem",
     {"CanSaveGame", "SaveProfileRequest", "SaveGameAndProfileRequest", "InitialSaveGameAndProfileRequest",
      "InitialSaveGameAndProfileRequestDelayed", "IsOperating", "GetActiveProfile", "CreateSaveWriter",
      "CreateProfileWriter", "CanResumeGame", "SetSQBINnum", "GetSavePath", "DeleteTempSQBINfiles",
      "SaveCreatureAnimationState", "LoadCreatureAnimationState", "Write", "WriteObject", "WriteBinaryMarker"}},
    // The class definition's own constructor stays.
    {"QDecal", {"constructor", "Spawn", "SpawnFromPosForSkinnedMesh", "Destroy", "Command1F"}},
    {"CDecalInfo", {"constructor", "GetName", "SetDirection", "SetName", "SetEnvMap"}},
};

TEST_F(FileClassesTest, EachClassHoldsExactlyItsMethodsInOrder)
{
    for (const SScriptClassMethods& c : FileClasses)
    {
        SCOPED_TRACE(c.m_class);
        // One comparison catches a missing, an extra and a moved method alike.
        EXPECT_EQ(ScriptClassMembers(c.m_class, EScriptMember::Method), c.m_methods);
    }
    // These are the generators' C++ names. Scripts reach them under other names, such as Dice for
    // Random and Coin for RandomBool, and the C++ names must not appear beside those.
    for (const char* native : {"Random", "RandomBool", "RandomFloat", "RandomFloatRange", "RandomVecFromNormal"})
        EXPECT_FALSE(ScriptValue("\"" + std::string(native) + "\" in QRandom").GetBool()) << native;
}

// The 24 variables in registration order, each with what a new record holds.
TEST_F(FileClassesTest, ANewDecalInfoHoldsItsVariablesWithTheirDefaults)
{
    struct SVariable
    {
        const char* m_name;
        const char* m_value; // as the script prints it
    };
    // Values are compared as text so that one table can hold integers, floats and bools. The form
    // also tells the type: an integer zero prints as 0, a float zero as 0.00.
    const SVariable variables[] = {
        {"m_type", "0"},
        {"m_sizeX", "0.10"},
        {"m_sizeY", "0.10"},
        {"m_imageSizeX", "0.10"},
        {"m_imageSizeY", "0.10"},
        {"m_centerX", "0.50"},
        {"m_centerY", "0.50"},
        {"m_DecalGenerateBloodFootsteps", "false"},
        {"m_upX", "0.00"},
        {"m_upY", "0.00"},
        {"m_upZ", "1.00"},
        {"m_alphaTestRefVal", "0.04"},
        {"m_envMapMultiplier", "1.00"},
        {"m_envMapSource", "0"},
        {"m_emissiveMultiplier", "1.00"},
        {"m_emissiveBlendOutTime", "2.50"},
        {"m_emissiveBlendOutDelay", "0.00"},
        {"m_animationTime", "1.00"},
        {"m_animationExponent", "1.00"},
        {"m_randomizeRotation", "true"},
        {"m_useNormal", "true"},
        {"m_ignoreEmissive", "true"},
        {"m_randomHorizontalFlip", "false"},
        {"m_useAngleFadeOut", "true"},
    };
    std::vector<std::string> names;
    // The record goes into the root table because each ScriptValue call below runs a script of its
    // own and could not see a local.
    ASSERT_TRUE(Run("::info <- CDecalInfo();"));
    for (const SVariable& v : variables)
    {
        names.push_back(v.m_name);
        const std::string read = std::string("::info.") + v.m_name;
        // The function literal takes the value once and rounds floats to two decimals, so 0.04
        // stands for anything that rounds to it and a smaller change of a default goes unnoticed.
        // Other types become text by being added to an empty string.
        const std::string text =
            "(function(v) { return typeof v == \"float\" ? format(\"%.2f\", v) : \"\" + v; })(" + read + ")";
        EXPECT_EQ(std::string(ScriptValue(text).GetText().c_str()), v.m_value) << v.m_name;
    }
    // The loop collected the names in table order, so this checks their number and order as well
    // as their spelling.
    EXPECT_EQ(ScriptClassMembers("CDecalInfo", EScriptMember::Variable), names);
    EXPECT_STREQ(ScriptValue("::info.GetName()").GetText().c_str(), "");
}

TEST_F(FileClassesTest, ADecalInfoTakesNoArgumentAndItsVariablesWriteTheRecord)
{
    // One argument or two, number or string: the constructor raises the same script error.
    for (const char* call : {"CDecalInfo(1)", "CDecalInfo(\"blood\", 2)"})
        EXPECT_EQ(Error(std::string("local i = ") + call + ";"), "Invalid CDecalInfo Constructor arguments") << call;

    ASSERT_TRUE(Run("::info <- CDecalInfo(); ::info.m_sizeX = 0.25; ::info.m_type = 2; ::info.m_useNormal = false;"
                    "::info.SetName(\"scorch\"); ::info.SetEnvMap(\"sky\"); ::info.SetDirection(0, 1, 0);"));
    // The checks read the native record behind the instance, so they show that the script's
    // assignments and setters reach the C++ fields and not just slots of the script object.
    const CDecalInfo* info = NativeOf<CDecalInfo>("::info");
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(info->m_sizeX, 0.25f);
    EXPECT_EQ(info->m_type, 2);
    EXPECT_FALSE(info->m_useNormal);
    EXPECT_EQ(info->m_name, String("scorch"));
    EXPECT_EQ(info->m_envMap, String("sky"));
    EXPECT_EQ(info->m_upY, 1.0f);
    // A new record starts with this flag true, so it was SetDirection that cleared it.
    EXPECT_FALSE(info->m_randomizeRotation) << "a set direction is not turned at random";
    EXPECT_STREQ(ScriptValue("::info.GetName()").GetText().c_str(), "scorch");
}

// QDecal.Spawn reads the size that the script set: 0 is refused with the
// size error, a positive one passes (a contact on no chunk then takes no
// decal). A QDecal instance's methods do what the class's do, and making one
// changes nothing.
TEST_F(FileClassesTest, SpawnReadsTheSizeSetThroughTheVariable)
{
    CTestWorld world;
    auto* mesh = new CEntityStaticMesh();
    CPhysicsContactInfo contact;
    // The contact is a hit with an upward normal on a static mesh, so in the first two calls the
    // zero size is what Spawn reports. No chunk is set, which is why the last call makes no decal
    // either.
    contact.m_hit = true;
    contact.m_normal = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    contact.m_entity.m_owner = mesh;
    contact.m_entity.m_ownerKind = CPhysicsEntityInfo::OWNER_STATIC_MESH;
    PutNative("contact", &contact);
    // Taken after the mesh was made, so an equal size later means that no entity slot was added
    // since.
    const uint32_t slots = world->GetEntityTableSize();

    ASSERT_TRUE(Run("::info <- CDecalInfo(); ::info.SetName(\"blood\"); ::info.m_sizeX = 0.0;"));
    {
        // The block ends this log before the next one is made, so each check sees only the lines
        // of its own call.
        CWarningLog log;
        EXPECT_EQ(ScriptValue("QDecal.Spawn(::info, ::contact)").GetInt(), 0);
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"ERROR: decal sizeX blood = 0\n"});
    }
    ASSERT_TRUE(Run("::decal <- QDecal();"));
    EXPECT_EQ(world->GetEntityTableSize(), slots) << "the instance made nothing";
    {
        CWarningLog log;
        EXPECT_EQ(ScriptValue("::decal.Spawn(::info, ::contact)").GetInt(), 0);
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"ERROR: decal sizeX blood = 0\n"}) << "the instance's Spawn";
    }
    ASSERT_TRUE(Run("::info.m_sizeX = 0.5;"));
    CWarningLog log;
    EXPECT_EQ(ScriptValue("::decal.Spawn(::info, ::contact)").GetInt(), 0);
    // Spawn returns 0 for a refused size and for a contact without a chunk, so the return value
    // cannot tell them apart. The empty log shows that 0.5 got past the size check.
    EXPECT_EQ(log.m_lines, std::vector<std::string>{}) << "the size passes";
    EXPECT_EQ(world->GetEntityTableSize(), slots);
}

TEST_F(FileClassesTest, RandomNamesReachTheirGenerators)
{
    namespace CRandom = SquirrelBind::CRandom;
    // Both sides start from the same seed and draw in the same order. Each draw moves the
    // generator on, so a name bound to the wrong function, or a call added or moved on one side
    // only, upsets the values after it too.
    GRand.RandomInit(1234);
    ASSERT_TRUE(Run("::drawn <- [QRandom.Hash(), QRandom.Dice(1, 6), QRandom.Coin(), QRandom.Float(),"
                    "QRandom.DiceFloat(2.0, 3.0)];"));
    GRand.RandomInit(1234);
    EXPECT_EQ(ScriptValue("::drawn[0]").GetInt(), CRandom::Hash());
    EXPECT_EQ(ScriptValue("::drawn[1]").GetInt(), CRandom::Random(1, 6));
    EXPECT_EQ(ScriptValue("::drawn[2]").GetBool(), CRandom::RandomBool());
    EXPECT_FLOAT_EQ(ScriptValue("::drawn[3]").GetFloat(), CRandom::RandomFloat());
    EXPECT_FLOAT_EQ(ScriptValue("::drawn[4]").GetFloat(), CRandom::RandomFloatRange(2.0f, 3.0f));

    // This one is repeated by seeding the C library's rand, not GRand. Nothing else may call rand
    // between a seeding and its draw, or the two vectors differ.
    std::srand(99);
    ASSERT_TRUE(Run("::tilted <- QRandom.DiceVecFromNormal(0, 0, 1, 0.2, 0.6, 0.0, 3.0);"));
    std::srand(99);
    // The script passes the normal as three numbers, followed by the same four floats in the same
    // order.
    const Vec3 expected = CRandom::RandomVecFromNormalNative(Vec3(0, 0, 1), 0.2f, 0.6f, 0.0f, 3.0f);
    EXPECT_TRUE(ScriptValue("::tilted instanceof CPPVec").GetBool());
    EXPECT_FLOAT_EQ(ScriptValue("::tilted.X").GetFloat(), expected.x);
    EXPECT_FLOAT_EQ(ScriptValue("::tilted.Y").GetFloat(), expected.y);
    EXPECT_FLOAT_EQ(ScriptValue("::tilted.Z").GetFloat(), expected.z);
}

TEST_F(FileClassesTest, MissingFilesAndIndicesOutsideTheListsGiveEmptyStrings)
{
    EXPECT_EQ(ScriptValue("QFileList().GetSize()").GetInt(), 0);
    std::filesystem::create_directories("saves/one");
    std::filesystem::create_directories("saves/two");
    // An ASSERT, because with an empty list the two GetFound cases below would pass without
    // testing any bound. With two names, -1 and 2 lie just outside.
    ASSERT_EQ(ScriptValue("QFileSystem.FindDirectories(\"saves\", false)").GetInt(), 2);

    struct SCase
    {
        const char* m_expression;
    };
    const SCase empty[] = {
        {"QFileSystem.LoadStringFrom(\"no/such/file.txt\")"},
        {"QFileSystem.GetFound(-1)"},
        {"QFileSystem.GetFound(2)"},
        {"QFileList().GetFileName(0)"},
        {"QFileList().Get(-1)"},
    };
    for (const SCase& c : empty)
    {
        const CScriptObject value = ScriptValue(c.m_expression);
        // The type is checked apart from the text, so that a null cannot pass for an empty string.
        EXPECT_EQ(value.GetSqType(), OT_STRING) << c.m_expression;
        EXPECT_STREQ(value.GetText().c_str(), "") << c.m_expression;
    }
    // The list still holds its names after the calls above, so the empty results came from the
    // indices.
    EXPECT_STRNE(ScriptValue("QFileSystem.GetFound(1)").GetText().c_str(), "");
}
} // namespace
