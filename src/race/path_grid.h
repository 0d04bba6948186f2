// The nearest lap-path point to many places at once: the path's points
// sorted into square cells, searched ring by ring outward from the place.
// It answers exactly what cam_path_nearest answers (the first of equal
// distances), in a small part of the time when there are many questions.
#pragma once

#include <cstdint>
#include <vector>

struct LapPath;

struct PathGrid {
    const LapPath *path = nullptr;
    int32_t side = 0;            // cells per row and column; 0: every question goes to the plain search
    double x0 = 0, y0 = 0;       // the lower corner of the cells
    double cell = 1;             // a cell's size
    std::vector<int32_t> start;  // side * side + 1: cell k holds index[start[k] .. start[k+1]-1]
    std::vector<int32_t> index;  // the path's point numbers, cell by cell, rising in each cell
};

void race_path_grid_build(PathGrid *grid, const LapPath *path);
int race_path_grid_nearest(const PathGrid *grid, float x, float y);
