// The lexer on its own: token codes, literal values, keywords, line breaks
// as the previous token, and lines.
#include "tests/external/squirrel/ScriptCompile.h"
#include "tests/external/squirrel/ScriptMachineTest.h"

#include <cstdio>

namespace
{
using Tokens = std::vector<std::string>;

class ScriptLexer : public ScriptMachineTest
{
protected:
    static void Throw(void*, const SQChar* message) { throw std::string(message); }

    void Start(const std::string& source)
    {
        text = std::make_unique<SScriptText>(source);
        lexer = std::make_unique<SQLexer>();
        lexer->Init(ss, SScriptText::Read, text.get(), Throw, nullptr);
    }
    void TearDown() override
    {
        lexer.reset();
        ScriptMachineTest::TearDown();
    }

    // One entry per token up to the end: the character for codes below 256,
    // else a name with the literal's value.
    Tokens Lex(const std::string& source)
    {
        Start(source);
        Tokens out;
        for (SQInteger t; (t = lexer->Lex()) != 0;)
            out.push_back(Describe(t));
        return out;
    }
    std::string Describe(SQInteger t)
    {
        char buf[64];
        switch (t)
        {
            case TK_IDENTIFIER: return std::string("id ") + lexer->_svalue;
            case TK_STRING_LITERAL: return "str " + std::string(lexer->_svalue, lexer->StringLength());
            case TK_INTEGER: return "int " + std::to_string(lexer->_nvalue);
            case TK_FLOAT: std::snprintf(buf, sizeof(buf), "float %g", static_cast<double>(lexer->_fvalue)); return buf;
        }
        if (t < 256)
            return std::string(1, static_cast<char>(t));
        if (const SQChar* kw = lexer->Tok2Str(t))
            return kw;
        return "#" + std::to_string(t);
    }

    std::unique_ptr<SScriptText> text;
    std::unique_ptr<SQLexer> lexer;
};

TEST_F(ScriptLexer, SplitsSourceIntoTokens)
{
    const struct
    {
        std::string source;
        Tokens tokens;
    } cases[] = {
        {"a<-b", {"id a", "#281", "id b"}},
        {"a < -b", {"id a", "<", "-", "id b"}},
        // No tokens for >>= or >>>=.
        {"x>>>=1", {"id x", "#306", "=", "int 1"}},
        {"== != <= >= << >> && || :: ... ++ -- += -= *= /= %= </ />",
         {"#264", "#265", "#266", "#267", "#296", "#297", "#270", "#271", "#299", "#312", "#303", "#304", "#289",
          "#290", "#317", "#318", "#319", "#320", "#321"}},
        {"a.b[c] ? d : e ; f ^ ~g & h | !i", {"id a", ".",    "id b", "[", "id c", "]", "?",    "id d", ":", "id e",
                                              ";",    "id f", "^",    "~", "id g", "&", "id h", "|",    "!", "id i"}},
        // Bytes that start no token are tokens of their own, 128 and up included.
        {"# $ \\ ` \xC8", {"#", "$", "\\", "`", "\xC8"}},
        {"1e5 1.5e-3 1E+2 0.5 1.2.3", {"float 100000", "float 0.0015", "float 100", "float 0.5", "float 1.2"}},
        {"0x 0x1F 0xFFFFFFFF 0777 08 2147483648 4294967296",
         {"int 0", "int 31", "int -1", "int 511", "int 8", "int -2147483648", "int 0"}},
        {"'a' '\\n' '\\xE9' '\\xFF' '\\0'", {"int 97", "int 10", "int -23", "int -1", "int 0"}},
        {"\"t\\ta\\x41\\x1234\\\\\\\"\\'\"", {"str t\ta\x41\x34\\\"'"}},
        {"@\"a\"\"b\" @\"x\\y\nz\"", {"str a\"b", "str x\\y\nz"}},
        {"\"a\\0b\"", {std::string("str a\0b", 7)}},
        {"x // comment", {"id x"}},
        {"x /* a\n * b */ y", {"id x", "id y"}},
        {"while constructor this parent _x9", {"while", "constructor", "this", "parent", "id _x9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST_F(ScriptLexer, KeywordsAreTheThirtyEightWords)
{
    const char* words[] = {
        "delegate",   "delete", "switch", "if",    "else",     "while",  "break",  "for",      "do",      "null",
        "foreach",    "in",     "local",  "clone", "function", "return", "typeof", "continue", "yield",   "try",
        "catch",      "throw",  "resume", "case",  "default",  "this",   "parent", "class",    "extends", "constructor",
        "instanceof", "vargc",  "vargv",  "true",  "false",    "static", "enum",   "const"};
    const SQInteger codes[] = {262, 263, 268, 272, 273, 274, 275, 276, 277, 278, 279, 280, 283,
                               284, 285, 286, 287, 291, 292, 293, 294, 295, 298, 300, 301, 302,
                               305, 307, 308, 310, 311, 313, 314, 315, 316, 322, 323, 324};
    static_assert(sizeof(words) / sizeof(words[0]) == 38 && sizeof(codes) / sizeof(codes[0]) == 38);
    Start("");
    for (size_t i = 0; i < 38; i++)
    {
        Start(words[i]);
        EXPECT_EQ(lexer->Lex(), codes[i]) << words[i];
        EXPECT_STREQ(lexer->Tok2Str(codes[i]), words[i]);
    }
    EXPECT_EQ(lexer->Tok2Str(TK_EQ), nullptr);
    EXPECT_EQ(Lex("main Null WHILE"), (Tokens{"id main", "id Null", "id WHILE"}));
}

TEST_F(ScriptLexer, LineBreakBecomesThePreviousToken)
{
    Start("a\nb /* c\n */ c d");
    EXPECT_EQ(lexer->Lex(), TK_IDENTIFIER);
    EXPECT_EQ(lexer->_prevtoken, -1);
    EXPECT_EQ(lexer->Lex(), TK_IDENTIFIER);
    EXPECT_EQ(lexer->_prevtoken, '\n');
    EXPECT_EQ(lexer->_lasttokenline, 1);
    EXPECT_EQ(lexer->_currentline, 2);
    // A block comment is no line break for the tokens, though it counts lines.
    EXPECT_EQ(lexer->Lex(), TK_IDENTIFIER);
    EXPECT_EQ(lexer->_prevtoken, TK_IDENTIFIER);
    EXPECT_EQ(lexer->_currentline, 3);
    EXPECT_EQ(lexer->Lex(), TK_IDENTIFIER);
    EXPECT_EQ(lexer->_prevtoken, TK_IDENTIFIER);
    // The end repeats and leaves the token records as they were.
    EXPECT_EQ(lexer->Lex(), 0);
    EXPECT_EQ(lexer->Lex(), 0);
    EXPECT_EQ(lexer->_curtoken, TK_IDENTIFIER);
}

TEST_F(ScriptLexer, ColumnCountsReadsAfterTheFirstAndRestartsAtEachLine)
{
    Start("ab  c\n  d");
    EXPECT_EQ(lexer->_currentcolumn, 0);
    lexer->Lex();
    EXPECT_EQ(lexer->_currentcolumn, 2);
    lexer->Lex();
    EXPECT_EQ(lexer->_currentcolumn, 5);
    lexer->Lex();
    EXPECT_EQ(lexer->_currentcolumn, 4);
    EXPECT_EQ(lexer->_currentline, 2);
}

TEST_F(ScriptLexer, NegativeCharacterValuesAreBytesNotTheEnd)
{
    struct SBytes
    {
        static SQInteger Read(SQUserPointer up)
        {
            int& n = *static_cast<int*>(up);
            const SQInteger seq[] = {'"', -1, '"', 0};
            return seq[n++];
        }
    };
    int n = 0;
    SQLexer lex;
    lex.Init(ss, SBytes::Read, &n, Throw, nullptr);
    ASSERT_EQ(lex.Lex(), TK_STRING_LITERAL);
    EXPECT_EQ(lex.StringLength(), 1);
    EXPECT_EQ(static_cast<unsigned char>(lex._svalue[0]), 255);
}
} // namespace
