// Meshes built in memory for the ground and wall tests.
#pragma once

#include <array>
#include <vector>

#include "world/mesh.h"

// A mesh built in memory: faces of float corners, every face in the ground list.
struct HandMesh {
    std::vector<float> vertices, normals;
    std::vector<uint8_t> sides;
    std::vector<int32_t> corners, materials;
    std::vector<int16_t> ground;
    Mesh mesh{};

    void face(std::vector<std::array<float, 3>> c, std::array<float, 3> n, int material = 0) {
        int first = (int)vertices.size() / 3;
        for (auto &v : c) vertices.insert(vertices.end(), v.begin(), v.end());
        sides.push_back((uint8_t)c.size());
        for (int k = 0; k < 4; k++) corners.push_back(k < (int)c.size() ? first + k : -1);
        normals.insert(normals.end(), n.begin(), n.end());
        materials.push_back(material);
        ground.push_back((int16_t)(sides.size() - 1));
    }
    Mesh *finish(float radius) {
        mesh.vertices = vertices.data();
        mesh.face_normals = normals.data();
        mesh.sides = sides.data();
        mesh.face_vertices = corners.data();
        mesh.face_materials = materials.data();
        mesh.ground = ground.data();
        mesh.ground_count = (int32_t)ground.size();
        mesh.face_count = (int32_t)sides.size();
        mesh.vertex_count = (int32_t)vertices.size() / 3;
        mesh.radius = radius;
        return &mesh;
    }
};
