#include "engine/vuriviru/VuriviruObject.h"

#include <gtest/gtest.h>

// Numbers count from 0 at program start, in attachment order across trees.
TEST(VuriviruIds, FirstAttachedInProcessAreZeroThenOneAcrossTrees)
{
    const CVuriviruObjectPtr first(new CVuriviruObject(String("first")));
    const CVuriviruObjectPtr second(new CVuriviruObject(String("second")));
    const CVuriviruObjectPtr a = first->CreateItem(String("a"));
    const CVuriviruObjectPtr b = second->CreateItem(String());
    EXPECT_EQ(a->m_objectId, 0);
    EXPECT_EQ(b->m_objectId, 1);
    EXPECT_EQ(b->id, String("#1"));
    EXPECT_EQ(first->m_objectId, -1) << "an unattached root has no number";
    first->Destroy();
    second->Destroy();
}
