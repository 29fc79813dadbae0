// The scripts' debug shapes: which entry a name finds, how entries age and
// go, where an attached shape is placed, and what Render hands to the line
// renderer and the font printer.
#include "engine/visibility/visualdebug/VisualDebug.h"

#include "engine/shell/System.h"
#include "engine/visibility/FontRender.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <cmath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The entities' transform: a quarter turn about z (x goes to y), then moved.
constexpr Matrix EntityWorld{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}};

// A world with eight attached entities, ids 1 to 8, all on the transform
// above, and a camera; installed as GWorld while a test runs.
class CDebugWorld
{
public:
    // Attaching in array order is what ties slot i to id i + 1, which Entity relies on. The camera
    // joins after the eight, so it takes none of their ids.
    CDebugWorld()
    {
        // sqrt(0.5) is both the sine and the cosine of 45 degrees, half the turn, as a quaternion
        // for 90 degrees needs.
        const float half = std::sqrt(0.5f);
        for (CEntity*& entity : m_entities)
        {
            entity = CEntity::CreateDummyEntity();
            entity->Attach(m_world.Get());
            entity->SetLocalTransform(EntityWorld.GetTranslation(), Quaternion(half, 0.0f, 0.0f, -half)); // x goes to y
            m_world->m_transformManager.UpdateResursive(entity->m_transformId);
        }
        // Clip w is the distance in front (-z); x and y pass through.
        CEntityCamera* camera = new CEntityCamera(); // the world's, after the entities
        // Rows are multiplied from the left by the point, so the -1 in the third row makes w = -z:
        // z = -2 gives w 2, and a positive z gives a negative w, a point behind the camera.
        camera->m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE] =
            Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0}};
        // Pixels follow as (x / w + 1) * 100 and (y / w + 1) * 50, so y grows upwards here. The
        // two sizes differ so that a mix-up of width and height shows in the expected positions.
        camera->m_width = 200.0f;
        camera->m_height = 100.0f;
        m_world->m_camera = camera;
    }
    // The camera was never attached: the world deletes it with its table.
    ~CDebugWorld() { m_world->m_camera = nullptr; }

    // Valid for ids 1 to 8 only. Id 0, which entries use for "no entity", would index before the
    // array.
    CEntity& Entity(int id) { return *m_entities[id - 1]; }
    // The entity's end as the game makes it: detached, then destroyed.
    void Destroy(int id)
    {
        // The slot in m_entities keeps its old pointer, so an id may be destroyed once and must
        // not be passed to Entity afterwards.
        Entity(id).Detach(m_world.Get());
        m_world->DestroyEntity(&Entity(id));
    }

    CTestWorld m_world;
    CEntity* m_entities[8] = {}; // the world's
};

// Sets only what matching and ageing look at; matrix, params, text and colour keep their values. A
// negative lifetime means no time limit, while 0 means the entry goes at the next Update.
void Fill(CVisualDebug::Entry& entry, const char* name, unsigned entityId, float lifetime)
{
    entry.name = String(name);
    entry.entityId = entityId;
    entry.lifetime = lifetime;
}

// Copies the names into standard strings, so a whole list can be compared, order included, in one
// expectation and is printed readably when it fails.
std::vector<std::string> Names(const CVisualDebug::EntryList& list)
{
    std::vector<std::string> names;
    for (const CVisualDebug::Entry& entry : list)
        names.emplace_back(entry.name.c_str());
    return names;
}

// The tolerance is needed because the entities' rotation comes from a quaternion built on a
// rounded square root, so its elements need not be exact zeros and ones.
void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << what << ", element " << i;
}

class VisualDebug : public ::testing::Test
{
protected:
    // Declared before m_debug so that the world is built first and outlives the debug shapes.
    CDebugWorld m_world;
    CVisualDebug m_debug;
};

// The stored name has to be a prefix of the name asked for, case included, and the entity ids have
// to be equal. A miss is not a null result: it appends a new entry and returns that.
TEST_F(VisualDebug, GetEntryFindsAStoredNameThatOpensTheOneAskedForOnTheSameEntity)
{
    struct SCase
    {
        const char* storedName;
        unsigned storedEntity;
        const char* name;
        unsigned entityId;
        bool found;
    };
    // The prefix rule works in one direction: stored "door" answers to "door_frame", but stored
    // "door_frame" does not answer to "door". An empty stored name is a prefix of everything, yet
    // still only on its own entity; id 0 is no wildcard.
    const SCase cases[] = {
        {"door", 0, "door", 0, true},  {"door", 0, "door_frame", 0, true},
        {"door", 0, "do", 0, false},   {"door", 0, "door", 3, false},
        {"door", 3, "door", 0, false}, {"door", 0, "Door", 0, false},
        {"", 0, "anything", 0, true},  {"", 5, "", 5, true},
        {"", 5, "x", 0, false},        {"door_frame", 0, "door", 0, false},
    };
    for (const SCase& c : cases)
    {
        // A fresh list for each case, since a miss adds to the list and would change what the next
        // case finds.
        CVisualDebug::EntryList list;
        list.Resize(1);
        Fill(list[0], c.storedName, c.storedEntity, -1.0f);
        const CVisualDebug::Entry* entry = m_debug.GetEntry(list, c.name, c.entityId);
        const std::string label = std::string(c.storedName) + " asked as " + c.name;
        if (c.found)
        {
            // Comparing addresses shows that the caller gets the slot in the list itself, so
            // writing through the pointer changes the stored entry.
            EXPECT_EQ(entry, &list[0]) << label;
            EXPECT_EQ(list.Count(), 1u) << label;
            continue;
        }
        ASSERT_EQ(list.Count(), 2u) << label;
        EXPECT_EQ(entry, &list[1]) << label;
        // A default entry, not yet named: the caller fills it.
        EXPECT_STREQ(entry->name.c_str(), "") << label;
        // The entity asked for is not filled in either, so a caller that skips this step leaves an
        // entry that matches any name on entity 0 and goes at the next Update.
        EXPECT_EQ(entry->entityId, 0u) << label;
        EXPECT_EQ(entry->lifetime, 0.0f) << label;
        EXPECT_EQ(list.Capacity(), 2u) << label << ": grown by exactly one slot";
    }
}

TEST_F(VisualDebug, GetEntryReturnsTheFirstOfSeveralMatches)
{
    CVisualDebug::EntryList list;
    list.Resize(3);
    Fill(list[0], "wall", 0, -1.0f);
    Fill(list[1], "do", 0, -1.0f);
    Fill(list[2], "door", 0, -1.0f);
    // "do" wins because it comes earlier and is a prefix of "door"; the exact match at index 2 is
    // never preferred.
    EXPECT_EQ(m_debug.GetEntry(list, "door", 0), &list[1]);
}

TEST_F(VisualDebug, RemoveEntryRemovesTheFirstMatchAndKeepsTheOrder)
{
    CVisualDebug::EntryList list;
    list.Resize(5);
    Fill(list[0], "a", 0, -1.0f);
    Fill(list[1], "door", 2, -1.0f);
    Fill(list[2], "door", 0, -1.0f);
    Fill(list[3], "b", 0, -1.0f);
    Fill(list[4], "door", 0, 3.0f);
    // Matching follows the same prefix rule as GetEntry. Index 1 is passed over because it sits on
    // entity 2, index 2 is removed, and the equally fitting entry at index 4 stays and moves down
    // to index 3.
    m_debug.RemoveEntry(list, "door_frame", 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "door", "b", "door"}));
    EXPECT_EQ(list[1].entityId, 2u);
    // The lifetime of 3 tells the two "door" entries of entity 0 apart and proves that the later
    // one survived.
    EXPECT_EQ(list[3].lifetime, 3.0f);

    m_debug.RemoveEntry(list, "c", 0);
    EXPECT_EQ(list.Count(), 4u) << "no match removes nothing";
}

// Each step is subtracted from a lifetime that is not negative, and the entry goes once the result
// is 0 or less. It has to go in that same call: 0.1 less 0.25 is negative, and a negative lifetime
// left in the list would read as "no time limit" from then on.
TEST_F(VisualDebug, UpdateAgesEntriesAndDropsThoseWhoseTimeRanOut)
{
    struct SCase
    {
        float lifetime;
        std::vector<float> steps;
        // Must be as long as steps, up to the step that removes the entry, because both are read
        // with the same index.
        std::vector<float> left; // lifetime after each step; -100: removed
    };
    // Quarters and halves are exact in binary, so 0.5 less two steps of 0.25 lands on exactly 0
    // and tests the boundary. The third case shows that a lifetime of 0 ends even when no time
    // passes.
    const SCase cases[] = {
        {0.5f, {0.25f, 0.25f}, {0.25f, -100.0f}},
        {0.0f, {0.25f}, {-100.0f}},
        {0.0f, {0.0f}, {-100.0f}},
        {0.3f, {0.0f, 0.1f}, {0.3f, 0.2f}},
        {-1.0f, {0.25f, 10.0f}, {-1.0f, -1.0f}},
    };
    for (const SCase& c : cases)
    {
        CVisualDebug::EntryList list;
        list.Resize(1);
        Fill(list[0], "shape", 0, c.lifetime);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            m_debug.Update(list, c.steps[i]);
            const std::string label = "lifetime " + std::to_string(c.lifetime) + ", step " + std::to_string(i);
            if (c.left[i] == -100.0f)
            {
                EXPECT_EQ(list.Count(), 0u) << label;
                // The list is empty now, so later steps would have no entry to look at.
                break;
            }
            ASSERT_EQ(list.Count(), 1u) << label;
            EXPECT_FLOAT_EQ(list[0].lifetime, c.left[i]) << label;
        }
    }
}

// The expired entries are the first, a middle and the last one, so closing the gaps must neither
// skip a neighbour nor swap survivors. "b" stays with 0.5 left, "d" because its lifetime is
// negative.
TEST_F(VisualDebug, UpdateKeepsTheOrderOfTheEntriesItKeeps)
{
    CVisualDebug::EntryList list;
    list.Resize(5);
    Fill(list[0], "a", 0, 0.1f);
    Fill(list[1], "b", 0, 1.0f);
    Fill(list[2], "c", 0, 0.1f);
    Fill(list[3], "d", 0, -1.0f);
    Fill(list[4], "e", 0, 0.1f);
    m_debug.Update(list, 0.5f);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "d"}));
}

// Losing the entity overrides the lifetime: "held" has no time limit and "timed" still has more
// than 4 seconds left when both go.
TEST_F(VisualDebug, AnAttachedEntryStaysUntilItsEntityIsGone)
{
    CVisualDebug::EntryList list;
    list.Resize(3);
    Fill(list[0], "held", 7, -1.0f);
    Fill(list[1], "timed", 7, 5.0f);
    Fill(list[2], "other", 3, -1.0f);
    for (int frame = 0; frame < 3; ++frame)
        m_debug.Update(list, 0.25f);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"held", "timed", "other"}));

    m_world.Destroy(7);
    m_debug.Update(list, 0.25f);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"other"}));

    // Growing back to two keeps "other" at index 0, so only the new slot needs filling.
    list.Resize(2);
    Fill(list[1], "nowhere", 99, -1.0f);
    // With a step of 0 and a negative lifetime, time cannot be the reason for the removal; only
    // the failed entity lookup can.
    m_debug.Update(list, 0.0f);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"other"})) << "an id outside the world's table";
}

// The other tests place their entries through GetEntry, because the Add calls checked here do not
// store any.
TEST_F(VisualDebug, AddAndRemoveCallsLeaveTheListsAloneAndClearEmptiesThem)
{
    const Vec3 p(1, 2, 3);
    m_debug.AddLine("line", 0, p, p, 0xFFFFFFFF, -1.0f);
    m_debug.AddSphere("sphere", 0, p, 1.0f, 0xFFFFFFFF, -1.0f);
    m_debug.AddBox("box", 0, p, p, 0xFFFFFFFF, -1.0f);
    m_debug.AddBoxMatrix("box", 0, Matrix::Identity(), p, 0xFFFFFFFF, -1.0f);
    m_debug.AddCone("cone", 0, p, p, 30.0f, 2.0f, 0xFFFFFFFF, -1.0f);
    m_debug.AddText("text", 0, p, String("hello"), 0.0f, 0.0f, 0xFFFFFFFF, -1.0f);
    CVisualDebug::EntryList* lists[] = {&m_debug.m_lines, &m_debug.m_spheres, &m_debug.m_boxes, &m_debug.m_cones,
                                        &m_debug.m_texts};
    for (CVisualDebug::EntryList* list : lists)
        EXPECT_EQ(list->Count(), 0u);
    m_debug.Clear(); // on empty lists

    // GetEntry on an empty list appends a default entry, which Fill then names. The Remove calls
    // below use that exact name and entity, so a count that stays at 1 shows that they leave the
    // list untouched, not that they failed to match.
    for (CVisualDebug::EntryList* list : lists)
        Fill(*m_debug.GetEntry(*list, "x", 0), "x", 0, -1.0f);
    m_debug.RemoveLine("x", 0);
    m_debug.RemoveSphere("x", 0);
    m_debug.RemoveBox("x", 0);
    m_debug.RemoveCone("x", 0);
    m_debug.RemoveText("x", 0);
    for (CVisualDebug::EntryList* list : lists)
        EXPECT_EQ(list->Count(), 1u);

    m_debug.Clear();
    for (CVisualDebug::EntryList* list : lists)
    {
        EXPECT_EQ(list->Count(), 0u);
        // Capacity 1 comes from the single entry added above; Clear drops the count but not the
        // allocation.
        EXPECT_EQ(list->Capacity(), 1u) << "the storage stays";
    }
}

TEST_F(VisualDebug, ForeachVisitsEveryEntryInOrder)
{
    CVisualDebug::EntryList list;
    list.Resize(3);
    Fill(list[0], "a", 0, -1.0f);
    Fill(list[1], "b", 0, -1.0f);
    Fill(list[2], "c", 0, -1.0f);
    // Static, so the lambda can use it without a capture. It is cleared first because a static
    // keeps its text if the test runs again in the same process.
    static std::string visited;
    visited.clear();
    m_debug.Foreach(list, [](const CVisualDebug::Entry& entry) { visited += entry.name.c_str(); });
    EXPECT_EQ(visited, "abc");
}

// The result is the shape's own matrix followed by the entity's, in that order, as points are row
// vectors. Without the own placement only the entity's matrix is left, and with entity 0 that
// becomes the identity.
TEST_F(VisualDebug, GetMatrixPlacesTheShapeOnItsEntity)
{
    // The shape's own placement: turned a quarter about x, at (1, 2, 3).
    const Matrix local{{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, 2, 3, 1}};
    struct SCase
    {
        unsigned entityId;
        bool withLocal;
        Matrix expected;
    };
    const SCase cases[] = {
        {5, true, local * EntityWorld},
        {5, false, EntityWorld},
        {0, true, local},
        {0, false, Matrix::Identity()},
    };
    for (const SCase& c : cases)
    {
        CVisualDebug::Entry entry;
        // Set in every case, also where withLocal is false, so those cases show that the entry's
        // matrix is really ignored.
        entry.matrix = local;
        entry.entityId = c.entityId;
        Matrix out;
        entry.GetMatrix(out, c.withLocal);
        ExpectMatrixNear(out, c.expected, c.withLocal ? "with its own placement" : "without");
    }
    // By hand: the local x axis stays x, turned to y by the entity; the
    // origin (1, 2, 3) turned to (-2, 1, 3) and moved by (10, 20, 30).
    CVisualDebug::Entry entry;
    entry.matrix = local;
    entry.entityId = 5;
    Matrix out;
    entry.GetMatrix(out, true);
    // This check does not depend on the matrix product used for the table. The local y axis goes
    // to z, which the entity leaves alone; the local z axis goes to -y, which the entity turns to
    // x.
    ExpectMatrixNear(out, Matrix{{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 8, 21, 33, 1}}, "by hand");
}

class VisualDebugText : public VisualDebug
{
protected:
    // The font printer and the game step are globals shared by all tests in the process, so they
    // are put into a known state before each test and put back after it.
    void SetUp() override
    {
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        GSystem.m_gameDelta = 0.0f;
    }
    void TearDown() override
    {
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GSystem.m_gameDelta = 0.0f;
    }

    // The name must not begin with one already stored for the same entity: GetEntry would then
    // return the older text and this call would overwrite it.
    void AddText(const char* name, unsigned entityId, const Vec3& anchor, const char* text, float lifetime)
    {
        CVisualDebug::Entry& entry = *m_debug.GetEntry(m_debug.m_texts, name, entityId);
        Fill(entry, name, entityId, lifetime);
        // Only the translation matters for a text; it is the anchor that gets projected.
        entry.matrix = Matrix::Translation(anchor);
        entry.text = String(text);
        // Offset in pixels, added after the projection: 150 + 3 = 153 and 37.5 - 4 = 33.5 for the
        // free text below.
        entry.params[0] = 3.0f;
        entry.params[1] = -4.0f;
        entry.color = 0x80FF2010;
    }
};

TEST_F(VisualDebugText, TextsArePrintedAtTheProjectedAnchorPlusTheirOffset)
{
    // Anchor (0.5, -0.25, -1): clip (0.5, -0.25, w 1) -> pixel (150, 37.5).
    AddText("free", 0, Vec3(0.5f, -0.25f, -1.0f), "free text", -1.0f);
    // Anchor (0, 0.5, -2) on the entity: (-0.5, 0, -2) + (10, 20, 30) = (9.5, 20, 28), behind the camera.
    AddText("behind", 3, Vec3(0.0f, 0.5f, -2.0f), "hidden", -1.0f);
    // Anchor (-22, -10.5, -32) on the entity: (10.5, -22, -32) + (10, 20, 30) = (20.5, -2, -2),
    // clip (20.5, -2, w 2) -> pixel (1125, 0).
    AddText("held", 3, Vec3(-22.0f, -10.5f, -32.0f), "held text", -1.0f);
    m_debug.Render();

    // The text behind the camera has w = -28 and is left out, so "held", the third one added, is
    // the second one printed.
    ASSERT_EQ(GFontRender.m_printed.Count(), 2u);
    const CFontRender::SPrinted& free = GFontRender.m_printed[0];
    EXPECT_FLOAT_EQ(free.m_position.x, 153.0f);
    EXPECT_FLOAT_EQ(free.m_position.y, 33.5f);
    EXPECT_STREQ(free.m_text.c_str(), "free text");
    EXPECT_EQ(free.m_colour, 0x80FF2010u);
    // Font, flags, group and scale are not set by AddText; these values come from Render and are
    // the same for each text.
    EXPECT_STREQ(free.m_font.c_str(), "generic");
    EXPECT_EQ(free.m_flags, 1);
    EXPECT_EQ(free.m_group, 39);
    EXPECT_EQ(free.m_scale, 1.0f);
    const CFontRender::SPrinted& held = GFontRender.m_printed[1];
    EXPECT_STREQ(held.m_text.c_str(), "held text");
    // The quarter turn comes from a quaternion: a rounding step off.
    EXPECT_NEAR(held.m_position.x, 1128.0f, 1e-3f);
    EXPECT_NEAR(held.m_position.y, -4.0f, 1e-3f);
}

// Ageing comes before printing, so a text whose time ends in this step is not shown one last time:
// 0.1 less 0.25 is gone, 0.5 less 0.25 leaves 0.25.
TEST_F(VisualDebugText, RenderAgesTheTextsByTheGameStepFirst)
{
    AddText("short", 0, Vec3(0.0f, 0.0f, -1.0f), "short", 0.1f);
    AddText("long", 0, Vec3(0.0f, 0.0f, -1.0f), "long", 0.5f);
    GSystem.m_gameDelta = 0.25f;
    m_debug.Render();
    ASSERT_EQ(GFontRender.m_printed.Count(), 1u);
    EXPECT_STREQ(GFontRender.m_printed[0].m_text.c_str(), "long");
    EXPECT_FLOAT_EQ(m_debug.m_texts[0].lifetime, 0.25f);

    // The recording adds up over calls, so it is emptied to count the second Render alone. That
    // step takes "long" from 0.25 to exactly 0, which removes it.
    GFontRender.m_printed.Clear();
    m_debug.Render();
    EXPECT_EQ(GFontRender.m_printed.Count(), 0u);
    EXPECT_EQ(m_debug.m_texts.Count(), 0u);
}

TEST_F(VisualDebugText, WithoutACameraNothingIsPrinted)
{
    AddText("free", 0, Vec3(0.0f, 0.0f, -1.0f), "free text", -1.0f);
    // Drops only the world's pointer to its camera; the camera object is still deleted with the
    // entity table.
    m_world.m_world->m_camera = nullptr;
    m_debug.Render();
    EXPECT_EQ(GFontRender.m_printed.Count(), 0u);
    // The entry is kept, so the text can appear again once there is a camera.
    EXPECT_EQ(m_debug.m_texts.Count(), 1u);
}

// Render's shapes read back from the line renderer's batches. Each shape is
// compared with the same call made directly with the placement it should
// get, so the test pins what Render hands over, not how a shape is built.
class VisualDebugShapes : public LineRenderFixture
{
protected:
    void SetUp() override
    {
        LineRenderFixture::SetUp();
        GSystem.m_gameDelta = 0.0f;
    }
    void TearDown() override
    {
        GSystem.m_gameDelta = 0.0f;
        LineRenderFixture::TearDown();
    }

    // The returned reference is good until the next Add on the same list, which may move the
    // entries when the storage grows. References into different lists do not disturb each other.
    CVisualDebug::Entry& Add(CVisualDebug::EntryList& list, const char* name, unsigned entityId, float lifetime)
    {
        CVisualDebug::Entry& entry = *m_debug.GetEntry(list, name, entityId);
        Fill(entry, name, entityId, lifetime);
        entry.matrix = Local;
        entry.color = 0xC0102030;
        return entry;
    }

    // Fragments [0, count) against [count, 2 count): the same batch twice.
    void ExpectSameBatches(unsigned count)
    {
        // Render's batches must come first and the direct calls after them, in the same order,
        // because they are paired by index alone.
        ASSERT_EQ(FragmentCount(), 2 * count);
        for (unsigned i = 0; i < count; ++i)
        {
            const SFragmentObject& got = Fragment(i);
            const SFragmentObject& want = Fragment(count + i);
            EXPECT_EQ(got.m_sortGroup, want.m_sortGroup) << "batch " << i;
            EXPECT_EQ(got.m_primType, want.m_primType) << "batch " << i;
            EXPECT_EQ(got.m_shader, want.m_shader) << "batch " << i;
            // Stops the test here, since the vertex loop reads both batches up to this count.
            ASSERT_EQ(got.m_count, want.m_count) << "batch " << i;
            const UtilVertex* a = Vertices(got);
            const UtilVertex* b = Vertices(want);
            for (unsigned v = 0; v < got.m_count; ++v)
            {
                EXPECT_NEAR(a[v].m_pos.x, b[v].m_pos.x, 1e-4f) << "batch " << i << ", vertex " << v;
                EXPECT_NEAR(a[v].m_pos.y, b[v].m_pos.y, 1e-4f) << "batch " << i << ", vertex " << v;
                EXPECT_NEAR(a[v].m_pos.z, b[v].m_pos.z, 1e-4f) << "batch " << i << ", vertex " << v;
                EXPECT_EQ(a[v].m_color, b[v].m_color) << "batch " << i << ", vertex " << v;
            }
            const float* gotRows = Constant(got, "ObjectToWorld");
            const float* wantRows = Constant(want, "ObjectToWorld");
            // A batch may lack the constant, but then its partner must lack it too; in that case
            // the loop below compares nothing.
            ASSERT_EQ(gotRows == nullptr, wantRows == nullptr) << "batch " << i;
            for (int k = 0; gotRows && k < 12; ++k)
                EXPECT_NEAR(gotRows[k], wantRows[k], 1e-5f) << "batch " << i << ", transform " << k;
        }
    }

    // Turned a quarter about x, at (1, 2, 3); as a line, rows 0 and 1 are its
    // end points (1, 0, 0) and (0, 0, 1).
    static constexpr Matrix Local{{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, 2, 3, 1}};

    CDebugWorld m_world;
    CVisualDebug m_debug;
};

TEST_F(VisualDebugShapes, LinesAreDrawnBetweenTheirEndPointsCarriedByTheEntity)
{
    // The shared Local matrix doubles as a pair of end points here, so no extra setup is needed
    // for lines.
    Add(m_debug.m_lines, "free", 0, -1.0f);
    Add(m_debug.m_lines, "held", 5, -1.0f);
    m_debug.Render();
    ASSERT_EQ(FragmentCount(), 2u);
    struct SCase
    {
        Vec3 a, b;
    };
    // On the entity, (1, 0, 0) turns to (0, 1, 0) and (0, 0, 1) stays; both
    // move by (10, 20, 30).
    const SCase cases[] = {{{1, 0, 0}, {0, 0, 1}}, {{10, 21, 30}, {10, 20, 31}}};
    for (unsigned i = 0; i < 2; ++i)
    {
        const SFragmentObject& line = Fragment(i);
        EXPECT_EQ(line.m_sortGroup, SG_Translucent1);
        EXPECT_EQ(line.m_primType, PT_LINE_LIST);
        ASSERT_EQ(line.m_count, 2u);
        const UtilVertex* v = Vertices(line);
        EXPECT_EQ(v[0].m_pos, cases[i].a) << "line " << i;
        EXPECT_EQ(v[1].m_pos, cases[i].b) << "line " << i;
        EXPECT_EQ(v[0].m_color, 0xC0102030u);
    }
}

// A sphere takes its radius from params[0], a box its full sizes from params[0] to params[2], and
// a cone passes params[0] and params[1] on to DrawCone in that order.
TEST_F(VisualDebugShapes, SpheresBoxesAndConesAreDrawnWithTheirPlacementAndSize)
{
    Add(m_debug.m_spheres, "free", 0, -1.0f).params[0] = 2.0f;
    CVisualDebug::Entry& box = Add(m_debug.m_boxes, "held", 5, -1.0f);
    box.params[0] = 2.0f;
    box.params[1] = 4.0f;
    box.params[2] = 6.0f;
    CVisualDebug::Entry& cone = Add(m_debug.m_cones, "held", 5, -1.0f);
    cone.params[0] = 30.0f;
    cone.params[1] = 5.0f;
    m_debug.Render();
    // Taken before the direct calls below, which add to the same batches; it marks where the
    // second half starts.
    const unsigned count = FragmentCount();

    const Matrix held = Local * EntityWorld;
    // The sphere has no entity, so Local alone places it, while the box and the cone use the
    // combined matrix.
    GLineRender.DrawSphere(static_cast<int>(0xC0102030), Local, 2.0f, SG_ComposeMaterial);
    // Full sizes 2, 4, 6 become a box from -1, -2, -3 to 1, 2, 3, centred on the placement.
    GLineRender.DrawBox(static_cast<int>(0xC0102030), Box(Vec3(-1, -2, -3), Vec3(1, 2, 3)), held, SG_Translucent1);
    GLineRender.DrawCone(0xC0102030, 30.0f, 5.0f, held);
    // The sphere in group 17 with its G-buffer copy, then the box in 27.
    ASSERT_GE(count, 4u);
    EXPECT_EQ(Fragment(0).m_sortGroup, SG_ComposeMaterial);
    EXPECT_EQ(Fragment(1).m_sortGroup, SG_GBuffer2);
    EXPECT_EQ(Fragment(2).m_sortGroup, SG_Translucent1);
    ExpectSameBatches(count);
}

// Covers three reasons to go before drawing: a lifetime used up by the step (0.1 less 0.25), a
// lifetime of 0 and a destroyed entity. Only "kept", with 0.25 left, reaches the line renderer.
TEST_F(VisualDebugShapes, ShapesWhoseTimeRunsOutInThisStepAreNotDrawn)
{
    Add(m_debug.m_lines, "gone", 0, 0.1f);
    Add(m_debug.m_lines, "kept", 0, 0.5f);
    Add(m_debug.m_spheres, "gone", 0, 0.0f).params[0] = 1.0f;
    Add(m_debug.m_boxes, "orphan", 6, -1.0f);
    m_world.Destroy(6);
    GSystem.m_gameDelta = 0.25f;
    m_debug.Render();
    // A single batch with two vertices is the one remaining line; a sphere or a box would have
    // added batches of its own.
    ASSERT_EQ(FragmentCount(), 1u);
    EXPECT_EQ(Fragment(0).m_sortGroup, SG_Translucent1);
    EXPECT_EQ(Fragment(0).m_count, 2u);
    EXPECT_EQ(m_debug.m_lines.Count(), 1u);
    EXPECT_EQ(m_debug.m_spheres.Count(), 0u);
    EXPECT_EQ(m_debug.m_boxes.Count(), 0u);
}

} // namespace
