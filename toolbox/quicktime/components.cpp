// Component Manager: the process-wide registry of components (the toolbox's own first, then
// those registered at run time) and their open instances.
#include "quicktime/component_registry.h"

#include <toolbox/data_codecs.h>
#include <toolbox/data_handlers.h>

#include "quicktime/container_import.h"

#include "images/image_formats.h"
#include "images/photoshop_reader.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

// A registered component: what it is, what its instances do, and its MIME type list.
// Records are never freed, so a Component stays a valid address for the process's life.
struct ComponentRecord {
    // Filled in before the record joins the registry and not written afterwards. FindNextComponent
    // matches against it and GetComponentInfo copies it out.
    ComponentDescription description;
    std::string name;
    std::vector<std::string> mimeTypes;
    std::vector<std::string> extensionLists;
    // Set for the toolbox's own movie importers only. RegisterComponentDefinition leaves it null,
    // so ImporterOf answers badComponentSelector for an instance of a component registered at run
    // time.
    toolbox::quicktime::MovieImporter importer = nullptr;               // movie importers
    // Shared with the open instances: OpenComponent copies the pointer into the instance's state.
    // A non-null reader is also what makes an instance a graphics importer.
    std::shared_ptr<const toolbox::quicktime::ImageReader> imageReader; // graphics importers
    // The toolbox's container importers set it too. When it is there, ImporterReading asks it
    // instead of running a trial import.
    bool (*validates)(std::span<const unsigned char>) = nullptr;        // registered movie importers
    // Cleared by UnregisterComponent. The record keeps its place in the list, so searches can
    // resume from it and instances already open go on working.
    bool registered = true;
    // Counts successful opens. CloseComponent does not take it down, so it is a running total and
    // not the number of instances open now.
    std::atomic<SInt32> openings{0};
};

// An open instance of a component.
struct ComponentInstanceRecord {
    ComponentRecord* component;
    // Null unless the component has an image reader. GraphicsImporterOf turns that null into
    // badComponentSelector.
    std::unique_ptr<toolbox::quicktime::GraphicsImporterState> graphicsImporter;
};

namespace toolbox::quicktime {

namespace {

// The reading side of the toolbox's graphics importers: one image format each.
class FormatReader final : public ImageReader {
  public:
    // Keeps a reference, not a copy, so the format must outlive the reader and the importer
    // instances that share it.
    explicit FormatReader(const images::ImageFormat& format) : format_(format) {}
    CodecType codecType() const override { return format_.codecType; }
    bool Recognises(std::span<const unsigned char> bytes) const override { return format_.recognises(bytes); }
    OSErr ReadInfo(std::span<const unsigned char> bytes, ImageInfo& info) const override {
        return format_.readInfo(bytes, info);
    }
    OSErr Decode(std::span<const unsigned char> bytes, DecodedImage& image) const override {
        return format_.decode(bytes, image);
    }

  private:
    const images::ImageFormat& format_;
};

// Every component and every open instance, guarded by one mutex.
struct Registry {
    // Not recursive: code that holds it must not call a function that locks it again, such as
    // FindNextComponent, OpenComponent or ComponentOf. IndexOf and InstanceOf take no lock and are
    // meant for use under it.
    std::mutex mutex;
    // Grows at the end and loses nothing, so an index stays right once found. The records are held
    // by pointer, which keeps their addresses fixed when the vector reallocates.
    std::vector<std::unique_ptr<ComponentRecord>> components; // in search order
    // Keyed by the address of the instance record itself. A handle from a caller is looked up here
    // before it is dereferenced, so a closed or unknown one ends in an error result.
    std::unordered_map<ComponentInstance, std::unique_ptr<ComponentInstanceRecord>> instances;
    // Set once while the registry is constructed, which is why URLDataHandlerComponent reads it
    // without the lock.
    Component urlDataHandler = nullptr; // the 'url ' data handler's record

    // Built on first use, and the language makes other threads wait for that to finish. The
    // toolbox's own components are therefore in place before a run-time registration can append
    // its own.
    static Registry& Shared() {
        static Registry registry;
        return registry;
    }

  private:
    // The order of the calls below is the search order, so it decides which component wins when
    // several match a description or accept the same bytes. No lock is needed, since no one else
    // can reach the registry yet.
    Registry() {
        constexpr UInt32 kSoundFlags =
            canMovieImportHandles | canMovieImportDataReferences | hasMovieImportMIMEList;
        // The three sound importers pass no validates function, so ImporterReading tests them by
        // importing the bytes into a scratch movie.
        AddMovieImporter("AIFF", "AIFF and AIFF-C sound importer", &ImportAiffSound, kSoundFlags,
                         {"audio/aiff", "audio/x-aiff"}, {"aif,aiff,aifc"});
        AddMovieImporter("WAVE", "WAV sound importer", &ImportWaveSound, kSoundFlags,
                         {"audio/wav", "audio/x-wav"}, {"wav"});
        AddMovieImporter("MP3 ", "MP3 sound importer", &ImportMp3Sound, kSoundFlags,
                         {"audio/mpeg", "audio/x-mp3"}, {"mp3"});
        AddGraphicsImporter(images::kPNGFormat, "PNG graphics importer", {"image/png", "image/x-png"},
                            {"png"});
        AddGraphicsImporter(images::kJPEGFormat, "JPEG graphics importer",
                            {"image/jpeg", "image/jpg", "image/pjpeg"}, {"jpg,jpeg,jpe"});
        AddGraphicsImporter(images::kGIFFormat, "GIF graphics importer", {"image/gif"}, {"gif"});
        AddGraphicsImporter(images::kBMPFormat, "BMP graphics importer", {"image/bmp", "image/x-bmp"},
                            {"bmp,dib"});
        // Photoshop brings a complete ImageReader instead of an ImageFormat table, so it skips the
        // FormatReader wrapper the other formats get.
        AddReaderImporter(kQTFileTypePhotoshop, images::PhotoshopImageReader(), "Photoshop graphics importer",
                          {"image/vnd.adobe.photoshop", "image/x-photoshop"}, {"psd"});
        // This record has neither importer nor reader. CallComponentCanDo and CloseComponent know
        // its instances by comparing their component with urlDataHandler, so the pointer is taken
        // before the record is moved into the list; the move does not change the record's address.
        auto handler = std::make_unique<ComponentRecord>();
        handler->description = {DataHandlerType, URLDataHandlerSubType, MakeFourCharCode("ostr"), 0, 0};
        handler->name = "URL data handler";
        urlDataHandler = handler.get();
        components.push_back(std::move(handler));
        AddContainerImporters();
        // Described by type and name alone: it can be found and opened, but ImporterOf,
        // GraphicsImporterOf and MIMETypeListOf answer badComponentSelector for its instances.
        auto zlib = std::make_unique<ComponentRecord>();
        zlib->description = {DataDecompressorComponentType, kZlibDataCodecSubType, kToolboxManufacturer, 0,
                             0};
        zlib->name = "zlib data decompressor";
        components.push_back(std::move(zlib));
    }

    // The importers of movie files and of other containers (container_import.h).
    void AddContainerImporters() {
        constexpr UInt32 kFlags =
            canMovieImportHandles | canMovieImportDataReferences | hasMovieImportMIMEList;
        // Comes before the MPEG-4 importer and recognises bytes by their first atom alone, without
        // running a libavformat probe.
        AddMovieImporter("MooV", "QuickTime movie importer", &ImportMovieFile, kFlags, {"video/quicktime"},
                         {"mov,qt"}, kToolboxManufacturer, &RecognisesMovieFile);
        const OSType video = MakeFourCharCode("vide"), mpeg = MakeFourCharCode("MPEG");
        // The lambda captures nothing, so it converts to the plain function pointer validates is.
        // That is why the demuxer name is written in its body and not passed in.
        AddMovieImporter("VfW ", "AVI movie importer", &ImportVideoContainer, kFlags,
                         {"video/avi", "video/msvideo", "video/x-msvideo"}, {"avi"}, video,
                         [](std::span<const unsigned char> bytes) {
                             return RecognisesContainer(bytes, ContainerKind::Video, "avi");
                         });
        AddMovieImporter(
            "mpg4", "MPEG-4 movie importer", &ImportVideoContainer, kFlags, {"video/mp4", "video/x-m4v"},
            {"mp4,m4v"}, video, [](std::span<const unsigned char> bytes) {
                // libavformat reads QuickTime and MPEG-4 files with the same "mov" demuxer, so the
                // name cannot tell them apart. Files the 'MooV' importer takes are ruled out
                // first: an 'ftyp' atom with brand 'isom' passes here, one with brand 'qt  ' does
                // not.
                return !RecognisesMovieFile(bytes) && RecognisesContainer(bytes, ContainerKind::Video, "mov");
            });
        AddMovieImporter("MkvF", "Matroska movie importer", &ImportVideoContainer, kFlags,
                         {"video/x-matroska", "video/webm"}, {"mkv,webm"}, video,
                         [](std::span<const unsigned char> bytes) {
                             return RecognisesContainer(bytes, ContainerKind::Video, "matroska");
                         });
        AddMovieImporter("dvc!", "DV movie importer", &ImportVideoContainer, kFlags, {"video/dv"}, {"dv,dif"},
                         video, [](std::span<const unsigned char> bytes) {
                             return RecognisesContainer(bytes, ContainerKind::Video, "dv");
                         });
        // The three MPEG importers share one import function and differ in what they validate.
        // ImportMpegStream itself takes bytes of any demuxer in the MPEG list, so the subtype
        // found depends on validates alone.
        AddMovieImporter("MPEG", "MPEG program stream importer", &ImportMpegStream, kFlags,
                         {"video/mpeg", "video/mp2p"}, {"mpg,mpeg,vob"}, mpeg,
                         [](std::span<const unsigned char> bytes) {
                             return RecognisesContainer(bytes, ContainerKind::Mpeg, "mpeg");
                         });
        AddMovieImporter("MPts", "MPEG transport stream importer", &ImportMpegStream, kFlags, {"video/mp2t"},
                         {"ts,m2ts"}, mpeg, [](std::span<const unsigned char> bytes) {
                             return RecognisesContainer(bytes, ContainerKind::Mpeg, "mpegts");
                         });
        AddMovieImporter("MPEv", "MPEG video stream importer", &ImportMpegStream, kFlags, {"video/mpv"},
                         {"m1v,m2v,mpv"}, mpeg, [](std::span<const unsigned char> bytes) {
                             return RecognisesContainer(bytes, ContainerKind::Mpeg, "mpegvideo");
                         });
    }

    // The subtype must be a four-character code, padded with spaces where needed, as in "MP3 ".
    // The defaults suit the sound importers; a null validates means recognition by trial import.
    void AddMovieImporter(const char* subtype, const char* name, MovieImporter importer, UInt32 flags,
                          std::vector<std::string> mimeTypes, std::vector<std::string> extensions,
                          OSType manufacturer = kSoundImporterManufacturer,
                          bool (*validates)(std::span<const unsigned char>) = nullptr) {
        auto record = std::make_unique<ComponentRecord>();
        record->description = {MovieImportType, MakeFourCharCode(subtype), manufacturer, flags, 0};
        record->validates = validates;
        record->name = name;
        record->importer = importer;
        record->mimeTypes = std::move(mimeTypes);
        record->extensionLists = std::move(extensions);
        components.push_back(std::move(record));
    }

    void AddGraphicsImporter(const images::ImageFormat& format, const char* name,
                             std::vector<std::string> mimeTypes, std::vector<std::string> extensions) {
        AddReaderImporter(format.fileType, std::make_shared<FormatReader>(format), name, std::move(mimeTypes),
                          std::move(extensions));
    }

    // The reader must not be null: OpenComponent gives an instance its graphics state only when
    // there is one, and the searches by content pass over a record without it.
    void AddReaderImporter(OSType subtype, std::shared_ptr<const ImageReader> reader, const char* name,
                           std::vector<std::string> mimeTypes, std::vector<std::string> extensions) {
        auto record = std::make_unique<ComponentRecord>();
        record->description = {GraphicsImporterComponentType, subtype, kToolboxManufacturer,
                               hasMovieImportMIMEList, 0};
        record->name = name;
        record->imageReader = std::move(reader);
        record->mimeTypes = std::move(mimeTypes);
        record->extensionLists = std::move(extensions);
        components.push_back(std::move(record));
    }
};

// Whether component matches what looking describes (see ComponentDescription).
bool Matches(const ComponentDescription& component, const ComponentDescription& looking) {
    // Zero in type, subtype or manufacturer is a wildcard, so a description of zeros with a zero
    // mask matches every component.
    if (looking.componentType != 0 && looking.componentType != component.componentType) return false;
    if (looking.componentSubType != 0 && looking.componentSubType != component.componentSubType) return false;
    if (looking.componentManufacturer != 0 &&
        looking.componentManufacturer != component.componentManufacturer)
        return false;
    const UInt32 mask = looking.componentFlagsMask;
    // Only the flag bits set in the mask count. With flags 0110, wanted 0010 and mask 0011, both
    // sides come to 0010 and match; the third bit is ignored. A mask bit whose wanted flag is 0
    // asks for components without that flag.
    return (component.componentFlags & mask) == (looking.componentFlags & mask);
}

// The index of a component in the registry, or -1 (registry locked by the caller).
int IndexOf(const Registry& registry, Component component) {
    // Compares addresses without dereferencing component, so callers can test an unknown or null
    // pointer here before they read through it.
    for (std::size_t index = 0; index < registry.components.size(); ++index)
        if (registry.components[index].get() == component) return static_cast<int>(index);
    return -1;
}

// The record of an open instance, or null (registry locked by the caller).
ComponentInstanceRecord* InstanceOf(Registry& registry, ComponentInstance instance) {
    auto found = registry.instances.find(instance);
    return found == registry.instances.end() ? nullptr : found->second.get();
}

// A new container of 'mime' and 'ext ' atoms.
OSErr BuildMIMETypeList(const ComponentRecord& component, QTAtomContainer* list) {
    QTAtomContainer container = nullptr;
    if (OSErr status = QTNewAtomContainer(&container); status != noErr) return status;
    OSErr status = noErr;
    // Stops at the first failure, and a second call then inserts nothing because the loop tests
    // status before it starts. Atom ids count from 1 within a type, and the texts go in without a
    // terminating zero. For AIFF that gives 'mime' atoms 1 and 2 and one 'ext ' atom of 13 bytes,
    // "aif,aiff,aifc".
    auto add = [&](QTAtomType type, const std::vector<std::string>& texts) {
        for (std::size_t index = 0; index < texts.size() && status == noErr; ++index)
            status = QTInsertChild(container, kParentAtomIsContainer, type, QTAtomID(index + 1), 0,
                                   SInt32(texts[index].size()), texts[index].data(), nullptr);
    };
    add(kMimeInfoMimeTypeTag, component.mimeTypes);
    add(kMimeInfoFileExtensionTag, component.extensionLists);
    if (status != noErr) {
        // A half-filled container is disposed of here, and the caller's list is written only on
        // success, so there is nothing for the caller to release after an error.
        QTDisposeAtomContainer(container);
        return status;
    }
    *list = container;
    return noErr;
}

} // namespace

Component URLDataHandlerComponent() {
    return Registry::Shared().urlDataHandler;
}

// The lock covers the lookup alone. The result may be used after it is released because component
// records live as long as the process.
Component ComponentOf(ComponentInstance instance) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    ComponentInstanceRecord* record = InstanceOf(registry, instance);
    return record == nullptr ? nullptr : const_cast<Component>(record->component);
}

MovieImporter ImporterOf(ComponentInstance instance, OSErr& result) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    ComponentInstanceRecord* record = InstanceOf(registry, instance);
    if (record == nullptr) {
        result = badComponentInstance;
        return nullptr;
    }
    MovieImporter importer = record->component->importer;
    result = importer != nullptr ? OSErr{noErr} : OSErr{badComponentSelector};
    return importer;
}

// The pointer leads into the instance's own state and is used after the lock is gone. It holds
// until CloseComponent destroys the instance, so the instance must not be closed while a call
// still works on it.
GraphicsImporterState* GraphicsImporterOf(ComponentInstance instance, OSErr& result) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    ComponentInstanceRecord* record = InstanceOf(registry, instance);
    if (record == nullptr) {
        result = badComponentInstance;
        return nullptr;
    }
    result = record->graphicsImporter != nullptr ? OSErr{noErr} : OSErr{badComponentSelector};
    return record->graphicsImporter.get();
}

OSErr MIMETypeListOf(ComponentInstance instance, OSType componentType, QTAtomContainer* list) {
    if (list == nullptr) return paramErr;
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    ComponentInstanceRecord* record = InstanceOf(registry, instance);
    if (record == nullptr) return badComponentInstance;
    const ComponentRecord& component = *record->component;
    // A component with no MIME types and no extensions answers as if it did not know the call,
    // even when its type is the one asked for.
    if (component.description.componentType != componentType ||
        (component.mimeTypes.empty() && component.extensionLists.empty()))
        return badComponentSelector;
    return BuildMIMETypeList(component, list);
}

Component RegisterComponentDefinition(const ComponentDefinition& definition) {
    try {
        // The record is filled before the lock is taken, so other threads see it complete or not
        // at all. If memory runs out, also while the list grows, the record is freed and the
        // registry stays as it was.
        auto record = std::make_unique<ComponentRecord>();
        record->description = definition.description;
        record->name = definition.name;
        record->mimeTypes = definition.mimeTypes;
        record->extensionLists = definition.extensionLists;
        record->imageReader = definition.imageReader;
        record->validates = definition.validates;
        Registry& registry = Registry::Shared();
        std::lock_guard lock(registry.mutex);
        registry.components.push_back(std::move(record));
        return registry.components.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Component ImporterReading(std::span<const unsigned char> bytes, bool graphicsImporters) {
    // The candidates are picked under the lock and tried outside it: an import may take a
    // while and must not hold every other registry call up.
    std::vector<ComponentRecord*> candidates;
    {
        Registry& registry = Registry::Shared();
        std::lock_guard lock(registry.mutex);
        for (auto& component : registry.components)
            if (component->registered) candidates.push_back(component.get());
    }
    // The raw pointers outlast the lock because records are not freed. A component unregistered
    // after the candidates were picked is still tried.
    for (ComponentRecord* component : candidates) {
        const OSType type = component->description.componentType;
        if (type == MovieImportType && component->validates != nullptr) {
            if (component->validates(bytes)) return component;
        } else if (type == MovieImportType && component->importer != nullptr) {
            // The trial's tracks go into this movie and disappear with it; only the result code
            // matters. The caller has to run the import again to keep the tracks.
            MovieRecord scratch;
            scratch.timeScale = kDefaultMovieTimeScale;
            if (component->importer(bytes, scratch) == noErr) return component;
        } else if (type == GraphicsImporterComponentType && graphicsImporters &&
                   component->imageReader != nullptr) {
            if (component->imageReader->Recognises(bytes)) return component;
        }
    }
    return nullptr;
}

Component GraphicsImporterFor(std::span<const unsigned char> bytes, std::string_view extension) {
    std::vector<ComponentRecord*> candidates;
    {
        Registry& registry = Registry::Shared();
        std::lock_guard lock(registry.mutex);
        for (auto& component : registry.components)
            if (component->registered &&
                component->description.componentType == GraphicsImporterComponentType &&
                component->imageReader != nullptr)
                candidates.push_back(component.get());
    }
    // Whether a comma-separated list names the extension.
    auto names = [&](const std::string& list) {
        // Compares whole entries, case included. For "jpeg" in "jpg,jpeg,jpe" the first entry
        // differs, four characters are dropped and the second one matches; "jp" would match none.
        // With an empty extension the loop does not run, and the choice is left to the bytes.
        std::string_view rest(list);
        while (!extension.empty()) {
            const std::size_t comma = rest.find(',');
            if (rest.substr(0, comma) == extension) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return false;
    };
    // The extension gives priority but is not enough: the bytes must be recognised too. A PNG
    // image named "photo.jpg" is refused by the JPEG importer here and found by its content in the
    // second pass.
    for (ComponentRecord* component : candidates)
        if (std::any_of(component->extensionLists.begin(), component->extensionLists.end(), names) &&
            component->imageReader->Recognises(bytes))
            return component;
    for (ComponentRecord* component : candidates)
        if (component->imageReader->Recognises(bytes)) return component;
    return nullptr;
}

SInt32 ComponentOpenings(Component component) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    // IndexOf comes first so that an unknown pointer is not dereferenced. An unregistered
    // component still reports its count.
    return IndexOf(registry, component) < 0 ? 0 : component->openings.load();
}

} // namespace toolbox::quicktime

using namespace toolbox::quicktime;

Component FindNextComponent(Component previous, const ComponentDescription* looking) {
    if (looking == nullptr) return nullptr;
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    // An unknown previous gives -1 + 1 = 0, a start that a known one cannot produce, since index 0
    // leads to 1. The next line uses this to end the search instead of starting again at the
    // front. An unregistered previous is still in the list, so a walk can go on from it.
    const int start = previous == nullptr ? 0 : IndexOf(registry, previous) + 1;
    if (previous != nullptr && start == 0) return nullptr;
    for (std::size_t index = static_cast<std::size_t>(start); index < registry.components.size(); ++index) {
        ComponentRecord& component = *registry.components[index];
        if (component.registered && Matches(component.description, *looking)) return &component;
    }
    return nullptr;
}

SInt32 CountComponents(const ComponentDescription* looking) {
    SInt32 count = 0;
    // The lock is taken anew for each step and must not be held here. Components registered while
    // the count runs are therefore counted if they match.
    for (Component found = FindNextComponent(nullptr, looking); found != nullptr;
         found = FindNextComponent(found, looking))
        ++count;
    return count;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    // The component is checked before the description pointer, so a bad component with a null
    // description gives invalidComponentID and not paramErr.
    if (IndexOf(registry, component) < 0 || !component->registered) return invalidComponentID;
    if (description == nullptr) return paramErr;
    *description = component->description;
    return noErr;
}

ComponentInstance OpenComponent(Component component) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    if (IndexOf(registry, component) < 0 || !component->registered) return nullptr;
    try {
        auto record = std::make_unique<ComponentInstanceRecord>(ComponentInstanceRecord{component, nullptr});
        if (component->imageReader != nullptr) {
            record->graphicsImporter = std::make_unique<GraphicsImporterState>();
            record->graphicsImporter->reader = component->imageReader;
        }
        // The handle is the record's own address, taken now because the next line moves the record
        // into the map. The opening is counted after the insertion, so one that fails for lack of
        // memory does not count.
        ComponentInstance instance = record.get();
        registry.instances.emplace(instance, std::move(record));
        ++component->openings;
        return instance;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
    if (instance == nullptr) return paramErr;
    *instance = OpenComponent(component);
    // OpenComponent gives no reason for a null, so running out of memory is reported as
    // invalidComponentID as well.
    return *instance != nullptr ? OSErr{noErr} : OSErr{invalidComponentID};
}

OSErr OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* instance) {
    if (instance == nullptr) return paramErr;
    *instance = nullptr;
    // With manufacturer and flag mask zero, the first registered component of the type and subtype
    // in search order is taken. A zero subtype accepts any. The lock is released between finding
    // and opening, so a component unregistered in that gap gives the same error as none found.
    const ComponentDescription looking{componentType, componentSubType, 0, 0, 0};
    Component found = FindNextComponent(nullptr, &looking);
    if (found == nullptr) return couldntGetRequiredComponent;
    *instance = OpenComponent(found);
    return *instance != nullptr ? OSErr{noErr} : OSErr{couldntGetRequiredComponent};
}

ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector) {
    // For an instance that is not open this is null, which differs from the handler's record, so
    // the answer is 0.
    Component component = ComponentOf(instance);
    if (component == URLDataHandlerComponent()) return URLDataHandlerCanDo(selector) ? 1 : 0;
    return 0;
}

// The data handler is told before the registry lock is taken: a completion that calls the
// Component Manager while it is being waited for would deadlock if this thread held the mutex.
OSErr CloseComponent(ComponentInstance instance) {
    // A data handler's transfers end (and their completions are waited for) first.
    if (ComponentOf(instance) == URLDataHandlerComponent()) ForgetURLDataHandler(instance);
    // Declared outside the locked block so that it is destroyed after the mutex is released.
    // Closing the same instance twice finds no entry the second time and gives
    // badComponentInstance.
    std::unique_ptr<ComponentInstanceRecord> closing;
    Registry& registry = Registry::Shared();
    {
        std::lock_guard lock(registry.mutex);
        auto found = registry.instances.find(instance);
        if (found == registry.instances.end()) return badComponentInstance;
        closing = std::move(found->second);
        registry.instances.erase(found);
    }
    return noErr; // the instance's state goes outside the lock
}

OSErr UnregisterComponent(Component component) {
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    if (IndexOf(registry, component) < 0 || !component->registered) return invalidComponentID;
    // Searches and new opens pass the component over from here on. Unregistering it a second time
    // gives invalidComponentID.
    component->registered = false;
    return noErr;
}

ComponentResult MovieImportGetMIMETypeList(ComponentInstance importer, QTAtomContainer* mimeInfo) {
    return MIMETypeListOf(importer, MovieImportType, mimeInfo);
}
