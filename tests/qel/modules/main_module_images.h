// Compiled images for fqRunMain tests: a KERNEL of the basic classes, a main module whose
// main program calls the host's native 1, and a helper that writes them to disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interpreter/code_builder.h"
#include "qel/records.h"
#include "stream_builder.h"

namespace qel::testing {

// Writes bytes to path (an empty file for no bytes); answers the bytes.
inline std::vector<uint8_t> writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return bytes;
}

// KERNEL: the basic classes, exported (all but one when missing is given).
inline std::vector<uint8_t> kernelBytes(const std::string& missing = "") {
    std::vector<std::string> names;
    for (const char* name : gqKernelClassNames)
        if (missing != name) names.push_back(name);
    StreamBuilder s;
    s.header(static_cast<uint32_t>(names.size()));
    for (uint8_t tag : {2, 4, 6, 23, 21, 8})
        s.section(tag, 0);
    s.section(10, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        s.declaration(11, 1, static_cast<uint32_t>(i), names[i]);
    s.section(10, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        s.u1(11).u2(static_cast<uint32_t>(i)).section(12, 0).section(14, 0).section(16, 0);
    s.section(18, 0).section(18, 0);
    return s.bytes;
}

// The main module: slot 0 a program that calls the host's native 1, or an object.
inline std::vector<uint8_t> mainBytes(bool programInMainSlot = true) {
    StreamBuilder s;
    s.header(1, 0).section(2, 1).u1(3).longName("KERNEL").section(4, 0).section(6, 0).section(23, 0);
    if (programInMainSlot) {
        CodeBuilder code;
        code.prologue(0, 0).paired(OP_NATIVE_LONG, 1).op(OP_RETURN);
        s.section(21, 1).declaration(20, 1, 0, "Main").raw(code.finish());
        s.section(8, 0).section(10, 0).section(10, 0).section(18, 0).section(18, 0);
    } else {
        s.section(21, 0).section(8, 0).section(10, 0).section(10, 0);
        s.section(18, 1).declaration(19, 1, 0, "gMain").u1(41).s4(1);
        s.section(18, 1).u1(19).u2(0).u1(41).s4(1);
    }
    return s.bytes;
}

} // namespace qel::testing
