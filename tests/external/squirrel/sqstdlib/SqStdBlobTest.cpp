// The script classes blob and file and their stream methods: reads and
// writes in every number format, seeks with every origin, byte swaps,
// indexing, iteration, and methods that refuse a `this` of another class.
#include "external/squirrel/sqstdlib/sqstdblob.h"
#include "external/squirrel/sqstdlib/sqstdio.h"
#include "squirrel/files/SquirrelFileTables.h"
#include "squirrel/files/SquirrelFiles.h"
#include "tests/external/squirrel/sqstdlib/SqStdFileFixture.h"

#include "core/files/FileSystem.h"

namespace
{

// Checks the blob and file classes mostly from script: each test holds a table of expressions with
// their expected text and evaluates each one after a prelude that defines helpers or prepares a
// file. The last test uses the native functions on the VM stack instead. SetUp adds the blob
// library to a VM where the base fixture has already registered the io library. The base fixture
// also fails a test that leaves a file open, so the file cases check closing as well.
class SqStdBlobTest : public SqStdFileFixture
{
protected:
    void SetUp() override
    {
        SqStdFileFixture::SetUp();
        const SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        ASSERT_EQ(sqstd_register_bloblib(vm), SQ_OK);
        // Registration has to leave the stack as it found it, with just the root table added. This
        // is checked before the top is restored, which would hide a leftover value.
        ASSERT_EQ(sq_gettop(vm), top + 1);
        sq_settop(vm, top);
    }
};

// bytes(b): the blob's bytes as "a,b,c".
const char* const kBytes = R"(
function bytes(b) { local s = ""; foreach (i, x in b) s += (i ? "," : "") + x; return s; }
function fill(n) { local b = blob(); for (local i = 0; i < n; i++) b.writen(i + 1, 'b'); return b; }
)";

TEST_F(SqStdBlobTest, BlobConstructionIndexingAndIteration)
{
    // Strings are shown with their quotes, so an expected string carries escaped quotes while a
    // number stands bare. Storing 0x1FF keeps the low byte, 0xFF = 255. An assignment yields the
    // assigned value, 7.
    const SScriptCase cases[] = {
        {"blob(4).len()", "4"},
        {"bytes(blob(4))", "\"0,0,0,0\""},
        {"blob().len()", "0"},
        {"bytes(blob())", "\"\""},
        {"blob(-1)", "error: cannot create blob with negative size"},
        {"typeof blob()", "\"blob\""},
        {"blob(2) instanceof stream", "true"},
        {"(function() { local b = blob(3); b[1] = 0x1FF; return bytes(b); })()", "\"0,255,0\""},
        {"(function() { local b = blob(3); return b[1] = 7; })()", "7"},
        {"blob(3)[-1]", "error: the index '-1' does not exist"},
        // The VM reports a failed _get or _set as a missing index.
        {"blob(3)[3]", "error: the index '3' does not exist"},
        {"(function() { local b = blob(3); b[3] = 1; })()", "error: the index '3' does not exist"},
        {"bytes(fill(3))", "\"1,2,3\""},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, kBytes), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, WritesGrowTheBufferAndResizeNeverRaisesTheSize)
{
    // fill leaves the position at the end, so a write straight after it appends: 10 bytes become
    // 11. After seek(1) the write replaces the second byte and the length stays 3. resize(100) on
    // an empty blob leaves len at 0, while resize(2) on five bytes cuts the contents and pulls the
    // position back from 5 to 2. 0x0504 is stored low byte first, as 4 then 5.
    const SScriptCase cases[] = {
        {"fill(10).len()", "10"},
        {"(function() { local b = fill(10); b.writen(1, 'b'); return b.len(); })()", "11"},
        {"(function() { local b = blob(); b.resize(100); return b.len(); })()", "0"},
        {"(function() { local b = fill(5); b.resize(2); return bytes(b) + \" \" + b.tell(); })()", "\"1,2 2\""},
        {"(function() { local b = fill(3); b.seek(1); b.writen(9, 'b'); return bytes(b); })()", "\"1,9,3\""},
        {"(function() { local b = fill(3); b.seek(0, 'e'); b.writen(0x0504, 'w'); return bytes(b); })()",
         "\"1,2,3,4,5\""},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, kBytes), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, SeekWithEveryOrigin)
{
    // Without an origin the offset counts from the start. The end itself is a valid position, so 5
    // of 5 is accepted and 6 is not. From position 2, an offset of 2 gives 4, while -3 gives -1
    // and 4 gives 6, both outside and answered with -1. An unknown origin letter raises an error
    // instead of returning -1. eos gives 1 at the end and null elsewhere.
    const SScriptCase cases[] = {
        {"(function() { local b = fill(5); return b.seek(0, 'e') + \" \" + b.tell() + \" \" + b.eos(); })()",
         "\"0 5 1\""},
        {"fill(5).seek(1, 'e')", "-1"},
        {"fill(5).seek(-6, 'e')", "-1"},
        {"(function() { local b = fill(5); b.seek(-2, 'e'); return b.tell(); })()", "3"},
        {"fill(5).seek(6)", "-1"},
        {"fill(5).seek(-1, 'b')", "-1"},
        {"(function() { local b = fill(5); b.seek(5, 'b'); return b.tell(); })()", "5"},
        {"(function() { local b = fill(5); b.seek(2); b.seek(2, 'c'); return b.tell(); })()", "4"},
        {"(function() { local b = fill(5); b.seek(2); return b.seek(-3, 'c'); })()", "-1"},
        {"(function() { local b = fill(5); b.seek(2); return b.seek(4, 'c'); })()", "-1"},
        {"fill(5).seek(0, 'x')", "error: invalid origin"},
        {"(function() { local b = fill(5); b.seek(0); return b.eos(); })()", "null"},
        {"fill(5).flush()", "1"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, kBytes), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, NumberFormatsReadAndWrite)
{
    // rd writes single bytes and reads them as one number, which shows byte order and sign. back
    // writes and reads with the same format and puts the blob's length in front, which shows the
    // width.
    const char* const prelude = R"(
function rd(bytesList, fmt) {
    local b = blob();
    foreach (x in bytesList) b.writen(x, 'b');
    b.seek(0);
    return b.readn(fmt);
}
function back(v, fmt) { local b = blob(); b.writen(v, fmt); b.seek(0); return b.len() + ":" + b.readn(fmt); }
)";
    // The bytes 1, 2, 3, 4 read as 0x04030201 = 67305985, low byte first. Writes keep just the
    // bytes that fit: 0x12345 as 'w' leaves 0x2345 = 9029, and 0x181 as 'c' leaves 0x81, read back
    // signed as -127. Too few bytes for the format give an io error, an unknown letter a format
    // error.
    const SScriptCase cases[] = {
        {"rd([0xFF], 'b')", "255"},
        {"rd([0xFF], 'c')", "-1"},
        {"rd([0xFF, 0xFF], 'w')", "65535"},
        {"rd([0xFF, 0xFF], 's')", "-1"},
        {"rd([0x01, 0x02, 0x03, 0x04], 'i')", "67305985"},
        {"rd([0xFF, 0xFF, 0xFF, 0xFF], 'l')", "-1"},
        {"rd([0, 0, 0x80, 0x3F], 'f')", "1"},
        {"back(1.5, 'd')", "\"8:1.5\""},
        {"back(2.5, 'f')", "\"4:2.5\""},
        {"back(-2, 'i')", "\"4:-2\""},
        {"back(0x12345, 'w')", "\"2:9029\""},
        {"back(-3, 's')", "\"2:-3\""},
        {"back(0x181, 'c')", "\"1:-127\""},
        {"rd([1], 'w')", "error: io error"},
        {"rd([1], 'q')", "error: invalid format"},
        {"blob().writen(1, 'q')", "error: invalid format"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, prelude), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, BlobReadsAndWritesOfBlobs)
{
    // Asking for more than is left returns what is left: from position 4 of 10, a request for 100
    // gives six bytes. With nothing left it is an error, not an empty blob. writeblob writes the
    // whole source even though fill left the source's position at its end, and returns the count
    // written, 3.
    const SScriptCase cases[] = {
        {"(function() { local b = fill(10); b.seek(4); local r = b.readblob(100); return bytes(r); })()",
         "\"5,6,7,8,9,10\""},
        {"(function() { local b = fill(3); b.seek(0, 'e'); return b.readblob(1); })()", "error: no data left to read"},
        {"fill(3).readblob(0)", "error: invalid parameter"},
        {"fill(3).readblob(-5)", "error: invalid parameter"},
        {"(function() { local b = fill(2); local n = b.writeblob(fill(3)); return n + \" \" + bytes(b); })()",
         "\"3 1,2,1,2,3\""},
        {"(function() { class A {} return blob().writeblob(A()); })()", "error: invalid parameter"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, kBytes), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, ByteSwaps)
{
    // Bytes that do not fill a whole group stay put: swap2 on five bytes leaves the fifth, swap4
    // on six leaves the last two. The swap2 function works on the low 16 bits and drops the rest,
    // so 0x1234 and 0x7FFF1234 both give 0x3412 = 13330. The float 1.0 has the bits 0x3F800000,
    // which reversed are 0x0000803F.
    const SScriptCase cases[] = {
        {"(function() { local b = fill(5); b.swap2(); return bytes(b); })()", "\"2,1,4,3,5\""},
        {"(function() { local b = fill(6); b.swap4(); return bytes(b); })()", "\"4,3,2,1,5,6\""},
        {"(function() { local b = fill(3); b.swap4(); return bytes(b); })()", "\"1,2,3\""},
        {"(function() { local b = fill(1); b.swap2(); return bytes(b); })()", "\"1\""},
        {"swap4(0x11223344) == 0x44332211", "true"},
        {"swap2(0x1234)", "13330"},
        {"swap2(0x7FFF1234)", "13330"},
        {"casti2f(0x3F800000)", "1"},
        {"castf2i(1.0) == 0x3F800000", "true"},
        {"castf2i(swapfloat(1.0)) == 0x803F", "true"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, kBytes), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, MethodsRefuseAnotherClassesInstance)
{
    const char* const prelude = "class Other { function len() { return 0; } } o <- Other();";
    // call passes its first argument as `this`. Other has a len of its own, yet stream.len refuses
    // it: the type tag decides, not the method names. A file is a stream but no blob, so
    // blob.resize refuses it too. Passing the class file itself, not an instance, already fails
    // the parameter check.
    const SScriptCase cases[] = {
        {"blob.swap2.call(o)", "error: invalid type tag"},
        {"blob.resize.call(o, 0)", "error: invalid type tag"},
        {"stream.len.call(o)", "error: invalid type tag"},
        {"stream.readn.call(file, 'b')", "error: parameter 0 has an invalid type 'class' ; expected: 'instance'"},
        {"blob.resize.call(file(\"sqstdblob_test\\\\k.bin\", \"wbV\"), 1)", "error: invalid type tag"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, prelude), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, FileStreamsThroughTheFileHooks)
{
    // Leaves a file of five bytes, 1 to 5: the integer goes out low byte first, then the single
    // byte. Setting f to null drops the last reference and so closes the file before the cases
    // open it.
    const char* const prelude = R"(
local f = file("sqstdblob_test\\f.bin", "wbV");
f.writen(0x04030201, 'i');
f.writen(5, 'b');
f = null;
)";
    // Backslashes are escaped twice here, once for C++ and once for the script, so four stand for
    // one in the path. The raw string above needs only the script's two.
    const SScriptCase cases[] = {
        {"typeof file(\"sqstdblob_test\\\\f.bin\", \"rbV\")", "\"file\""},
        {"file(\"sqstdblob_test\\\\f.bin\", \"rbV\").len()", "5"},
        {"(function() { local f = file(\"sqstdblob_test\\\\f.bin\", \"rbV\"); return f.readn('i'); })()", "67305985"},
        {"(function() { local f = file(\"sqstdblob_test\\\\f.bin\", \"rbV\"); f.seek(-1, 'e');"
         " return f.readn('b') + \" \" + f.eos(); })()",
         "\"5 1\""},
        {"(function() { local f = file(\"sqstdblob_test\\\\f.bin\", \"rbV\"); f.seek(1); f.seek(2, 'c');"
         " return f.tell(); })()",
         "3"},
        {"(function() { local f = file(\"sqstdblob_test\\\\f.bin\", \"rbV\"); return f.readblob(3).len(); })()", "3"},
        {"file(\"sqstdblob_test\\\\missing.bin\", \"rbV\")", "error: cannot open file"},
        {"file(1, 2)", "error: wrong parameter"},
    };
    for (const SScriptCase& c : cases)
        EXPECT_EQ(Eval(c.expr, prelude), c.expected) << c.expr;
}

TEST_F(SqStdBlobTest, NativeBlobAndFileInterface)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    SQUserPointer data = sqstd_createblob(vm, 3);
    ASSERT_NE(data, nullptr);
    // Written through the returned pointer, which is the blob's own buffer: sqstd_getblob below
    // has to give the same address.
    static_cast<unsigned char*>(data)[2] = 7;
    EXPECT_EQ(sqstd_getblobsize(vm, -1), 3);
    EXPECT_EQ(Show(-1), "instance");
    SQUserPointer again = nullptr;
    EXPECT_EQ(sqstd_getblob(vm, -1, &again), SQ_OK);
    EXPECT_EQ(again, data);
    // Slot 1 is not the new blob, which lies on top. The two functions report that differently:
    // SQ_ERROR here, a size of -1 below.
    EXPECT_EQ(sqstd_getblob(vm, 1, &again), SQ_ERROR);
    EXPECT_EQ(sqstd_getblobsize(vm, 1), -1);
    SQUserPointer handle = nullptr;
    EXPECT_EQ(sqstd_getfile(vm, -1, &handle), SQ_ERROR);
    EXPECT_EQ(LastError(), "not a file");

    // A file made from a handle without ownership leaves the handle open.
    GFileSystem.SetVirtualFile(String("sqstdblob_test\\n.bin"), "abc", 3);
    SQUserPointer raw = sqstd_fopen("sqstdblob_test\\n.bin", "rbV");
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(sqstd_createfile(vm, raw, SQFalse), SQ_OK);
    EXPECT_EQ(sqstd_getfile(vm, -1, &handle), SQ_OK);
    EXPECT_EQ(handle, raw);
    // Drops the file object. Because it was created with SQFalse, the reader is still open
    // afterwards and the raw handle has to be closed by hand.
    sq_settop(vm, top);
    EXPECT_EQ(m_tables.GetFileReaderCount(), 1u);
    EXPECT_EQ(sqstd_fclose(raw), 0);

    // An owned handle is closed with its file.
    raw = sqstd_fopen("sqstdblob_test\\n.bin", "rbV");
    ASSERT_EQ(sqstd_createfile(vm, raw, SQTrue), SQ_OK);
    // Here dropping the object is what closes the handle; an sqstd_fclose on raw as well would
    // close it a second time.
    sq_settop(vm, top);
    EXPECT_EQ(m_tables.GetFileReaderCount(), 0u);
}

} // namespace
