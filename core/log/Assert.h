#pragma once
// Assertions and warnings. Both are logged and never stop the program; a
// warning then shows the warning box (MessageBox.h), which blocks the calling
// thread until it is closed (where no display exists it goes to standard
// error and returns at once).

// Logs "ASSERT! file(line): text" as an error; returns true.
bool GDoAssert(const char* file, unsigned line, const char* text);

// Logs "WARNING! file(line): text" as a warning, then shows the warning box.
void GDoWarning(const char* file, unsigned line, const char* text);
// Logs "WARNING! text" as a warning, then shows the warning box.
void GDoWarning(const char* text);
