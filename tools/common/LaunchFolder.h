#pragma once
// The folder a command-line tool was started in. The file system makes the
// program's folder the current one while it is built, so command-line paths
// are resolved against this folder, read before that. Written once during
// static initialisation, then only read.

#include <filesystem>

// The launch folder joined with a command-line path, normalised.
std::filesystem::path FromLaunchFolder(const char* path);
// The launch folder's text; empty when it could not be read.
const char* LaunchFolder();
