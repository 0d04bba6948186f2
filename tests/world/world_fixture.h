// Tests of the world readers: a test's own application record, files
// written into its temporary folder, and the messages a call prints.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../platform/record_fixture.h"
#include "mk_world.h"

struct WorldTest : RecordTest {
    // Writes bytes to a file of the test's folder; its path.
    std::string put(const std::string &name, const Bytes &bytes) {
        std::string path = tmp / name;
        EXPECT_TRUE(mk_write_file(path, bytes)) << path;
        return path;
    }
    std::string put_text(const std::string &name, const std::string &text) { return put(name, mk_bytes(text)); }
};

// What a call printed on standard error and standard output.
struct Printed {
    std::string err, out;
};
inline Printed printed(const std::function<void()> &call) {
    std::fflush(stdout);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    Printed p;
    p.out = ::testing::internal::GetCapturedStdout();
    p.err = ::testing::internal::GetCapturedStderr();
    return p;
}
