/*
 * Pins the first values of three counters that live as long as the process: node numbers, playing
 * ids and blend-out ids. The expected values are absolute, so a node attached or a record started
 * earlier in the same process would shift them. Both tests destroy what they made, but that does
 * not turn the counters back.
 */
#include "core/files/FileSystem.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <gtest/gtest.h>

// Node numbers count from 0 at program start, in attachment order across
// trees.
TEST(VuriviruIds, FirstAttachedInProcessAreZeroThenOneAcrossTrees)
{
    const CVuriviruObjectPtr first(new CVuriviruObject(String("first")));
    const CVuriviruObjectPtr second(new CVuriviruObject(String("second")));
    const CVuriviruObjectPtr a = first->CreateItem(String("a"));
    // Created with a default String, so its id is built from its number: "#" and 1 give "#1".
    const CVuriviruObjectPtr b = second->CreateItem(String());
    EXPECT_EQ(a->m_objectId, 0);
    EXPECT_EQ(b->m_objectId, 1);
    EXPECT_EQ(b->id, String("#1"));
    EXPECT_EQ(first->m_objectId, -1) << "an unattached root has no number";
    first->Destroy();
    second->Destroy();
}

// Playing ids count from 0 at program start, entity starts included, and
// blend-outs from -1 downward, each on its own.
TEST(VuriviruIds, PlayingIdsStartAtZeroAndBlendOutIdsAtMinusOne)
{
    const String path = GFileSystem.GetDataFolder() + "\\vuriviru\\panel.aix";
    const char text[] = "<object id=\"panel\" timeline_length=\"100\" />";
    // The length leaves out the literal's closing zero byte, which is not part of the XML text.
    GFileSystem.SetVirtualFile(path, text, sizeof(text) - 1);
    const CVuriviruObjectPtr screen(new CVuriviruObject(String("screen")));
    EXPECT_EQ(GVuriviruManager.Start(screen, 0.0f, 0.0f, false, false), 0);
    const CVuriviruObjectPtr entity = GVuriviruManager.Create(String("panel"), TDynArray<Vec2>());
    ASSERT_TRUE(entity);
    EXPECT_EQ(GVuriviruManager.StartEntityVuriviru(entity, 0.0f, Vec3(8, 8, 0), nullptr, false), 1);
    EXPECT_EQ(GVuriviruManager.StartFile(String("panel"), 0.0f, 0.0f, false, false), 2);

    const CVuriviruObjectPtr fading[2] = {CVuriviruObjectPtr(new CVuriviruObject(String("a"))),
                                          CVuriviruObjectPtr(new CVuriviruObject(String("b")))};
    for (const CVuriviruObjectPtr& object : fading)
        GVuriviruManager.BleandOutAndDestroy(object, 1.0f, 0.0f, 0.0f);
    // The two objects were handed over in array order, so the first holds -1 and the second -2.
    EXPECT_EQ(GVuriviruManager.m_blendOut.Find(-1)->second.m_object, fading[0]);
    EXPECT_EQ(GVuriviruManager.m_blendOut.Find(-2)->second.m_object, fading[1]);
    // Two blend-outs have begun since playing id 2 was given, and the next start still gets 3.
    EXPECT_EQ(GVuriviruManager.StartFile(String("panel"), 0.0f, 0.0f, false, false), 3) << "apart from playing ids";

    GVuriviruManager.Shutdown();
    entity->Destroy();
    for (const CVuriviruObjectPtr& object : fading)
        object->Destroy();
    GVuriviruManager.m_blendOut.Clear();
    GFileSystem.RemoveVirtualFile(path);
}
