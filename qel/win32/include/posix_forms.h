// The few POSIX calls of the kernel's sources that Windows lacks, in Win32 forms
// (win32_forms.cpp); the Windows build includes this file ahead of every source.
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <io.h>
#include <sys/types.h>

// A fixed locale object: character classes and case come from the system's own Unicode
// tables (locale-independent), and numbers are formatted with the C locale's point.
using locale_t = intptr_t;
#define LC_CTYPE_MASK 1
#define LC_NUMERIC_MASK 2
locale_t newlocale(int categories, const char* name, locale_t base);
locale_t uselocale(locale_t locale);
// Windows' wint_t has 16 bits: these take whole code points.
uint32_t towlower_l(uint32_t c, locale_t locale);
uint32_t towupper_l(uint32_t c, locale_t locale);
int iswalpha_l(uint32_t c, locale_t locale);
int iswlower_l(uint32_t c, locale_t locale);
int iswupper_l(uint32_t c, locale_t locale);

// The absolute form of path ("/" separators) into resolved (PATH_MAX bytes), or null.
char* realpath(const char* path, char* resolved);
// Only "/proc/self/exe": the running program's path.
ssize_t readlink(const char* path, char* buffer, size_t size);
// Writes the file's buffers through to the disk.
int fsync(int descriptor);
int fchmod(int descriptor, int mode);
#endif
