// A stand-in for a QuickTime installer: records that it ran, and where from.
#include "test_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    AppendToTestLog("installer ran " + OwnPath());
    return 0;
}
