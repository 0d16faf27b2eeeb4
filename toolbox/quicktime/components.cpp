// Component Manager: the fixed registry of the toolbox's components and their instances.
#include "quicktime/component_registry.h"

#include <toolbox/data_handlers.h>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

// A registered component: what it is and what its instances do.
struct ComponentRecord {
    ComponentDescription description;
    const char* name;
    toolbox::quicktime::MovieImporter importer;
};

// An open instance of a component.
struct ComponentInstanceRecord {
    const ComponentRecord* component;
};

namespace toolbox::quicktime {

namespace {

constexpr UInt32 kSoundImporterFlags = canMovieImportHandles | canMovieImportDataReferences;

// Every component, in the order searches find them.
std::array<ComponentRecord, 4> gComponents{{
    {{MovieImportType, MakeFourCharCode("AIFF"), kSoundImporterManufacturer, kSoundImporterFlags, 0},
     "AIFF and AIFF-C sound importer",
     &ImportAiffSound},
    {{MovieImportType, MakeFourCharCode("WAVE"), kSoundImporterManufacturer, kSoundImporterFlags, 0},
     "WAV sound importer",
     &ImportWaveSound},
    {{MovieImportType, MakeFourCharCode("MP3 "), kSoundImporterManufacturer, kSoundImporterFlags, 0},
     "MP3 sound importer",
     &ImportMp3Sound},
    {{DataHandlerType, URLDataHandlerSubType, MakeFourCharCode("ostr"), 0, 0}, "URL data handler", nullptr},
}};

// The open instances, guarded by one mutex.
struct InstanceTable {
    std::mutex mutex;
    std::unordered_map<ComponentInstance, std::unique_ptr<ComponentInstanceRecord>> instances;

    static InstanceTable& Shared() {
        static InstanceTable table;
        return table;
    }
};

// Whether component matches what looking describes (see ComponentDescription).
bool Matches(const ComponentDescription& component, const ComponentDescription& looking) {
    if (looking.componentType != 0 && looking.componentType != component.componentType) return false;
    if (looking.componentSubType != 0 && looking.componentSubType != component.componentSubType) return false;
    if (looking.componentManufacturer != 0 &&
        looking.componentManufacturer != component.componentManufacturer)
        return false;
    const UInt32 mask = looking.componentFlagsMask;
    return (component.componentFlags & mask) == (looking.componentFlags & mask);
}

// The index of a registered component, or -1.
int IndexOf(Component component) {
    for (std::size_t index = 0; index < gComponents.size(); ++index)
        if (&gComponents[index] == component) return static_cast<int>(index);
    return -1;
}

} // namespace

Component URLDataHandlerComponent() {
    return &gComponents[3];
}

Component ComponentOf(ComponentInstance instance) {
    InstanceTable& table = InstanceTable::Shared();
    std::lock_guard lock(table.mutex);
    auto found = table.instances.find(instance);
    return found == table.instances.end() ? nullptr : const_cast<Component>(found->second->component);
}

MovieImporter ImporterOf(ComponentInstance instance, OSErr& result) {
    InstanceTable& table = InstanceTable::Shared();
    std::lock_guard lock(table.mutex);
    auto found = table.instances.find(instance);
    if (found == table.instances.end()) {
        result = badComponentInstance;
        return nullptr;
    }
    MovieImporter importer = found->second->component->importer;
    result = importer != nullptr ? OSErr{noErr} : OSErr{badComponentSelector};
    return importer;
}

} // namespace toolbox::quicktime

using namespace toolbox::quicktime;

Component FindNextComponent(Component previous, const ComponentDescription* looking) {
    if (looking == nullptr) return nullptr;
    const int start = previous == nullptr ? 0 : IndexOf(previous) + 1;
    if (previous != nullptr && start == 0) return nullptr;
    for (std::size_t index = static_cast<std::size_t>(start); index < gComponents.size(); ++index)
        if (Matches(gComponents[index].description, *looking)) return &gComponents[index];
    return nullptr;
}

SInt32 CountComponents(const ComponentDescription* looking) {
    SInt32 count = 0;
    for (Component found = FindNextComponent(nullptr, looking); found != nullptr;
         found = FindNextComponent(found, looking))
        ++count;
    return count;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description) {
    if (IndexOf(component) < 0) return invalidComponentID;
    if (description == nullptr) return paramErr;
    *description = component->description;
    return noErr;
}

ComponentInstance OpenComponent(Component component) {
    if (IndexOf(component) < 0) return nullptr;
    auto record = std::make_unique<ComponentInstanceRecord>(ComponentInstanceRecord{component});
    ComponentInstance instance = record.get();
    InstanceTable& table = InstanceTable::Shared();
    std::lock_guard lock(table.mutex);
    table.instances.emplace(instance, std::move(record));
    return instance;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
    if (instance == nullptr) return paramErr;
    *instance = OpenComponent(component);
    return *instance != nullptr ? OSErr{noErr} : OSErr{invalidComponentID};
}

ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector) {
    Component component = ComponentOf(instance);
    if (component == URLDataHandlerComponent()) return URLDataHandlerCanDo(selector) ? 1 : 0;
    return 0;
}

OSErr CloseComponent(ComponentInstance instance) {
    // A data handler's transfers end (and their completions are waited for) first.
    if (ComponentOf(instance) == URLDataHandlerComponent()) ForgetURLDataHandler(instance);
    InstanceTable& table = InstanceTable::Shared();
    std::lock_guard lock(table.mutex);
    return table.instances.erase(instance) == 1 ? OSErr{noErr} : OSErr{badComponentInstance};
}
