#pragma once
// The key-value data converters that turn a quoted resource name into a
// texture (type 8) or shader (type 9) resource: the target is the caller's
// resource pointer, which receives the resource the manager hands out (with
// the reference the caller now owns), the default one when the name has no
// resource. The first and last characters of the text are dropped unseen; a
// text of two characters or fewer names the empty resource name.
//
// Thread safety: the managers have no lock; converters run where resources
// are requested (main or loading thread).

class CFileSystem;

void FileDataConvertFunctionTexture(void* target, const char* text);
// Shader names keep their letter case.
void FileDataConvertFunctionShader(void* target, const char* text);

// Registers both converters with the file system under types 8 and 9.
void RegisterResourceDataConverters(CFileSystem& fileSystem);
