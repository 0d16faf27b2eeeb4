// The one table of the toolbox that turns a POSIX error number into an OSStatus. Every
// manager that calls the system reports failures through it, so one errno always reads
// as one status wherever it happened.
#include <toolbox/files.h>

#include <cerrno>

// The status of errorNumber; 0 is noErr, an errno the table does not name is ioErr.
OSStatus OSStatusFromErrno(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EEXIST:
        return dupFNErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case EROFS:
        return wPrErr;
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
        return fBsyErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENOMEM:
        return memFullErr;
    case EISDIR:
        return notAFileErr;
    case EINVAL:
        return paramErr;
    default:
        return ioErr;
    }
}
