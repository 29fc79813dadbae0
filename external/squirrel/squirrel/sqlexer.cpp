#include "external/squirrel/squirrel/sqlexer.h"

#include "external/squirrel/squirrel/sqstate.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

#include <cctype>
#include <cstdlib>

namespace
{
// The end of the input.
constexpr unsigned char EOB = 0;

const struct
{
    const SQChar* text;
    SQInteger token;
} KEYWORDS[] = {
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"if", TK_IF},
    {"else", TK_ELSE},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"return", TK_RETURN},
    {"null", TK_NULL},
    {"function", TK_FUNCTION},
    {"local", TK_LOCAL},
    {"for", TK_FOR},
    {"foreach", TK_FOREACH},
    {"in", TK_IN},
    {"typeof", TK_TYPEOF},
    {"delegate", TK_DELEGATE},
    {"delete", TK_DELETE},
    {"try", TK_TRY},
    {"catch", TK_CATCH},
    {"throw", TK_THROW},
    {"clone", TK_CLONE},
    {"yield", TK_YIELD},
    {"resume", TK_RESUME},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"this", TK_THIS},
    {"parent", TK_PARENT},
    {"class", TK_CLASS},
    {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF},
    {"vargc", TK_VARGC},
    {"vargv", TK_VARGV},
    {"true", TK_TRUE},
    {"false", TK_FALSE},
    {"static", TK_STATIC},
    {"enum", TK_ENUM},
    {"const", TK_CONST},
};

// Character classes of the C locale, taken on the byte's unsigned value.
bool IsDigit(unsigned char c) { return std::isdigit(c) != 0; }
bool IsXDigit(unsigned char c) { return std::isxdigit(c) != 0; }
bool IsAlpha(unsigned char c) { return std::isalpha(c) != 0; }
bool IsAlnum(unsigned char c) { return std::isalnum(c) != 0; }
bool IsCntrl(unsigned char c) { return std::iscntrl(c) != 0; }
bool scisodigit(unsigned char c) { return c >= '0' && c <= '7'; }
bool isexponent(unsigned char c) { return c == 'e' || c == 'E'; }

SQUnsignedInteger HexValue(unsigned char c)
{
    if (IsDigit(c))
        return c - '0';
    return static_cast<SQUnsignedInteger>(std::toupper(c) - 'A' + 10);
}

// The number conversions wrap silently at 32 bits.
SQInteger LexHexadecimal(const SQChar* s)
{
    SQUnsignedInteger res = 0;
    for (; *s; s++)
        res = res * 16 + HexValue(static_cast<unsigned char>(*s));
    return static_cast<SQInteger>(res);
}

SQInteger LexInteger(const SQChar* s)
{
    SQUnsignedInteger res = 0;
    for (; *s; s++)
        res = res * 10 + static_cast<SQUnsignedInteger>(*s - '0');
    return static_cast<SQInteger>(res);
}

SQInteger LexOctal(const SQChar* s)
{
    SQUnsignedInteger res = 0;
    for (; *s; s++)
        res = res * 8 + static_cast<SQUnsignedInteger>(*s - '0');
    return static_cast<SQInteger>(res);
}
} // namespace

SQLexer::SQLexer()
    : _curtoken(-1)
    , _prevtoken(-1)
    , _currentline(1)
    , _lasttokenline(1)
    , _currentcolumn(0)
    , _svalue(nullptr)
    , _nvalue(0)
    , _fvalue(0)
    , _readf(nullptr)
    , _up(nullptr)
    , _currdata(EOB)
    , _sharedstate(nullptr)
    , _errfunc(nullptr)
    , _errtarget(nullptr)
{
}

SQLexer::~SQLexer() = default;

void SQLexer::Init(SQSharedState* ss, SQLexReadFunction rg, SQUserPointer up, SQCompileErrorFunc efunc, void* ed)
{
    _errfunc = efunc;
    _errtarget = ed;
    _sharedstate = ss;
    _keywords = SQTable::Create(ss, 26);
    for (const auto& kw : KEYWORDS)
        _table(_keywords)->NewSlot(SQObjectPtr(SQString::Create(ss, kw.text)), SQObjectPtr(kw.token));
    _readf = rg;
    _up = up;
    _lasttokenline = _currentline = 1;
    _currentcolumn = 0;
    _prevtoken = -1;
    Next();
}

void SQLexer::Error(const SQChar* err)
{
    _errfunc(_errtarget, err);
    // The error function leaves the compilation; it cannot come back here.
    std::abort();
}

void SQLexer::Next()
{
    const SQInteger t = _readf(_up);
    if (t > 255)
        Error("Invalid character");
    // Only a zero ends the input; any other value keeps its low byte.
    _currdata = static_cast<unsigned char>(t);
}

const SQChar* SQLexer::Tok2Str(SQInteger tok)
{
    SQObjectPtr itr, key, val;
    SQInteger nitr;
    while ((nitr = _table(_keywords)->Next(false, itr, key, val)) != -1)
    {
        itr = nitr;
        if (_integer(val) == tok)
            return _stringval(key);
    }
    return nullptr;
}

void SQLexer::LexBlockComment()
{
    for (;;)
    {
        switch (_currdata)
        {
            case '*':
                Advance();
                if (_currdata == '/')
                {
                    Advance();
                    return;
                }
                continue;
            case '\n':
                _currentline++;
                Advance();
                continue;
            case EOB: Error("missing \"*/\" in comment");
            default: Advance();
        }
    }
}

SQInteger SQLexer::Lex()
{
    _lasttokenline = _currentline;
    while (_currdata != EOB)
    {
        switch (_currdata)
        {
            case '\t':
            case '\r':
            case ' ': Advance(); continue;
            case '\n':
                _currentline++;
                _prevtoken = _curtoken;
                _curtoken = '\n';
                Advance();
                _currentcolumn = 1;
                continue;
            case '/':
                Advance();
                switch (_currdata)
                {
                    case '*':
                        Advance();
                        LexBlockComment();
                        continue;
                    case '/':
                        do
                            Advance();
                        while (_currdata != '\n' && _currdata != EOB);
                        continue;
                    case '=': Advance(); return ReturnToken(TK_DIVEQ);
                    case '>': Advance(); return ReturnToken(TK_ATTR_CLOSE);
                    default: return ReturnToken('/');
                }
            case '=': return LexPair('=', TK_EQ, '=');
            case '<':
                Advance();
                switch (_currdata)
                {
                    case '=': Advance(); return ReturnToken(TK_LE);
                    case '<': Advance(); return ReturnToken(TK_SHIFTL);
                    case '-': Advance(); return ReturnToken(TK_NEWSLOT);
                    case '/': Advance(); return ReturnToken(TK_ATTR_OPEN);
                    default: return ReturnToken('<');
                }
            case '>':
                Advance();
                if (_currdata == '=')
                {
                    Advance();
                    return ReturnToken(TK_GE);
                }
                if (_currdata == '>')
                {
                    Advance();
                    if (_currdata == '>')
                    {
                        Advance();
                        return ReturnToken(TK_USHIFTR);
                    }
                    return ReturnToken(TK_SHIFTR);
                }
                return ReturnToken('>');
            case '!': return LexPair('=', TK_NE, '!');
            case '@':
            {
                Advance();
                if (_currdata != '"')
                    Error("string expected");
                const SQInteger stype = ReadString('"', true);
                if (stype != -1)
                    return ReturnToken(stype);
                Error("error parsing the string");
            }
            case '"':
            case '\'':
            {
                const SQInteger stype = ReadString(_currdata, false);
                if (stype != -1)
                    return ReturnToken(stype);
                Error("error parsing the string");
            }
            case '{':
            case '}':
            case '(':
            case ')':
            case '[':
            case ']':
            case ';':
            case ',':
            case '?':
            case '^':
            case '~':
            {
                const SQInteger ret = _currdata;
                Advance();
                return ReturnToken(ret);
            }
            case '.':
                Advance();
                if (_currdata != '.')
                    return ReturnToken('.');
                Advance();
                if (_currdata != '.')
                    Error("invalid token '..'");
                Advance();
                return ReturnToken(TK_VARPARAMS);
            case '&': return LexPair('&', TK_AND, '&');
            case '|': return LexPair('|', TK_OR, '|');
            case ':': return LexPair(':', TK_DOUBLE_COLON, ':');
            case '*': return LexPair('=', TK_MULEQ, '*');
            case '%': return LexPair('=', TK_MODEQ, '%');
            case '-': return LexStep('-', TK_MINUSEQ, TK_MINUSMINUS);
            case '+': return LexStep('+', TK_PLUSEQ, TK_PLUSPLUS);
            default:
                if (IsDigit(_currdata))
                    return ReturnToken(ReadNumber());
                if (IsAlpha(_currdata) || _currdata == '_')
                    return ReturnToken(ReadID());
                if (IsCntrl(_currdata))
                    Error("unexpected character(control)");
                {
                    const SQInteger c = _currdata;
                    Advance();
                    return ReturnToken(c);
                }
        }
    }
    return 0;
}

SQInteger SQLexer::LexPair(SQInteger next, SQInteger two, SQInteger one)
{
    Advance();
    if (_currdata != next)
        return ReturnToken(one);
    Advance();
    return ReturnToken(two);
}

SQInteger SQLexer::LexStep(SQInteger c, SQInteger assign, SQInteger step)
{
    Advance();
    if (_currdata == '=')
    {
        Advance();
        return ReturnToken(assign);
    }
    if (_currdata == c)
    {
        Advance();
        return ReturnToken(step);
    }
    return ReturnToken(c);
}

SQInteger SQLexer::GetIDType(const SQChar* s)
{
    SQObjectPtr t;
    if (_table(_keywords)->Get(SQObjectPtr(SQString::Create(_sharedstate, s)), t))
        return _integer(t);
    return TK_IDENTIFIER;
}

SQInteger SQLexer::ReadString(SQInteger ndelim, bool verbatim)
{
    _longstr.resize(0);
    Advance();
    if (_currdata == EOB)
        return -1;
    for (;;)
    {
        while (_currdata != ndelim)
        {
            switch (_currdata)
            {
                case EOB: Error("unfinished string");
                case '\n':
                    if (!verbatim)
                        Error("newline in a constant");
                    Append(_currdata);
                    Advance();
                    _currentline++;
                    break;
                case '\\':
                    if (verbatim)
                    {
                        Append('\\');
                        Advance();
                        break;
                    }
                    Advance();
                    switch (_currdata)
                    {
                        case 'x':
                        {
                            Advance();
                            if (!IsXDigit(_currdata))
                                Error("hexadecimal number expected");
                            SQUnsignedInteger value = 0;
                            for (int n = 0; n < 4 && IsXDigit(_currdata); n++)
                            {
                                value = value * 16 + HexValue(_currdata);
                                Advance();
                            }
                            Append(static_cast<SQInteger>(value & 0xFF));
                            break;
                        }
                        case 't':
                            Append('\t');
                            Advance();
                            break;
                        case 'a':
                            Append('\a');
                            Advance();
                            break;
                        case 'b':
                            Append('\b');
                            Advance();
                            break;
                        case 'n':
                            Append('\n');
                            Advance();
                            break;
                        case 'r':
                            Append('\r');
                            Advance();
                            break;
                        case 'v':
                            Append('\v');
                            Advance();
                            break;
                        case 'f':
                            Append('\f');
                            Advance();
                            break;
                        case '0':
                            Append(0);
                            Advance();
                            break;
                        case '\\':
                        case '"':
                        case '\'':
                            Append(_currdata);
                            Advance();
                            break;
                        default: Error("unrecognised escaper char");
                    }
                    break;
                default: Append(_currdata); Advance();
            }
        }
        Advance();
        // In a verbatim string a doubled quotation mark stands for one.
        if (verbatim && _currdata == '"')
        {
            Append(_currdata);
            Advance();
        }
        else
            break;
    }
    Append(0);
    if (ndelim == '\'')
    {
        const SQInteger len = StringLength();
        if (len == 0)
            Error("empty constant");
        if (len > 1)
            Error("constant too long");
        _nvalue = static_cast<signed char>(_longstr[0]);
        return TK_INTEGER;
    }
    _svalue = &_longstr[0];
    return TK_STRING_LITERAL;
}

SQInteger SQLexer::ReadNumber()
{
    enum
    {
        TINT,
        TFLOAT,
        THEX,
        TSCIENTIFIC,
        TOCTAL
    } type = TINT;
    const unsigned char firstchar = _currdata;
    _longstr.resize(0);
    Advance();
    if (firstchar == '0' && (_currdata == 'x' || _currdata == 'X'))
    {
        Advance();
        type = THEX;
        while (IsXDigit(_currdata))
        {
            Append(_currdata);
            Advance();
        }
        if (_longstr.size() > 8)
            Error("too many digits for an Hex number");
    }
    else if (firstchar == '0' && scisodigit(_currdata))
    {
        type = TOCTAL;
        while (scisodigit(_currdata))
        {
            Append(_currdata);
            Advance();
        }
        if (IsDigit(_currdata))
            Error("invalid octal number");
    }
    else
    {
        Append(firstchar);
        while (_currdata == '.' || IsDigit(_currdata) || isexponent(_currdata))
        {
            if (_currdata == '.')
                type = TFLOAT;
            if (isexponent(_currdata))
            {
                if (type != TFLOAT && type != TINT)
                    Error("invalid numeric format");
                type = TSCIENTIFIC;
                Append(_currdata);
                Advance();
                if (_currdata == '+' || _currdata == '-')
                {
                    Append(_currdata);
                    Advance();
                }
                if (!IsDigit(_currdata))
                    Error("exponent expected");
            }
            Append(_currdata);
            Advance();
        }
    }
    Append(0);
    switch (type)
    {
        case TSCIENTIFIC:
        case TFLOAT: _fvalue = static_cast<SQFloat>(std::strtod(&_longstr[0], nullptr)); return TK_FLOAT;
        case TINT: _nvalue = LexInteger(&_longstr[0]); return TK_INTEGER;
        case THEX: _nvalue = LexHexadecimal(&_longstr[0]); return TK_INTEGER;
        case TOCTAL: _nvalue = LexOctal(&_longstr[0]); return TK_INTEGER;
    }
    return 0;
}

SQInteger SQLexer::ReadID()
{
    _longstr.resize(0);
    do
    {
        Append(_currdata);
        Advance();
    } while (IsAlnum(_currdata) || _currdata == '_');
    Append(0);
    const SQInteger res = GetIDType(&_longstr[0]);
    if (res == TK_IDENTIFIER || res == TK_CONSTRUCTOR)
        _svalue = &_longstr[0];
    return res;
}
