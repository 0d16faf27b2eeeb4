// Finder events: the event is built and sent with every descriptor owned by one set, so
// that all of them are disposed of on every path before a failure is raised.

#include "services/finder_events.h"

#include <toolbox/files.h>
#include <toolbox/memory.h>
#include <toolbox/processes.h>

#include <deque>

#include "qel/errors.h"

namespace vessa {

namespace {

inline constexpr OSType kFinderType = MakeFourCharCode("FNDR");
inline constexpr OSType kFinderCreator = MakeFourCharCode("MACS");

// Descriptors made while building one event. Each starts as a null descriptor; all are
// disposed of when the set goes, whatever was made. Addresses stay put as it grows.
class DescriptorSet {
  public:
    DescriptorSet() = default;
    DescriptorSet(const DescriptorSet&) = delete;
    DescriptorSet& operator=(const DescriptorSet&) = delete;
    ~DescriptorSet() {
        for (AEDesc& desc : descriptors_)
            AEDisposeDesc(&desc);
    }
    // A new null descriptor of the set.
    AEDesc* add() {
        AEDesc& desc = descriptors_.emplace_back();
        AEInitializeDesc(&desc);
        return &desc;
    }

  private:
    std::deque<AEDesc> descriptors_;
};

// The Finder's serial number: the first process of the list whose information reads as
// type 'FNDR', creator 'MACS'; the no-process number when the list ends first.
ProcessSerialNumber findFinder() {
    ProcessSerialNumber process{0, kNoProcess};
    while (GetNextProcess(&process) == noErr) {
        ProcessInfoRec info;
        info.processInfoLength = kProcessInfoClassicLength;
        if (GetProcessInformation(&process, &info) == noErr && info.processType == kFinderType &&
            info.processSignature == kFinderCreator)
            return process;
    }
    return ProcessSerialNumber{0, kNoProcess};
}

// Makes result the alias descriptor ('alis') of the item at path.
OSStatus makeAliasDescriptor(std::string_view path, AEDesc* result) {
    FSRef ref;
    if (OSStatus status = toolbox::files::MakeRefFromPath(path, ref); status != noErr) return status;
    AliasHandle alias = nullptr;
    if (OSErr status = FSNewAliasMinimal(&ref, &alias); status != noErr) return status;
    HLock(alias);
    OSErr status = AECreateDesc(typeAlias, *alias, GetHandleSize(alias), result);
    DisposeHandle(alias);
    return status;
}

// Builds and sends the event; answers the first failing status. The descriptors are
// disposed of as soon as they have been copied in, and all of them on return.
OSStatus buildAndSend(AEEventClass eventClass, AEEventID eventID, std::string_view directPath,
                      std::span<const FinderAlias> extras, AESendMode sendMode) {
    DescriptorSet set;
    AEDesc* target = set.add();
    AEDesc* event = set.add();
    ProcessSerialNumber finder = findFinder();
    OSStatus status = AECreateDesc(typeProcessSerialNumber, &finder, sizeof finder, target);
    if (status == noErr)
        status =
            AECreateAppleEvent(eventClass, eventID, target, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(target);
    if (status != noErr) return status;

    AEDesc* directAlias = set.add();
    if ((status = makeAliasDescriptor(directPath, directAlias)) != noErr) return status;
    std::deque<AEDesc*> extraAliases;
    for (const FinderAlias& extra : extras) {
        extraAliases.push_back(set.add());
        if ((status = makeAliasDescriptor(extra.path, extraAliases.back())) != noErr) return status;
    }

    AEDesc* list = set.add();
    if ((status = AECreateList(nullptr, 0, false, list)) != noErr) return status;
    status = AEPutDesc(list, 0, directAlias);
    AEDisposeDesc(directAlias);
    if (status != noErr) return status;
    status = AEPutParamDesc(event, keyDirectObject, list);
    AEDisposeDesc(list);
    if (status != noErr) return status;

    for (std::size_t index = 0; index < extras.size(); ++index) {
        status = AEPutParamDesc(event, extras[index].keyword, extraAliases[index]);
        AEDisposeDesc(extraAliases[index]);
        if (status != noErr) return status;
    }

    AEDesc* reply = set.add();
    return AESend(event, reply, sendMode, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
}

} // namespace

void sendFinderEvent(qel::Machine* machine, AEEventClass eventClass, AEEventID eventID,
                     std::string_view directPath, std::span<const FinderAlias> extras, AESendMode sendMode) {
    OSStatus status = buildAndSend(eventClass, eventID, directPath, extras, sendMode);
    if (status != noErr) fqJump(machine, status);
}

} // namespace vessa
