// The sequel runtime's host-side tests: an application record of the sequel,
// a hand-built scene, a fresh memory image and switches that are removed
// again at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "platform/env.h"
#include "sequel/runtime/guest.h"
#include "test_mesh.h"

struct T2HostTest : HandSceneTest {
    std::vector<std::string> switches;
    std::vector<std::unique_ptr<TestMesh>> meshes;

    void SetUp() override {
        HandSceneTest::SetUp();
        rec->game = 2;
        t2_guest_reset();
    }
    void TearDown() override {
        for (const std::string &s : switches) env_unset(s.c_str());
        HandSceneTest::TearDown();
    }
    void sw(const char *name, const std::string &value) {
        env_set(name, value.c_str());
        switches.push_back(name);
    }
    TestMesh &mesh() {
        meshes.push_back(std::make_unique<TestMesh>());
        return *meshes.back();
    }
    // A piece as the sequel's scenes have it: its cell word from its
    // position, its heading as 2048ths of a turn and its kind word.
    Drawable &piece(Mesh *m, int x, int z, int height, int heading_word = 0, int kind = 0) {
        Drawable &d = place(m, (float)x, (float)z, (float)height, (float)(heading_word * 3.14159265358979 / 1024));
        d.heading_word = heading_word;
        d.kind = kind;
        d.cell = scene_cell_of((float)z) * 256 + scene_cell_of((float)x);
        scene_changed();
        return d;
    }
};
