#pragma once
// Modal message boxes that report trouble to the user: the error box of the
// memory layer and the warning box of the log. They depend on nothing but
// SDL2, so the lowest layers can use them before the log exists; SDL is
// loaded when the first box is shown. Where no box can be shown (no display:
// tests, CI; SDL missing) the text goes to standard error.

int GErrorSystem_ShowError(const char* text);
int DoWarning(const char* file, unsigned line, const char* text);

// Nothing to do on this platform.
void GDoError(const char* file, unsigned line, const char* text);
void GDoError(const char* text);
void GErrorSystem_SetLevelName(const char* levelName, const char* extra);
void GErrorSystem_SetWindowHandle(void* window);
