// URL Access Manager: blocking downloads, form and document posts and uploads of one URL
// each, over libcurl with the toolbox's safe set-up (safe_transfers.h).
//
// A URLReference is made from a URL text and holds the HTTP properties a post sets.
// URLDownload and URLUpload run the whole transfer on the caller's thread and return its
// result; URLAbort, from any thread, makes the running transfer of a reference end at
// libcurl's next progress call (several times a second) with userCanceledErr. A reference
// is used by one transfer at a time and disposed of by its owner once no transfer runs.
//
// Schemes: downloads and posts take http, https and ftp; uploads take ftp. A download
// (and a post's answer) goes to a temporary file in the target's folder and is renamed
// over the target only when the transfer succeeded, so a failed transfer leaves whatever
// was at the target as it was.
//
// Results, one negative 16-bit code for each kind of failure:
//   kURLInvalidURLError     -30770  a malformed URL, or a scheme the call does not take
//                                   (also when a redirect leads to one, file: among them)
//   kURLUnreachableError    -30771  the host cannot be resolved or connected to, or its
//                                   TLS peer or name cannot be verified
//   kURLTimedOutError       -30772  the connect or the stall time-out ran out
//   kURLServerStatusError   -30773  the server answered an error status (HTTP 400 or more,
//                                   an FTP failure reply), a login failure included
//   kURLTransferError       -30774  any other failure of the transfer
//   userCanceledErr         -128    aborted with URLAbort
//   File Manager statuses           the local file (fnfErr for a file to upload that does
//                                   not exist, dupFNErr for a target that exists without
//                                   kURLReplaceExistingFlag, ...)
#pragma once

#include <toolbox/file_locations.h>
#include <toolbox/files.h>
#include <toolbox/memory.h>
#include <toolbox/types.h>

enum : OSStatus {
    kURLInvalidURLError = -30770,
    kURLUnreachableError = -30771,
    kURLTimedOutError = -30772,
    kURLServerStatusError = -30773,
    kURLTransferError = -30774
};

using URLOpenFlags = UInt32;
enum : URLOpenFlags {
    kURLReplaceExistingFlag = 0x01,  // a download may replace an existing target
    kURLUploadFlag = 0x20,           // the transfer uploads (URLUpload)
    kURLDoNotTryAnonymousFlag = 0x80 // never fall back to an anonymous login (libcurl never does)
};

// The properties URLSetProperty takes; values are bytes of the given size.
inline constexpr const char* kURLHTTPRequestMethod = "URLHTTPRequestMethod"; // e.g. "POST"
inline constexpr const char* kURLHTTPRequestHeader = "URLHTTPRequestHeader"; // header lines, CR LF between
inline constexpr const char* kURLHTTPRequestBody = "URLHTTPRequestBody";     // the body a post sends

struct URLReferenceRecord;
using URLReference = URLReferenceRecord*;
// Events a transfer could report; no transfer here reports any, the procedure is never called.
using URLSystemEventProcPtr = OSStatus (*)(void* userContext, void* event);
using URLSystemEventUPP = URLSystemEventProcPtr;

// A reference to url (NUL-terminated); kURLInvalidURLError for a text with no scheme or
// one no transfer takes.
TOOLBOX_API OSStatus URLNewReference(const char* url, URLReference* reference);
// Frees a reference (null is accepted); no transfer of it may be running.
TOOLBOX_API OSStatus URLDisposeReference(URLReference reference);
// Sets one of the HTTP properties above; paramErr for another name or a bad size.
TOOLBOX_API OSStatus URLSetProperty(URLReference reference, const char* property, const void* value,
                                    Size size);
// Downloads (or, with the POST method set, posts) into the file destination names; the
// handle destination is not supported (paramErr when given).
TOOLBOX_API OSStatus URLDownload(URLReference reference, const FSSpec* destination, Handle destinationHandle,
                                 URLOpenFlags flags, URLSystemEventUPP eventProc, void* userContext);
// Uploads the file source names to the reference's ftp URL (the file's name is appended
// when the URL ends with "/").
TOOLBOX_API OSStatus URLUpload(URLReference reference, const FSSpec* source, URLOpenFlags flags,
                               URLSystemEventUPP eventProc, void* userContext);
// Ends the reference's transfer with userCanceledErr: the running one, or the next one at
// its start (an abort is never lost to a transfer about to begin).
TOOLBOX_API OSStatus URLAbort(URLReference reference);
// Lets the transfers of other threads go on: a short sleep (a few milliseconds).
TOOLBOX_API OSStatus URLIdle();
