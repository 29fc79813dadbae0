// The custom animation cache over in-memory kit files: when slots are made,
// kept and deleted through script loads, caching rounds, acquires and
// releases, unloads and clears; exact names; missing resources; properties
// scripts run inside the sound bracket and handed to "PrecacheAnimEvent";
// the script class's static functions; slot leaves get an events handler
// for an agent with an entity.
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/CustomAnimationCache.h"

#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The host's calls in order.
class CRecordingAnimationHost final : public IAnimationHost
{
public:
    void PrecacheAnimEvent(const CScriptObject& properties) override
    {
        // Records what kind of value arrived, so a test can tell a properties table from a null or
        // anything else without looking inside it.
        m_calls.push_back(properties.IsTable() ? "precache table" : "precache other");
    }
    void MarkSoundForWrite() override { m_calls.push_back("mark"); }
    void UnmarkSoundForWrite() override { m_calls.push_back("unmark"); }
    // Answers for a single agent id, chosen by the test. On false the out parameter is left
    // unwritten, so a caller may not read it then.
    bool GetAgentEntityId(int agentId, unsigned& entityId) const override
    {
        if (agentId != m_agentWithEntity)
            return false;
        // An arbitrary id, distinct from the agent ids the tests use, so a handler that mixed up
        // agent and entity would show.
        entityId = 77;
        return true;
    }

    int m_agentWithEntity = -1;

    std::vector<std::string> m_calls;
};

// The cache under test is the global GAnimationCache, so whatever a test leaves in it would leak
// into the next one. The kit file added here holds one clip of 1 second and has no properties
// script beside it; tests that need a script add their own.
class CustomAnimationCache : public CAnimationFileTest
{
protected:
    static constexpr const char* Wave = "data\\wave";

    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        AddAnimationFile(Wave, Clips({1.0f}));
    }
    void TearDown() override
    {
        // Slots hold references on kit resources, so they are dropped before the resource manager
        // shuts down. Ending the round afterwards closes one that a test left open.
        GAnimationCache.ClearCacheInternal(true);
        GAnimationCache.EndCacheingInternal();
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }
};

// What a step does, on the slot of the animation "data\\wave".
enum class EOp
{
    Begin,        // BeginCacheing
    End,          // EndCacheing
    Load,         // LoadAnimation(name, temporary false)
    LoadTemp,     // LoadAnimation(name, temporary true)
    Acquire,      // a slot node acquires (made when absent)
    AcquireCache, // a slot node acquires cached only
    Release,      // the last acquirer releases
    Unload,       // UnloadAnimation
    Clear,        // ClearCache
};

// One step and what must hold right after it. The state is checked after each step, so a failure
// points at the step that made or deleted the slot too early.
struct SStep
{
    EOp op;
    bool alive; // a slot exists afterwards
};

struct SLifeCase
{
    const char* name;
    std::vector<SStep> steps;
};

// Each row is replayed against an empty cache. Example, the preload that survives its user: Load
// inside a round makes a lasting slot, so Acquire takes its users to 1 and Release back to 0
// without deleting it; the next Begin keeps it too, and End deletes it because nothing asked for
// it since that Begin. A slot made by Acquire, or by Load outside a round, is instead gone at its
// last Release.
const SLifeCase LifeCases[] = {
    {"cached-only acquire of an unknown name", {{EOp::AcquireCache, false}}},
    {"two users, one release, then the last",
     {{EOp::Acquire, true}, {EOp::Acquire, true}, {EOp::Release, true}, {EOp::Release, false}}},
    {"preloaded in a round survives its user until a round ends without it",
     {{EOp::Begin, false},
      {EOp::Load, true},
      {EOp::End, true},
      {EOp::Acquire, true},
      {EOp::Release, true},
      {EOp::Begin, true},
      {EOp::End, false}}},
    {"a round that asks again keeps it",
     {{EOp::Begin, false},
      {EOp::Load, true},
      {EOp::End, true},
      {EOp::Begin, true},
      {EOp::Load, true},
      {EOp::End, true}}},
    {"preloaded outside a round goes with its last user",
     {{EOp::Load, true}, {EOp::Acquire, true}, {EOp::Release, false}}},
    {"preloaded outside a round without users stays until a round ends",
     {{EOp::Load, true}, {EOp::Begin, true}, {EOp::End, false}}},
    {"preloaded outside a round goes with ClearCache", {{EOp::Load, true}, {EOp::Clear, false}}},
    {"preloaded outside a round goes with UnloadAnimation", {{EOp::Load, true}, {EOp::Unload, false}}},
    {"unloaded in use goes at its last release",
     {{EOp::Begin, false}, {EOp::Load, true}, {EOp::Acquire, true}, {EOp::Unload, true}, {EOp::Release, false}}},
    {"ClearCache spares a slot in use, which then goes with it",
     {{EOp::Begin, false}, {EOp::Load, true}, {EOp::Acquire, true}, {EOp::Clear, true}, {EOp::Release, false}}},
    {"a round's end spares a slot in use",
     {{EOp::Acquire, true}, {EOp::Begin, true}, {EOp::End, true}, {EOp::Release, false}}},
    {"acquired slots are temporary even when kept",
     {{EOp::Begin, false}, {EOp::Acquire, true}, {EOp::End, true}, {EOp::Release, false}}},
    {"a temporary preload in a round goes with its last user",
     {{EOp::Begin, false}, {EOp::LoadTemp, true}, {EOp::Acquire, true}, {EOp::Release, false}}},
    {"once asked for as not temporary it stays so",
     {{EOp::Begin, false}, {EOp::Acquire, true}, {EOp::Load, true}, {EOp::Release, true}, {EOp::End, true}}},
    {"a cached-only acquire finds a preloaded slot",
     {{EOp::Begin, false}, {EOp::Load, true}, {EOp::AcquireCache, true}, {EOp::Release, true}}},
};
} // namespace

TEST_F(CustomAnimationCache, SlotsLiveAndDieByRoundsUsersAndUnloads)
{
    const String name(Wave);
    for (const SLifeCase& c : LifeCases)
    {
        SCOPED_TRACE(c.name);
        // Slots acquired and not yet released in this case. All steps use one name, so the entries
        // are the same slot repeated, and the size of the list is the expected user count.
        std::vector<CAnimationCacheSlot*> held;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const SStep& step = c.steps[i];
            switch (step.op)
            {
                case EOp::Begin: CCustomAnimationCache::BeginCacheing(); break;
                case EOp::End: CCustomAnimationCache::EndCacheing(); break;
                case EOp::Load: CCustomAnimationCache::LoadAnimation(Wave, false); break;
                case EOp::LoadTemp: CCustomAnimationCache::LoadAnimation(Wave, true); break;
                case EOp::Acquire:
                case EOp::AcquireCache:
                    // A cached-only acquire of an unknown name gives null and makes no slot. Null
                    // is not stored, or the user count expected below would be one too high.
                    if (CAnimationCacheSlot* slot =
                            GAnimationCache.AcquireAnimationCacheSlot(name, step.op == EOp::AcquireCache))
                        held.push_back(slot);
                    break;
                case EOp::Release:
                    // Guards back() and pop_back(), which are undefined on an empty vector,
                    // against a row with more releases than acquires.
                    ASSERT_FALSE(held.empty());
                    GAnimationCache.ReleaseAnimationCacheSlot(held.back());
                    held.pop_back();
                    break;
                case EOp::Unload: CCustomAnimationCache::UnloadAnimation(Wave); break;
                case EOp::Clear: CCustomAnimationCache::ClearCache(); break;
            }
            // Looked up afresh after each step, since the step may have deleted the slot and a
            // pointer kept from before would dangle. The lookup must not count as a user, as the
            // next checks compare the count with held.
            CAnimationCacheSlot* slot = GAnimationCache.FindSlot(name);
            EXPECT_EQ(slot != nullptr, step.alive) << "after step " << i;
            if (slot)
            {
                EXPECT_EQ(slot->GetUsers(), int32_t(held.size())) << "after step " << i;
                EXPECT_NE(slot->GetResource(), nullptr);
            }
        }
        // A row must release all it acquired; a leftover user could keep the slot alive into the
        // next row.
        EXPECT_TRUE(held.empty());
        // Some rows end with a kept slot or an open round, for example the cached-only acquire of
        // a preloaded slot. Both are undone here so that the next row starts from nothing.
        GAnimationCache.ClearCacheInternal(true);
        GAnimationCache.EndCacheingInternal();
        EXPECT_EQ(GAnimationCache.GetSlotCount(), 0u);
    }
}

TEST_F(CustomAnimationCache, NamesAreExactKeysWithTheirOwnReferences)
{
    // Three spellings of one file: they differ in case or in the slash. Each must get a slot of
    // its own, because the key is compared as given.
    CAnimationCacheSlot* lower = GAnimationCache.AcquireAnimationCacheSlot(String("data\\wave"), false);
    CAnimationCacheSlot* upper = GAnimationCache.AcquireAnimationCacheSlot(String("data\\WAVE"), false);
    CAnimationCacheSlot* forward = GAnimationCache.AcquireAnimationCacheSlot(String("data/wave"), false);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_NE(lower, forward);
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 3u);
    // One resource (the name is lower-cased into a path), one reference each.
    ASSERT_NE(lower->GetResource(), nullptr);
    EXPECT_EQ(upper->GetResource(), lower->GetResource());
    // One reference per slot, three slots. The count then follows the slots: releasing the
    // upper-case one deletes it and leaves 2, while lower stays valid through its own user.
    EXPECT_EQ(lower->GetResource()->GetRefCount(), 3);
    GAnimationCache.ReleaseAnimationCacheSlot(upper);
    EXPECT_EQ(lower->GetResource()->GetRefCount(), 2);
    EXPECT_EQ(GAnimationCache.FindSlot(String("data\\WAVE")), nullptr);
    GAnimationCache.ReleaseAnimationCacheSlot(forward);
    GAnimationCache.ReleaseAnimationCacheSlot(lower);
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 0u);
    // Releasing nothing and unloading an unknown name change nothing.
    GAnimationCache.ReleaseAnimationCacheSlot(nullptr);
    CCustomAnimationCache::UnloadAnimation("data\\nothing");
}

TEST_F(CustomAnimationCache, MissingAnimationKeepsASlotWithoutResource)
{
    // No such kit file was added, so the load fails, yet the slot is made and stays with a null
    // resource. Code that finds a slot must therefore still check GetResource().
    CCustomAnimationCache::LoadAnimation("data\\missing", false);
    CAnimationCacheSlot* slot = GAnimationCache.FindSlot(String("data\\missing"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetResource(), nullptr);
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    // The whole text is compared, trailing newline included, so rewording the warning breaks this
    // test.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Unable to load animation data\\missing!\n"), warnings.end());
}

// The real script host: properties scripts and the script class.
class CustomAnimationCacheScripts : public CustomAnimationCache
{
protected:
    void SetUp() override
    {
        CustomAnimationCache::SetUp();
        // Opening the host returns the allocator that was in place before; it is kept so that
        // TearDown can hand it back when closing. The recording host is installed before a test
        // loads anything, or the first calls would be missed.
        m_previousAllocator = OpenScriptHostWithRootTable();
        GAnimationHost.Install(m_host);
    }
    void TearDown() override
    {
        // m_host is a member of the fixture and dies with it, so the global must stop pointing at
        // it first.
        GAnimationHost.Reset();
        // Properties are script values: they go before the VM.
        GAnimationCache.ClearCacheInternal(true);
        CloseScriptHostWithRootTable(m_previousAllocator);
        // The base clears the cache once more, which by now is empty, and then shuts down the kit
        // resources.
        CustomAnimationCache::TearDown();
    }

    CRecordingAnimationHost m_host;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

TEST_F(CustomAnimationCacheScripts, PropertiesScriptRunsInsideTheSoundBracket)
{
    // The script lies at the animation's own name plus .nut. No kit animation is needed for it
    // here: the checks below concern the properties and the host's calls.
    AddFile("data/wave.nut", "return { Events = [ { Time = 0.5 } ] };");
    CCustomAnimationCache::LoadAnimation("data/wave", false);
    CAnimationCacheSlot* slot = GAnimationCache.FindSlot(String("data/wave"));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->GetProperties().IsTable());
    // The order matters: sounds are marked before the script's table is precached and unmarked
    // after it, so precaching falls inside the bracket.
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"mark", "precache table", "unmark"}));

    // An unknown name with backslashes is tried again with slashes.
    m_host.m_calls.clear();
    // The slot is keyed with a forward slash, so the exact lookup fails and the second try finds
    // it. Reloading precaches again but without the mark and unmark calls.
    GAnimationCache.ReloadEvents(String("data\\wave"));
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"precache table"}));
    m_host.m_calls.clear();
    // Neither spelling exists, so nothing is run. The slot count below shows that a reload does
    // not make a slot for an unknown name.
    GAnimationCache.ReloadEvents(String("data\\nothing"));
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 1u);
}

TEST_F(CustomAnimationCacheScripts, FailingPropertiesScriptIsLoggedAndNotPrecached)
{
    // The table is cut off, so the script does not compile.
    AddFile(std::string(Wave) + ".nut", "return { Events = ");
    CCustomAnimationCache::LoadAnimation(Wave, false);
    CAnimationCacheSlot* slot = GAnimationCache.FindSlot(String(Wave));
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->GetResource(), nullptr);
    // Unmark still follows mark when the script fails; otherwise the marking would stay on for
    // whatever is loaded next. The kit resource is loaded regardless of the properties.
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"mark", "unmark"}));
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Problem loading animation properties data\\wave!\n"),
              warnings.end());
}

TEST_F(CustomAnimationCacheScripts, ScriptClassDrivesTheCache)
{
    // The class has to be known to the VM before the code below names it.
    CustomAnimationCacheScript::RegisterClass();
    // The raw literal hands both backslashes to Squirrel, whose own escape turns them into one, so
    // the key equals Wave. The other animation has no file, but its slot is still made, and
    // UnloadAnimation must remove it.
    ASSERT_TRUE(GSquirrel.RunCode(R"SQ(
CCustomAnimationCache.BeginCacheing();
CCustomAnimationCache.LoadAnimation("data\\wave", false);
CCustomAnimationCache.LoadAnimation("data\\other", true);
CCustomAnimationCache.EndCacheing();
CCustomAnimationCache.UnloadAnimation("data\\other");
)SQ"));
    // Loaded within the round that then ended, so it is kept.
    EXPECT_NE(GAnimationCache.FindSlot(String(Wave)), nullptr);
    EXPECT_EQ(GAnimationCache.FindSlot(String("data\\other")), nullptr);
    EXPECT_FALSE(GAnimationCache.IsCacheing());
    // Nothing uses the slot, so clearing deletes it even though it was loaded as not temporary.
    ASSERT_TRUE(GSquirrel.RunCode("CCustomAnimationCache.ClearCache();"));
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 0u);
}

TEST_F(CustomAnimationCacheScripts, SlotLeafGetsEventsForAnAgentWithAnEntity)
{
    AddSkeletonFile("data\\rig");
    // The list of events is empty on purpose: a handler is expected even when there is nothing to
    // fire.
    AddFile(std::string(Wave) + ".nut", "return { Events = [] };");
    m_host.m_agentWithEntity = 4;
    struct SCase
    {
        const char* name;
        int agentId;
        bool handler;
    };
    // The three rows share the animation and its properties and differ in the agent id alone, so
    // that id decides whether a handler is made. Only agent 4 is known to the host.
    const SCase cases[] = {
        {"no agent", -1, false},
        {"an agent without entity", 3, false},
        {"an agent with an entity", 4, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAnimAnimatedSkeleton skeleton{String("data\\rig")};
        // Set before the leaf is made and loads, so that the agent is known when the handler is
        // decided on.
        skeleton.m_agentId = c.agentId;
        CAnimNodeAnimationSlotDefinition definition;
        auto* slot = new CAnimNodeAnimationSlot(definition, &skeleton);
        ASSERT_TRUE(slot->LoadAnimation(String(Wave), true, false));
        CAnimationEventsHandler* handler = slot->GetEventsHandler();
        ASSERT_EQ(handler != nullptr, c.handler);
        if (handler)
        {
            // The receiver is the agent id, the entity id is the 77 given by the host, and the
            // length is the clip's duration of 1 second.
            EXPECT_EQ(handler->GetReceiverId(), 4);
            EXPECT_EQ(handler->GetEntityId(), 77u);
            EXPECT_FLOAT_EQ(handler->GetLength(), 1.0f);
        }
    }
}
