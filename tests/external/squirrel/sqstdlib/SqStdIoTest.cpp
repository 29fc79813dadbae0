// The script loader and io functions: source in each encoding, compiled
// closures written and read back, dofile, and the io library's errors.
#include "external/squirrel/sqstdlib/sqstdio.h"
#include "squirrel/files/SquirrelFileTables.h"
#include "tests/external/squirrel/sqstdlib/SqStdFileFixture.h"

#include "core/files/FileSystem.h"

#include <string>

namespace
{

// Puts byte strings into in-memory files and checks what the loader and the io functions make of
// them. MemoryFile stores the bytes and returns the path; LoadAndRun loads that path, calls the
// resulting closure and returns its value or error as text. Other tests reach the same files from
// script through Eval, or through the native calls with the stack checked by hand. The base
// fixture supplies the VM with the io library and fails a test that leaves a reader or writer
// open.
class SqStdIoTest : public SqStdFileFixture
{
protected:
    // An in-memory file holding bytes.
    static std::string MemoryFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = "sqstdio_test\\" + name;
        // The size is passed along, so zero bytes inside the data count as contents. Storing under
        // a name used before has to replace the file: the encoding test reuses one name for every
        // case.
        GFileSystem.SetVirtualFile(String(path.c_str()), bytes.data(), static_cast<uint32_t>(bytes.size()));
        return path;
    }

    // Loads path and calls the closure with the root table; the result shown
    // as Eval shows it, or "error: <message>".
    std::string LoadAndRun(const std::string& path)
    {
        const SQInteger top = sq_gettop(vm);
        std::string result;
        if (sqstd_loadfile(vm, path.c_str(), SQFalse, SQFalse) < 0)
            result = "error: " + LastError();
        else
        {
            sq_pushroottable(vm);
            // The root table is the one argument, as `this`. The last argument is SQFalse, so the
            // error handler is not called, but the message can still be read with LastError.
            if (sq_call(vm, 1, SQTrue, SQFalse) < 0)
                result = "error: " + LastError();
            else
                result = Show(-1);
        }
        sq_settop(vm, top);
        return result;
    }
};

struct SLoadCase
{
    const char* name;
    // A std::string and not a character pointer, because two-byte text contains zeros that would
    // end a C string early.
    std::string bytes;
    const char* expected;
};

// The long cases count from after the mark: `return "` takes 8 bytes and the letters 4087, so 0xC3
// is byte 4096 and 0xA9 opens the next block. Decoded as UTF-8 the pair is one character, 4087 + 1
// = 4088; plain text keeps both bytes, 4089.
TEST_F(SqStdIoTest, LoaderDetectsTheSourceEncoding)
{
    using namespace std::string_literals;
    // Some characters are written as hex on purpose: a digit right after \0 would join the octal
    // escape, and an e after \x01 would join the hex one. The s suffix keeps the zeros in the
    // literal. In the stray continuation case 0x85 ends the source, so +4 is never compiled and
    // the result is 3, not 7.
    const SLoadCase cases[] = {
        {"plain", "return 7", "7"},
        {"one byte", ";", "null"},
        {"utf8 mark", "\xEF\xBB\xBFreturn 7", "7"},
        {"utf8 two-byte code reaches the lexer as one", "\xEF\xBB\xBFreturn \"\xC3\xA9\".len()", "1"},
        {"plain keeps both bytes", "return \"\xC3\xA9\".len()", "2"},
        {"utf8 stray continuation ends input", "\xEF\xBB\xBFreturn 3\x85+4", "3"},
        {"utf8 mark cut short", "\xEF\xBB", "error: io error"},
        {"utf8 mark wrong", "\xEF\xBB\x41", "error: Unrecognozed ecoding"},
        {"ucs2 little endian", "\xFF\xFEr\0e\0t\0u\0r\0n\0 \0\x35\0"s, "5"},
        {"ucs2 big endian", "\xFE\xFF\0r\0e\0t\0u\0r\0n\0 \0\x36"s, "6"},
        {"ucs2 high byte dropped", "\xFF\xFEr\x01\x65\x02t\x03u\0r\0n\0 \0\x35\x04"s, "5"},
        // The loader reads a file in blocks of 4096 bytes: a two-byte code
        // whose first byte ends the first block.
        {"utf8 code across the first block's end",
         "\xEF\xBB\xBFreturn \""s + std::string(4087, 'a') + "\xC3\xA9\".len()", "4088"},
        {"plain bytes across the first block's end", "return \""s + std::string(4087, 'a') + "\xC3\xA9\".len()",
         "4089"},
    };
    for (const SLoadCase& c : cases)
        EXPECT_EQ(LoadAndRun(MemoryFile("enc.nut", c.bytes)), c.expected) << c.name;
}

TEST_F(SqStdIoTest, LittleEndianUcs2FeedsOneCharacterPerUnit)
{
    using namespace std::string_literals;
    // The units spell a=1, low byte first. A plain assignment needs an existing slot, which is why
    // the prelude creates a with 0 first.
    MemoryFile("assign.nut", "\xFF\xFE\x61\0=\0\x31\0"s);
    EXPECT_EQ(Eval("a", "a <- 0; loadfileVirtual(\"sqstdio_test\\\\assign.nut\")();"), "1");
}

TEST_F(SqStdIoTest, MissingFileFailsToOpen)
{
    EXPECT_EQ(LoadAndRun("sqstdio_test\\none.nut"), "error: cannot open the file");
    EXPECT_EQ(Eval("loadfile(\"sqstdio_test\\\\none.nut\")"), "error: cannot open the file");
}

TEST_F(SqStdIoTest, CompiledClosureRoundTripsThroughAnInMemoryFile)
{
    // Run leaves the returned function on top of the stack, where sqstd_writeclosuretofile takes
    // it from; it is popped before the file is loaded, so 42 can come only from the file.
    ASSERT_TRUE(Run("return function() { return 40 + 2; }"));
    ASSERT_EQ(sqstd_writeclosuretofile(vm, "sqstdio_test\\closure.cnut", SQFalse), SQ_OK);
    sq_poptop(vm);
    EXPECT_EQ(LoadAndRun("sqstdio_test\\closure.cnut"), "42");

    EXPECT_EQ(Eval("loadfileVirtual(\"sqstdio_test\\\\f.cnut\")(3)",
                   "writeclosuretofileVirtual(\"sqstdio_test\\\\f.cnut\", function(x) { return x * 2; });"),
              "6");
    EXPECT_EQ(Eval("typeof writeclosuretofileVirtual(\"sqstdio_test\\\\g.cnut\", function() {})"), "\"function\"");
}

TEST_F(SqStdIoTest, FileStartingWithTheClosureTagIsReadAsAClosure)
{
    // FA FA then text: the closure reader refuses it, the compiler never sees it.
    EXPECT_EQ(LoadAndRun(MemoryFile("tagged.nut", "\xFA\xFAreturn 1")), "error: invalid or corrupted closure stream");
    // FA FB is not the tag: compiled as text, which the compiler refuses.
    EXPECT_EQ(LoadAndRun(MemoryFile("near.nut", "\xFA\xFB")), "error: expression expected");
}

TEST_F(SqStdIoTest, DofileRunsWithTheCallersThisAndReturnsTheResult)
{
    MemoryFile("five.nut", "return 5");
    MemoryFile("this.nut", "return x");
    EXPECT_EQ(Eval("dofile(\"sqstdio_test\\\\five.nut\")"), "5");
    // Called as t.f, dofile has t as its `this` and hands it on, so x in the file resolves to t's
    // 11.
    EXPECT_EQ(Eval("t.f(\"sqstdio_test\\\\this.nut\")", "t <- { x = 11, f = dofile };"), "11");

    sq_pushroottable(vm);
    // With a result asked for, success returns 1 and leaves the value above the root table; the
    // pop of 2 below removes both.
    ASSERT_EQ(sqstd_dofile(vm, "sqstdio_test\\five.nut", SQTrue, SQFalse), 1);
    EXPECT_EQ(Show(-1), "5");
    sq_pop(vm, 2);
}

TEST_F(SqStdIoTest, DofileRaisesTheScriptsError)
{
    MemoryFile("throws.nut", "throw \"boom\"");
    EXPECT_EQ(Eval("dofile(\"sqstdio_test\\\\throws.nut\")"), "error: boom");
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    EXPECT_EQ(sqstd_dofile(vm, "sqstdio_test\\throws.nut", SQTrue, SQFalse), SQ_ERROR);
    // A failed call must leave nothing of its own behind, just the root table pushed above.
    EXPECT_EQ(sq_gettop(vm), top + 1);
    sq_settop(vm, top);
}

TEST_F(SqStdIoTest, SeekOriginsMapToTheHooksOrigins)
{
    const std::string path = MemoryFile("seek.bin", "abcdef");
    SQUserPointer file = sqstd_fopen(path.c_str(), "rbV");
    ASSERT_NE(file, nullptr);
    char c = 0;
    struct SSeekCase
    {
        SQInteger offset, origin, result, position;
    };
    // The rows run in order on one handle, each starting where the last ended: 2, then 2 + 1 = 3,
    // then 6 - 1 = 5. The unknown origin 7 is refused and the position stays at 5, so the read
    // after the loop gets the last byte, f, and the next one finds the end.
    const SSeekCase cases[] = {
        {2, SQ_SEEK_SET, 0, 2},
        {1, SQ_SEEK_CUR, 0, 3},
        {-1, SQ_SEEK_END, 0, 5},
        {0, 7, -1, 5},
    };
    for (const SSeekCase& s : cases)
    {
        EXPECT_EQ(sqstd_fseek(file, s.offset, s.origin), s.result) << s.origin;
        EXPECT_EQ(sqstd_ftell(file), s.position) << s.origin;
    }
    EXPECT_EQ(sqstd_fread(&c, 1, 1, file), 1);
    EXPECT_EQ(c, 'f');
    EXPECT_EQ(file_read(file, &c, 1), -1);
    EXPECT_NE(sqstd_feof(file), 0);
    EXPECT_EQ(sqstd_fclose(file), 0);
}

} // namespace
