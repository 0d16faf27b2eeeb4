// The readers' error report: only region-size errors reach the user.
#include "readers/psd_reader.h"

#include "layers/clip_regions.h"

namespace stratum {

namespace {

ErrorMessageReporter gReporter = nullptr;

constexpr std::string_view kRegionTooBigMessage =
    "The region is becoming bigger then 32Kbytes which is the limitation of the OS, so please turn off the "
    "region calculation for this layer or split the layer up.";

} // namespace

void ImageLayer_SetErrorMessageReporter(ErrorMessageReporter reporter) {
    gReporter = reporter;
}

void OS_DisplayErrorCodeMessage(OSErr code) {
    if ((code == kRegionTooBig || code == -148) && gReporter != nullptr) gReporter(kRegionTooBigMessage);
}

} // namespace stratum
