#pragma once
// Creating the folders that a path names before its last component: the
// missing parents of a file about to be written, or of a folder about to be
// made.

// Walks the path and, at each '/' or '\', creates the folder named by the text
// before it (QZSys::CreateDirectory, which succeeds for a folder that exists
// already), outermost first. An empty prefix (a leading separator) and a drive
// prefix ("c:") are skipped. False at the first folder that cannot be made;
// the folders made before it stay.
bool CreateParentDirectories(const char* path);
