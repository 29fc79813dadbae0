// The scripts' sound over a real engine: seeking and reading a sound's
// position by id, instances kept past their deletion, and instances that the
// engine releases itself.
#include "platform/soundevent/SoundEvents.h"
#include "squirrel/bind/SoundManager.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/sound/SoundInstanceFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class SoundManagerTest : public SoundInstanceTest
{
protected:
    void SetUp() override
    {
        SoundInstanceTest::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    void TearDown() override
    {
        CloseScriptHostWithRootTable(m_previousAllocator);
        SoundInstanceTest::TearDown();
    }
    static bool Run(const std::string& code) { return GSquirrel.RunCode(code.c_str()); }

    static unsigned GroupPosition(CSoundInstance* instance)
    {
        FMOD::ChannelGroup* group = nullptr;
        unsigned milliseconds = 0;
        if (instance->GetEvent()->getChannelGroup(&group) != FMOD::OK ||
            !CSoundEngine::GetGroupAudioPosition(group, milliseconds))
            return ~0u;
        return milliseconds;
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};
} // namespace

TEST_F(SoundManagerTest, SeekAndReadBySoundId)
{
    std::unique_ptr<CSoundInstance> music(Bind("music"));
    ASSERT_TRUE(music);
    ASSERT_TRUE(music->Play());
    Tick();
    const std::string id = std::to_string(CSoundEngine::GetEventId(music->GetEvent()));
    ASSERT_NE(id, "0");
    EXPECT_TRUE(ScriptValue("CSoundEngine.SetSoundPosById(" + id + ", 1.5)").GetBool());
    EXPECT_EQ(GroupPosition(music.get()), 1500u);
    EXPECT_NEAR(ScriptValue("CSoundEngine.GetSoundPosById(" + id + ")").GetFloat(), 1.5f, 1e-4f);
    EXPECT_FALSE(ScriptValue("CSoundEngine.SetSoundPosById(0, 1.5)").GetBool());

    music->StopImmid();
    Tick();
    EXPECT_FLOAT_EQ(ScriptValue("CSoundEngine.GetSoundPosById(" + id + ")").GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(ScriptValue("CSoundEngine.GetSoundPosById(0)").GetFloat(), 0.0f);
}

TEST_F(SoundManagerTest, DeletedInstancesArriveAsNull)
{
    ASSERT_TRUE(Run("sound <- CSoundInstance.Init(\"global/a/music\", 1, 2, 3);"));
    const unsigned count = GSoundEngine->GetInstanceCount();
    EXPECT_FALSE(ScriptValue("sound.GetId() == 0").GetBool());
    ASSERT_TRUE(Run("CSoundInstance.Delete(sound);"));
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), count - 1);
    // The kept instance names nothing now: functions do nothing, methods fail.
    ASSERT_TRUE(Run("CSoundInstance.Delete(sound); CSoundInstance.SetPosition(sound, 0, 0, 0); "
                    "CSoundInstance.SetEntity(sound, 4); CSoundInstance.Delete(null);"));
    EXPECT_EQ(ScriptValue("CSoundInstance.PlayAtPos(sound, 0.5, false)").GetInt(), 0);
    EXPECT_EQ(ScriptValue("(function() { try { sound.GetId(); } catch (e) { return e; } return \"\"; })()").GetText(),
              String("Invalid Instance Type"));
    ASSERT_TRUE(Run("sound = null;"));

    // The engine releases what it plays and forgets.
    ASSERT_TRUE(Run("forgotten <- CSoundEngine.PlayAndForget(\"global/a/music\", 0, 0, 0);"));
    const unsigned playing = GSoundEngine->GetInstanceCount();
    CWarningLog log;
    ASSERT_TRUE(Run("CSoundInstance.Delete(forgotten); forgotten = null;"));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Cannot delete a sound instance that the sound engine releases\n"});
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), playing);
}
