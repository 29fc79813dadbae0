// A node's record and its texture slots: defaults, references taken and
// given back by slots and record copies, teardown, and text transfer.

#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include <gtest/gtest.h>

using CTexture = CVuriviruObject::CTexture;
using CAbsoluteInfo = CVuriviruObject::CAbsoluteInfo;

TEST(VuriviruRecord, NewRecordHasTheDefaults)
{
    const CAbsoluteInfo record;
    EXPECT_FLOAT_EQ(record.m_rotation, 0.0f);
    EXPECT_FALSE(record.m_started);
    EXPECT_FLOAT_EQ(record.m_lastTime, -1.0f);
    EXPECT_FLOAT_EQ(record.m_alpha, 1.0f);
    EXPECT_EQ(record.m_color, 0xFFFFFFFFu);
    EXPECT_EQ(record.m_scale, Vec2(1.0f, 1.0f));
    // Sine 0 and cosine 1 belong to the rotation of 0 above; the three have to agree.
    EXPECT_FLOAT_EQ(record.m_sinRotation, 0.0f);
    EXPECT_FLOAT_EQ(record.m_cosRotation, 1.0f);
    EXPECT_TRUE(record.m_enabled);
    // CopyTextFrom compares revisions, so -1 makes a fresh record differ from a source at revision
    // 2 and take its text.
    EXPECT_EQ(record.m_textRevision, -1);
    EXPECT_EQ(record.m_lastLoopCount, -1);
    EXPECT_FLOAT_EQ(record.m_lastTime, -1.0f);
    EXPECT_FLOAT_EQ(record.m_randomStart, -1.0f);
    EXPECT_TRUE(record.m_points.Empty());
}

// Slot assignment counts the new texture before it drops the old one.
TEST(VuriviruTextureSlot, AssignmentMovesOneReference)
{
    struct SCase
    {
        const char* what;
        int held;     // texture the target holds: 0 none, 1 first, 2 second
        int assigned; // texture the source holds
        // Counts expected once the source has let go and the target alone still holds its texture.
        int first, second;
    } cases[] = {
        {"texture over none", 0, 1, 1, 0},
        {"none over texture", 1, 0, 0, 0},
        {"another texture", 1, 2, 0, 1},
        {"the same texture", 1, 1, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the slots, so the textures outlive them, and new for each case, so the
        // counts begin at zero.
        CCountedTexture textures[2];
        auto pick = [&](int which) { return which == 0 ? nullptr : &textures[which - 1]; };
        CTexture target;
        CTexture source;
        // Writing m_res directly counts nothing. The test adds by hand the reference that the slot
        // later gives back in Release.
        if ((target.m_res = pick(c.held)))
            target.m_res->AddRef(true, 0);
        if ((source.m_res = pick(c.assigned)))
            source.m_res->AddRef(true, 0);
        source.m_name = String("named");
        source.m_size = Vec2(4.0f, 8.0f);

        // With another texture, the first goes from 1 to 0 and the second from 1 to 2; the
        // source's release then leaves the second at 1. With the same texture the count is 2
        // before and after, and 1 once the source lets go.
        target = source;
        EXPECT_EQ(target.m_res, pick(c.assigned));
        EXPECT_EQ(target.m_name, String("named"));
        EXPECT_EQ(target.m_size, Vec2(4.0f, 8.0f));
        source.Release();
        EXPECT_EQ(textures[0].GetRefCount(), c.first);
        EXPECT_EQ(textures[1].GetRefCount(), c.second);
        // The target's release has to bring both counts to zero, whichever texture it ended up
        // with.
        target.Release();
        EXPECT_EQ(textures[0].GetRefCount(), 0);
        EXPECT_EQ(textures[1].GetRefCount(), 0);
    }
}

TEST(VuriviruTextureSlot, SelfAssignmentKeepsTheReference)
{
    CCountedTexture texture;
    CTexture slot;
    slot.m_res = &texture;
    texture.AddRef(true, 0);
    // The reference hides the self-assignment from the compiler, which may warn about a plain
    // "slot = slot".
    CTexture& alias = slot;
    // Dropping the old reference first would take the count from 1 to 0 while the slot still needs
    // the texture.
    slot = alias;
    EXPECT_EQ(texture.GetRefCount(), 1);
    slot.Release();
    EXPECT_EQ(texture.GetRefCount(), 0);
}

TEST(VuriviruTextureSlot, ReleaseEmptiesTheNameAndKeepsTheRectangle)
{
    CCountedTexture texture;
    CTexture slot;
    slot.m_name = String("sprite");
    slot.m_res = &texture;
    texture.AddRef(true, 0);
    slot.m_size = Vec2(16.0f, 32.0f);
    slot.m_uvRightBottom = Vec2(0.5f, 0.5f);

    slot.Release();
    EXPECT_TRUE(slot.m_name.IsEmpty());
    EXPECT_EQ(slot.m_res, nullptr);
    EXPECT_EQ(texture.GetRefCount(), 0);
    // An empty slot still reports its last size, so m_res and not m_size tells whether it shows
    // something.
    EXPECT_EQ(slot.m_size, Vec2(16.0f, 32.0f));
    EXPECT_EQ(slot.m_uvRightBottom, Vec2(0.5f, 0.5f));
    slot.Release();
    EXPECT_EQ(texture.GetRefCount(), 0) << "a second release gives back nothing more";
}

TEST(VuriviruRecord, CopiesAndTeardownGiveEveryReferenceBackOnce)
{
    // Lives outside the inner scope, so both records are gone before the final count is read.
    CCountedTexture texture;
    {
        CAbsoluteInfo source;
        source.m_sprite.m_res = &texture;
        texture.AddRef(true, 0);
        // The record owns this heap slot and the colour array below: Destroy drops both, and a
        // copy gets its own of each.
        source.m_baseMask = new CTexture();
        source.m_baseMask->m_res = &texture;
        texture.AddRef(true, 0);
        source.m_textColors = new CVuriviruObject::TTextColors();
        source.m_textColors->PushBack(1u);
        for (int i = 0; i < 4; ++i)
            source.m_points.PushBack(CVuriviruPoint());
        // Room for eight with four points in it: the copy's capacity of 4 below shows that it is
        // sized by the count and not by the source's capacity.
        source.m_points.Reserve(8);

        CAbsoluteInfo copy(source);
        // Two references from the source, for sprite and base mask, and two from the copy's own
        // slots.
        EXPECT_EQ(texture.GetRefCount(), 4);
        EXPECT_NE(copy.m_baseMask, source.m_baseMask);
        EXPECT_NE(copy.m_textColors, source.m_textColors);
        EXPECT_EQ(copy.m_points.Count(), 4u);
        EXPECT_EQ(copy.m_points.Capacity(), 4u);

        source.Destroy();
        // Of the four references the source's two are gone; the copy's sprite and base mask still
        // hold theirs.
        EXPECT_EQ(texture.GetRefCount(), 2);
        EXPECT_EQ(source.m_baseMask, nullptr);
        EXPECT_EQ(source.m_textColors, nullptr);
        // The copy is dropped without Destroy: its destructor gives back the rest.
    }
    EXPECT_EQ(texture.GetRefCount(), 0);
}

TEST(VuriviruRecord, DestroyReturnsToAFreshStartAndDestroysTheExternalTree)
{
    CAbsoluteInfo record;
    // The test keeps its own handles to the tree and its child, so both can still be examined
    // after the record has destroyed the tree.
    const CVuriviruObjectPtr external = MakeNode("external");
    const CVuriviruObjectPtr inside = external->CreateItem(String("inside"));
    record.m_external = external;
    record.m_externalName = String("external.aix");
    record.m_lastLoopCount = 3;
    record.m_lastTime = 4.0f;
    record.m_randomStart = 0.5f;
    record.m_timeOffset = 2.0f;
    record.m_enabled = false;
    record.m_finishedSent = true;
    record.m_sound0Played = true;
    // This test installs no player, so it checks just that the id returns to 0. The destroy call
    // itself is checked with a recorded player in the atlas tests.
    record.m_videoId = 7;

    record.Destroy();
    EXPECT_FALSE(record.m_external);
    EXPECT_TRUE(record.m_externalName.IsEmpty());
    EXPECT_FALSE(inside->m_parent) << "the external tree was destroyed";
    // The one reference left is the test's own handle; the record has given back its share.
    EXPECT_EQ(external->GetRefCount(), 1);
    EXPECT_EQ(record.m_lastLoopCount, -1);
    EXPECT_FLOAT_EQ(record.m_lastTime, -1.0f);
    EXPECT_FLOAT_EQ(record.m_randomStart, -1.0f);
    EXPECT_FLOAT_EQ(record.m_timeOffset, 0.0f);
    EXPECT_TRUE(record.m_enabled);
    EXPECT_FALSE(record.m_finishedSent);
    EXPECT_FALSE(record.m_sound0Played);
    EXPECT_EQ(record.m_videoId, 0);
}

// A source record with revision 2, text state and five colours, and a target that is still fresh.
// Each test alters one of them and then copies the text state across.
class VuriviruCopyText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source.m_textRevision = 2;
        m_source.m_text = UniString(L"shown");
        m_source.m_textPrepared = UniString(L"prepared");
        m_source.m_textFont = String("vx_20");
        m_source.m_textLineCount = 3;
        m_source.m_textExtent[2] = 0.75f;
        // Position and alpha are no text state: they differ from the defaults so that a copy which
        // took too much would show in the target.
        m_source.m_position = Vec2(5.0f, 6.0f);
        m_source.m_alpha = 0.5f;
        m_source.m_textColors = new CVuriviruObject::TTextColors();
        // Each value equals its index, so a wrong order or a lost element is noticed.
        for (uint32_t i = 0; i < 5; ++i)
            m_source.m_textColors->PushBack(i);
    }
    void TearDown() override
    {
        m_source.Destroy();
        m_target.Destroy();
    }

    CAbsoluteInfo m_source;
    CAbsoluteInfo m_target;
};

TEST_F(VuriviruCopyText, DifferentRevisionTakesTheTextStateOnly)
{
    // The source's mask has no name. If CopyTextFrom took the other slots too, this name would be
    // lost.
    m_target.m_mask.m_name = String("mask");
    m_target.CopyTextFrom(m_source);

    EXPECT_EQ(m_target.m_textRevision, 2);
    EXPECT_EQ(m_target.m_text, UniString(L"shown"));
    EXPECT_EQ(m_target.m_textPrepared, UniString(L"prepared"));
    EXPECT_EQ(m_target.m_textFont, String("vx_20"));
    EXPECT_EQ(m_target.m_textLineCount, 3);
    EXPECT_FLOAT_EQ(m_target.m_textExtent[2], 0.75f);
    ASSERT_NE(m_target.m_textColors, nullptr);
    // The target needs an array of its own, since both records free theirs; a shared pointer would
    // be deleted twice.
    EXPECT_NE(m_target.m_textColors, m_source.m_textColors);
    EXPECT_EQ(m_target.m_textColors->Count(), 5u);
    EXPECT_EQ((*m_target.m_textColors)[4], 4u);
    EXPECT_EQ(m_target.m_position, Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_target.m_alpha, 1.0f);
    EXPECT_EQ(m_target.m_color, 0xFFFFFFFFu);
    EXPECT_EQ(m_target.m_mask.m_name, String("mask"));
}

// The main slot follows the source's: its reference is taken before the
// old one goes, so a texture both slots hold never falls to none.
TEST_F(VuriviruCopyText, TheMainSlotTakesTheSourcesTexture)
{
    struct SCase
    {
        const char* what;
        bool targetHoldsTheSame;
    } cases[] = {
        {"another texture before", false},
        {"the same texture before", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both textures are declared before the target record, so they are still alive when it is
        // destroyed.
        CCountedTexture shown;
        CCountedTexture old;
        CAbsoluteInfo target;
        m_source.m_sprite.m_name = String("#rtvurivirutext");
        m_source.m_sprite.m_res = &shown;
        m_source.m_sprite.m_size = Vec2(64.0f, 16.0f);
        m_source.m_sprite.m_uvRightBottom = Vec2(0.5f, 0.25f);
        shown.AddRef(true, 0);
        // In the second case both slots hold the same texture before the copy, so its count is
        // already 2 and has to be 2 again afterwards.
        target.m_sprite.m_res = c.targetHoldsTheSame ? &shown : &old;
        target.m_sprite.m_res->AddRef(true, 0);
        target.m_mask.m_name = String("mask");

        target.CopyTextFrom(m_source);
        EXPECT_EQ(target.m_sprite.m_res, &shown);
        EXPECT_EQ(target.m_sprite.m_name, String("#rtvurivirutext"));
        EXPECT_EQ(target.m_sprite.m_size, Vec2(64.0f, 16.0f));
        EXPECT_EQ(target.m_sprite.m_uvRightBottom, Vec2(0.5f, 0.25f));
        // One reference for the source's slot and one for the target's. The target's former
        // texture, where it was another one, is down to 0.
        EXPECT_EQ(shown.GetRefCount(), 2);
        EXPECT_EQ(shown.m_unloads, 0);
        EXPECT_EQ(old.GetRefCount(), 0);
        EXPECT_EQ(target.m_mask.m_name, String("mask"));
        target.Destroy();
        // m_source belongs to the fixture and outlives this loop pass, while the texture does not.
        // Without this release the slot would keep a pointer to a destroyed texture.
        m_source.m_sprite.Release();
        EXPECT_EQ(shown.GetRefCount(), 0);
    }
}

// The value array grows to exactly the source's count when it is too small
// and keeps a larger block.
TEST_F(VuriviruCopyText, TheValueArrayGrowsToTheSourcesCountOnlyWhenItMust)
{
    struct SCase
    {
        const char* what;
        bool targetHasArray;
        uint32_t count;
        uint32_t capacity;
        // Five values are copied: room for 3 is too small and becomes exactly 5, room for 8 is
        // kept as it is.
        uint32_t capacityAfter;
    } cases[] = {
        {"none before", false, 0, 0, 5},
        {"count 2 in 3", true, 2, 3, 5},
        {"count 2 in 8", true, 2, 8, 8},
        {"count 5 in 5", true, 5, 5, 5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAbsoluteInfo target;
        if (c.targetHasArray)
        {
            target.m_textColors = new CVuriviruObject::TTextColors();
            // Sets the starting capacity apart from the count, because it is the capacity that
            // decides whether a new block is needed.
            target.m_textColors->Reserve(c.capacity);
            // The filler 99 does not occur in the source, so an old value left standing is seen in
            // the comparison below.
            for (uint32_t i = 0; i < c.count; ++i)
                target.m_textColors->PushBack(99u);
        }
        target.CopyTextFrom(m_source);
        ASSERT_NE(target.m_textColors, nullptr);
        EXPECT_EQ(target.m_textColors->Count(), 5u);
        EXPECT_EQ(target.m_textColors->Capacity(), c.capacityAfter);
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ((*target.m_textColors)[i], i);
        target.Destroy();
    }
}

TEST_F(VuriviruCopyText, SameRevisionChangesNothing)
{
    // Equal revisions end the copy before text or colours are looked at, even though both differ
    // here. Code that changes a record's text must therefore change its revision too, or the
    // copies keep the old text.
    m_target.m_textRevision = 2;
    m_target.m_text = UniString(L"mine");
    m_target.CopyTextFrom(m_source);
    EXPECT_EQ(m_target.m_text, UniString(L"mine"));
    EXPECT_EQ(m_target.m_textColors, nullptr);
}

TEST_F(VuriviruCopyText, SourceWithoutColoursFreesTheTargets)
{
    // The target owns this array, so CopyTextFrom has to delete it as well as clear the pointer.
    m_target.m_textColors = new CVuriviruObject::TTextColors();
    m_target.m_textColors->PushBack(9u);
    delete m_source.m_textColors;
    // Set to null after the delete, so that neither CopyTextFrom nor the Destroy in TearDown
    // touches the freed array.
    m_source.m_textColors = nullptr;
    m_target.CopyTextFrom(m_source);
    EXPECT_EQ(m_target.m_textColors, nullptr);
}
