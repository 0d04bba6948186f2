// The sequel's object table: every drawable thing a routine creates is a row
// of one guest table pointing to its guest record block, with a host
// registry beside it (the object's name, the container and materials path
// current at registration, and a car model's block names).  Car models are
// loaded here and their block positions copied into their record blocks.
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The table's rows and record blocks are laid out in guest_map.h.
constexpr int T2_MODEL_BLOCKS = 16;         // block names kept per car model
constexpr int T2_MODEL_FILE_MAX = 131072;   // bytes of a model file read
constexpr int T2_OBJECT_TABLE_FULL = 3;     // the result and error word of a full table

struct T2ModelInfo {
    int32_t block_count;
    char names[T2_MODEL_BLOCKS][16];
};
static_assert(sizeof(T2ModelInfo) == 260);

struct T2ObjectRegistry {
    int32_t count;  // 0..200
    T2ModelInfo model[T2_OBJECT_ROWS];
    char name[T2_OBJECT_ROWS][16];
    char container[T2_OBJECT_ROWS][16];
    char materials[T2_OBJECT_ROWS][32];
};

int t2_obj_register(GuestAddr name, GuestAddr out);
int t2_obj_register_or_fail(GuestAddr name, GuestAddr out);
void t2_car_model_load(GuestAddr slot_word);
void t2_model_find_block(GuestAddr name, GuestAddr io);

// The container and materials library made current by the menu's
// container-opening service; registrations record them.
void t2_obj_set_current(const char *container, const char *library);
// The same in two steps, as the menu selects them: the container alone, and
// the materials path ("container/library") as it stands.
void t2_obj_set_container(const char *container);
void t2_obj_set_materials(const char *materials);
const char *t2_obj_current_container();
const char *t2_obj_current_materials();
// The registry (the menu's snapshot keeps it; drawing reads its names).
T2ObjectRegistry *t2_obj_registry();
// No rows registered, as a race's fresh image starts.
void t2_obj_forget_rows();
// The rows a snapshot kept: the count (bounded to 0..T2_OBJECT_ROWS) and the
// name, container and materials columns as laid out in the registry, each
// text cut to its column.
void t2_obj_put_back_rows(int32_t count, const uint8_t *names, const uint8_t *containers, const uint8_t *materials);

void t2_objects_reset_run();
