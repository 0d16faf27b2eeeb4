// Apple Event Manager: descriptors, lists, records and Apple Events; the handler table;
// sending to this process (queued) and to the Finder stand-in (handled at once); and
// dispatching the queued events.
//
// A descriptor (AEDesc) is a type and a body of ours. A body is one of four shapes: plain
// bytes (an alias, a file reference, a number), a list of descriptors, a record of
// descriptors by keyword, or an Apple Event (a record of parameters plus its attributes:
// class, ID, target address, return and transaction IDs). Bodies own everything inside
// them: putting a descriptor into a list copies it, getting one out makes a new copy, and
// every descriptor the caller gets must be disposed with AEDisposeDesc. Each call checks
// the body against the live ones, so a disposed or forged descriptor answers
// errAENotAEDesc instead of touching memory. Data of plain descriptors is kept in the
// caller's byte order (a rectangle is the Rect as it lies in memory).
//
// An Apple Event remembers which parameters were read (AEGetParamDesc, AEGetParamPtr):
// AEGetAttributePtr(keyMissedKeywordAttr) answers the first unread one, or
// errAEDescNotFound when every parameter was read.
//
// Coercions: any type to itself or to typeWildCard; 'alis' to 'fsrf' (the alias resolved);
// a descriptor that is not a list to typeAEList (a list of that one descriptor).
//
// AESend looks at the event's target ('psn ' address): this process (its serial number or
// kCurrentProcess) queues a copy of the event, which AEProcessAppleEvent later dispatches
// (a kAEWaitReply send to this process is dispatched at once instead, as a queued event
// could never answer); the Finder stand-in carries the event out before AESend returns
// (what it does: finder.h); any other process gives procNotFound. Queued replies are not delivered: no caller
// waits for one. Handlers run with no lock of ours held and may send events themselves.
//
// The queue of events sent to this process is what the event loop reports as high-level
// events: toolbox::appleevents::HasQueuedAppleEvent and PeekQueuedAppleEvent tell it that
// one is there and which, the posted hook wakes it when one arrives, and
// AEProcessAppleEvent takes the oldest and runs its handler.
#pragma once

#include <toolbox/files.h>
#include <toolbox/processes.h>
#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct EventRecord; // the event loop's event record (see AEProcessAppleEvent)

using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AESendMode = SInt32;
using AESendPriority = SInt16;
using SRefCon = void*;

struct OpaqueAEDataStorageType; // a descriptor body of ours
using AEDataStorage = OpaqueAEDataStorageType*;

// A descriptor: its type and its body (null for a null descriptor).
struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;

// Descriptor types.
inline constexpr DescType typeNull = MakeFourCharCode("null"), typeWildCard = MakeFourCharCode("****"),
                          typeAEList = MakeFourCharCode("list"), typeAERecord = MakeFourCharCode("reco"),
                          typeAppleEvent = MakeFourCharCode("aevt"),
                          typeProcessSerialNumber = MakeFourCharCode("psn "),
                          typeAlias = MakeFourCharCode("alis"), typeFSRef = MakeFourCharCode("fsrf"),
                          typeKeyword = MakeFourCharCode("keyw"), typeType = MakeFourCharCode("type"),
                          typeSInt16 = MakeFourCharCode("shor"), typeSInt32 = MakeFourCharCode("long"),
                          typeUTF8Text = MakeFourCharCode("utf8"), typeQDRectangle = MakeFourCharCode("qdrt");

// Keywords of parameters and attributes.
inline constexpr AEKeyword keyDirectObject = MakeFourCharCode("----"), keyAEUsing = MakeFourCharCode("usin"),
                           keyErrorNumber = MakeFourCharCode("errn"),
                           keyMissedKeywordAttr = MakeFourCharCode("miss"),
                           keyEventClassAttr = MakeFourCharCode("evcl"),
                           keyEventIDAttr = MakeFourCharCode("evid"),
                           keyAddressAttr = MakeFourCharCode("addr"),
                           keyReturnIDAttr = MakeFourCharCode("rtid"),
                           keyTransactionIDAttr = MakeFourCharCode("tran");
// The display configuration notice: 'dspl' is a list with one entry per display, each a
// list of two records (before the change, after it) holding 'dddr' (typeQDRectangle) and
// 'dddf' (typeSInt16 device flags; kDeviceFlagMainScreen for the screen with the menu bar).
inline constexpr AEKeyword keyDisplayList = MakeFourCharCode("dspl"),
                           keyDeviceRect = MakeFourCharCode("dddr"),
                           keyDeviceFlags = MakeFourCharCode("dddf");
inline constexpr SInt16 kDeviceFlagMainScreen = 0x0800;

// Event classes and IDs.
inline constexpr AEEventClass kCoreEventClass = MakeFourCharCode("aevt");
inline constexpr AEEventID kAEOpenApplication = MakeFourCharCode("oapp"),
                           kAEOpenDocuments = MakeFourCharCode("odoc"),
                           kAEPrintDocuments = MakeFourCharCode("pdoc"),
                           kAEQuitApplication = MakeFourCharCode("quit"),
                           kAEDisplayConfigurationNotice = MakeFourCharCode("cnfg"),
                           kAEAnswer = MakeFourCharCode("ansr");
// The Finder's item events: class 'core' with copy ('clon'), move ('move') and delete
// ('delo', to the trash); 'insh' names the folder to copy or move into.
inline constexpr AEEventClass kAECoreSuite = MakeFourCharCode("core");
inline constexpr AEEventID kAEClone = MakeFourCharCode("clon"), kAEMove = MakeFourCharCode("move"),
                           kAEDelete = MakeFourCharCode("delo");
inline constexpr AEKeyword keyAEInsertHere = MakeFourCharCode("insh");

// Send modes (the low two bits choose the reply), priorities, time-outs and IDs.
enum : AESendMode {
    kAENoReply = 0x01,
    kAEQueueReply = 0x02,
    kAEWaitReply = 0x03,
    kAENeverInteract = 0x10,
    kAECanInteract = 0x20,
    kAEAlwaysInteract = 0x30,
    kAECanSwitchLayer = 0x40
};
enum : AESendPriority { kAENormalPriority = 0, kAEHighPriority = 1 };
enum : SInt32 { kAEDefaultTimeout = -1, kNoTimeOut = -2 };
inline constexpr AEReturnID kAutoGenerateReturnID = -1;
inline constexpr AETransactionID kAnyTransactionID = 0;

// Apple Event Manager results (OSErr values).
enum : OSErr {
    errAECoercionFail = -1700,    // the data cannot be given as the type asked for
    errAEDescNotFound = -1701,    // no parameter, attribute or item of that keyword
    errAECorruptData = -1702,     // the data does not have the size its type needs
    errAEWrongDataType = -1703,   // a list or record where plain data was expected, or the reverse
    errAENotAEDesc = -1704,       // not a live descriptor
    errAENotAppleEvent = -1707,   // not an Apple Event, or no queued event to process
    errAEEventNotHandled = -1708, // no handler, or the handler refused the event
    errAEUnknownAddressType = -1716,
    errAEHandlerNotFound = -1717,
    errAEIllegalIndex = -1719 // an index outside the list
};

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
using AEIdleProcPtr = Boolean (*)(EventRecord* event, SInt32* sleepTime, RgnHandle* mouseRegion);
using AEIdleUPP = AEIdleProcPtr;
using AEFilterProcPtr = Boolean (*)(EventRecord* event, SInt32 returnID, AETransactionID transactionID,
                                    const AEAddressDesc* sender);
using AEFilterUPP = AEFilterProcPtr;

// Procedure pointers are the functions themselves; making one never fails.
TOOLBOX_API AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr handler);
TOOLBOX_API void DisposeAEEventHandlerUPP(AEEventHandlerUPP handler);

// ---- Descriptors ----

// Makes desc a null descriptor (nothing to dispose).
TOOLBOX_API void AEInitializeDesc(AEDesc* desc);
// Makes a plain descriptor holding a copy of size bytes at data.
TOOLBOX_API OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
// Releases a descriptor's body and makes it a null descriptor.
TOOLBOX_API OSErr AEDisposeDesc(AEDesc* desc);
// (OwnedAEDesc, a descriptor disposed of when it leaves scope, is in owned.h.)
// Makes a deep copy.
TOOLBOX_API OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// Bytes of a plain descriptor's data (0 for the other shapes).
TOOLBOX_API Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maxSize bytes of a plain descriptor's data.
TOOLBOX_API OSErr AEGetDescData(const AEDesc* desc, void* data, Size maxSize);
// Makes a new descriptor of the type asked for (see the coercions above).
TOOLBOX_API OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);

// ---- Lists and records (indexes count from 1; index 0 appends to a list) ----

// Makes an empty list, or an empty record when isRecord; no factoring is done.
TOOLBOX_API OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord,
                               AEDescList* result);
// Number of items of a list, record or Apple Event (its parameters).
TOOLBOX_API OSErr AECountItems(const AEDescList* list, long* count);
// Puts a copy of desc (or of size bytes of data) at index of a list: 0 or count + 1 appends.
TOOLBOX_API OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc);
TOOLBOX_API OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size size);
// Gets item index, coerced to desiredType: as a new descriptor, or its bytes (at most
// maxSize copied; actualSize answers the whole size). keyword answers the record key,
// typeWildCard for a list item.
TOOLBOX_API OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                               AEDesc* result);
TOOLBOX_API OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                              DescType* typeCode, void* data, Size maxSize, Size* actualSize);
// Removes item index.
TOOLBOX_API OSErr AEDeleteItem(AEDescList* list, long index);
// Puts (replacing one of the same keyword) and gets record items by keyword.
TOOLBOX_API OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc);
TOOLBOX_API OSErr AEPutKeyPtr(AERecord* record, AEKeyword keyword, DescType type, const void* data,
                              Size size);
TOOLBOX_API OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType,
                               AEDesc* result);
TOOLBOX_API OSErr AEGetKeyPtr(const AERecord* record, AEKeyword keyword, DescType desiredType,
                              DescType* typeCode, void* data, Size maxSize, Size* actualSize);

// ---- Apple Events ----

// Makes an Apple Event of the class and ID addressed to target (copied); a return ID of
// kAutoGenerateReturnID takes the next of a process-wide count.
TOOLBOX_API OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                                     AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
// Parameters: as the record calls; the gets mark the parameter read.
TOOLBOX_API OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
TOOLBOX_API OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data,
                                Size size);
TOOLBOX_API OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                                 AEDesc* result);
TOOLBOX_API OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                                DescType* typeCode, void* data, Size maxSize, Size* actualSize);
TOOLBOX_API OSErr AEDeleteParam(AppleEvent* event, AEKeyword keyword);
// Attributes: keyEventClassAttr, keyEventIDAttr ('type'), keyAddressAttr (the target),
// keyReturnIDAttr ('shor'), keyTransactionIDAttr ('long'), keyMissedKeywordAttr ('keyw',
// the first unread parameter; errAEDescNotFound when all were read).
TOOLBOX_API OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                                    DescType* typeCode, void* data, Size maxSize, Size* actualSize);
TOOLBOX_API OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                                     AEDesc* result);

// ---- Handlers, sending and dispatching ----

// Installs the handler of this process for the class and ID (typeWildCard matches any),
// replacing one installed for the same pair. System handlers are asked after the others.
TOOLBOX_API OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                                        SRefCon refcon, Boolean isSysHandler);
// Removes the handler of the pair (errAEHandlerNotFound when another or none is there).
TOOLBOX_API OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                                       Boolean isSysHandler);
// Sends an event to its target (see above). reply, which may be null unless the mode is
// kAEWaitReply, becomes the reply event ('aevt' 'ansr', with keyErrorNumber when the
// handler failed) or a null descriptor. Priority, time-out, idle and filter are not used.
TOOLBOX_API OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode,
                         AESendPriority priority, SInt32 timeout, AEIdleUPP idle, AEFilterUPP filter);
// Takes the oldest event sent to this process (the one the high-level event record stands
// for; the record itself is not read) and runs this process's handler for it: the
// handler's result, errAEEventNotHandled without one, errAENotAppleEvent when none is queued.
TOOLBOX_API OSErr AEProcessAppleEvent(const EventRecord* event);

namespace toolbox::appleevents {

// Descriptors made and not yet disposed, process-wide: tests check that a caller disposed
// of every descriptor it made.
TOOLBOX_API std::size_t LiveDescriptorCount();

// True when an event sent to this process waits in the queue.
TOOLBOX_API bool HasQueuedAppleEvent();
// True when an event of that class and ID waits in the queue, behind others or not.
TOOLBOX_API bool HasQueuedAppleEventOf(AEEventClass eventClass, AEEventID eventID);
// The class and ID of the oldest queued event; false when none waits.
TOOLBOX_API bool PeekQueuedAppleEvent(AEEventClass* eventClass, AEEventID* eventID);
// Takes the oldest queued event out; the caller disposes it. errAENotAppleEvent when none.
TOOLBOX_API OSErr PopQueuedAppleEvent(AppleEvent* event);
// Called, from the posting thread and with no lock held, each time an event is queued;
// an empty function removes it. The event loop sets it to wake its wait.
TOOLBOX_API void SetAppleEventPostedHook(std::function<void()> hook);

// A path of the command line that could not be made a file reference, and why.
struct RefusedPath {
    std::string path;
    OSStatus status = noErr;
};
// The launch event of a command line, addressed to this process: 'odoc' with a '----' list
// of file references ('fsrf') of the paths' canonical forms, in order; 'oapp' when no
// path is given or none names an item. Paths that name nothing are left out and listed in
// refused, when given.
TOOLBOX_API OSErr MakeLaunchEvent(std::span<const std::string> paths, AppleEvent* event,
                                  std::vector<RefusedPath>* refused = nullptr);
// 'aevt' 'quit' addressed to this process.
TOOLBOX_API OSErr MakeQuitEvent(AppleEvent* event);

// One display before or after a configuration change.
struct DisplayState {
    Rect bounds;             // device rectangle, global coordinates
    bool mainScreen = false; // holds the menu bar
};
struct DisplayChange {
    DisplayState before;
    DisplayState after;
};
// 'aevt' 'cnfg' addressed to this process, with one 'dspl' entry per change.
TOOLBOX_API OSErr MakeDisplayConfigurationEvent(std::span<const DisplayChange> changes, AppleEvent* event);

} // namespace toolbox::appleevents
