// Launch Services' application search: nothing is registered (see launch_services.h).
#include <toolbox/launch_services.h>

OSStatus LSFindApplicationForInfo(OSType, const void*, const void*, FSRef*, void*) {
    return kLSApplicationNotFoundErr;
}
