// Alerts made from 'ALRT' resources: ParamText's texts, Alert's modal loop.
#include <toolbox/dialogs.h>

#include <cstdio>
#include <cstdlib>

void ParamText(const unsigned char*, const unsigned char*, const unsigned char*, const unsigned char*) {
    std::fprintf(stderr, "ostrel: ParamText is not built yet\n");
    std::abort();
}

DialogItemIndex Alert(SInt16, ModalFilterUPP) {
    std::fprintf(stderr, "ostrel: Alert is not built yet\n");
    std::abort();
}

namespace toolbox::dialogs {

std::optional<Rect> FrontDialogItemBounds(DialogItemIndex) {
    std::fprintf(stderr, "ostrel: FrontDialogItemBounds is not built yet\n");
    std::abort();
}

} // namespace toolbox::dialogs
