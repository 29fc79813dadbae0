#pragma once
// The skinned mesh import as the data build runs it: a mesh's kit file
// "<path>.hkt" becomes the engine's three files, the skin "<path>.qzs", the
// decal data "<path>.qzd" and, written last, the skin meta "<path>.qzsm"
// (the layout CAnimSkinnedMeshRes reads; its reserved fields are zero).
// skinimport is its command.
//
// Failure: ImportSkinnedMesh names the first step that failed; the files of
// the earlier steps stay, no meta is written after a failure, and stale
// files of an earlier run are removed first. WriteMeta refuses (false, the
// sink possibly written in part) a text longer than the reader reads back.
//
// Thread-safety: the import uses GHavokRes and the global file system: one
// thread at a time.

#include "core/base/ByteStream.h"
#include "core/base/Path.h"
#include "engine/resource/SkinnedMeshRes.h"

namespace SkinImport
{
enum class EResult
{
    Written,
    NotImported,  // no kit file, no scene, no mesh binding, or an index buffer refused
    SkinFailed,   // the skin file could not be written
    DecalsFailed, // no decal data (too many bones, a foreign dominant bone) or no file
    MetaFailed    // the meta could not be written
};

// The meta of the mesh's CPU data in the reader's layout.
bool WriteMeta(const CAnimSkinnedMeshRes& mesh, IByteSink& sink);

// Imports the kit scene of the mesh at path (without extension) and writes
// its three files.
EResult ImportSkinnedMesh(const CPath& path);

// A short text for a result.
const char* ResultText(EResult result);
} // namespace SkinImport
