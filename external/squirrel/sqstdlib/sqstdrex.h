// Regular expressions of the script standard library: a pattern compiles once
// into a small node graph that a recursive matcher walks without backtracking.
// Texts are byte strings; a character is one byte.
#pragma once

#include "external/squirrel/include/squirrel.h"

struct SQRex;

// One capture: where it starts in the matched text and how many bytes it has.
// An unset capture has a null begin and length 0.
struct tagSQRexMatch
{
    const SQChar* begin;
    SQInteger len;
};
typedef tagSQRexMatch SQRexMatch;

// Compiles pattern; on failure returns null and stores the message through
// error (when error is not null).
SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error);
// Frees a compiled pattern; null is allowed.
void sqstd_rex_free(SQRex* exp);
// True when the whole zero-terminated text matches.
SQBool sqstd_rex_match(SQRex* exp, const SQChar* text);
// Finds the first match in the zero-terminated text; begin and end may be null.
SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end);
// The same over the bytes [text_begin, text_end).
SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end, const SQChar** out_begin,
                             const SQChar** out_end);
// Number of capture slots: 1 (the whole pattern) + the number of capturing groups.
SQInteger sqstd_rex_getsubexpcount(SQRex* exp);
// Capture slot n of the last match; false for n outside 0 .. count - 1.
SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp);

// Creates the script class `regexp` (no base class) in the table on the stack
// top, for the string library's registration; the stack is left as it was.
// Its methods: constructor(pattern), search(text [, start]), match(text),
// capture(text [, start]), subexpcount() and _typeof().
SQRESULT sqstd_register_regexpclass(HSQUIRRELVM v);
