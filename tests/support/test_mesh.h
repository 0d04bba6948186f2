// A Mesh built face by face in a test, without the .3DX decoder: its arrays
// live in the builder's vectors, so the builder must outlive the Mesh's use
// and gets no more faces after build().
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/mesh.h"

struct TestMesh {
    std::vector<float> vertices, normals, vertex_normals;
    std::vector<uint8_t> sides, parts;
    std::vector<int32_t> corners, materials;
    std::vector<int16_t> flags, uv, ground;
    Mesh mesh{};

    TestMesh() {
        mesh.part_count = 1;
        mesh.parts[0] = MeshPart{};
    }
    int vertex(float x, float y, float z, int16_t u = 0, int16_t v = 0) {
        vertices.insert(vertices.end(), {x, y, z});
        vertex_normals.insert(vertex_normals.end(), {0, 0, 0});
        uv.insert(uv.end(), {u, v});
        return (int)vertices.size() / 3 - 1;
    }
    // A face of three or four corners (vertex indices) with its stored normal.
    int face(std::vector<int> c, int material_word, float nx, float ny, float nz, int part = 0, int16_t face_flags = 0) {
        sides.push_back((uint8_t)c.size());
        for (int k = 0; k < 4; k++) corners.push_back(k < (int)c.size() ? c[k] : -1);
        normals.insert(normals.end(), {nx, ny, nz});
        materials.push_back(material_word);
        flags.push_back(face_flags);
        parts.push_back((uint8_t)part);
        return (int)sides.size() - 1;
    }
    // A face of its own new corners, also listed in the ground list.
    int ground_face(const std::vector<std::array<float, 3>> &c, std::array<float, 3> n, int material_word = 0) {
        std::vector<int> idx;
        for (const auto &v : c) idx.push_back(vertex(v[0], v[1], v[2]));
        int f = face(idx, material_word, n[0], n[1], n[2]);
        ground.push_back((int16_t)f);
        return f;
    }
    // A flat square in the mesh's x-z plane at height y, seen from above
    // (its stored normal points down).
    void floor(float x0, float z0, float x1, float z1, float y, int material_word, int part = 0) {
        int a = vertex(x0, y, z0, 0, 0), b = vertex(x1, y, z0, 255, 0), c = vertex(x1, y, z1, 255, 255),
            d = vertex(x0, y, z1, 0, 255);
        face({a, b, c, d}, material_word, 0, -1, 0, part);
    }
    Mesh *build() {
        mesh.vertices = vertices.data();
        mesh.vertex_normals = vertex_normals.data();
        mesh.sides = sides.data();
        mesh.face_vertices = corners.data();
        mesh.face_normals = normals.data();
        mesh.face_materials = materials.data();
        mesh.face_flags = flags.data();
        mesh.uv = uv.data();
        mesh.face_parts = parts.data();
        mesh.ground = ground.data();
        mesh.ground_count = (int32_t)ground.size();
        mesh.vertex_count = (int32_t)vertices.size() / 3;
        mesh.face_count = (int32_t)sides.size();
        return &mesh;
    }
    // The same with the bounding radius the ground queries test.
    Mesh *build(float radius) {
        mesh.radius = radius;
        return build();
    }
};
