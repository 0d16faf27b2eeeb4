// Script text conversions over Win32 code pages (win32_forms.cpp): one side of every
// converter is "UTF-8", the other a name of the kernel's script table. Failures answer
// (size_t)-1 with errno E2BIG, EILSEQ or EINVAL as the kernel's conversion loop expects;
// the converters keep no shift state.
#pragma once

#include <cstddef>

using iconv_t = void*;

iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t converter, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t converter);
