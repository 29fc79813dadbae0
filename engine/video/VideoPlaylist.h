#pragma once
// The files of a play request: one video, or the videos of a ".lst"
// playlist (section "Main", key "Files": names in one pair of double quotes,
// separated by commas), each normalised to an ".ogv" name with backslash
// separators.

#include "core/base/DynArray.h"
#include "core/base/String.h"

// Appends the files that name gives (itself, unless it contains ".lst" and
// singleFile is false; a playlist that cannot be read gives none), then
// normalises every entry of files: ".bik" becomes ".ogv" unless the entry
// holds ".ogv", and "/" becomes "\". Names are kept untrimmed.
void GetVideoFiles(String name, TDynArray<String>& files, bool singleFile);
