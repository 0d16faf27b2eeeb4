// The dynamic loader's calls the kernel makes, over the Windows loader (win32_forms.cpp).
// Paths are UTF-8 and go to the wide calls; a library is loaded with
// LOAD_WITH_ALTERED_SEARCH_PATH, so the DLLs beside it are found before any other.
#pragma once

#define RTLD_NOW 2
#define RTLD_LOCAL 0

struct Dl_info {
    const char* dli_fname; // the module's path, UTF-8 with "/" separators
    void* dli_fbase;
    const char* dli_sname;
    void* dli_saddr;
};

void* dlopen(const char* path, int flags);
void* dlsym(void* library, const char* name);
int dlclose(void* library);
// The last failure's message of this thread, or null; reading it forgets it.
char* dlerror();
int dladdr(const void* address, Dl_info* info);
