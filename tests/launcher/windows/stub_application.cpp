// A stand-in for the project's application: records that it was started, and where from.
#include "test_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    AppendToTestLog("application started " + OwnPath());
    return 0;
}
