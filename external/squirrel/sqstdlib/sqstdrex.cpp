// Regular-expression compiler and matcher of the script standard library.
#include "external/squirrel/sqstdlib/sqstdrex.h"

#include <cctype>
#include <cstring>

namespace
{
// Node types; 0-255 is a literal character whose code is the type.
enum : SQInteger
{
    OP_GREEDY = 256,
    OP_OR = 257,
    OP_EXPR = 258,
    OP_NOCAPEXPR = 259,
    OP_DOT = 260,
    OP_CLASS = 261,
    OP_CCLASS = 262,
    OP_NCLASS = 263,
    OP_RANGE = 264,
    OP_EOL = 266,
    OP_BOL = 267,
    OP_WB = 268,
};

// Repetition bounds are packed as minimum << 16 | maximum; this maximum means
// no upper bound.
constexpr SQInteger kUnbounded = 0xFFFF;

// Thrown inside the compiler only; sqstd_rex_compile turns it into its result.
struct SQRexCompileError
{
    const SQChar* message;
};
} // namespace

// One node of a compiled pattern; -1 in a link means none.
struct tagSQRexNode
{
    // A code from 0 to 255 for a literal, otherwise one of the OP_ values; it decides what left
    // and right mean.
    SQInteger type;
    // First node of the contents for groups, classes and repetitions, the first alternative for
    // OP_OR, the lowest code of OP_RANGE, and the letter itself (not an index) for OP_CCLASS and
    // OP_WB.
    SQInteger left;
    // The second alternative for OP_OR, the highest code of OP_RANGE, the subexpression number of
    // OP_EXPR and the packed bounds of OP_GREEDY.
    SQInteger right;
    SQInteger next;
};
typedef tagSQRexNode SQRexNode;

// Holds the compiled nodes together with the state of the running match, so one object serves one
// match at a time and a new match overwrites the captures of the last. Links between nodes are
// indexes into _nodes, because growth can move that array.
struct SQRex
{
    // Bounds of the text under match, set anew by each match or search; _eol points one past the
    // last byte and is never read through.
    const SQChar* _eol;
    const SQChar* _bol;
    const SQChar* _p;
    SQInteger _first;
    SQRexNode* _nodes;
    SQInteger _nallocated;
    SQInteger _nsize;
    SQInteger _nsubexpr;
    // Indexed by subexpression number, 0 being the whole pattern. begin points into the caller's
    // text, so a result is good only as long as that text.
    SQRexMatch* _matches;
    SQInteger _currsubexp;
    const SQChar** _error;
};

namespace
{
// ---------------------------------------------------------------- compiling

[[noreturn]] void sqstd_rex_error(SQRex* exp, const SQChar* message)
{
    if (exp->_error)
        *exp->_error = message;
    // Leaves the recursive parser from whatever depth it is at; sqstd_rex_compile catches this and
    // frees the half-built object.
    throw SQRexCompileError{message};
}

// The C library's printable test in the C locale, independent of the
// process's current locale.
bool sqstd_rex_isprint(SQChar c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F;
}

bool sqstd_rex_isdigit(SQChar c) { return c >= '0' && c <= '9'; }

SQInteger sqstd_rex_newnode(SQRex* exp, SQInteger type)
{
    // Doubling works because _nallocated starts at 1 or more. sq_realloc may move the nodes, so a
    // pointer or reference into _nodes must not be kept across a call of this function; callers
    // keep the index instead.
    if (exp->_nsize == exp->_nallocated)
    {
        const SQInteger old = exp->_nallocated;
        exp->_nallocated = old * 2;
        exp->_nodes = static_cast<SQRexNode*>(
            sq_realloc(exp->_nodes, old * sizeof(SQRexNode), exp->_nallocated * sizeof(SQRexNode)));
    }
    SQRexNode& n = exp->_nodes[exp->_nsize];
    n.type = type;
    n.left = n.right = n.next = -1;
    // Numbers follow the order in which groups open: in (a(b)) the whole pattern is 0, the outer
    // group 1 and the inner one 2.
    if (type == OP_EXPR)
        n.right = exp->_nsubexpr++;
    return exp->_nsize++;
}

void sqstd_rex_expect(SQRex* exp, SQChar c)
{
    if (*exp->_p != c)
        sqstd_rex_error(exp, "expected paren");
    exp->_p++;
}

// The control character of an escaped f, n, r, t or v; 0 for any other letter.
SQChar sqstd_rex_escapechar(SQChar c)
{
    switch (c)
    {
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        default: return 0;
    }
}

bool sqstd_rex_isclassletter(SQChar c) { return c != 0 && std::strchr("aAwWsSdDxXcCpPlu", c) != nullptr; }

// The unsigned cast maps bytes from 0x80 up to 128-255; as negative types they would not equal the
// byte compared in sqstd_rex_matchnode.
SQInteger sqstd_rex_literal(SQRex* exp, SQChar c) { return sqstd_rex_newnode(exp, static_cast<unsigned char>(c)); }

// Reads one character at the parse position: for an escape (returns true)
// the character after the backslash, else a printable character. A lone
// backslash at the end of the pattern fails rather than read past it.
bool sqstd_rex_readchar(SQRex* exp, SQChar& c)
{
    const bool escaped = *exp->_p == '\\';
    if (escaped)
        exp->_p++;
    c = *exp->_p;
    if (escaped ? c == 0 : !sqstd_rex_isprint(c))
        sqstd_rex_error(exp, "letter expected");
    exp->_p++;
    return escaped;
}

// A single character, escape or built-in class, as an atom or (inclass) as a
// class member, where an escaped b or B is only that letter.
SQInteger sqstd_rex_charnode(SQRex* exp, bool inclass)
{
    SQChar c;
    if (!sqstd_rex_readchar(exp, c))
        return sqstd_rex_literal(exp, c);
    if (const SQChar control = sqstd_rex_escapechar(c))
        return sqstd_rex_literal(exp, control);
    if (sqstd_rex_isclassletter(c))
    {
        const SQInteger n = sqstd_rex_newnode(exp, OP_CCLASS);
        exp->_nodes[n].left = static_cast<unsigned char>(c);
        return n;
    }
    if (!inclass && (c == 'b' || c == 'B'))
    {
        const SQInteger n = sqstd_rex_newnode(exp, OP_WB);
        exp->_nodes[n].left = c;
        return n;
    }
    return sqstd_rex_literal(exp, c);
}

// The last character of a range: a printable character or an escape.
SQInteger sqstd_rex_rangeend(SQRex* exp)
{
    SQChar c;
    // Class letters have no special meaning here, so [a-\d] runs from a to the letter d.
    if (sqstd_rex_readchar(exp, c))
        if (const SQChar control = sqstd_rex_escapechar(c))
            c = control;
    return static_cast<unsigned char>(c);
}

// The members of a class, from after "[" or "[^" up to (not including) "]";
// returns the first member, the rest chained through next.
SQInteger sqstd_rex_class(SQRex* exp)
{
    SQInteger first = -1;
    SQInteger last = -1;
    SQInteger pending = -1; // a single member that may still start a range
    auto append = [&](SQInteger n)
    {
        if (last == -1)
            first = n;
        else
            exp->_nodes[last].next = n;
        last = n;
    };
    // Holding back one member lets a following "-" turn it into a range. For [a-cx] the a is
    // pending, becomes the range 97 to 99 in the chain, and x is appended after the loop. A "-"
    // with nothing pending, as in [-a], is a literal. If the pattern ends first, the loop stops
    // and the caller's check for "]" reports it.
    while (*exp->_p != ']' && *exp->_p != 0)
    {
        if (*exp->_p == '-' && pending != -1)
        {
            exp->_p++;
            if (*exp->_p == ']')
                sqstd_rex_error(exp, "unfinished range");
            if (exp->_nodes[pending].type == OP_CCLASS)
                sqstd_rex_error(exp, "cannot use character classes in ranges");
            const SQInteger from = exp->_nodes[pending].type;
            const SQInteger to = sqstd_rex_rangeend(exp);
            if (from > to)
                sqstd_rex_error(exp, "invalid range");
            // The pending node becomes the range in place.
            SQRexNode& r = exp->_nodes[pending];
            r.type = OP_RANGE;
            r.left = from;
            r.right = to;
            append(pending);
            pending = -1;
            continue;
        }
        if (pending != -1)
            append(pending);
        pending = sqstd_rex_charnode(exp, true);
    }
    if (pending != -1)
        append(pending);
    return first;
}

// Declared ahead because the parser is recursive: a list holds sequences of elements, and an atom
// in parentheses holds a list again.
SQInteger sqstd_rex_list(SQRex* exp);

// Reads a decimal count of at most 9 digits.
SQInteger sqstd_rex_parsenumber(SQRex* exp)
{
    SQInteger value = 0;
    int digits = 0;
    while (sqstd_rex_isdigit(*exp->_p))
    {
        if (++digits > 9)
            sqstd_rex_error(exp, "overflow in numeric constant");
        value = value * 10 + (*exp->_p++ - '0');
    }
    return value;
}

SQInteger sqstd_rex_atom(SQRex* exp)
{
    switch (*exp->_p)
    {
        case '(':
        {
            exp->_p++;
            SQInteger n;
            if (*exp->_p == '?')
            {
                exp->_p++;
                sqstd_rex_expect(exp, ':');
                n = sqstd_rex_newnode(exp, OP_NOCAPEXPR);
            }
            else
                n = sqstd_rex_newnode(exp, OP_EXPR);
            // The result goes into a local before _nodes[n] is formed, since parsing the contents
            // can move the array. The group's node was made before its contents, so that outer
            // groups get the lower number.
            const SQInteger contents = sqstd_rex_list(exp);
            exp->_nodes[n].left = contents;
            sqstd_rex_expect(exp, ')');
            return n;
        }
        case '[':
        {
            exp->_p++;
            SQInteger type = OP_CLASS;
            if (*exp->_p == '^')
            {
                type = OP_NCLASS;
                exp->_p++;
            }
            // Refused here, so a class node that gets through parsing has at least one member for
            // sqstd_rex_matchclass to start from.
            if (*exp->_p == ']')
                sqstd_rex_error(exp, "empty class");
            const SQInteger n = sqstd_rex_newnode(exp, type);
            const SQInteger members = sqstd_rex_class(exp);
            exp->_nodes[n].left = members;
            sqstd_rex_expect(exp, ']');
            return n;
        }
        case '.': exp->_p++; return sqstd_rex_newnode(exp, OP_DOT);
        case '$': exp->_p++; return sqstd_rex_newnode(exp, OP_EOL);
        default: return sqstd_rex_charnode(exp, false);
    }
}

// An atom with its optional quantifier; sets quantified when one was read.
SQInteger sqstd_rex_element(SQRex* exp, bool& quantified)
{
    const SQInteger atom = sqstd_rex_atom(exp);
    SQInteger p0 = 0;
    SQInteger p1 = 0;
    quantified = true;
    switch (*exp->_p)
    {
        case '*':
            p0 = 0;
            p1 = kUnbounded;
            exp->_p++;
            break;
        case '+':
            p0 = 1;
            p1 = kUnbounded;
            exp->_p++;
            break;
        case '?':
            p0 = 0;
            p1 = 1;
            exp->_p++;
            break;
        case '{':
            exp->_p++;
            if (!sqstd_rex_isdigit(*exp->_p))
                sqstd_rex_error(exp, "number expected");
            // {3} gives 3 and 3, {2,} gives 2 and no limit, {2,5} gives 2 and 5; a minimum has to
            // be written.
            p0 = sqstd_rex_parsenumber(exp);
            if (*exp->_p == '}')
            {
                p1 = p0;
                exp->_p++;
            }
            else if (*exp->_p == ',')
            {
                exp->_p++;
                p1 = kUnbounded;
                if (sqstd_rex_isdigit(*exp->_p))
                    p1 = sqstd_rex_parsenumber(exp);
                sqstd_rex_expect(exp, '}');
            }
            else
                sqstd_rex_error(exp, ", or } expected");
            break;
        default: quantified = false; return atom;
    }
    // {2,5} is packed as 2 << 16 | 5 = 131077, and + as 1 << 16 | 0xFFFF = 131071.
    const SQInteger n = sqstd_rex_newnode(exp, OP_GREEDY);
    SQRexNode& g = exp->_nodes[n];
    g.left = atom;
    // Counts keep 16 bits each.
    g.right = static_cast<SQInteger>(((static_cast<SQUnsignedInteger>(p0) & 0xFFFF) << 16) |
                                     (static_cast<SQUnsignedInteger>(p1) & 0xFFFF));
    return n;
}

// One or more elements chained through next.
SQInteger sqstd_rex_sequence(SQRex* exp)
{
    SQInteger first = -1;
    SQInteger last = -1;
    for (;;)
    {
        bool quantified = false;
        const SQInteger n = sqstd_rex_element(exp, quantified);
        if (last == -1)
            first = n;
        else
            exp->_nodes[last].next = n;
        last = n;
        const SQChar c = *exp->_p;
        // A second * or + after a quantifier ends the sequence and is left unread, so a** fails in
        // sqstd_rex_compile as an unexpected character. Where no atom stands before them the same
        // signs are literals, as in a pattern that starts with *.
        if (c == 0 || c == ')' || c == '|' || (quantified && (c == '*' || c == '+')))
            return first;
    }
}

// An optional "^", a sequence, then optionally "|" and another list.
SQInteger sqstd_rex_list(SQRex* exp)
{
    SQInteger ret = -1;
    // "^" anchors only at the start of a list; anywhere else outside a class it is parsed as a
    // literal. In ^a|b it belongs to the first alternative alone.
    if (*exp->_p == '^')
    {
        exp->_p++;
        ret = sqstd_rex_newnode(exp, OP_BOL);
    }
    const SQInteger seq = sqstd_rex_sequence(exp);
    if (ret != -1)
        exp->_nodes[ret].next = seq;
    else
        ret = seq;
    if (*exp->_p == '|')
    {
        exp->_p++;
        const SQInteger alt = sqstd_rex_newnode(exp, OP_OR);
        exp->_nodes[alt].left = ret;
        // The right side is a whole list again, so a|b|c becomes a or (b or c) and the
        // alternatives are tried from left to right.
        const SQInteger right = sqstd_rex_list(exp);
        exp->_nodes[alt].right = right;
        ret = alt;
    }
    return ret;
}

// ----------------------------------------------------------------- matching

bool sqstd_rex_isspace(SQChar c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool sqstd_rex_matchcclass(SQInteger cclass, SQChar ch)
{
    // The C classification functions need a value from 0 to 255, which a negative char would
    // break. Their answers follow the process's locale, unlike sqstd_rex_isprint.
    const int c = static_cast<unsigned char>(ch);
    switch (cclass)
    {
        case 'a': return std::isalpha(c);
        case 'A': return !std::isalpha(c);
        case 'w': return std::isalnum(c) || c == '_';
        case 'W': return !std::isalnum(c) && c != '_';
        case 's': return std::isspace(c);
        case 'S': return !std::isspace(c);
        case 'd': return std::isdigit(c);
        case 'D': return !std::isdigit(c);
        case 'x': return std::isxdigit(c);
        case 'X': return !std::isxdigit(c);
        case 'c': return std::iscntrl(c);
        case 'C': return !std::iscntrl(c);
        case 'p': return std::ispunct(c);
        case 'P': return !std::ispunct(c);
        case 'l': return std::islower(c);
        case 'u': return std::isupper(c);
        default: return false;
    }
}

// Tells whether some member of the chain accepts ch. It knows nothing of negation;
// sqstd_rex_matchnode compares the answer with the node type for that.
bool sqstd_rex_matchclass(SQRex* exp, const SQRexNode* node, SQChar ch)
{
    const SQInteger c = static_cast<unsigned char>(ch);
    for (;;)
    {
        switch (node->type)
        {
            case OP_RANGE:
                if (c >= node->left && c <= node->right)
                    return true;
                break;
            case OP_CCLASS:
                if (sqstd_rex_matchcclass(node->left, ch))
                    return true;
                break;
            default:
                if (c == node->type)
                    return true;
                break;
        }
        if (node->next == -1)
            return false;
        node = &exp->_nodes[node->next];
    }
}

// Word boundary at str: defined by white space, with the byte at str and the
// byte after it inside the text.
bool sqstd_rex_wordboundary(SQRex* exp, const SQChar* str)
{
    // The end comes first because no byte may be read there. Taken together the tests give "ab cd"
    // boundaries at offsets 0, 1, 2 and 5.
    if (str == exp->_eol)
        return str != exp->_bol && !sqstd_rex_isspace(str[-1]);
    if (str == exp->_bol && !sqstd_rex_isspace(*str))
        return true;
    const bool here = sqstd_rex_isspace(*str);
    const bool after = str + 1 < exp->_eol && sqstd_rex_isspace(str[1]);
    return here != after;
}

// Matches one node at str and returns the position behind it, or null. next is not matched as part
// of the node; it only tells repetitions inside where they should stop.
const SQChar* sqstd_rex_matchnode(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next);

// Matches a chain of nodes in order; each node's continuation is the next one
// of the chain, the last one's is last_next.
const SQChar* sqstd_rex_matchchain(SQRex* exp, SQInteger first, const SQChar* str, const SQRexNode* last_next)
{
    const SQRexNode* n = &exp->_nodes[first];
    for (;;)
    {
        const SQRexNode* subnext = n->next != -1 ? &exp->_nodes[n->next] : last_next;
        // A failing node fails the chain at once; no earlier node is tried again with a different
        // length.
        str = sqstd_rex_matchnode(exp, n, str, subnext);
        if (!str || n->next == -1)
            return str;
        n = &exp->_nodes[n->next];
    }
}

bool sqstd_rex_countfits(SQInteger count, SQInteger p0, SQInteger p1)
{
    if (p1 == kUnbounded)
        return count >= p0;
    return count >= p0 && count <= p1;
}

// A repetition takes as many as it can, but stops as soon as its continuation
// can go on; it never gives back what it took.
const SQChar* sqstd_rex_matchgreedy(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next)
{
    const SQInteger p0 = (static_cast<SQUnsignedInteger>(node->right) >> 16) & 0xFFFF;
    const SQInteger p1 = node->right & 0xFFFF;
    // The stop node is the repetition's own successor, or the continuation handed down if it is
    // last in its chain.
    const SQRexNode* greedystop = node->next != -1 ? &exp->_nodes[node->next] : next;
    // A following repetition that may match nothing always "succeeds", so it
    // is no reason to stop.
    if (greedystop && greedystop->type == OP_GREEDY &&
        ((static_cast<SQUnsignedInteger>(greedystop->right) >> 16) & 0xFFFF) == 0)
        greedystop = nullptr;
    const SQRexNode* gnext = nullptr;
    if (greedystop)
    {
        if (greedystop->next != -1)
            gnext = &exp->_nodes[greedystop->next];
        else if (next && next->next != -1)
            gnext = &exp->_nodes[next->next];
    }
    SQInteger count = 0;
    const SQChar* good = str;
    const SQChar* cur = str;
    // The continuation is tried after each round, not before the first. For .*b on "abab" the dot
    // takes a, then b fits at offset 1 and the loop ends, so the pattern covers "ab". For the same
    // pattern on "bab" the dot takes the first b before b is looked for, and stops at offset 2.
    while (p1 == kUnbounded || count < p1)
    {
        const SQChar* reached = sqstd_rex_matchnode(exp, &exp->_nodes[node->left], cur, greedystop);
        if (!reached)
            break;
        count++;
        good = reached;
        if (reached == cur)
        {
            // An iteration that took nothing would repeat the same way for
            // ever: the count can reach whatever the bounds need.
            count = p1 == kUnbounded ? (count > p0 ? count : p0) : p1;
            break;
        }
        cur = reached;
        if (greedystop && sqstd_rex_matchnode(exp, greedystop, cur, gnext) && sqstd_rex_countfits(count, p0, p1))
            break;
        if (cur >= exp->_eol)
            break;
    }
    return sqstd_rex_countfits(count, p0, p1) ? good : nullptr;
}

const SQChar* sqstd_rex_matchgroup(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next)
{
    SQInteger capture = -1;
    // A group records its range only when its number is the next one due, so (ab)+ on "abab" keeps
    // the first round's range and later rounds run without recording. The counter moves on before
    // the contents run, which lets nested groups find their own number due.
    if (node->type == OP_EXPR && node->right == exp->_currsubexp)
    {
        capture = exp->_currsubexp++;
        exp->_matches[capture].begin = str;
    }
    const SQChar* reached = sqstd_rex_matchchain(exp, node->left, str, next);
    if (capture != -1)
    {
        if (reached)
            exp->_matches[capture].len = reached - exp->_matches[capture].begin;
        else
        {
            exp->_matches[capture].begin = nullptr;
            exp->_matches[capture].len = 0;
        }
    }
    return reached;
}

const SQChar* sqstd_rex_matchnode(SQRex* exp, const SQRexNode* node, const SQChar* str, const SQRexNode* next)
{
    switch (node->type)
    {
        case OP_GREEDY: return sqstd_rex_matchgreedy(exp, node, str, next);
        case OP_OR:
        {
            // The first alternative that fits wins, even if the other would reach further: a|ab on
            // "ab" takes just a, so a match of the whole text fails. With no continuation passed,
            // a repetition at the end of an alternative takes all it can.
            if (const SQChar* r = sqstd_rex_matchchain(exp, node->left, str, nullptr))
                return r;
            return sqstd_rex_matchchain(exp, node->right, str, nullptr);
        }
        case OP_EXPR:
        case OP_NOCAPEXPR: return sqstd_rex_matchgroup(exp, node, str, next);
        // These nodes take no byte and return str itself. They are handled above the end-of-text
        // test below, as they can hold at the end.
        case OP_EOL: return str == exp->_eol ? str : nullptr;
        case OP_BOL: return str == exp->_bol ? str : nullptr;
        case OP_WB:
        {
            const bool boundary = sqstd_rex_wordboundary(exp, str);
            return (node->left == 'b') == boundary ? str : nullptr;
        }
        default: break;
    }
    // Every other node consumes one byte.
    if (str >= exp->_eol)
        return nullptr;
    switch (node->type)
    {
        case OP_DOT: return str + 1;
        case OP_CLASS:
        case OP_NCLASS:
            // For OP_NCLASS the byte is taken when no member fits, so [^a] still needs a byte and
            // fails at the end of the text.
            return sqstd_rex_matchclass(exp, &exp->_nodes[node->left], *str) == (node->type == OP_CLASS) ? str + 1
                                                                                                         : nullptr;
        case OP_CCLASS: return sqstd_rex_matchcclass(node->left, *str) ? str + 1 : nullptr;
        default: return static_cast<unsigned char>(*str) == node->type ? str + 1 : nullptr;
    }
}

void sqstd_rex_clearmatches(SQRex* exp) { std::memset(exp->_matches, 0, exp->_nsubexpr * sizeof(SQRexMatch)); }

// Also runs for a pattern that failed to compile, where _matches is still null. The sizes given
// back must be those allocated, so _nallocated and _nsubexpr must not change in between.
void sqstd_rex_release(SQRex* exp)
{
    if (exp->_nodes)
        sq_free(exp->_nodes, exp->_nallocated * sizeof(SQRexNode));
    if (exp->_matches)
        sq_free(exp->_matches, exp->_nsubexpr * sizeof(SQRexMatch));
    sq_free(exp, sizeof(SQRex));
}
} // namespace

SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error)
{
    SQRex* exp = static_cast<SQRex*>(sq_malloc(sizeof(SQRex)));
    exp->_eol = exp->_bol = nullptr;
    exp->_p = pattern;
    const SQInteger size = static_cast<SQInteger>(std::strlen(pattern));
    exp->_nallocated = size > 0 ? size : 1;
    exp->_nodes = static_cast<SQRexNode*>(sq_malloc(exp->_nallocated * sizeof(SQRexNode)));
    exp->_nsize = 0;
    exp->_nsubexpr = 0;
    exp->_matches = nullptr;
    exp->_currsubexp = 0;
    exp->_error = error;
    try
    {
        // The whole pattern is itself a capturing group, number 0, which is why _nsubexpr is at
        // least 1 afterwards.
        exp->_first = sqstd_rex_newnode(exp, OP_EXPR);
        const SQInteger contents = sqstd_rex_list(exp);
        exp->_nodes[exp->_first].left = contents;
        if (*exp->_p)
            sqstd_rex_error(exp, "unexpected character");
    }
    catch (const SQRexCompileError&)
    {
        sqstd_rex_release(exp);
        return nullptr;
    }
    // Allocated after parsing, when the number of groups is known. The pattern pointer is dropped
    // below, so the caller may free its text.
    exp->_matches = static_cast<SQRexMatch*>(sq_malloc(exp->_nsubexpr * sizeof(SQRexMatch)));
    sqstd_rex_clearmatches(exp);
    exp->_p = nullptr;
    return exp;
}

void sqstd_rex_free(SQRex* exp)
{
    if (exp)
        sqstd_rex_release(exp);
}

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text)
{
    exp->_bol = text;
    exp->_eol = text + std::strlen(text);
    exp->_currsubexp = 0;
    sqstd_rex_clearmatches(exp);
    const SQChar* res = sqstd_rex_matchnode(exp, &exp->_nodes[exp->_first], text, nullptr);
    // The pattern has to reach the very end: b on "abc" fails here, while sqstd_rex_search finds
    // it.
    return res && res == exp->_eol ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end, const SQChar** out_begin,
                             const SQChar** out_end)
{
    // Nothing is tried on an empty range, so even a* finds nothing in an empty text.
    if (text_begin >= text_end)
        return SQFalse;
    exp->_bol = text_begin;
    exp->_eol = text_end;
    sqstd_rex_clearmatches(exp);
    for (const SQChar* cur = text_begin; cur < text_end; cur++)
    {
        exp->_currsubexp = 0;
        if (const SQChar* res = sqstd_rex_matchnode(exp, &exp->_nodes[exp->_first], cur, nullptr))
        {
            if (out_begin)
                *out_begin = cur;
            if (out_end)
                *out_end = res;
            return SQTrue;
        }
    }
    return SQFalse;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end)
{
    return sqstd_rex_searchrange(exp, text, text + std::strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex* exp) { return exp->_nsubexpr; }

SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp)
{
    if (n < 0 || n >= exp->_nsubexpr)
        return SQFalse;
    *subexp = exp->_matches[n];
    return SQTrue;
}

// ------------------------------------------------------- the regexp class

namespace
{
// Tags the class, so that the methods take a compiled pattern only from an
// instance of `regexp` (or of a class derived from it).
const int kRegexpTypeTag = 0;
SQUserPointer RegexpTypeTag() { return const_cast<int*>(&kRegexpTypeTag); }

// The compiled pattern of `this`, or null with the error thrown.
SQRex* _rex_this(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (sq_getinstanceup(v, 1, &p, RegexpTypeTag()) < 0)
        return nullptr;
    if (!p)
        sq_throwerror(v, "invalid regexp");
    return static_cast<SQRex*>(p);
}

SQInteger _rexobj_releasehook(SQUserPointer p, SQInteger)
{
    sqstd_rex_free(static_cast<SQRex*>(p));
    return 1;
}

// The search of search and capture: `this`'s pattern over the text (argument
// 2) from the optional start offset (argument 3). Returns 1 on a match, 0 when
// there is none or the offset lies outside the text, SQ_ERROR when `this` is
// no regexp.
SQInteger _rex_searchargs(HSQUIRRELVM v, SQRex*& rex, const SQChar*& text, const SQChar** begin, const SQChar** end)
{
    rex = _rex_this(v);
    if (!rex)
        return SQ_ERROR;
    sq_getstring(v, 2, &text);
    SQInteger start = 0;
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &start);
    if (start < 0 || start > sq_getsize(v, 2))
        return 0;
    // The search begins at text + start and takes that as the beginning of the text, so "^"
    // matches at the offset. An offset equal to the size passes the check but leaves an empty
    // range and gives no match.
    return sqstd_rex_search(rex, text + start, begin, end) ? 1 : 0;
}

// end lies one past the last byte: b+ on "abbc" gives begin 1 and end 3. Each sq_newslot takes off
// key and value, so the table is on top again.
void _rex_pushrange(HSQUIRRELVM v, SQInteger begin, SQInteger end)
{
    sq_newtable(v);
    sq_pushstring(v, "begin", -1);
    sq_pushinteger(v, begin);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "end", -1);
    sq_pushinteger(v, end);
    sq_newslot(v, -3, SQFalse);
}

SQInteger _regexp_constructor(HSQUIRRELVM v)
{
    const SQChar* pattern = nullptr;
    sq_getstring(v, 2, &pattern);
    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern, &error);
    if (!rex)
        return sq_throwerror(v, error);
    sq_setinstanceup(v, 1, rex);
    sq_setreleasehook(v, 1, _rexobj_releasehook);
    return 0;
}

SQInteger _regexp_search(HSQUIRRELVM v)
{
    SQRex* rex = nullptr;
    const SQChar* text = nullptr;
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    const SQInteger found = _rex_searchargs(v, rex, text, &begin, &end);
    // Covers both no match, where 0 tells the VM that no value is returned, and SQ_ERROR.
    if (found <= 0)
        return found;
    _rex_pushrange(v, begin - text, end - text);
    return 1;
}

SQInteger _regexp_match(HSQUIRRELVM v)
{
    SQRex* rex = _rex_this(v);
    if (!rex)
        return SQ_ERROR;
    const SQChar* text = nullptr;
    sq_getstring(v, 2, &text);
    sq_pushbool(v, sqstd_rex_match(rex, text));
    return 1;
}

SQInteger _regexp_capture(HSQUIRRELVM v)
{
    SQRex* rex = nullptr;
    const SQChar* text = nullptr;
    const SQInteger found = _rex_searchargs(v, rex, text, nullptr, nullptr);
    if (found <= 0)
        return found;
    // The ranges still lie in rex from the search above and have to be read before the same regexp
    // is used again.
    const SQInteger count = sqstd_rex_getsubexpcount(rex);
    sq_newarray(v, 0);
    for (SQInteger n = 0; n < count; n++)
    {
        SQRexMatch m = {nullptr, 0};
        sqstd_rex_getsubexp(rex, n, &m);
        // A group that took no part has a null begin, so the test also keeps the pointer
        // arithmetic off it; an empty capture likewise shows as 0 and 0.
        if (m.len > 0)
            _rex_pushrange(v, m.begin - text, m.begin - text + m.len);
        else
            _rex_pushrange(v, 0, 0);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger _regexp_subexpcount(HSQUIRRELVM v)
{
    SQRex* rex = _rex_this(v);
    if (!rex)
        return SQ_ERROR;
    // Group 0 is counted, so (a)(b) gives 3.
    sq_pushinteger(v, sqstd_rex_getsubexpcount(rex));
    return 1;
}

SQInteger _regexp__typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    return 1;
}

struct SRegexpMethod
{
    const SQChar* name;
    SQNativeFunction f;
    SQInteger nparamscheck;
    const SQChar* typemask;
};

// The loop in sqstd_register_regexpclass goes over the whole array, so no closing null row is
// needed. -2 leaves the start offset of search and capture optional.
const SRegexpMethod kRegexpMethods[] = {
    {"constructor", _regexp_constructor, 2, ".s"},
    {"search", _regexp_search, -2, "xsn"},
    {"match", _regexp_match, 2, "xs"},
    {"capture", _regexp_capture, -2, "xsn"},
    {"subexpcount", _regexp_subexpcount, 1, "x"},
    {"_typeof", _regexp__typeof, 1, "x"},
};
} // namespace

SQRESULT sqstd_register_regexpclass(HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    sq_pushstring(v, "regexp", -1);
    if (sq_newclass(v, SQFalse) < 0 || sq_settypetag(v, -1, RegexpTypeTag()) < 0)
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    for (const SRegexpMethod& m : kRegexpMethods)
    {
        sq_pushstring(v, m.name, -1);
        sq_newclosure(v, m.f, 0);
        sq_setnativeclosurename(v, -1, m.name);
        sq_setparamscheck(v, m.nparamscheck, m.typemask);
        sq_newslot(v, -3, SQFalse);
    }
    const SQRESULT result = sq_newslot(v, -3, SQFalse);
    sq_settop(v, top);
    return result;
}
