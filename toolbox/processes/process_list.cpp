// The process list: the Finder stand-in and this process, and the front process.
#include <toolbox/processes.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace toolbox::processes {

namespace {

// Serial numbers of the two entries; both above the special values.
constexpr ProcessSerialNumber kFinderSerial{0, 0x1001};
constexpr ProcessSerialNumber kCurrentSerial{0, 0x1002};

constexpr OSType kApplicationType = MakeFourCharCode("APPL");
constexpr OSType kFinderType = MakeFourCharCode("FNDR");
constexpr OSType kFinderCreator = MakeFourCharCode("MACS");
constexpr OSType kUnknownCreator = MakeFourCharCode("????");

// The process in front; this process until SetFrontProcess says otherwise.
std::atomic<KnownProcess> frontProcess{KnownProcess::Current};

bool Equal(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

// The serial number of a listed process.
ProcessSerialNumber SerialOf(KnownProcess process) {
    return process == KnownProcess::Finder ? kFinderSerial : kCurrentSerial;
}

// Writes a name as a length-prefixed string of at most 31 bytes into a 32-byte buffer.
void WriteName(unsigned char* buffer, std::string_view name) {
    std::size_t length = name.size() < 31 ? name.size() : 31;
    buffer[0] = static_cast<unsigned char>(length);
    std::memcpy(buffer + 1, name.data(), length);
}

} // namespace

// Which listed process a serial number names.
KnownProcess Identify(const ProcessSerialNumber& process) {
    if (Equal(process, kFinderSerial)) return KnownProcess::Finder;
    if (Equal(process, kCurrentSerial) || Equal(process, ProcessSerialNumber{0, kCurrentProcess}))
        return KnownProcess::Current;
    return KnownProcess::None;
}

// The Finder stand-in's serial number.
ProcessSerialNumber FinderProcess() {
    return kFinderSerial;
}

} // namespace toolbox::processes

using namespace toolbox::processes;

// The next process of the list: Finder, then this process.
OSErr GetNextProcess(ProcessSerialNumber* process) {
    if (process == nullptr) return paramErr;
    if (process->highLongOfPSN == 0 && process->lowLongOfPSN == kNoProcess) {
        *process = SerialOf(KnownProcess::Finder);
        return noErr;
    }
    KnownProcess known = Identify(*process);
    if (known == KnownProcess::Finder) {
        *process = SerialOf(KnownProcess::Current);
        return noErr;
    }
    *process = ProcessSerialNumber{0, kNoProcess};
    return procNotFound;
}

// Fills the information record of a listed process.
OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info) {
    if (process == nullptr || info == nullptr || info->processInfoLength < kProcessInfoClassicLength)
        return paramErr;
    KnownProcess known = Identify(*process);
    if (known == KnownProcess::None) return procNotFound;
    bool finder = known == KnownProcess::Finder;
    if (!finder && info->processAppRef != nullptr) {
        OSStatus status = toolbox::files::MakeRefFromPath("/proc/self/exe", *info->processAppRef);
        if (status != noErr) return static_cast<OSErr>(status);
    }
    if (info->processName != nullptr)
        WriteName(info->processName, finder ? "Finder" : program_invocation_short_name);
    info->processNumber = SerialOf(known);
    info->processType = finder ? kFinderType : kApplicationType;
    info->processSignature = finder ? kFinderCreator : kUnknownCreator;
    info->processMode = 0;
    info->processLocation = nullptr;
    info->processSize = 0;
    info->processFreeMem = 0;
    info->processLauncher = finder ? ProcessSerialNumber{0, kNoProcess} : SerialOf(KnownProcess::Finder);
    info->processLaunchDate = 0;
    info->processActiveTime = 0;
    return noErr;
}

// This process's serial number.
OSErr GetCurrentProcess(ProcessSerialNumber* process) {
    if (process == nullptr) return paramErr;
    *process = SerialOf(KnownProcess::Current);
    return noErr;
}

// The front process's serial number.
OSErr GetFrontProcess(ProcessSerialNumber* process) {
    if (process == nullptr) return paramErr;
    *process = SerialOf(frontProcess.load());
    return noErr;
}

// Brings a listed process to the front.
OSErr SetFrontProcess(const ProcessSerialNumber* process) {
    if (process == nullptr) return paramErr;
    KnownProcess known = Identify(*process);
    if (known == KnownProcess::None) return procNotFound;
    frontProcess.store(known);
    return noErr;
}

// Whether two serial numbers name one listed process.
OSErr SameProcess(const ProcessSerialNumber* first, const ProcessSerialNumber* second, Boolean* result) {
    if (first == nullptr || second == nullptr || result == nullptr) return paramErr;
    KnownProcess a = Identify(*first), b = Identify(*second);
    if (a == KnownProcess::None || b == KnownProcess::None) return procNotFound;
    *result = a == b;
    return noErr;
}
