#pragma once
// RUtils::GetThumbPath: the thumbnail file of a texture, a small version of
// it that the loader reads first: the data folder, "\thumbs\", the texture's
// file name without folder and extension, ".thumb".
//
// Thread-safety: no state; any thread.

namespace RUtils
{
// Writes the thumbnail path of path into out (size bytes with the
// terminator). False, out untouched, when path has no folder separator or no
// '.', or when the result does not fit.
bool GetThumbPath(char* out, unsigned size, const char* path);
} // namespace RUtils
