#pragma once
// The script lexer: pulls source bytes one at a time from a character source
// and turns them into tokens with their line and column. Each compilation owns
// one. Errors go to an error function that never returns to the lexer.

#include "external/squirrel/squirrel/sqobject.h"

struct SQSharedState;

// Receives a compile error; it leaves the compilation and never returns.
typedef void (*SQCompileErrorFunc)(void* target, const SQChar* message);

// Token codes. A single-character token is its character code (1-255); 0 is
// the end of the input; 269, 282, 288 and 309 are never produced.
enum SQToken
{
    TK_IDENTIFIER = 258,
    TK_STRING_LITERAL = 259,
    TK_INTEGER = 260,
    TK_FLOAT = 261,
    TK_DELEGATE = 262,
    TK_DELETE = 263,
    TK_EQ = 264,
    TK_NE = 265,
    TK_LE = 266,
    TK_GE = 267,
    TK_SWITCH = 268,
    TK_AND = 270,
    TK_OR = 271,
    TK_IF = 272,
    TK_ELSE = 273,
    TK_WHILE = 274,
    TK_BREAK = 275,
    TK_FOR = 276,
    TK_DO = 277,
    TK_NULL = 278,
    TK_FOREACH = 279,
    TK_IN = 280,
    TK_NEWSLOT = 281,
    TK_LOCAL = 283,
    TK_CLONE = 284,
    TK_FUNCTION = 285,
    TK_RETURN = 286,
    TK_TYPEOF = 287,
    TK_PLUSEQ = 289,
    TK_MINUSEQ = 290,
    TK_CONTINUE = 291,
    TK_YIELD = 292,
    TK_TRY = 293,
    TK_CATCH = 294,
    TK_THROW = 295,
    TK_SHIFTL = 296,
    TK_SHIFTR = 297,
    TK_RESUME = 298,
    TK_DOUBLE_COLON = 299,
    TK_CASE = 300,
    TK_DEFAULT = 301,
    TK_THIS = 302,
    TK_PLUSPLUS = 303,
    TK_MINUSMINUS = 304,
    TK_PARENT = 305,
    TK_USHIFTR = 306,
    TK_CLASS = 307,
    TK_EXTENDS = 308,
    TK_CONSTRUCTOR = 310,
    TK_INSTANCEOF = 311,
    TK_VARPARAMS = 312,
    TK_VARGC = 313,
    TK_VARGV = 314,
    TK_TRUE = 315,
    TK_FALSE = 316,
    TK_MULEQ = 317,
    TK_DIVEQ = 318,
    TK_MODEQ = 319,
    TK_ATTR_OPEN = 320,
    TK_ATTR_CLOSE = 321,
    TK_STATIC = 322,
    TK_ENUM = 323,
    TK_CONST = 324
};

struct SQLexer
{
    SQLexer();
    ~SQLexer();
    SQLexer(const SQLexer&) = delete;
    SQLexer& operator=(const SQLexer&) = delete;

    // Stores the callbacks, builds the keyword table and reads the first
    // character (which may already report an error).
    void Init(SQSharedState* ss, SQLexReadFunction rg, SQUserPointer up, SQCompileErrorFunc efunc, void* ed);
    // The next token, which becomes the current token. A line break moves the
    // current token into the previous token and makes the current token 10, so
    // the token after a line break has previous token 10.
    SQInteger Lex();
    // Text of the keyword with this code; null for any other code.
    const SQChar* Tok2Str(SQInteger tok);
    // Reports an error through the error function.
    [[noreturn]] void Error(const SQChar* err);

    // Length of the last string literal, without its terminator.
    SQInteger StringLength() const { return static_cast<SQInteger>(_longstr.size()) - 1; }

    SQInteger _curtoken;
    SQInteger _prevtoken;
    SQInteger _currentline;
    // The current line when the last Lex call began.
    SQInteger _lasttokenline;
    SQInteger _currentcolumn;
    // Text of an identifier, "constructor" or a string literal; valid until the next token.
    const SQChar* _svalue;
    SQInteger _nvalue;
    SQFloat _fvalue;

private:
    void Next();
    // Next() counting a column.
    void Advance()
    {
        Next();
        _currentcolumn++;
    }
    SQInteger ReturnToken(SQInteger t)
    {
        _prevtoken = _curtoken;
        _curtoken = t;
        return t;
    }
    // The current character followed by next gives two, else one.
    SQInteger LexPair(SQInteger next, SQInteger two, SQInteger one);
    // "+" or "-": followed by "=" gives assign, doubled gives step.
    SQInteger LexStep(SQInteger c, SQInteger assign, SQInteger step);
    SQInteger GetIDType(const SQChar* s);
    SQInteger ReadString(SQInteger ndelim, bool verbatim);
    SQInteger ReadNumber();
    SQInteger ReadID();
    void LexBlockComment();
    void Append(SQInteger c) { _longstr.push_back(static_cast<SQChar>(c)); }

    SQLexReadFunction _readf;
    SQUserPointer _up;
    // The current character; 0 at the end of the input.
    unsigned char _currdata;
    SQSharedState* _sharedstate;
    sqvector<SQChar> _longstr;
    SQCompileErrorFunc _errfunc;
    void* _errtarget;
    // Keyword text to token code.
    SQObjectPtr _keywords;
};
