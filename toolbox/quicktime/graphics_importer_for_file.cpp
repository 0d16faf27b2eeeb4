// GetGraphicsImporterForFile: the graphics importer for a file, by extension and contents.
#include "quicktime/component_registry.h"

#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

using namespace toolbox::quicktime;

namespace {

// Most bytes of an image file read: the largest image the importers take, uncompressed.
constexpr std::uintmax_t kMostImageFileBytes = std::uintmax_t{kMaximumImagePixels} * 4 + (1u << 20);

} // namespace

OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* gi) {
    if (theFile == nullptr || gi == nullptr) return paramErr;
    *gi = nullptr;
    std::string path;
    if (OSErr result = toolbox::files::PathFromLocation(*theFile, path); result != noErr) return result;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    // Directories, devices and the like are refused before anything is opened.
    if (!S_ISREG(status.st_mode)) return notAFileErr;
    // Judged from the size on disk, before a byte is read, and answered like a file no importer
    // takes.
    if (static_cast<std::uintmax_t>(status.st_size) > kMostImageFileBytes) return cantFindHandler;
    std::ifstream file(path, std::ios::binary);
    if (!file) return ioErr;
    std::vector<unsigned char> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    std::string extension;
    // Finding the last dot or slash keeps a dot in a folder name from counting: "/a.b/photo" stops
    // at the slash and has no extension, while "/a/photo.PNG" gives "PNG", lowered to "png" below.
    if (const std::size_t dot = path.find_last_of("./"); dot != std::string::npos && path[dot] == '.')
        extension = path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Component component = GraphicsImporterFor(bytes, extension);
    if (component == nullptr) return cantFindHandler;
    ComponentInstance instance = OpenComponent(component);
    if (instance == nullptr) return cantFindHandler;
    // The record points into the local bytes. That is enough, because
    // GraphicsImportSetDataReference copies them into the instance, so both the vector and the
    // handle may go when this function ends.
    PointerDataRefRecord record{bytes.data(), static_cast<Size>(bytes.size())};
    Handle reference = nullptr;
    OSErr result = PtrToHand(&record, &reference, sizeof record);
    if (result == noErr)
        result = static_cast<OSErr>(
            GraphicsImportSetDataReference(instance, reference, PointerDataHandlerSubType));
    DisposeHandle(reference);
    if (result != noErr) {
        // The instance is still ours until *gi is set, so it is closed here; the caller sees null
        // in *gi.
        CloseComponent(instance);
        return result;
    }
    *gi = instance;
    return noErr;
}
