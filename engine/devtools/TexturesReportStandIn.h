#pragma once
// Stand-in for the developer tools' report of unused and missing textures
// until the tools are built: the "tex_report" command calls it under its real
// name and nothing is reported. The developer tools replace this file.

#include "core/base/String.h"

inline void TexturesReport(const String& /*resourcesPath*/, const String& /*texturesPath*/) {}
