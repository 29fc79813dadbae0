#ifndef HLSLCC_BSTRLIB_H
#define HLSLCC_BSTRLIB_H
/* Length-counted byte strings in which the translator builds its text.
 *
 * A byte string is valid when its data is not null, its length is at least 0,
 * its capacity above 0 and at least its length; every operation refuses an
 * invalid one. Every operation leaves the capacity above the length and a zero
 * byte after the content (the content itself may hold zero bytes).
 *
 * Results: operations that change a byte string return 0, or -1 on failure
 * (the target unchanged when the failure is found before writing); operations
 * that make a new byte string return it or null; searches return a position
 * or -1; comparisons return their result, or SHRT_MIN for an invalid argument.
 * All memory comes from the translator's allocation hooks. */

#include <limits.h>
#include <stdarg.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct ByteString
    {
        int capacity;
        int length;
        unsigned char* data;
    } ByteString;

#define BSTR_ERR (-1)
#define BSTR_OK (0)

    /* Room. balloc grows to at least n bytes by the growth rule (n below 8 becomes
 * 8, otherwise the next power of two above n); ballocmin sets the capacity to
 * exactly max(n, length + 1). */
    int balloc(ByteString* b, int n);
    int ballocmin(ByteString* b, int n);

    /* Creation. */
    ByteString* bfromcstr(const char* text);
    ByteString* bfromcstralloc(int minCapacity, const char* text);
    ByteString* blk2bstr(const void* block, int length);
    ByteString* bstrcpy(const ByteString* b);
    ByteString* bmidstr(const ByteString* b, int left, int length);

    /* Conversion and release. bstr2cstr makes a C text in which every zero byte
 * of the content is replaced by z; bcstrfree releases such a text. */
    char* bstr2cstr(const ByteString* b, char z);
    int bcstrfree(char* text);
    int bdestroy(ByteString* b);

    /* Appending; the source may be the target itself or lie inside it. */
    int bconcat(ByteString* b, const ByteString* source);
    int bconchar(ByteString* b, char c);
    int bcatcstr(ByteString* b, const char* text);
    int bcatblk(ByteString* b, const void* block, int length);
    int btrunc(ByteString* b, int length);

    /* printf-style formatting into a new byte string, appended to one, or at most
 * n bytes appended from a va_list (a negative result is minus the size to
 * retry with, and b keeps its old content). */
    ByteString* bformat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    int bformata(ByteString* b, const char* format, ...) __attribute__((format(printf, 2, 3)));
    int bvcformata(ByteString* b, int n, const char* format, va_list arguments);

    /* How many allocations of byte-string operations have failed on the
 * calling thread; comparing the count before and after a run of appends
 * tells whether every one of them held. */
    int bAllocationFailures(void);

    /* Comparison and search. */
    int biseq(const ByteString* a, const ByteString* b);
    int bstrcmp(const ByteString* a, const ByteString* b);
    int binstr(const ByteString* haystack, int position, const ByteString* needle);

#ifdef __cplusplus
}
#endif

#endif
