// Process Manager: the processes a program can address, and which of them is in front.
//
// The process list holds two entries, in this order: the Finder stand-in (type 'FNDR',
// creator 'MACS'), which carries out the Apple Events sent to it (appleevents.h) through
// the program launcher (launcher.h), and this process (type 'APPL', creator '????').
// No other process of the system is listed: nothing here needs to address one.
//
// A ProcessSerialNumber names an entry; kCurrentProcess stands for this process wherever
// a serial number is read. This process starts as the front process. All calls are safe
// from any thread.
#pragma once

#include <toolbox/files.h>
#include <toolbox/types.h>

// Names one process of the list.
struct ProcessSerialNumber {
    UInt32 highLongOfPSN = 0;
    UInt32 lowLongOfPSN = 0;
};

// Serial numbers with a meaning of their own (in lowLongOfPSN, highLongOfPSN 0).
enum : UInt32 {
    kNoProcess = 0,     // before the first and after the last process of the list
    kSystemProcess = 1, // not a process of ours: never found
    kCurrentProcess = 2 // this process
};

enum : OSErr { procNotFound = -600 }; // no process has that serial number

// The classic size of ProcessInfoRec, through processAppSpec; the shortest length accepted.
inline constexpr UInt32 kProcessInfoClassicLength = 60;

// What GetProcessInformation answers about a process.
struct ProcessInfoRec {
    UInt32 processInfoLength = 0;         // set by the caller: kProcessInfoClassicLength or more
    unsigned char* processName = nullptr; // caller's 32-byte buffer for the name (length-prefixed), or null
    ProcessSerialNumber processNumber;    // the process's own serial number
    UInt32 processType = 0;               // 'APPL' for this process, 'FNDR' for the Finder
    OSType processSignature = 0;          // creator: '????' for this process, 'MACS' for the Finder
    UInt32 processMode = 0;               // mode flags: none are set
    Ptr processLocation = nullptr;        // always null: no partition of memory
    UInt32 processSize = 0;               // always 0
    UInt32 processFreeMem = 0;            // always 0
    ProcessSerialNumber processLauncher;  // this process: the Finder; the Finder: kNoProcess
    UInt32 processLaunchDate = 0;         // tick count at launch: 0 for both
    UInt32 processActiveTime = 0;         // ticks spent in front: not kept, 0
    FSRef* processAppRef = nullptr;       // caller's reference to fill with this process's program
                                          // file, or null; untouched for the Finder (it has none)
};

// Steps to the next process of the list: kNoProcess gives the first; the last gives
// procNotFound and kNoProcess. An unknown serial number gives procNotFound.
TOOLBOX_API OSErr GetNextProcess(ProcessSerialNumber* process);
// Fills info for the process; paramErr for a length below kProcessInfoClassicLength.
TOOLBOX_API OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info);
// This process's own serial number.
TOOLBOX_API OSErr GetCurrentProcess(ProcessSerialNumber* process);
// The front process.
TOOLBOX_API OSErr GetFrontProcess(ProcessSerialNumber* process);
// Brings a process of the list to the front.
TOOLBOX_API OSErr SetFrontProcess(const ProcessSerialNumber* process);
// Whether two serial numbers name the same process (kCurrentProcess reads as this process).
TOOLBOX_API OSErr SameProcess(const ProcessSerialNumber* first, const ProcessSerialNumber* second,
                              Boolean* result);

namespace toolbox::processes {

// The processes of the list, by what their serial numbers stand for.
enum class KnownProcess { None, Finder, Current };

// Which process of the list a serial number names (kCurrentProcess is Current).
TOOLBOX_API KnownProcess Identify(const ProcessSerialNumber& process);
// The Finder stand-in's serial number.
TOOLBOX_API ProcessSerialNumber FinderProcess();

} // namespace toolbox::processes
