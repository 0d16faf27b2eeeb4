// QuickTime data handlers: the 'url ' data handler, which reads a URL (http, https, ftp
// or file) by byte ranges, over libcurl's multi interface.
//
// A data reference for it is a handle holding the URL, NUL-terminated. GetDataHandler
// answers the component for such a reference, or null for any other scheme; the caller
// opens an instance (OpenAComponent), gives it the reference (DataHSetDataRef) and then
// asks for the size and for ranges of bytes, synchronously or asynchronously.
//
// Asynchronous requests move only inside DataHTask, on the caller's thread: nothing
// runs in the background. A finished request's completion routine is posted to the
// interrupt executor (interrupt_executor.h) and runs there like any completion.
//
// Safe form: only those four protocols are ever spoken, redirects follow http, https and
// ftp only (never to a local file), TLS peers and host names are verified, and nothing
// is sized from what a server says: a read writes at most the bytes asked for, a body
// shorter than asked is an error (eofErr), and a server that ignores the range asked
// for is an error too. Once DataHFinishData (cancel), DataHCloseForRead or
// CloseComponent returns, no transfer writes into a caller's buffer and no completion
// routine of that instance runs any more.
#pragma once

#include <toolbox/components.h>
#include <toolbox/types.h>

using DataHandler = ComponentInstance;
// A completion: the request's buffer (null for a size request), the reference constant
// given with the request, and its result.
using DataHCompletionProcPtr = void (*)(Ptr request, long refCon, OSErr error);
using DataHCompletionUPP = DataHCompletionProcPtr;

inline constexpr OSType DataHandlerType = MakeFourCharCode("dhlr");
inline constexpr OSType URLDataHandlerSubType = MakeFourCharCode("url ");
// The selector of DataHGetFileSizeAsync, for CallComponentCanDo.
inline constexpr SInt16 kDataHGetFileSizeAsyncSelect = 0x3A;
// GetDataHandler flags: the handler must read.
enum : long { kDataHCanRead = 1 };

// Results of the 'url ' data handler (beside eofErr and fnfErr of files.h).
enum : OSErr {
    dataHNotOpenErr = -2042,      // no data reference set, or not open for reading
    dataHSizeUnknownErr = -2043,  // the server did not state the size
    dataHRangeIgnoredErr = -2044, // the server answered other bytes than the range asked for
    dataHTransferErr = -2045      // the transfer failed (network, TLS, HTTP status)
};

TOOLBOX_API DataHCompletionUPP NewDataHCompletionUPP(DataHCompletionProcPtr routine);
TOOLBOX_API void DisposeDataHCompletionUPP(DataHCompletionUPP routine);

// The data handler of dataHandlerSubType for the reference: the 'url ' handler for a URL
// of a scheme it reads; null otherwise.
TOOLBOX_API Component GetDataHandler(Handle dataRef, OSType dataHandlerSubType, long flags);
// Opens an instance of a component; invalidComponentID for anything else.
TOOLBOX_API OSErr OpenAComponent(Component component, ComponentInstance* instance);
// 1 when the instance does the call of that selector, else 0.
TOOLBOX_API ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector);

TOOLBOX_API ComponentResult DataHSetDataRef(DataHandler handler, Handle dataRef);
TOOLBOX_API ComponentResult DataHOpenForRead(DataHandler handler);
// Cancels every request, then closes.
TOOLBOX_API ComponentResult DataHCloseForRead(DataHandler handler);
// The size as the server states it (blocking).
TOOLBOX_API ComponentResult DataHGetFileSize64(DataHandler handler, SInt64* fileSize);
// Asks for the size; *fileSize is set before the completion runs.
TOOLBOX_API ComponentResult DataHGetFileSizeAsync(DataHandler handler, SInt64* fileSize,
                                                  DataHCompletionUPP completion, long refCon);
// Asks for dataSize bytes at *dataOffset into dataPtr.
TOOLBOX_API ComponentResult DataHReadAsync(DataHandler handler, Ptr dataPtr, UInt32 dataSize,
                                           const SInt64* dataOffset, DataHCompletionUPP completion,
                                           long refCon);
// Moves the requests on without waiting; finished ones post their completions.
TOOLBOX_API ComponentResult DataHTask(DataHandler handler);
// With cancel and no request: cancels every request (no completion runs for them).
TOOLBOX_API ComponentResult DataHFinishData(DataHandler handler, Ptr request, Boolean cancel);
