// Compiled modules and plug-ins: reading and writing the compiled form, and loading
// KERNEL, the host's main module, imported libraries and plug-in bundles.
//
// A module's compiled form comes from a bundle or, in development mode (a host started
// without a bundle), from a ".qel" file. A bundle is a folder `<Name>.bundle` holding
// `Contents/Linux/<Name>.so` (its natives, with the dispatcher `<Name>Main`) and
// `Contents/Resources/<Name>.qel`. In development mode the natives of `<Name>.qel` come
// from `<Name>.so` in the same folder. KERNEL's compiled form, `KERNEL.qel`, lies in the
// folder of libqel itself, which the kernel finds from its own address.
//
// Everything here runs with the kernel writer lock held by the calling machine
// (kernel.h); failures are raised on that machine: kReportedErrors after reports,
// kOutOfMemory for a bundle, executable, dispatcher or resource that cannot be found,
// errno for a compiled-module file that cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/module.h"

namespace qel {

// A natives library may export `<Name>NativeCount` (uint32_t): the number of natives
// behind its dispatcher, which bounds the native selectors of the module's byte code.
// Without it the selectors are bounded only by the dispatcher's own check at run time.
constexpr uint32_t kUnknownNativeCount = 0xFFFF;

} // namespace qel

extern "C" {
// Reads a compiled module from memory into module (made by the caller, references not
// yet made); imported libraries are loaded first. nativeCount bounds native selectors.
QEL_API void fqReadModuleData(qel::ModuleRecord* module, const uint8_t* data, size_t size,
                              uint32_t nativeCount);
// Writes module's records as a compiled module to path, through a temporary file that is
// renamed only when complete. Failures are reported and raise kReportedErrors.
QEL_API void fqWriteModule(qel::ModuleRecord* module, const char* path);

// Loads KERNEL from libqel's folder and binds the basic classes to it.
QEL_API qel::ModuleRecord* fqLoadKernel();
// Loads the host's main module from its bundle folder, or without one (development
// mode) from "<executable>.qel"; the host's dispatcher serves its natives.
QEL_API qel::ModuleRecord* fqLoadMain(const char* name, const char* bundlePath, qel::Dispatcher dispatcher,
                                      int32_t argc, const char* const* argv);
// The module of that name, loading it when needed; a failed load leaves no trace of it.
QEL_API qel::ModuleRecord* fqLoadLibrary(const char* name);
// Fills a module made by the caller from its bundle (or ".qel" file in development mode)
// found in folder, or in the recent, main and modules folders when folder is null.
QEL_API void fqLoadModule(qel::ModuleRecord* module, const char* folder);
// Chooses the path of a plug-in file into result (resultSize bytes).
QEL_API void fqFindFile(char* result, size_t resultSize, const char* folder, const char* name,
                        const char* extension);
// 1 when path names a usable candidate (a folder for ".bundle", a readable regular file
// otherwise), replacing it by its resolved form; else 0.
QEL_API int32_t fqExistsFile(char* path, size_t pathSize);
// Reads the module's compiled form from its bundle's resources.
QEL_API void fqReadResource(qel::ModuleRecord* module);
// Reads the module's compiled form from the ".qel" file at its path.
QEL_API void fqReadQel(qel::ModuleRecord* module);
// Why the last bundle that a load on the calling thread could not open, bind or read
// failed (the load raised 12): the bundle's path and the loader's own message (the dynamic
// loader's text, or the file that is missing). Both are empty when the last load raised
// nothing of the kind. Each load from the KERNEL loaders or fqLoadModule starts a new
// record; the texts stay valid until then.
struct QelBundleFailure {
    const char* bundle;
    const char* reason;
};
QEL_API QelBundleFailure fqBundleFailure();
// Lets the module's stub learn its module (dispatcher selector 0).
QEL_API void fqPokeModule(qel::ModuleRecord* module);
// The folder that holds libqel (and KERNEL.qel), without a final "/".
QEL_API const char* fqKernelFolder();

// 1 in bundle mode, 0 in development mode.
QEL_API extern uint8_t gqBundled;
// The main module's folder (with its final "/"), its "modules" folder, and the folder of
// the last plug-in loaded from an explicit folder.
QEL_API extern char gqMainDirectory[];
QEL_API extern char gqModulesDirectory[];
QEL_API extern char gqRecentDirectory[];
}
