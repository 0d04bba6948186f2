// Tests of the world readers: a test's own application record, files
// written into its temporary folder, and the messages a call prints.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../platform/record_fixture.h"
#include "mk_world.h"
#include "platform/mem.h"
#include "world/scene.h"

struct WorldTest : RecordTest {
    // Writes bytes to a file of the test's folder; its path.
    std::string put(const std::string &name, const Bytes &bytes) {
        std::string path = tmp / name;
        EXPECT_TRUE(mk_write_file(path, bytes)) << path;
        return path;
    }
    std::string put_text(const std::string &name, const std::string &text) { return put(name, mk_bytes(text)); }
};

// A test's own Scene, current from the start, with pieces placed by hand.
struct HandSceneTest : WorldTest {
    Scene *sc = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        sc = (Scene *)mem_calloc(1, sizeof(Scene));
        scene_current = sc;
    }
    // A layer-0 piece unless told otherwise, its radius the mesh's.
    Drawable &place(Mesh *m, float x, float y, float height, float heading = 0, int layer = 0) {
        Drawable &d = sc->pieces[sc->piece_count++];
        d.mesh = m;
        d.x = x;
        d.y = y;
        d.height = height;
        d.heading = heading;
        d.layer = layer;
        d.radius = m->radius;
        scene_changed();
        return d;
    }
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
