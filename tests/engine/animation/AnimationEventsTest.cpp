// Animation events with the real script host: event tables read by a table
// of cases (clamped times, kinds, skip bits, sound records and the voice
// layer), sorting and scaling by the times as read, custom data on clones;
// one handler's walks over a small line (wraps, jumps, deactivation, fast
// forward, a last progress beyond the length); leaves of one animation
// sharing a cached container; deleting or re-reading dropping what was
// scheduled; the cache's events files.
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using AnimationEvent = CAnimationEventsContainer::AnimationEvent;

// Fixture that adds the script host to the animation file fixture. The skip flags, the scheduled
// list and the two caches are global, so whatever a test leaves in them would show up in the next
// one.
class AnimationEvents : public CAnimationFileTest
{
protected:
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    // Undoes SetUp in reverse around the cleanup of the global state: the base fixture is taken
    // down last, after the script host and the Havok resources that were used on top of it.
    void TearDown() override
    {
        // A walk can stop before its own reset, for instance when an unexpected event time makes
        // the letter lookup throw, and the fast forward flag would then leak into later tests.
        CAnimationEventsHandler::RemoveGlobalSkipFlags(~0u);
        // Containers hold script values: they go before the VM.
        GAnimationEventsCache.Shutdown();
        // Scheduled entries point at containers and their events. By now the handlers of the test
        // and the cached containers are gone, so a remaining entry would point at freed memory.
        EXPECT_TRUE(CAnimationEventsHandler::GetScheduledEvents().Empty());
        CloseScriptHostWithRootTable(m_previousAllocator);
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }

    // A container read from a script array.
    static CAnimationEventsContainer* Read(const std::string& events, bool shared = false)
    {
        // The result is a bare pointer that the caller has to place: with a handler, which deletes
        // an unshared container along with itself, or in a smart pointer.
        auto* container = new CAnimationEventsContainer(shared);
        container->Initialize(ScriptValue(events));
        return container;
    }

    // Lists the times in the container's order without sorting them, so a comparison with the
    // result checks sorting and scaling at once.
    static std::vector<float> Times(const CAnimationEventsContainer& container)
    {
        std::vector<float> times;
        for (const AnimationEvent& event : container.GetEvents())
            times.push_back(event.m_time);
        return times;
    }

    // The allocator that was in force before the script host opened; closing the host takes it
    // back.
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

// --- Reading ---

struct SReadCase
{
    const char* name;
    const char* table;
    // False when the table must yield no event at all; the fields after it are then not compared.
    bool made;
    // As the table below expects it: 0 for a script event, 1 for sound, 2 for IK and 3 for look-at
    // control.
    uint16_t kind;
    float time;
    // Bit 1 skips the event on fast forward, bit 2 keeps it for forced firing. Sound events are
    // expected to carry bit 1 although their tables don't ask for it.
    uint32_t skipFlags;
    // -1 means no particular layer for a play and all layers for a stop.
    int layer; // sound events only
    int stop;
};

// Times here are normalised, 0 to 1. An ordinary event is held at 0.9999 at most, so 1.0 is left
// to the events that fire when forced, whatever time they give: 0.3 becomes 1.0. A table without a
// time reads as 0. Layer 7 becomes 4 for a play but stays 7 for a stop. The voice rule needs
// something before the folder: "npc/voice/hey" gets layer 0, "/voice/hey" keeps -1.
const SReadCase ReadCases[] = {
    {"a time of 1 or more sits just before the end", "{ time = 1.5 }", true, 0, 0.9999f, 0, 0, 0},
    {"a negative time becomes 0", "{ time = -0.2 }", true, 0, 0.0f, 0, 0, 0},
    {"only when forced: at the end", "{ time = 0.3, SkipIfNotForced = true }", true, 0, 1.0f, 2, 0, 0},
    {"skipped on fast forward", "{ time = 0.3, SkipOnFastForward = true }", true, 0, 0.3f, 1, 0, 0},
    {"an unknown type is a script event", "{ time = 0.3, type = \"Footstep\" }", true, 0, 0.3f, 0, 0, 0},
    {"IK control", "{ time = 0.3, type = \"IK_Control\", Data = { Enable = true } }", true, 2, 0.3f, 0, 0, 0},
    {"look-at control", "{ time = 0.3, type = \"Look_Control\" }", true, 3, 0.3f, 0, 0, 0},
    {"a play layer is clamped", "{ time = 0.3, type = \"PlaySound\", Data = { Sound = \"a\", Layer = 7 } }", true, 1,
     0.3f, 1, 4, 0},
    {"a stop layer is not", "{ time = 0.3, type = \"StopSounds\", Data = { Layer = 7 } }", true, 1, 0.3f, 1, 7, 1},
    {"stopping without data stops every layer", "{ time = 0.3, type = \"StopSounds\" }", true, 1, 0.3f, 1, -1, 1},
    {"a voice sound gets layer 0", "{ type = \"PlaySound\", Data = { Sound = \"npc/voice/hey\" } }", true, 1, 0.0f, 1,
     0, 0},
    {"a name starting with the voice folder keeps -1", "{ type = \"PlaySound\", Data = { Sound = \"/voice/hey\" } }",
     true, 1, 0.0f, 1, -1, 0},
    {"an explicit layer beats the voice rule",
     "{ type = \"PlaySound\", Data = { Sound = \"npc/voice/hey\", Layer = 2 } }", true, 1, 0.0f, 1, 2, 0},
    {"a play without sound makes no event", "{ time = 0.3, type = \"PlaySound\", Data = { Layer = 2 } }", false, 0,
     0.0f, 0, 0, 0},
    {"a play without data makes no event", "{ time = 0.3, type = \"PlaySound\" }", false, 0, 0.0f, 0, 0, 0},
};

TEST_F(AnimationEvents, ReadingTurnsEventTablesIntoEvents)
{
    for (const SReadCase& c : ReadCases)
    {
        SCOPED_TRACE(c.name);
        CAnimationEventsContainer container(false);
        // Kept in a local because the event is compared with this very table further down.
        const CScriptObject table = ScriptValue(c.table);
        container.ReadEvent(table);
        // Stops the test on a mismatch, since the first event is indexed next and an empty list
        // has none.
        ASSERT_EQ(container.GetEvents().Count(), c.made ? 1u : 0u);
        if (!c.made)
            continue;
        const AnimationEvent& event = container.GetEvents()[0];
        EXPECT_EQ(event.m_kind, c.kind);
        // Times such as 0.3 and 0.9999 have no exact binary form, so the comparison allows for
        // rounding.
        EXPECT_FLOAT_EQ(event.m_time, c.time);
        EXPECT_EQ(event.m_skipFlags, c.skipFlags);
        if (c.kind == CAnimationEventsContainer::KIND_SOUND)
        {
            ASSERT_NE(event.m_sound, nullptr);
            // An event carries either a sound record or its script table, not both: what a sound
            // needs is copied into the record and the table is let go.
            EXPECT_TRUE(event.m_data.IsNull());
            EXPECT_EQ(event.m_sound->m_layer, c.layer);
            EXPECT_EQ(event.m_sound->m_stop, c.stop);
        }
        else
        {
            EXPECT_EQ(event.m_sound, nullptr);
            EXPECT_TRUE(event.m_data == table) << "the event's own table";
        }
    }
}

TEST_F(AnimationEvents, PlaySoundKeysChangeTheDefaultsOnlyWhenPresent)
{
    CAnimationEventsContainer container(false);
    // ForceOnDeactivation sits on the event table itself, whereas the sound settings are read from
    // its Data table.
    container.ReadEvent(
        ScriptValue("{ type = \"PlaySound\", ForceOnDeactivation = true, Data = { Sound = \"door\" } }"));
    container.ReadEvent(ScriptValue("{ type = \"PlaySound\", Data = { Sound = \"door\", Volume = 0.5, Pitch = 2.0, "
                                    "Probability = 0.25, BindToActor = false, Attachment = \"hand\", "
                                    "DontPlayIfSoundsOnLayer = true, Range = 30.0 } }"));
    ASSERT_EQ(container.GetEvents().Count(), 2u);
    const SoundAnimationEvent& plain = *container.GetEvents()[0].m_sound;
    EXPECT_TRUE(container.GetEvents()[0].m_forceOnDeactivation);
    EXPECT_EQ(plain.m_soundName, String("door"));
    EXPECT_EQ(plain.m_attachmentName, String(""));
    EXPECT_EQ(plain.m_volume, 1.0f);
    // The pitch default is 0 and not 1, unlike volume and probability, so a missing key can be
    // told from a pitch of 1.
    EXPECT_EQ(plain.m_pitch, 0.0f);
    EXPECT_EQ(plain.m_probability, 1.0f);
    EXPECT_EQ(plain.m_range, -1.0f);
    // "door" lies in no voice folder and names no layer, so the layer stays at -1.
    EXPECT_EQ(plain.m_layer, -1);
    EXPECT_TRUE(plain.m_bindToActor);
    EXPECT_FALSE(plain.m_dontPlayIfSoundsOnLayer);

    const SoundAnimationEvent& full = *container.GetEvents()[1].m_sound;
    EXPECT_FALSE(container.GetEvents()[1].m_forceOnDeactivation);
    EXPECT_EQ(full.m_attachmentName, String("hand"));
    // The numbers given in the script are exact in binary, which is why plain equality is enough
    // for these floats.
    EXPECT_EQ(full.m_volume, 0.5f);
    EXPECT_EQ(full.m_pitch, 2.0f);
    EXPECT_EQ(full.m_probability, 0.25f);
    EXPECT_EQ(full.m_range, 30.0f);
    EXPECT_FALSE(full.m_bindToActor);
    EXPECT_TRUE(full.m_dontPlayIfSoundsOnLayer);
}

TEST_F(AnimationEvents, ContainersSortAndScaleFromTheTimesAsRead)
{
    // No handler takes this container, so the test owns it. The times are out of order on purpose
    // to show the sort.
    std::unique_ptr<CAnimationEventsContainer> container(Read("[ { time = 0.5 }, { time = 0.25 }, { time = 0.75 } ]"));
    EXPECT_EQ(Times(*container), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    // -1 stands for no length set yet; the times are still normalised.
    EXPECT_EQ(container->GetAnimLen(), -1.0f);
    container->SetAnimLen(2.0f);
    EXPECT_EQ(Times(*container), (std::vector<float>{0.5f, 1.0f, 1.5f}));
    // A second length does not compound with the first.
    container->SetAnimLen(4.0f);
    // Scaling starts from the times as read: 0.25 x 4 = 1. Starting from the already scaled 0.5
    // would give 2.
    EXPECT_EQ(Times(*container), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(container->GetAnimLen(), 4.0f);

    // A re-read keeps the length in force; a plain read drops it.
    container->ReinitializeEvents(ScriptValue("[ { time = 0.125 } ]"));
    // The new time is scaled at once by the length kept from before: 0.125 x 4 = 0.5.
    EXPECT_EQ(Times(*container), (std::vector<float>{0.5f}));
    EXPECT_EQ(container->GetAnimLen(), 4.0f);
    container->Initialize(ScriptValue("[ { time = 0.125 } ]"));
    EXPECT_EQ(Times(*container), (std::vector<float>{0.125f}));
    EXPECT_EQ(container->GetAnimLen(), -1.0f);
}

TEST_F(AnimationEvents, CustomDataGoesOntoClonesOfTheEvents)
{
    // Squirrel's own clone is shallow and would leave nested tables such as Data shared with the
    // original, so this function clones nested tables as well.
    ASSERT_TRUE(GSquirrel.RunCode("function Clone(v) { local c = clone v;"
                                  " foreach (k, x in v) if (typeof x == \"table\") c[k] = Clone(x); return c; }"));
    const CScriptObject events = ScriptValue("[ { time = 0.5, type = \"Hit\" }, { time = 0.25, Data = { n = 1 } } ]");
    CAnimationEventsContainer container(false);
    container.InitializeWithCustomData(events, ScriptValue("{ owner = 12 }"), 2.0f);
    // 0.25 x 2 = 0.5 and 0.5 x 2 = 1, so sorting puts the second script entry in front.
    EXPECT_EQ(Times(container), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(container.GetAnimLen(), 2.0f);
    // Because of the sort, this is the script's second entry, the one with its own Data; the "Hit"
    // event comes next.
    const CScriptObject& first = container.GetEvents()[0].m_data;
    const CScriptObject& second = container.GetEvents()[1].m_data;
    EXPECT_EQ(first.GetInt("owner"), 12);
    EXPECT_EQ(first.GetSubElement("Data").GetInt("n"), 1);
    EXPECT_TRUE(second.GetSubElement("Data").IsTable()) << "an empty Data where there was none";
    EXPECT_EQ(second.GetInt("owner"), 12);
    // The script's own tables stay as they were.
    EXPECT_TRUE(events.GetSubElement(0).IsNull("owner"));
    // Index 0 of the script array is the "Hit" event, the one whose clone was given an empty Data.
    // Finding none here shows the addition went to the clone.
    EXPECT_TRUE(events.GetSubElement(0).IsNull("Data"));
}

// --- One handler over a line of 2 s ---

// Events by letter (normalised times exact in binary, x 2 s):
//   A 0.25 s, B 0.5 s forced, C 1 s sound, D 1.25 s forced and skipped on
//   fast forward, G 1.9375 s, H 1.96875 s forced; at 2 s E forced and F,
//   both only when forced.
const char* const LineEvents = R"SQ([
    { time = 0.125 },
    { time = 0.25, ForceOnDeactivation = true },
    { time = 0.5, type = "PlaySound", Data = { Sound = "step" } },
    { time = 0.625, ForceOnDeactivation = true, SkipOnFastForward = true },
    { time = 0.3, SkipIfNotForced = true, ForceOnDeactivation = true },
    { time = 0.3, SkipIfNotForced = true },
    { time = 0.96875 },
    { time = 0.984375, ForceOnDeactivation = true },
])SQ";

// What a walk does in one step. A set is a jump of the progress, an update is normal playback over
// the stretch in between, and the last two switch the global fast forward flag.
enum class EStep
{
    Set,        // OnProgressSet(t)
    Update,     // UpdateProgress(t)
    Deactivate, // Deactivate()
    FastForward,
    NormalSpeed,
};

struct SStep
{
    EStep step;
    // Progress in seconds; read for Set and Update and ignored by the other steps.
    float t;
    // Events of this step alone, because the scheduled list is emptied after each step.
    const char* fired; // letters in firing order
};

struct SWalkCase
{
    const char* name;
    std::vector<SStep> steps;
};

const SWalkCase WalkCases[] = {
    {"a wrap fires the end of the line, then its start",
     {{EStep::Set, 1.9f, ""}, {EStep::Update, 0.5f, "GHAB"}, {EStep::Update, 1.1f, "C"}}},
    {"a jump into the middle fires nothing, a jump forward only forced events",
     {{EStep::Set, 0.75f, ""}, {EStep::Set, 1.95f, "D"}, {EStep::Update, 1.97f, "H"}}},
    {"a jump back fires every forced event ahead but the only-forced ones",
     {{EStep::Set, 0.1f, ""}, {EStep::Update, 0.3f, "A"}, {EStep::Set, 0.2f, "BDH"}, {EStep::Update, 0.3f, "A"}}},
    {"deactivating fires the forced events ahead, the only-forced ones too",
     {{EStep::Set, 0.0f, ""}, {EStep::Update, 1.1f, "ABC"}, {EStep::Deactivate, 0.0f, "DHE"}}},
    {"only-forced events never fire on the way",
     {{EStep::Set, 0.0f, ""}, {EStep::Update, 2.0f, "ABCDGH"}, {EStep::Deactivate, 0.0f, ""}}},
    {"fast forward passes sound and marked events for good",
     {{EStep::FastForward, 0.0f, ""},
      {EStep::Set, 0.0f, ""},
      {EStep::Update, 1.5f, "AB"},
      {EStep::NormalSpeed, 0.0f, ""},
      {EStep::Update, 1.5f, ""},
      {EStep::Deactivate, 0.0f, "HE"}}},
    {"a last progress beyond the length still ends the wrap", {{EStep::Set, 2.5f, ""}, {EStep::Update, 0.3f, "A"}}},
};

TEST_F(AnimationEvents, HandlerWalksTheLine)
{
    // Exact float keys work because the times are binary fractions doubled. E and F share 2.0 and
    // both read as 'E', so a wrongly fired F would show as a second E. A time outside the map
    // makes the lookup throw and fails the test.
    const std::map<float, char> letters = {{0.25f, 'A'}, {0.5f, 'B'},    {1.0f, 'C'},    {1.25f, 'D'},
                                           {2.0f, 'E'},  {1.9375f, 'G'}, {1.96875f, 'H'}};
    for (const SWalkCase& c : WalkCases)
    {
        SCOPED_TRACE(c.name);
        // A new handler for each case, so no progress or active state carries over from the walk
        // before.
        CAnimationEventsHandler handler(3, 0, nullptr, 2.0f);
        CAnimationEventsContainer* container = Read(LineEvents);
        // Turns the normalised times into seconds, 0.125 into 0.25, to match the progress values
        // of the steps and the keys of the letters.
        container->SetAnimLen(2.0f);
        handler.AssignCustomContainer(container);
        for (const SStep& step : c.steps)
        {
            switch (step.step)
            {
                case EStep::Set: handler.OnProgressSet(step.t); break;
                case EStep::Update: handler.UpdateProgress(step.t); break;
                case EStep::Deactivate:
                    handler.Deactivate();
                    EXPECT_FALSE(handler.IsActive());
                    break;
                case EStep::FastForward:
                    CAnimationEventsHandler::AddGlobalSkipFlags(ANIMATION_EVENT_SKIP_FAST_FORWARD);
                    break;
                case EStep::NormalSpeed:
                    CAnimationEventsHandler::RemoveGlobalSkipFlags(ANIMATION_EVENT_SKIP_FAST_FORWARD);
                    break;
            }
            // Nothing is delivered in this test. The scheduled list is read directly, and its
            // order is the firing order.
            std::string fired;
            for (const CAnimationEventsHandler::SScheduledEvent& e : CAnimationEventsHandler::GetScheduledEvents())
            {
                EXPECT_EQ(e.m_receiverId, 3);
                EXPECT_EQ(e.m_container, container);
                fired += letters.at(e.m_event->m_time);
            }
            EXPECT_EQ(fired, step.fired) << "step at " << step.t;
            // Without this the letters of earlier steps would be counted again in the next one.
            CAnimationEventsHandler::DropScheduledEvents(container);
        }
        CAnimationEventsHandler::RemoveGlobalSkipFlags(~0u);
    }
}

// --- Leaves, the cache and what deleting drops ---

TEST_F(AnimationEvents, LeavesOfOneAnimationShareOneContainerScaledOnce)
{
    AddSkeletonFile("data\\rig");
    AddAnimationFile("data\\walk", Clips({2.0f}));
    const CScriptObject owner = ScriptValue("{ Events = [ { time = 0.5 }, { time = 0.25 } ] }");
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    // The leaves are not deleted here: they go with their skeleton at the end of the test.
    auto* first = new CAnimNodeAnimation(&skeleton, String("data\\walk"), true);
    auto* second = new CAnimNodeAnimation(&skeleton, String("data\\walk"), true);
    auto* empty = new CAnimNodeAnimation(&skeleton, String("data\\missing"), true); // no control, length 0
    // The order matters. The first leaf fills the cache entry and scales it by 2 s, the second
    // finds it ready, and the leaf of length 0 comes last, where scaling again would pull both
    // times to 0.
    for (CAnimNodeAnimation* leaf : {first, second, empty})
    {
        leaf->CreateEventsHandler(5, 9);
        leaf->GetEventsHandler()->AssignContainer(String("data\\walk"), owner);
    }
    CAnimationEventsContainer* shared = GAnimationEventsCache.FindContainer(String("data\\walk"));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsShared());
    for (CAnimNodeAnimation* leaf : {first, second, empty})
        EXPECT_EQ(leaf->GetEventsHandler()->GetContainer(), shared);
    EXPECT_EQ(Times(*shared), (std::vector<float>{0.5f, 1.0f})) << "scaled once, not by the leaf without length";

    // Without events and without an entry the handler keeps the empty one.
    first->CreateEventsHandler(5, 9);
    first->GetEventsHandler()->AssignContainer(String("data\\run"), ScriptValue("{ Events = [] }"));
    // Compared by address: a handler without events points at one common empty container rather
    // than at null.
    EXPECT_EQ(first->GetEventsHandler()->GetContainer(), &CAnimationEventsHandler::NULL_EVENTS_CONTAINER);
    EXPECT_EQ(GAnimationEventsCache.FindContainer(String("data\\run")), nullptr);
}

// The ways in which the events behind a scheduled entry can disappear before delivery. Each of
// them has to take the entry along, or a later delivery would follow a dangling pointer.
enum class EDrop
{
    Handler,   // the handler is deleted (its unshared container with it)
    Reread,    // the container reads its events again
    Leaf,      // the leaf goes with its skeleton
    CacheDown, // the cache shuts down
};

TEST_F(AnimationEvents, DeletingOrRereadingDropsWhatWasScheduled)
{
    AddSkeletonFile("data\\rig");
    AddAnimationFile("data\\walk", Clips({2.0f}));
    const struct
    {
        const char* name;
        EDrop drop;
    } cases[] = {
        {"a handler", EDrop::Handler},
        {"a re-read container", EDrop::Reread},
        {"a leaf", EDrop::Leaf},
        {"the cache", EDrop::CacheDown},
    };
    const CScriptObject owner = ScriptValue("{ Events = [ { time = 0.25 } ] }");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Something else scheduled stays.
        auto* other = new CAnimationEventsHandler(1, 0, nullptr, 1.0f);
        // This container gets no length, so its event stays at 0.5, inside the handler's line of 1
        // s, and the update to 1.0 schedules it.
        CAnimationEventsContainer* otherEvents = Read("[ { time = 0.5 } ]");
        other->AssignCustomContainer(otherEvents);
        other->UpdateProgress(1.0f);

        // Held by pointer so that the leaf case can destroy the skeleton, and the leaf with it, in
        // the middle of the iteration.
        auto skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig"));
        auto* leaf = new CAnimNodeAnimation(skeleton.get(), String("data\\walk"), true);
        CAnimationEventsHandler* handler = nullptr;
        if (c.drop == EDrop::Handler || c.drop == EDrop::Reread)
        {
            // Stands alone without a leaf, so nothing else owns it and the switch below deletes it
            // by hand.
            handler = new CAnimationEventsHandler(2, 0, nullptr, 1.0f);
            handler->AssignCustomContainer(Read("[ { time = 0.25 } ]"));
        }
        else
        {
            leaf->CreateEventsHandler(2, 0);
            handler = leaf->GetEventsHandler();
            handler->AssignContainer(String("data\\walk"), owner);
        }
        // Far enough for both setups: the event lies at 0.25 in the custom container, and at 0.25
        // x 2 = 0.5 in the shared one scaled by the 2 s clip.
        handler->UpdateProgress(1.9f);
        // One entry from the other handler and one from the handler under test. A leftover from
        // the case before would also show here.
        ASSERT_EQ(CAnimationEventsHandler::GetScheduledEvents().Count(), 2u);

        switch (c.drop)
        {
            case EDrop::Handler: delete handler; break;
            case EDrop::Reread:
                handler->GetContainer()->Initialize(ScriptValue("[ { time = 0.75 } ]"));
                delete handler;
                break;
            case EDrop::Leaf: skeleton.reset(); break;
            // The leaf and its handler outlive the cached container here; they go when the
            // skeleton leaves scope at the end of the iteration.
            case EDrop::CacheDown: GAnimationEventsCache.Shutdown(); break;
        }
        ASSERT_EQ(CAnimationEventsHandler::GetScheduledEvents().Count(), 1u);
        // The container tells which of the two entries survived.
        EXPECT_EQ(CAnimationEventsHandler::GetScheduledEvents()[0].m_container, otherEvents);
        // Deleting the handler drops its entry too, so the next case starts from an empty list.
        delete other;
        EXPECT_TRUE(CAnimationEventsHandler::GetScheduledEvents().Empty());
    }
}

TEST_F(AnimationEvents, CacheReadsEventsFilesOnceAndRefreshesThem)
{
    AddFile("anims/walk.nut", "return { Events = [ { time = 0.5 }, { time = 0.25 } ] };");
    // An unclosed table does not compile, so this file exists but yields no events.
    AddFile("anims/broken.nut", "return {");
    // The cache is asked by the name of the animation and reads the script of the same name with
    // the extension .nut.
    CAnimationEventsContainer* walk = GAnimationEventsCache.FindOrCreateContainer(String("anims/walk.hkt"), 2.0f);
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->IsShared());
    EXPECT_EQ(Times(*walk), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(GAnimationEventsCache.FindOrCreateContainer(String("anims/walk.hkt"), 4.0f), walk)
        << "an entry is returned unchanged";
    // The 4 s passed with the second request have no effect; scaling by them would give 1 and 2.
    EXPECT_EQ(Times(*walk), (std::vector<float>{0.5f, 1.0f}));

    // A missing or failing file leaves the entry without container.
    for (const char* name : {"anims/missing.hkt", "anims/broken.hkt"})
    {
        EXPECT_EQ(GAnimationEventsCache.FindOrCreateContainer(String(name), 2.0f), nullptr) << name;
        EXPECT_EQ(GAnimationEventsCache.FindContainer(String(name)), nullptr) << name;
        // Refreshing an entry that has no container must simply be harmless; the file is still
        // missing or broken.
        GAnimationEventsCache.RefreshContainer(String(name));
    }

    // A refresh re-reads the file and keeps the length.
    AddFile("anims/walk.nut", "return { Events = [ { time = 0.125 } ] };");
    GAnimationEventsCache.RefreshContainer(String("anims/walk.hkt"));
    // The same object is filled again instead of being replaced, so pointers to the container held
    // elsewhere stay valid across a refresh.
    EXPECT_EQ(GAnimationEventsCache.FindContainer(String("anims/walk.hkt")), walk);
    // 0.125 x 2: the length from the first request is applied to the newly read time.
    EXPECT_EQ(Times(*walk), (std::vector<float>{0.25f}));
    EXPECT_EQ(walk->GetAnimLen(), 2.0f);
}
} // namespace
