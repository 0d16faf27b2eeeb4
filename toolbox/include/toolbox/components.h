// Component Manager: one process-wide registry of the components the toolbox provides,
// found by description and opened into instances.
//
// A Component names a registered component and stays valid for the life of the process.
// A ComponentInstance is made by OpenComponent and lives until CloseComponent; every call
// that takes one checks it against the live instances, so a closed or forged instance is
// refused with badComponentInstance instead of touching memory.
//
// The registry lists, in this order (the order searches find them in):
//   1. the movie importers of sound files: type MovieImportType ('eat '), manufacturer
//      'soun', subtypes 'AIFF' (AIFF and AIFF-C), 'WAVE' and 'MP3 ', each with the flags
//      canMovieImportHandles, canMovieImportDataReferences and hasMovieImportMIMEList;
//   2. the graphics importers (graphics_importers.h): type 'grip', manufacturer 'ostl',
//      subtypes 'PNGf', 'JPEG', 'GIFf', 'BMPf' and '8BPS', each with the flag
//      hasMovieImportMIMEList;
//   3. the 'url ' data handler;
//   4. the movie importers of movie files and other containers (container_import.h), each
//      with the flags canMovieImportHandles, canMovieImportDataReferences and
//      hasMovieImportMIMEList: our own movie files ('MooV', manufacturer 'ostl'); AVI
//      ('VfW '), MPEG-4 ('mpg4'), Matroska ('MkvF') and DV ('dvc!') of manufacturer
//      'vide'; MPEG program streams ('MPEG'), transport streams ('MPts') and video
//      elementary streams ('MPEv') of manufacturer 'MPEG';
//   5. the data decompressor over zlib (data_codecs.h): type 'ddec', subtype 'zlib',
//      manufacturer 'ostl';
//   6. components registered with RegisterComponentDefinition, in the order registered.
// An unregistered component is no longer found and opens no instance; instances opened
// before stay usable until closed.
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/types.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

struct ComponentRecord;
struct ComponentInstanceRecord;
using Component = ComponentRecord*;                 // a registered component
using ComponentInstance = ComponentInstanceRecord*; // an open instance of one
using ComponentResult = SInt32;

// What a search looks for: a zero type, subtype or manufacturer matches any; the flags
// match when (component flags & componentFlagsMask) == (componentFlags & componentFlagsMask).
struct ComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    UInt32 componentFlags = 0;
    UInt32 componentFlagsMask = 0;
};

inline constexpr OSType MovieImportType = MakeFourCharCode("eat ");
inline constexpr OSType kSoundImporterManufacturer = MakeFourCharCode("soun");

// Flags of movie import components; hasMovieImportMIMEList also marks graphics importers
// that carry a MIME type list.
enum : UInt32 {
    canMovieImportHandles = 1u << 0,
    canMovieImportDataReferences = 1u << 11,
    hasMovieImportMIMEList = 1u << 14
};

enum : OSErr {
    badComponentInstance = -2147,       // not an open instance
    badComponentSelector = -2148,       // the component does not do that
    invalidComponentID = -3000,         // not a registered component
    couldntGetRequiredComponent = -2210 // OpenADefaultComponent found none to open
};

// The next registered component after previous (null: the first) that matches looking;
// null when there is none or looking is null.
TOOLBOX_API Component FindNextComponent(Component previous, const ComponentDescription* looking);
// Number of registered components matching looking.
TOOLBOX_API SInt32 CountComponents(const ComponentDescription* looking);
// The description of a registered component; invalidComponentID for anything else.
TOOLBOX_API OSErr GetComponentInfo(Component component, ComponentDescription* description);
// Opens an instance of a registered component; null for an unknown component.
TOOLBOX_API ComponentInstance OpenComponent(Component component);
// Opens an instance of the first registered component of that type and subtype (0 for
// either matches any); couldntGetRequiredComponent when none is registered.
TOOLBOX_API OSErr OpenADefaultComponent(OSType componentType, OSType componentSubType,
                                        ComponentInstance* instance);
// Closes an instance; badComponentInstance when it is not open.
TOOLBOX_API OSErr CloseComponent(ComponentInstance instance);
// Removes a component from the registry (see above); invalidComponentID when it is not
// registered.
TOOLBOX_API OSErr UnregisterComponent(Component component);
// A new atom container holding a movie importer's MIME type list (graphics_importers.h
// gives its atoms); badComponentSelector for a component that has none.
TOOLBOX_API ComponentResult MovieImportGetMIMETypeList(ComponentInstance importer, QTAtomContainer* mimeInfo);

namespace toolbox::quicktime {

class ImageReader;

// What RegisterComponentDefinition adds to the registry.
struct ComponentDefinition {
    ComponentDescription description;
    std::string name;
    std::vector<std::string> mimeTypes;      // one 'mime' atom each
    std::vector<std::string> extensionLists; // one 'ext ' atom each: "png" or "jpg,jpeg"
    // For a graphics importer ('grip'): what reads its images. A movie importer registered
    // here imports nothing (MovieImportDataRef answers badComponentSelector).
    std::shared_ptr<const ImageReader> imageReader;
    // For a movie importer: whether it reads a file of these first bytes, as
    // GetMovieImporterForDataRef asks (movies.h); null: it reads none.
    bool (*validates)(std::span<const unsigned char> bytes) = nullptr;
};

// Adds a component after every other one; null when memory runs out.
TOOLBOX_API Component RegisterComponentDefinition(const ComponentDefinition& definition);
// How many instances of the component have ever been opened (a test's view of searches).
TOOLBOX_API SInt32 ComponentOpenings(Component component);

} // namespace toolbox::quicktime
