// Records of the memory image that more than one of the sequel's parts
// reach by offset (their fields: the race routines and the menus): the race
// record, which the menu fills and the race reads; the car records, their
// two states and their wheels; the cameras.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

constexpr GuestAddr T2_RACE_RECORD_ADDR = 0x130C48;
constexpr int T2_RACE_RECORD_SIZE = 292;
constexpr int T2_CAR_ENTRY_SIZE = 44;
// The six set-up words of a car entry, as the menu starts them.
constexpr int32_t T2_SETUP_CHOICE_DEFAULTS[6] = {2, 2, -1, 2, 2, 2};

constexpr GuestAddr T2_CAR_BASE = 0x119300;
constexpr int T2_CAR_SIZE = 3264;
constexpr int T2_CAR_STATE_SIZE = 604;
constexpr int T2_WHEEL_SIZE = 112;
constexpr int T2_CAMERA_SIZE = 2796;
constexpr GuestAddr T2_MAIN_CAMERA_WORD = 0x1192F4;
constexpr GuestAddr T2_SECOND_CAMERA_WORD = 0x1192FC;
