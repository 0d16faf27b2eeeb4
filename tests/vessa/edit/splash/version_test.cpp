// The authoring program's version line: its own title, then item 1 of string list 8000
// (nothing when the list is missing).
#include <toolbox/resources.h>

#include <gtest/gtest.h>

#include <string>

#include "splash/splash.h"

TEST(EditSplash, VersionLineHasTheEditorsTitle) {
    unsigned char version[256];
    GetIndString(std::span<unsigned char, 256>(version), 8000, 1);
    EXPECT_EQ(vessa::splash::GetSoftwareVersion(),
              "Ostrel 4 Editor - " + std::string(reinterpret_cast<const char*>(version + 1), version[0]));
}
