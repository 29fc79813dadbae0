#pragma once
// TexturesReport: the developer's report of the data folder's textures
// against their thumbnails ("tex_report"). It first opens and at once
// releases every mesh (*.qzm) and skinned mesh (*.hkt) under the resource
// folders, then compares the base names of the texture files (*.dds, *.png,
// *.jpg) under the texture folders with those of the thumbnails (*.thumb)
// under the data folder's "thumbs", exactly, letter case included. It writes
// two files into the working folder, one entry a line, sorted ignoring case:
//   textures_unused.txt   "\name." for every texture file without a thumbnail
//   textures_missing.txt  "name" for every thumbnail without a texture file
// Both are written on every run, empty when there is nothing to list. The
// progress goes to the log.
//
// resourcesPaths: folders under the data folder, separated by commas.
// texturesPaths: folders under the data folder's "textures", separated by
// commas; the empty text scans the whole textures folder.
// A folder that is absolute or has a ".." component is skipped with a
// warning; an output file that cannot be created is logged as an error.
//
// Threads: the calling thread, which it blocks until the files are written.

#include "core/base/String.h"

void TexturesReport(const String& resourcesPaths, const String& texturesPaths);
