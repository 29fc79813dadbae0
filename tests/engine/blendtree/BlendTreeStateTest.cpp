// The controller's saved state: the chunk order with and without handlers,
// machines restored by name and linked without their activation calls,
// input properties, moving list and private values, the checksums of
// machines and controllers; saves from other layouts and hostile bytes
// read inside their chunks; over kit files, a playing custom animation and
// a whole actor saved and loaded into a fresh one.
#include "engine/blendtree/BlendTreeController.h"

#include "core/base/MurmurHash.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/engine/blendtree/BlendTreeSampleActor.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <vector>

using namespace BlendTreeFSMTest;

namespace
{
using BinarySerialization::CDeserializationBuffer;
using BinarySerialization::CSerializationBuffer;
using CInputPropertyDef = CBlendTreeControllerDefinition::CInputPropertyDef;
using SaveBytes = std::vector<uint8_t>;

// The whole text of the warning a failed read logs, final newline included. It is compared
// literally, so a reworded message has to be changed here too.
const char* const InvalidRead = "Invalid chunk read operation while deserializing animation state!\n";

// The bytes are copied out before the local buffer goes away, so a test can edit a save, compare
// it with another and load it more than once.
template <class TSaved>
SaveBytes Save(const TSaved& saved)
{
    CSerializationBuffer buffer(nullptr);
    saved.SerializeState(buffer);
    return SaveBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The counterpart of Save. The buffer gets its size first and is then filled directly. An empty
// save skips the memcpy because data() of an empty vector may be null, which memcpy does not
// accept even for zero bytes.
template <class TLoaded>
void Load(TLoaded& loaded, const SaveBytes& bytes)
{
    CDeserializationBuffer buffer(nullptr);
    buffer.Data().Resize(uint32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.Data().Data(), bytes.data(), bytes.size());
    loaded.DeserializeState(buffer);
}

// Names of any length stand between the words, so a word can start at an unaligned offset; memcpy
// reads it from there where a pointer cast could not. The caller keeps at + 4 within the bytes.
uint32_t Word(const SaveBytes& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
void SetWord(SaveBytes& bytes, size_t at, uint32_t word) { std::memcpy(bytes.data() + at, &word, 4); }
float Float(const SaveBytes& bytes, size_t at) { return std::bit_cast<float>(Word(bytes, at)); }

// One chunk inside the controller chunk: where it starts, its length and
// its first string when it starts with one that fits.
struct SChunk
{
    // Offset of the chunk's marker from the start of the whole save. The length word follows 4
    // bytes later and the content 8 bytes later.
    size_t m_start;
    // Counts the 8 header bytes as well, so m_start + m_length is where the next chunk begins and
    // a length of 8 means no content.
    uint32_t m_length;
    std::string m_name;
};
// The first inner chunk begins at 20: 8 bytes of marker and length, then the speed at 8, the slot
// at 12 and the blend time at 16, 4 bytes each.
constexpr size_t ScalarsEnd = 8 + 12; // the controller header, speed, slot, blend time

// Walks the chunks side by side by adding each length to its start, and ends at the first word
// that is no marker or when fewer than 8 bytes remain. Chunks nested deeper are stepped over with
// the one that holds them. It expects bytes from Save, whose lengths are never below the 8 of a
// header.
std::vector<SChunk> InnerChunks(const SaveBytes& bytes)
{
    std::vector<SChunk> chunks;
    for (size_t at = ScalarsEnd; at + 8 <= bytes.size() && Word(bytes, at) == BinarySerialization::ChunkMarker;
         at += Word(bytes, at + 4))
    {
        SChunk chunk{at, Word(bytes, at + 4), {}};
        // A string is stored as a count that includes its terminating zero, then the characters:
        // "H" has the count 2 with the zero at offset 13 of the chunk. A chunk without a first
        // word counts as having no name.
        const uint32_t count = chunk.m_length >= 12 ? Word(bytes, at + 8) : 0;
        // The count may really be a number or a float, so it has to fit the chunk and end on a
        // zero byte to be taken for a string. A property count of 1 or a moving list holding just
        // index 0 still comes out as an empty name.
        if (count > 0 && 12 + count <= chunk.m_length && bytes[at + 12 + count - 1] == 0)
            chunk.m_name = reinterpret_cast<const char*>(bytes.data() + at + 12);
        chunks.push_back(chunk);
    }
    return chunks;
}

// The bytes without the inner chunk's content; the lengths that hold it
// shortened.
SaveBytes EmptyInnerChunk(SaveBytes bytes, const SChunk& chunk)
{
    // The length includes the header, which stays; what goes is the rest.
    const uint32_t removed = chunk.m_length - 8;
    bytes.erase(bytes.begin() + long(chunk.m_start + 8), bytes.begin() + long(chunk.m_start + chunk.m_length));
    // Both lengths must shrink with the bytes. If the controller's length stayed as it was, it
    // would reach past the data and the load would fail there, before getting to the emptied
    // chunk.
    SetWord(bytes, chunk.m_start + 4, 8);
    SetWord(bytes, 4, Word(bytes, 4) - removed);
    return bytes;
}

// An input property is defined with a callback; these tests look at the saved values and need
// nothing from the call.
void RecordNothing(CBlendTreeController&, float) {}

class BlendTreeState : public TFixture<CRecordingLogTest>
{
protected:
    // The same tree for a second controller on a skeleton of its own.
    std::unique_ptr<CBlendTreeController> Fresh(std::unique_ptr<CAnimAnimatedSkeleton>& skeleton)
    {
        // The caller owns the skeleton and must keep it longer than the controller, which gets a
        // plain pointer to it. The tests declare the skeleton first and reset the controller
        // before it goes.
        skeleton = std::make_unique<CAnimAnimatedSkeleton>();
        auto controller = std::make_unique<CBlendTreeController>(m_agent, *m_tree);
        EXPECT_TRUE(controller->Initialize(skeleton.get(), 0));
        return controller;
    }
    // Machine names along the active list, from its head.
    static std::vector<std::string> ActiveOrder(CBlendTreeController& controller)
    {
        Log log;
        for (int id = 0; controller.GetFSM(id); ++id)
        {
            // Each state gets a transition to itself on the "order" event, so a machine answers
            // whichever state it is in, and its signal logs the machine's name. The transitions
            // stay in the definitions, which the controllers of a tree share, so the order is
            // asked for after the save and load under test.
            auto* definition = const_cast<CBlendTreeFSMDefinition*>(controller.GetFSM(id)->GetDefinition());
            for (int state = 0; state < definition->GetStatesCount(); ++state)
                definition->AddTransition(state, state, Custom("order"), 0.0f,
                                          new BlendTreeFSMTest::CLogSignal(log, definition->GetName().c_str()));
        }
        // One event passes along the active list, so the log lines come in list order and inactive
        // machines add none.
        controller.OnEvent(Custom("order"));
        std::vector<std::string> names;
        // The name stands between the first seven characters of the line and " in ".
        for (const std::string& line : log)
            names.push_back(line.substr(7, line.find(" in ") - 7));
        return names;
    }
};
} // namespace

// The chunks have no index, so their order is the format: machines, then handlers, then
// properties, moving list and private values. Both cases must end in the same three chunks,
// whether or not a handler chunk comes before them.
TEST_F(BlendTreeState, WithoutHandlersThePropertyChunkFollowsTheMachines)
{
    struct SCase
    {
        const char* what;
        bool handler;
        std::vector<std::string> names; // of the chunks after the scalars
    };
    // The three empty names are the property, moving list and private value chunks, which start
    // with numbers.
    const SCase cases[] = {
        {"no handler", false, {"A", "B", "", "", ""}},
        {"one handler", true, {"A", "B", "H", "", "", ""}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewTree();
        AddMachine("A", {"S"}, 0, true);
        AddMachine("B", {"S", "T"});
        if (c.handler)
            AddLogEventsHandler("H", true);
        m_tree->AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordNothing));
        m_tree->DefinePrivateValue(0.25f, String("Timer"));
        Start();
        // The target 4 differs from the current value 1, so the property is still moving and both
        // values matter in the save.
        m_controller->SetInputProperty(0, 4.0f);
        const SaveBytes bytes = Save(*m_controller);
        ASSERT_EQ(Word(bytes, 0), BinarySerialization::ChunkMarker);
        ASSERT_EQ(Word(bytes, 4), bytes.size());
        const std::vector<SChunk> chunks = InnerChunks(bytes);
        std::vector<std::string> names;
        std::vector<std::string> expected = c.names;
        for (const SChunk& chunk : chunks)
            names.push_back(chunk.m_name);
        // Machines in id order: the String order of their names.
        if (m_tree->GetFSMId(String("B")) < m_tree->GetFSMId(String("A")))
            std::swap(expected[0], expected[1]);
        EXPECT_EQ(names, expected);
        ASSERT_EQ(chunks.size(), expected.size());
        // Counted from the end, because the number of chunks before it depends on the handlers.
        const SChunk& properties = chunks[chunks.size() - 3];
        EXPECT_EQ(Word(bytes, properties.m_start + 8), 1u) << "the property count opens the chunk";
        // 8 for the header, 4 for the count and 28 for the one property, which is a chunk of its
        // own: 8 header, 4 kind, 8 current x and y, and 8 from the target's x on.
        EXPECT_EQ(properties.m_length, 8u + 4u + 28u);
        // Without a count the reader has to take the number of values from its own tree
        // definition.
        EXPECT_EQ(chunks.back().m_length, 8u + 4u) << "one private value, no count";
        EXPECT_EQ(bytes.size(), chunks.back().m_start + chunks.back().m_length);

        // A fresh controller takes the moving property and its target.
        std::unique_ptr<CAnimAnimatedSkeleton> skeleton;
        std::unique_ptr<CBlendTreeController> loaded = Fresh(skeleton);
        m_recorder.m_messages.clear();
        Load(*loaded, bytes);
        EXPECT_TRUE(m_recorder.m_messages.empty());
        // Saving again must give the same bytes, which also covers the fields not checked one by
        // one, such as speed and blend time.
        EXPECT_EQ(Save(*loaded), bytes);
        loaded.reset();
    }
}

// The fresh controller starts with First and Third active, so the load has to switch Second on and
// Third off. Both must happen through the list alone, without running the handlers of the states.
TEST_F(BlendTreeState, AMachineActiveWhenSavedHeadsTheListWithoutOnActivate)
{
    SMachine& first = AddMachine("First", {"S", "T"}, 0, true);
    SMachine& second = AddMachine("Second", {"S", "T"});
    SMachine& third = AddMachine("Third", {"S", "T"}, 0, true);
    // The handler sits on state 0, where the machines start, so entering or leaving it during the
    // load would show in the log.
    for (SMachine* machine : {&first, &second, &third})
        machine->m_definition->AccessState(0).CombineHandler(
            new BlendTreeFSMTest::CLogHandler(m_log, machine->m_definition->GetName().c_str()));
    Start();
    // Saved: Second active in T, Third inactive, First as at start.
    m_controller->ActivateFSM(second.m_id);
    second.m_fsm->SelectState(1, 0.0f);
    m_controller->DeactivateFSM(third.m_id);
    // A pending event belongs to the machine's saved state and must still be waiting after the
    // load.
    second.m_fsm->StoreForcedEvent(Custom("later"));
    const SaveBytes bytes = Save(*m_controller);

    std::unique_ptr<CAnimAnimatedSkeleton> skeleton;
    std::unique_ptr<CBlendTreeController> loaded = Fresh(skeleton);
    // Fresh initializes the active machines, which may log; just the lines written by the load
    // count below.
    m_log.clear();
    Load(*loaded, bytes);
    EXPECT_TRUE(m_log.empty()) << "no state was entered or left";
    const CBlendTreeFSM& restored = *loaded->GetFSM(second.m_id);
    EXPECT_TRUE(restored.IsActive());
    EXPECT_EQ(restored.GetCurrentState(), 1);
    EXPECT_EQ(restored.GetForcedEvent(), Custom("later"));
    EXPECT_FALSE(loaded->GetFSM(third.m_id)->IsActive());
    // Second was not active in the fresh controller, so the load puts it at the head, before
    // First, which was already in the list. Third must not answer at all.
    const std::vector<std::string> order = ActiveOrder(*loaded);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "Second");
    EXPECT_EQ(order[1], "First");
    loaded.reset();
}

// A machine's checksum depends on its name and the set of its state names. Reordering the states
// keeps it; renaming the machine, or renaming or adding a state, changes it.
TEST_F(BlendTreeState, MachineChecksumsIgnoreStateOrderAndNameTheStates)
{
    const auto hash = [](const char* text, uint32_t seed) { return MurmurHash2(text, uint32_t(strlen(text)), seed); };
    AddMachine("Legs", {"Idle", "Walk"});
    const uint32_t legs = m_machines[0]->m_definition->CalculateChecksum();
    // The state hashes are joined by XOR, which gives the same result in whatever order they come.
    // Machine and state names use different seeds, and the state hashes are rotated by 9 bits
    // before they are joined.
    EXPECT_EQ(legs, hash("Legs", 0xA2C4FE78u) ^ std::rotl(hash("Idle", 0xB5A4FE18u), 9) ^
                        std::rotl(hash("Walk", 0xB5A4FE18u), 9));
    // The state's own checksum is the plain hash; the rotation belongs to the machine that
    // combines them.
    EXPECT_EQ(m_machines[0]->m_definition->GetState(1).CalculateChecksum(), hash("Walk", 0xB5A4FE18u));
    struct SCase
    {
        const char* name;
        std::initializer_list<const char*> states;
        bool same;
    };
    const SCase cases[] = {
        {"Legs", {"Walk", "Idle"}, true},
        {"Legs", {"Idle", "Run"}, false},
        {"Arms", {"Idle", "Walk"}, false},
        {"Legs", {"Idle", "Walk", "Run"}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name + std::to_string(c.states.size()));
        NewTree();
        AddMachine(c.name, c.states);
        EXPECT_EQ(m_machines[0]->m_definition->CalculateChecksum() == legs, c.same);
    }
}

// Starting from a fixed value, the controller XORs in the rotated hash of the current state's name
// for each active machine. The machine's own name takes no part.
TEST_F(BlendTreeState, TheControllerChecksumFollowsTheCurrentStatesOfActiveMachines)
{
    SMachine& legs = AddMachine("Legs", {"Idle", "Walk"}, 0, true);
    SMachine& arms = AddMachine("Arms", {"Idle", "Wave"});
    Start();
    const auto hash = [](const char* text)
    { return std::rotl(MurmurHash2(text, uint32_t(strlen(text)), 0xA7C8FE25u), 13); };
    // Both machines are in Idle here. Were the inactive Arms counted too, its equal hash would
    // cancel that of Legs and leave the bare start value.
    EXPECT_EQ(m_controller->CalculateChecksum(), 0xB1D672A9u ^ hash("Idle"));
    arms.m_fsm->SelectState(1, 0.0f);
    EXPECT_EQ(m_controller->CalculateChecksum(), 0xB1D672A9u ^ hash("Idle")) << "Arms is not active";
    m_controller->ActivateFSM(arms.m_id);
    legs.m_fsm->SelectState(1, 0.0f);
    // Selected once more after the activation, so the expectation does not rest on an inactive
    // machine keeping its state when it is activated.
    arms.m_fsm->SelectState(1, 0.0f);
    EXPECT_EQ(m_controller->CalculateChecksum(), 0xB1D672A9u ^ hash("Walk") ^ hash("Wave"));
}

// The value chunk has no count, so the reader attempts one read per value of its own tree. Each
// failed read warns and leaves that value at its default, and the remaining values are still
// tried.
TEST_F(BlendTreeState, AnEmptyPrivateValueChunkLogsOneLinePerValue)
{
    AddMachine("A", {"S"}, 0, true);
    for (float value : {1.0f, 2.0f, 3.0f})
        m_tree->DefinePrivateValue(value, String());
    Start();
    // 10, 11 and 12 differ from the defaults 1, 2 and 3, so a value shows whether it was read or
    // left alone.
    for (int i = 0; i < 3; ++i)
        m_controller->SetPrivateValue(i, 10.0f + float(i));
    const SaveBytes bytes = Save(*m_controller);
    // Private values are the last chunk, so emptying it moves nothing that follows.
    const SaveBytes empty = EmptyInnerChunk(bytes, InnerChunks(bytes).back());

    std::unique_ptr<CAnimAnimatedSkeleton> skeleton;
    std::unique_ptr<CBlendTreeController> loaded = Fresh(skeleton);
    m_recorder.m_messages.clear();
    Load(*loaded, empty);
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING), (std::vector<std::string>(3, InvalidRead)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->GetPrivateValue(i), 1.0f + float(i));
    // The failed load must leave the controller usable: the complete save then goes into the same
    // object, and the last value becomes 10 + 2.
    Load(*loaded, bytes);
    EXPECT_EQ(loaded->GetPrivateValue(2), 12.0f);
    loaded.reset();
}

// Machines and handlers are found by name. A saved one the tree lacks is skipped by its chunk
// length, and one the save lacks stays as it was initialized. The chunks after them must be
// reached in either case.
TEST_F(BlendTreeState, SavesOfOtherLayoutsRestoreWhatMatchesByName)
{
    // Saved: machines A, B (in T), C (in T); handler H active; properties.
    AddMachine("A", {"S", "T"}, 0, true);
    AddMachine("B", {"S", "T"}, 0, true);
    AddMachine("C", {"S", "T"}, 0, true);
    AddLogEventsHandler("H");
    m_tree->AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordNothing));
    m_tree->DefinePrivateValue(0.0f, String("P"));
    Start();
    // A is left in S, so the checks can tell a restored state from one set the same way for all
    // machines.
    for (const char* name : {"B", "C"})
        m_controller->GetFSM(m_tree->GetFSMId(String(name)))->SelectState(1, 0.0f);
    m_controller->ActivateEventHandler(m_tree->GetEventHandlerId(String("H")));
    m_controller->SetInputProperty(0, 7.0f);
    m_controller->SetPrivateValue(0, 5.0f);
    const SaveBytes bytes = Save(*m_controller);

    struct SCase
    {
        const char* what;
        std::initializer_list<const char*> machines;
        std::initializer_list<const char*> handlers;
    };
    // The first case lists C before A as well, so a match by position would restore the wrong
    // states.
    const SCase cases[] = {
        {"fewer machines, more handlers", {"C", "A"}, {"H", "I"}},
        {"more machines, no handler", {"A", "B", "C", "D", "E"}, {}},
        {"one machine", {"B"}, {"H"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CProbeTreeDefinition tree;
        // No machine starts active here; one that is active after the load got that from the save.
        for (const char* name : c.machines)
            tree.AddMachine(name, {"S", "T"}, 0, false);
        for (const char* name : c.handlers)
            tree.AddCustomEventHandler(new CLogEventsHandlerDefinition(m_log, name));
        tree.AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordNothing));
        tree.DefinePrivateValue(0.0f, String("P"));
        {
            CAnimAnimatedSkeleton skeleton;
            CBlendTreeController loaded(m_agent, tree);
            ASSERT_TRUE(loaded.Initialize(&skeleton, 0));
            m_recorder.m_messages.clear();
            Load(loaded, bytes);
            // A name missing on either side is an ordinary case and logs nothing.
            EXPECT_TRUE(m_recorder.m_messages.empty());
            for (const char* name : c.machines)
            {
                SCOPED_TRACE(name);
                const CBlendTreeFSM* fsm = loaded.GetFSM(loaded.GetFSMId(String(name)));
                // A, B and C were saved, D and E were not; for one-letter names the string order
                // tells them apart.
                const bool saved = std::string(name) <= "C";
                EXPECT_EQ(fsm->IsActive(), saved);
                // State 1 is T, where B and C were saved. A was saved in S, and D and E never left
                // their first state, so these give 0.
                EXPECT_EQ(fsm->GetCurrentState(), saved && std::string(name) != "A" ? 1 : 0);
            }
            // The id is negative when the tree has no such handler, as in the second case.
            if (const int h = loaded.GetHandlerId(String("H")); h >= 0)
            {
                EXPECT_TRUE(loaded.GetEventHandler(h)->IsActive());
            }
            if (const int i = loaded.GetHandlerId(String("I")); i >= 0)
            {
                EXPECT_FALSE(loaded.GetEventHandler(i)->IsActive());
            }
            EXPECT_EQ(loaded.GetPrivateValue(0), 5.0f);
            // The property's target as saved (count, chunk header, kind,
            // current x and y before it).
            const SaveBytes again = Save(loaded);
            const std::vector<SChunk> chunks = InnerChunks(again);
            ASSERT_GE(chunks.size(), 3u);
            EXPECT_EQ(Float(again, chunks[chunks.size() - 3].m_start + 8 + 4 + 8 + 12), 7.0f);
        }
    }
}

// Each case damages one length, index or slot of a good save. A bad value must not lead the reader
// outside its chunk, and the controller must still update and save afterwards.
TEST_F(BlendTreeState, HostileBytesAreReadInsideTheirChunks)
{
    AddMachine("A", {"S", "T"}, 0, true);
    for (int i = 0; i < 3; ++i)
        m_tree->AddInputProperty(CInputPropertyDef(CInputPropertyDef::SCALAR, 1.0f, &RecordNothing));
    m_tree->DefinePrivateValue(0.5f, String("P"));
    Start();
    // Updating with no property changed empties the moving list. A fresh controller has all three
    // in it, so afterwards an empty list is distinguishable from one that was never read.
    m_controller->Update(); // nothing moving
    const SaveBytes bytes = Save(*m_controller);
    const std::vector<SChunk> chunks = InnerChunks(bytes);
    // One machine, no handler, then properties, moving list and private values; the moving list is
    // therefore number 2.
    ASSERT_EQ(chunks.size(), 4u);
    const SChunk& moving = chunks[2];
    ASSERT_EQ(moving.m_length, 12u) << "an empty moving list";

    // The moving list's chunk holding that byte count and those indexes.
    const auto withMoving = [&](std::vector<uint32_t> indexes, uint32_t byteCount)
    {
        // The byte count comes from the case and not from the indexes, so it can claim more than
        // the chunk holds.
        SaveBytes content(4 * (1 + indexes.size()));
        SetWord(content, 0, byteCount);
        for (size_t i = 0; i < indexes.size(); ++i)
            SetWord(content, 4 * (i + 1), indexes[i]);
        SaveBytes changed = bytes;
        // The 4 bytes of the old zero count make way for the new content, and both lengths follow.
        // Six indexes give 28 bytes of content, a chunk length of 36 and a byte count of 24.
        changed.erase(changed.begin() + long(moving.m_start + 8), changed.begin() + long(moving.m_start + 12));
        changed.insert(changed.begin() + long(moving.m_start + 8), content.begin(), content.end());
        SetWord(changed, moving.m_start + 4, uint32_t(8 + content.size()));
        SetWord(changed, 4, uint32_t(changed.size()));
        return changed;
    };
    struct SCase
    {
        const char* what;
        SaveBytes bytes;
        std::vector<uint32_t> moving; // after loading, as saved again
        size_t warnings;
    };
    SaveBytes badSlot = bytes;
    // Offset 12 is the slot word, after the 8 header bytes and the speed.
    SetWord(badSlot, 12, 7);
    SaveBytes longMachine = bytes;
    SetWord(longMachine, chunks[0].m_start + 4, 0x7fffffffu);
    SaveBytes longController = bytes;
    // One byte more than there is, the smallest length that reaches past the data.
    SetWord(longController, 4, uint32_t(bytes.size() + 1));
    // With three properties, {2, 9, 0, 2, 0x80000000, 1} loses 9 and 0x80000000 as out of range
    // and the second 2 as a repeat, leaving {2, 0, 1} in the saved order without a warning. {0, 1,
    // 2} is the fresh controller's own list, so it marks the cases where no list was read. The bad
    // slot leaves the rest readable, so there the saved empty list is loaded.
    const SCase cases[] = {
        {"indexes out of range and repeated", withMoving({2, 9, 0, 2, 0x80000000u, 1}, 24), {2, 0, 1}, 0},
        {"an array longer than its chunk", withMoving({1}, 0x40000000u), {0, 1, 2}, 1},
        {"a slot that does not exist", badSlot, {}, 0},
        // Nothing after it opens: properties, moving list, private values.
        {"a machine chunk past its controller's end", longMachine, {0, 1, 2}, 3},
        {"a controller chunk past the data", longController, {0, 1, 2}, 1},
        {"no bytes", SaveBytes(), {0, 1, 2}, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CAnimAnimatedSkeleton> skeleton;
        std::unique_ptr<CBlendTreeController> loaded = Fresh(skeleton); // every property moving
        m_recorder.m_messages.clear();
        Load(*loaded, c.bytes);
        EXPECT_EQ(m_recorder.Texts(LOG_WARNING).size(), c.warnings);
        // Zero in every case: the slot 7 is not taken over, and the other cases hold or leave 0.
        EXPECT_EQ(loaded->GetActiveSlot(), 0u);
        const SaveBytes again = Save(*loaded);
        const SChunk list = InnerChunks(again)[2];
        std::vector<uint32_t> indexes;
        // The word counts bytes, not indexes: 12 means three of them.
        for (uint32_t i = 0; i < Word(again, list.m_start + 8) / 4; ++i)
            indexes.push_back(Word(again, list.m_start + 12 + 4 * i));
        EXPECT_EQ(indexes, c.moving);
        loaded->Update(); // indexes the properties with the list
        loaded.reset();
    }
}

namespace
{
// The spine turning and rising over the clip.
AnimationTest::SClip MovingClip(float duration)
{
    // Two samples of two tracks, stored sample by sample as root, spine, root, spine.
    AnimationTest::SClip clip;
    clip.duration = duration;
    clip.transformTracks = 2;
    for (float z : {0.0f, 2.0f})
    {
        hkQsTransformf root;
        root.setIdentity();
        hkQsTransformf spine;
        spine.setIdentity();
        // The spine goes from height 1 without a turn to height 3 with a turn of 0.5 * 2 = 1
        // radian about x. Position and rotation both depend on the time, so a wrongly restored
        // progress changes the pose.
        spine.m_translation.set(0.0f, 0.0f, 1.0f + z);
        spine.m_rotation.setAxisAngle(hkVector4f(1, 0, 0), 0.5f * z);
        clip.transforms.push_back(root);
        clip.transforms.push_back(spine);
    }
    return clip;
}

class BlendTreeStateActor : public CBlendTreeDefinitionTest
{
protected:
    // The controller is declared after the skeleton it points to, so it is destroyed first.
    struct SActor
    {
        std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
        std::unique_ptr<CBlendTreeController> m_controller;
        CBlendTreeFSM* Legs() const { return m_controller->GetFSM(m_controller->GetFSMId(String("Legs"))); }
        CBlendTreeFSM* Arms() const { return m_controller->GetFSM(m_controller->GetFSMId(String("Arms"))); }
        CBlendTreeFSM* Face() const { return m_controller->GetFSM(m_controller->GetFSMId(String("Face"))); }
    };

    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        // Installed before the files are added and the definition is built, and reset in TearDown
        // after both the actors and the definition are gone.
        GAnimationHost.Install(m_clock);
        AddAnimationFile("data\\animations\\idle", Clips({2.0f}));
        AddAnimationFile("data\\animations\\walk", {MovingClip(2.0f)});
        AddAnimationFile("a\\b\\attack", {MovingClip(1.0f)});
        m_definition = std::make_unique<BlendTreeSample::CSampleActorDefinition>(
            new CAnimAnimatedSkeleton(String("data\\rig")),
            std::vector<std::string>{"data\\animations\\idle", "data\\animations\\walk"});
        m_agent.m_id = 42;
    }
    void TearDown() override
    {
        m_actors.clear(); // the nodes hold animations and cache slots
        // The controllers were built on this definition, so it goes after them.
        m_definition.reset();
        GAnimationHost.Reset();
        CBlendTreeDefinitionTest::TearDown();
    }
    SActor& NewActor()
    {
        SActor& actor = m_actors.emplace_back();
        actor.m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig"));
        actor.m_controller = std::make_unique<BlendTreeSample::CSampleActorController>(m_agent, *m_definition);
        EXPECT_TRUE(actor.m_controller->Initialize(actor.m_skeleton.get(), 5));
        return actor;
    }
    static std::string StateName(const CBlendTreeFSM& fsm)
    {
        return fsm.GetDefinition()->GetState(fsm.GetCurrentState()).GetName().c_str();
    }

    CTestClock m_clock;
    CTestWorld m_world;
    std::unique_ptr<BlendTreeSample::CSampleActorDefinition> m_definition;
    CMoveAgent m_agent;
    std::list<SActor> m_actors; // stays where it is while more come
};
} // namespace

// Custom animations alternate between two slots. A fresh controller is in slot 0, so the first
// play uses slot 1 and the second slot 0; saving after each one covers both states of Legs.
TEST_F(BlendTreeStateActor, APlayingCustomAnimationRestoresItsSlotAndSlotState)
{
    SActor& saved = NewActor();
    for (uint32_t plays = 1; plays <= 2; ++plays)
    {
        SCOPED_TRACE(plays);
        // The file was added with backslashes and is asked for with forward slashes; both must
        // lead to the same animation.
        ASSERT_TRUE(saved.m_controller->PlayCustomAnimationFile(String("a/b/attack"), 0.2f, false, false));
        const SaveBytes bytes = Save(*saved.m_controller);
        // A new actor for each save, so the second load cannot profit from what the first one
        // restored.
        SActor& loaded = NewActor();
        Load(*loaded.m_controller, bytes);
        EXPECT_EQ(loaded.m_controller->GetActiveSlot(), plays % 2);
        EXPECT_EQ(StateName(*loaded.Legs()), plays == 1 ? "CustomNode1" : "CustomNode0");
        EXPECT_FLOAT_EQ(loaded.m_controller->GetCustomBlendTime(), 0.2f);
        // The slot node must be the one Legs is playing in the loaded actor, not merely a node for
        // the same file.
        EXPECT_EQ(loaded.m_controller->GetAnimationSlot(), loaded.Legs()->GetCurrentNode());
    }
}

// The actor is saved in the middle of its blends, with three machines, a master weight, moving
// properties and a private value changed. Equal values after the load are not enough: both actors
// must also move on alike.
TEST_F(BlendTreeStateActor, AnActorLoadedIntoAFreshOneHasTheSameWeightsStatesPropertiesAndPose)
{
    SActor& saved = NewActor();
    saved.m_controller->SetMasterWeight(1, 0.75f);
    ASSERT_TRUE(saved.m_controller->PlayAnimation(String("Walk")));
    ASSERT_TRUE(saved.m_controller->PlayAnimation(String("Wave")));
    saved.m_controller->ActivateFSM(saved.m_controller->GetFSMId(String("Face")));
    ASSERT_TRUE(saved.m_controller->PlayAnimation(String("Talk")));
    saved.m_controller->SetInputProperty(0, 3.0f);
    saved.m_controller->SetInputProperty(1, Vec2(1.0f, -1.0f));
    saved.m_controller->SetPrivateValue(0, 1.25f);
    // The test clock is given a step before Update, so time passes for the properties between
    // setting them and saving.
    m_clock.m_step = 0.5f;
    saved.m_controller->Update();
    saved.m_skeleton->Tick(0.1f); // mid-blend
    saved.m_skeleton->Sample(nullptr, false);
    saved.m_skeleton->Sample(nullptr, false);

    CSerializationBuffer buffer(nullptr);
    // Saved through the skeleton, which covers the master weights and the controller initialized
    // on it; Save on the controller alone is used further down for the comparison.
    saved.m_skeleton->SerializeState(buffer);
    const SaveBytes bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    SActor& loaded = NewActor();
    m_recorder.m_messages.clear();
    {
        CDeserializationBuffer input(nullptr);
        input.Data().Resize(uint32_t(bytes.size()));
        std::memcpy(input.Data().Data(), bytes.data(), bytes.size());
        loaded.m_skeleton->DeserializeState(input);
    }
    EXPECT_TRUE(m_recorder.m_messages.empty());
    EXPECT_EQ(loaded.m_skeleton->GetBlendTreeMasterWeight(1), 0.75f);
    EXPECT_EQ(StateName(*loaded.Legs()), "Walk");
    EXPECT_EQ(StateName(*loaded.Arms()), "Wave");
    EXPECT_TRUE(loaded.Face()->IsActive());
    EXPECT_EQ(StateName(*loaded.Face()), "Talk");
    EXPECT_EQ(loaded.m_controller->GetPrivateValue(0), 1.25f);
    EXPECT_EQ(loaded.m_controller->CalculateChecksum(), saved.m_controller->CalculateChecksum());
    EXPECT_EQ(Save(*loaded.m_controller), Save(*saved.m_controller)) << "properties and moving list too";

    // The same leaves at the same points with the same weights, and the
    // same pose from them.
    for (CBlendTreeFSM* (SActor::*machine)() const : {&SActor::Legs, &SActor::Arms, &SActor::Face})
    {
        // The child nodes are compared one by one, since equal state names would not show a blend
        // restored with other weights or a clip at another point.
        CAnimNodeSelect* expected = ((&saved)->*machine)()->GetSelectNode();
        CAnimNodeSelect* actual = ((&loaded)->*machine)()->GetSelectNode();
        for (int child = 0; child < expected->GetChildrenCount(); ++child)
        {
            SCOPED_TRACE(child);
            EXPECT_FLOAT_EQ(actual->GetEntry(unsigned(child)).m_currentWeight,
                            expected->GetEntry(unsigned(child)).m_currentWeight);
            EXPECT_FLOAT_EQ(actual->GetChildren(child)->GetProgress(), expected->GetChildren(child)->GetProgress());
        }
    }
    // Both advance by the same time before the poses are compared, so a blend or clip that was
    // restored to the right point but continues differently is noticed.
    saved.m_skeleton->Tick(0.25f);
    saved.m_skeleton->Sample(nullptr, false);
    loaded.m_skeleton->Tick(0.25f);
    loaded.m_skeleton->Sample(nullptr, false);
    ASSERT_EQ(loaded.m_skeleton->GetBoneCount(), saved.m_skeleton->GetBoneCount());
    for (int bone = 0; bone < saved.m_skeleton->GetBoneCount(); ++bone)
    {
        SCOPED_TRACE(bone);
        const Vec3 expected = saved.m_skeleton->GetBoneLocalTranslation(unsigned(bone));
        const Vec3 actual = loaded.m_skeleton->GetBoneLocalTranslation(unsigned(bone));
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
        const Quaternion turned = saved.m_skeleton->GetBoneLocalRotation(unsigned(bone));
        const Quaternion restored = loaded.m_skeleton->GetBoneLocalRotation(unsigned(bone));
        // q and -q are the same rotation, so the dot product of two equal unit quaternions may be
        // 1 or -1; its absolute value is compared.
        EXPECT_NEAR(
            std::fabs(turned.x * restored.x + turned.y * restored.y + turned.z * restored.z + turned.w * restored.w),
            1.0f, 1e-5f);
    }
}
