#pragma once
// A VM with the io library registered and script file tables installed; at
// the end every file a test opened must have been closed.
#include "external/squirrel/sqstdlib/sqstdio.h"
#include "squirrel/files/SquirrelFileTables.h"
#include "tests/external/squirrel/SqApiFixture.h"

#include <gtest/gtest.h>

class SqStdFileFixture : public SqApiTest
{
protected:
    void SetUp() override
    {
        GSquirrelFileTables = &m_tables;
        SqApiTest::SetUp();
        const SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        ASSERT_EQ(sqstd_register_iolib(vm), SQ_OK);
        ASSERT_EQ(sq_gettop(vm), top + 1);
        sq_settop(vm, top);
    }
    void TearDown() override
    {
        SqApiTest::TearDown();
        EXPECT_EQ(m_tables.GetFileReaderCount(), 0u) << "a file was left open";
        EXPECT_EQ(m_tables.GetFileWriterCount(), 0u) << "a file was left open";
        GSquirrelFileTables = nullptr;
    }

    CSquirrelFileTables m_tables;
};
