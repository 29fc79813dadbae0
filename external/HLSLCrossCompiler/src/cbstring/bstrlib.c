/* Byte strings. Invariant: a valid byte string has data, 0 <= length <
 * capacity, and data[length] == 0; every operation that fails before writing
 * leaves its target as it was. */
#include "external/HLSLCrossCompiler/src/cbstring/bstrlib.h"

#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <stdio.h>
#include <string.h>

/* Failed allocations of this thread's byte-string operations. */
static _Thread_local int allocationFailures;

/* The count only ever rises, so a caller takes it before a run of appends and compares afterwards;
   a nonzero value by itself may stem from earlier work on the same thread. */
int bAllocationFailures(void) { return allocationFailures; }

/* Returns BSTR_ERR so that operations with an int result can return this call directly; those that
   make a string call it and then return null. Refusals for bad arguments or too great a length do
   not pass through here and are not counted. */
static int AllocationFailed(void)
{
    allocationFailures++;
    return BSTR_ERR;
}

/* A capacity equal to the length is accepted here, although the operations themselves leave room
   for the terminator. Null fails too, so the result of a failed creation can be handed to any
   operation and is refused. */
static int IsValid(const ByteString* b)
{
    return b != NULL && b->data != NULL && b->length >= 0 && b->capacity > 0 && b->capacity >= b->length;
}

/* The growth rule: below 8 becomes 8, otherwise the smallest power of two
 * above n, or n itself where that power does not fit an int. */
static int SnapUpSize(int n)
{
    if (n < 8)
        return 8;
    unsigned int power = 8;
    /* The test is <=, so an exact power of two moves on to the next one: 8 gives 16, 20 gives 32. */
    while (power <= (unsigned int)n)
    {
        /* Doubling 2^30 would no longer fit an int, so from n = 2^30 upwards the size is n itself. */
        if (power > (unsigned int)INT_MAX / 2)
            return n;
        power <<= 1;
    }
    return (int)power;
}

int balloc(ByteString* b, int n)
{
    if (!IsValid(b) || n <= 0)
        return BSTR_ERR;
    /* Room counts as enough only when the capacity is above n; a request equal to the capacity
       still grows the buffer. */
    if (n < b->capacity)
        return BSTR_OK;
    int size = SnapUpSize(n);
    unsigned char* grown = NULL;
    /* A mostly empty buffer is copied into a fresh block rather than
     * reallocated, so the unused tail is not copied along. */
    if (7 * (long long)b->capacity >= 8 * (long long)b->length)
    {
        /* A failed malloc here is not yet an error: grown stays null, the old buffer is still
           intact, and the realloc path below gets its turn. */
        grown = (unsigned char*)hlslcc_malloc((size_t)size);
        if (grown != NULL)
        {
            memcpy(grown, b->data, (size_t)b->length);
            hlslcc_free(b->data);
        }
    }
    if (grown == NULL)
    {
        grown = (unsigned char*)hlslcc_realloc(b->data, (size_t)size);
        if (grown == NULL)
        {
            /* The rounded size was refused, so the bare n is tried before giving up. Only this
               last refusal is counted as an allocation failure, and b still owns its old buffer. */
            size = n;
            grown = (unsigned char*)hlslcc_realloc(b->data, (size_t)size);
            if (grown == NULL)
                return AllocationFailed();
        }
    }
    b->data = grown;
    b->capacity = size;
    b->data[b->length] = 0;
    return BSTR_OK;
}

/* Unlike balloc this can also shrink the buffer, and it applies no rounding. */
int ballocmin(ByteString* b, int n)
{
    if (!IsValid(b) || n <= 0)
        return BSTR_ERR;
    /* The content and its terminator are never cut: with length 5 a request for 3 becomes 6. */
    if (n <= b->length)
        n = b->length + 1;
    unsigned char* data = (unsigned char*)hlslcc_realloc(b->data, (size_t)n);
    if (data == NULL)
        return AllocationFailed();
    b->data = data;
    b->capacity = n;
    b->data[b->length] = 0;
    return BSTR_OK;
}

/* A new byte string of the given content with room for at least minCapacity. */
static ByteString* NewByteString(const void* block, int length, int minCapacity)
{
    /* A negative length is how CTextLength reports a text too long for an int, so its callers pass
       the result on unchecked. INT_MAX is refused because length + 1 below would overflow. */
    if (length < 0 || length == INT_MAX)
        return NULL;
    int capacity = SnapUpSize(length + 1 > minCapacity ? length + 1 : minCapacity);
    ByteString* b = (ByteString*)hlslcc_malloc(sizeof(ByteString));
    if (b == NULL)
    {
        AllocationFailed();
        return NULL;
    }
    b->data = (unsigned char*)hlslcc_malloc((size_t)capacity);
    if (b->data == NULL)
    {
        AllocationFailed();
        /* The header was already allocated and would leak if only null were returned. */
        hlslcc_free(b);
        return NULL;
    }
    b->capacity = capacity;
    b->length = length;
    /* A block may be null when length is 0, as FormatNew passes it, and memcpy must not be given a
       null pointer. */
    if (length > 0)
        memcpy(b->data, block, (size_t)length);
    b->data[length] = 0;
    return b;
}

/* Gives -1 for a text whose length does not fit below INT_MAX; NewByteString and bcatcstr turn
   that into a failure. */
static int CTextLength(const char* text)
{
    size_t length = strlen(text);
    return length >= (size_t)INT_MAX ? -1 : (int)length;
}

ByteString* bfromcstr(const char* text)
{
    if (text == NULL)
        return NULL;
    return NewByteString(text, CTextLength(text), 0);
}

ByteString* bfromcstralloc(int minCapacity, const char* text)
{
    if (text == NULL || minCapacity < 0)
        return NULL;
    return NewByteString(text, CTextLength(text), minCapacity);
}

ByteString* blk2bstr(const void* block, int length)
{
    if (length < 0 || (block == NULL && length > 0))
        return NULL;
    return NewByteString(block, length, 0);
}

ByteString* bstrcpy(const ByteString* b)
{
    if (!IsValid(b))
        return NULL;
    return NewByteString(b->data, b->length, 0);
}

/* Out-of-range arguments are clamped, not refused, so a valid b yields a possibly empty string
   unless memory runs out. */
ByteString* bmidstr(const ByteString* b, int left, int length)
{
    if (!IsValid(b))
        return NULL;
    if (left < 0)
    {
        /* The part before the start is taken off the length: left -2 with length 5 becomes left 0
           with length 3. */
        length = length + left < 0 ? 0 : length + left;
        left = 0;
    }
    if (left > b->length)
        left = b->length;
    /* With 10 bytes of content, left 8 and length 5 leave 2 bytes. A left at the end leaves 0. */
    if (length > b->length - left)
        length = b->length - left;
    if (length < 0)
        length = 0;
    return NewByteString(b->data + left, length, 0);
}

char* bstr2cstr(const ByteString* b, char z)
{
    if (!IsValid(b))
        return NULL;
    char* text = (char*)hlslcc_malloc((size_t)b->length + 1);
    if (text == NULL)
    {
        AllocationFailed();
        return NULL;
    }
    /* Without the replacement a zero byte inside the content would end the C text early for
       whoever reads it; passing 0 as z keeps that effect. */
    for (int i = 0; i < b->length; i++)
        text[i] = b->data[i] == 0 ? z : (char)b->data[i];
    text[b->length] = 0;
    return text;
}

int bcstrfree(char* text)
{
    if (text != NULL)
        hlslcc_free(text);
    return BSTR_OK;
}

/* Frees both the content and the header, so b must come from one of the creating operations here.
   An invalid string is refused with nothing freed. */
int bdestroy(ByteString* b)
{
    if (!IsValid(b))
        return BSTR_ERR;
    hlslcc_free(b->data);
    b->data = NULL;
    b->capacity = -1;
    b->length = -1;
    hlslcc_free(b);
    return BSTR_OK;
}

int bcatblk(ByteString* b, const void* block, int length)
{
    if (!IsValid(b) || length < 0 || (block == NULL && length > 0))
        return BSTR_ERR;
    if (length == 0)
        return BSTR_OK;
    /* Written as a subtraction so that the sum length + length + 1 used for growing cannot
       overflow an int. */
    if (length >= INT_MAX - b->length)
        return BSTR_ERR;
    const unsigned char* source = (const unsigned char*)block;
    /* The block may lie inside the target, which growing moves. */
    ptrdiff_t inside = -1;
    if (source >= b->data && source < b->data + b->capacity)
        inside = source - b->data;
    if (balloc(b, b->length + length + 1) != BSTR_OK)
        return BSTR_ERR;
    /* Growing may have freed the old buffer, so the source is found again by its offset in the new
       one. Appending "abc" to itself has offset 0 and length 3, and copies bytes 0 to 2 to bytes 3
       to 5. */
    if (inside >= 0)
        source = b->data + inside;
    memmove(b->data + b->length, source, (size_t)length);
    b->length += length;
    b->data[b->length] = 0;
    return BSTR_OK;
}

int bconcat(ByteString* b, const ByteString* source)
{
    if (!IsValid(b) || !IsValid(source))
        return BSTR_ERR;
    /* The length is passed by value before anything is appended, so b and source may be the same
       string. */
    return bcatblk(b, source->data, source->length);
}

/* A zero c is appended as content and counted in the length. */
int bconchar(ByteString* b, char c) { return bcatblk(b, &c, 1); }

int bcatcstr(ByteString* b, const char* text)
{
    if (!IsValid(b) || text == NULL)
        return BSTR_ERR;
    /* What fits in the room already there is copied first, so a failed growth
     * still leaves that part appended. */
    int i = b->length;
    /* The last byte of the capacity is kept for the terminator. With capacity 8 and length 5,
       appending "wxyz" places "wx" here; the remaining "yz" goes through bcatblk, which grows the
       buffer to 16. */
    while (i < b->capacity - 1 && *text != 0)
        b->data[i++] = (unsigned char)*text++;
    b->data[i] = 0;
    b->length = i;
    if (*text == 0)
        return BSTR_OK;
    int rest = CTextLength(text);
    return rest < 0 ? BSTR_ERR : bcatblk(b, text, rest);
}

/* Only shortens: a length at or above the present one succeeds without change, and the capacity
   stays as it is. */
int btrunc(ByteString* b, int length)
{
    if (!IsValid(b) || length < 0)
        return BSTR_ERR;
    if (length < b->length)
    {
        b->length = length;
        b->data[length] = 0;
    }
    return BSTR_OK;
}

/* Formats into a new byte string: a trial size from the format's length,
 * grown to what vsnprintf reports (or doubled) until the text fits. */
static ByteString* FormatNew(const char* format, va_list arguments)
{
    int textLength = CTextLength(format);
    if (textLength < 0)
        return NULL;
    int size = textLength > INT_MAX / 2 ? INT_MAX - 2 : 2 * textLength;
    if (size < 16)
        size = 16;
    for (;;)
    {
        ByteString* b = NewByteString(NULL, 0, size + 2);
        if (b == NULL)
            return NULL;
        /* vsnprintf uses up the va_list it is given, and the loop may format several times, so
           each pass works on its own copy. */
        va_list copy;
        va_copy(copy, arguments);
        int reported = vsnprintf((char*)b->data, (size_t)size + 1, format, copy);
        va_end(copy);
        b->data[size] = 0;
        b->length = (int)strlen((const char*)b->data);
        /* The text must be shorter than size to be accepted, so one that exactly fills it goes
           round again. A 40-byte text with a trial size of 16 sets size to 40, fills that, doubles
           to 80 and is then returned. */
        if (b->length < size)
            return b;
        bdestroy(b);
        if (reported > size)
            size = reported;
        else if (size >= INT_MAX / 2 - 2)
            return NULL;
        else
            size += size;
        if (size >= INT_MAX - 2)
            return NULL;
    }
}

ByteString* bformat(const char* format, ...)
{
    if (format == NULL)
        return NULL;
    va_list arguments;
    va_start(arguments, format);
    ByteString* b = FormatNew(format, arguments);
    va_end(arguments);
    return b;
}

int bformata(ByteString* b, const char* format, ...)
{
    if (!IsValid(b) || format == NULL)
        return BSTR_ERR;
    va_list arguments;
    va_start(arguments, format);
    ByteString* text = FormatNew(format, arguments);
    va_end(arguments);
    if (text == NULL)
        return BSTR_ERR;
    /* The text was formatted into a string of its own, so the arguments may point into b, and a
       failed append leaves b with its old content. */
    int result = bconcat(b, text);
    bdestroy(text);
    return result;
}

/* Makes a single attempt and leaves retrying to the caller, who needs a fresh va_list for it
   because vsnprintf has used up this one. */
int bvcformata(ByteString* b, int n, const char* format, va_list arguments)
{
    if (!IsValid(b) || format == NULL || n <= 0 || n >= INT_MAX - 2 - b->length)
        return BSTR_ERR;
    if (balloc(b, b->length + n + 2) != BSTR_OK)
        return BSTR_ERR;
    char* end = (char*)b->data + b->length;
    int reported = vsnprintf(end, (size_t)n + 1, format, arguments);
    end[n] = 0;
    if (reported >= 0 && reported <= n)
    {
        b->length += (int)strlen(end);
        return BSTR_OK;
    }
    /* Puts the terminator back at the old length, which was never changed, so b reads as before. */
    end[0] = 0;
    /* With n = 10, a reported length of 25 returns -25; a negative report gives no size, so n is
       doubled and -20 is returned. */
    int retry = reported > n ? reported : (n > INT_MAX / 2 ? INT_MAX : 2 * n);
    return retry < 2 ? -2 : -retry;
}

/* Gives 1 for equal, 0 for different and -1 for an invalid argument. Since -1 also counts as true
   in C, compare with 1 where an argument may be null. */
int biseq(const ByteString* a, const ByteString* b)
{
    if (!IsValid(a) || !IsValid(b))
        return BSTR_ERR;
    if (a->length != b->length)
        return 0;
    return memcmp(a->data, b->data, (size_t)a->length) == 0;
}

int bstrcmp(const ByteString* a, const ByteString* b)
{
    if (!IsValid(a) || !IsValid(b))
        return SHRT_MIN;
    int shorter = a->length < b->length ? a->length : b->length;
    for (int i = 0; i < shorter; i++)
        if (a->data[i] != b->data[i])
            return (int)a->data[i] - (int)b->data[i];
    if (a->length == b->length)
        return 0;
    /* When one string begins with the other, the shorter sorts first: "ab" against "abc" gives -1. */
    return a->length < b->length ? -1 : 1;
}

int binstr(const ByteString* haystack, int position, const ByteString* needle)
{
    if (!IsValid(haystack) || !IsValid(needle) || position < 0 || position > haystack->length)
        return BSTR_ERR;
    /* Negative when the needle is longer than the haystack, and then the loop does not run. An
       empty needle matches at position itself, even at the very end. */
    int last = haystack->length - needle->length;
    for (int i = position; i <= last; i++)
        if (memcmp(haystack->data + i, needle->data, (size_t)needle->length) == 0)
            return i;
    return BSTR_ERR;
}
