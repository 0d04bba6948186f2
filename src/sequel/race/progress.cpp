// Race progress, laps and finish; see progress.h.
#include "sequel/race/progress.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sequel/race/camera.h"
#include "sequel/race/geometry.h"
#include "sequel/race/path.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

// The leader table in the image ends at fifth 49, where the touch count
// follows: the finish of a 10-lap race is fifth 50 and GV_LAPS allows any
// number of laps.  The leader's times of fifths 50 and on are kept here, up
// to a race of this many laps.
constexpr int kLeaderLaps = 200;
constexpr int kLeaderFifths = 5 * kLeaderLaps;
constexpr int kExtraFifths = kLeaderFifths - T2_LEADER_ENTRIES;

struct ProgressRun {
    int32_t leader_extra[kExtraFifths] = {};
    bool no_path_noted = false;     // a car had no path to measure its progress on
    bool search_noted = false;      // the half-segment search met its bound
    bool leader_noted = false;      // a fifth beyond the kept leader times
};
ProgressRun g_prog;

// The probe's scratch frame: a follower, the car's position and the four
// points of the window.
constexpr uint32_t kFrameSize = 184;
constexpr uint32_t kProbe = 0;
constexpr uint32_t kCarPoint = T2_FOLLOWER_SIZE;
constexpr uint32_t kWindow = kCarPoint + T2_POINT_SIZE;
static_assert(kWindow + 4 * T2_POINT_SIZE <= kFrameSize);

constexpr double kMessageTime = 4.0;     // seconds a message, a lap or a best lap is shown
constexpr double kFinishGap = 0.2;       // finish countdown per place behind the last car
constexpr double kNearEnd = 0.99;        // beyond this the final parameter stops short of the next half point
constexpr double kNearEndStep = 0.495;
constexpr uint32_t kFinishShotFlags = 11;
constexpr uint32_t kSplitFinishShotFlags = 43;
constexpr uint32_t kTimeRoom = 9;        // eight characters and the terminator

struct Point {
    double x, y, z;
};
Point read_point(GuestAddr a) { return {t2_rd_f32(a), t2_rd_f32(a + 4), t2_rd_f32(a + 8)}; }

// The 3D distance from q to the point q_along of the way from a to b.
double distance_to(const Point &q, const Point &a, const Point &b, double along) {
    const double x = (1.0 - along) * a.x + along * b.x - q.x;
    const double y = (1.0 - along) * a.y + along * b.y - q.y;
    const double z = (1.0 - along) * a.z + along * b.z - q.z;
    return std::sqrt(x * x + y * y + z * z);
}

double clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

// The HUD's time text at `dst`, capped at its eight characters.
void put_time(GuestAddr dst, double seconds) {
    char text[T2_TIME_TEXT_CAP];
    if (t2_time_text(text, sizeof text, seconds) >= (int)kTimeRoom) std::snprintf(text, sizeof text, "%s", T2R_TIME_TEXT_FULL);
    t2_guest_put_string(dst, text, kTimeRoom);
}

// A sign character and a time text, as the message and the split
// differences hold them.
void put_signed_time(GuestAddr dst, char sign, double seconds) {
    t2_wr_u8(dst, (uint8_t)sign);
    put_time(dst + 1, seconds);
}

GuestAddr split_text(int k) { return t2_at(T2_SPLIT_TEXTS_ADDR, T2_TIME_FIELD, k) + 1; }
// Entry k of the split differences: its sign, then the time text.
GuestAddr split_difference(int k) { return t2_at(T2_SPLIT_DIFFS_ADDR, T2_TIME_FIELD, k) + 1; }
double record_split(int k) { return t2_get(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, k); }
constexpr GuestAddr kMessage = T2_MESSAGE_TEXT_ADDR + 1;

void set_leader_time(int32_t fifth, int32_t seconds) {
    if (fifth >= 0 && fifth < T2_LEADER_ENTRIES) {
        t2_wr_i32(t2_at(T2_LEADER_TABLE_ADDR, 4, fifth), seconds);
    } else if (fifth >= T2_LEADER_ENTRIES && fifth < kLeaderFifths) {
        g_prog.leader_extra[fifth - T2_LEADER_ENTRIES] = seconds;
    } else if (!g_prog.leader_noted) {
        g_prog.leader_noted = true;
        std::fprintf(stderr, "tarvok 2: the leader's times are kept for %d laps; later gaps are not shown\n",
                     kLeaderLaps);
    }
}

bool leader_time_kept(int32_t fifth) { return fifth >= 0 && fifth < kLeaderFifths; }

// The search's answer: the final parameter along the path and the lap
// change of its last wrap over the path's first point.
struct Place {
    double t;
    int32_t lap_change;
};

// Steps 1 to 5: the window of three half segments around the car's last
// progress, walked back or forward while an end half segment is nearer than
// the middle one was.  Only the probe's last seek leaves a direction that
// stands, so the seeks skip it (`directions` false) and the last one's is
// worked out at the end; where that seek had none, *redo is set: an
// earlier seek's direction would stand, which only the search with every
// direction gives.
Place search(GuestAddr car, GuestAddr path, int32_t n, GuestAddr frame, bool directions, bool *redo) {
    const GuestAddr probe = frame + kProbe, q_at = frame + kCarPoint;
    t2_guest_copy(probe, t2_addr(car, T2CAR_FOLLOWER), T2_FOLLOWER_SIZE);
    const GuestAddr state = t2_car_state(car);
    t2_wr_f32(q_at, (double)t2_get(state, T2STATE_X));
    t2_wr_f32(q_at + 4, (double)t2_get(state, T2STATE_HEIGHT));
    t2_wr_f32(q_at + 8, (double)t2_get(state, T2STATE_Z));
    const Point q = read_point(q_at);

    const int32_t laps = t2_get(car, T2CAR_LAP_COUNT);
    const double within = t2_get(car, T2CAR_PROGRESS) - (double)n * laps;
    double t = f2i(2.0 * within) * 0.5;
    // A lap count and progress that disagree by more than a lap come only
    // from a damaged record: the walk would need a step per half segment to
    // come back (and forever from a NaN), so such a start is folded into the
    // lap.  (Many laps into a race the f32 progress can round up to the
    // lap's end: that start stands, and its step over the line counts.)
    if (!(t >= -(double)n && t <= 2.0 * n)) {
        t = std::fmod(t, (double)n);
        if (t < 0.0) t += n;
        if (!(t >= 0.0 && t < n)) t = 0.0;
    }

    bool placed = false;  // the last seek evaluated its place
    auto locate = [&](int slot, double at) {
        const GuestAddr out = frame + kWindow + T2_POINT_SIZE * (uint32_t)slot;
        if (directions) t2g_path_locate(path, probe, out, t2_round_f32(at));
        else placed = t2g_path_seek_place(path, probe, out, t2_round_f32(at));
        return read_point(out);
    };
    Point p[4];
    for (int i = 0; i < 4; i++) p[i] = locate(i, t + 0.5 * (i - 1));
    double along[3], d[3];
    for (int i = 0; i < 3; i++) {
        const GuestAddr a = frame + kWindow + T2_POINT_SIZE * (uint32_t)i;
        along[i] = clamp01(t2g_segment_param(nullptr, q_at, a, a + T2_POINT_SIZE));
        d[i] = distance_to(q, p[i], p[i + 1], along[i]);
    }

    int32_t lap_change = 0;
    // The walk goes at most once round the path each way.
    const int64_t limit = 4 * (int64_t)n + 4;
    for (int64_t steps = 0;; steps++) {
        int32_t direction;
        if (d[0] < d[1]) {
            t -= 0.5;
            p[3] = p[2];
            p[2] = p[1];
            p[1] = p[0];
            along[2] = along[1];
            along[1] = along[0];
            p[0] = locate(0, t - 0.5);
            d[0] = distance_to(q, p[0], p[1], along[0]);
            direction = -1;
        } else if (d[2] < d[1]) {
            t += 0.5;
            p[0] = p[1];
            p[1] = p[2];
            p[2] = p[3];
            along[0] = along[1];
            along[1] = along[2];
            p[3] = locate(3, t + 1.0);
            d[2] = distance_to(q, p[2], p[3], along[2]);
            direction = 1;
        } else {
            break;
        }
        if (t < 0.0) {
            t += n;
            lap_change = direction;
        } else if (t >= n) {
            t -= n;
            lap_change = direction;
        }
        if (steps + 1 >= limit) {
            if (!g_prog.search_noted) {
                g_prog.search_noted = true;
                std::fprintf(stderr, "tarvok 2: car %d's place on its path was not found in %lld steps\n",
                             (int)t2_get(car, T2CAR_INDEX), (long long)limit);
            }
            break;
        }
    }
    t += along[1] > kNearEnd ? kNearEndStep : 0.5 * along[1];
    if (!directions) *redo = !(placed && t2g_path_seek_direction(probe));
    return {t, lap_change};
}

// Steps 6 to 9: the follower, progress, lateral offset and distance.
void place_car(GuestAddr car, GuestAddr table, GuestAddr path, int32_t n, const Place &place) {
    const GuestAddr f = t2_addr(car, T2CAR_FOLLOWER);
    const int32_t whole = f2i(place.t);
    const double frac = place.t - whole;
    double half_t = 2.0 * frac;
    int32_t half_flag = 0;
    if (half_t >= 1.0) {
        half_t -= 1.0;
        half_flag = 1;
    }
    int32_t point = t2_mod32(t2_add32(n, whole), n);
    if (point < 0) point += n;
    t2_set(f, T2FOLLOW_NODE, point);
    t2_set(f, T2FOLLOW_T, half_t);
    t2_set(f, T2FOLLOW_HALF, half_flag);
    t2g_path_follow_eval(table, f);
    const int32_t fx = f2i(t2_get(f, T2FOLLOW_EVAL_X)), fz = f2i(t2_get(f, T2FOLLOW_EVAL_Z));
    t2_set(f, T2FOLLOW_X, fx);
    t2_set(f, T2FOLLOW_Z, fz);

    const int32_t laps = t2_add32(t2_get(car, T2CAR_LAP_COUNT), place.lap_change);
    t2_set(car, T2CAR_PROGRESS, frac + point + (double)n * laps);

    const GuestAddr state = t2_car_state(car);
    const double dx = (double)(float)t2_get(state, T2STATE_X) - fx;
    const double dz = (double)(float)t2_get(state, T2STATE_Z) - fz;
    const double w = t2_wrap_pi(t2_heading(dx, dz) - t2_get(car, T2CAR_TRACK_HEADING));
    const double offset = std::sqrt(dx * dx + dz * dz);
    t2_set(car, T2CAR_LATERAL, w < 0.0 ? -offset : offset);

    auto length = [path](int32_t k) { return t2_get(t2_spline_node(path, k), T2NODE_LENGTH); };
    double distance = point > 0 ? (1.0 - frac) * length(point - 1) + frac * length(point) : frac * length(0);
    distance += (double)t2_mul32(laps, length(n - 1));
    t2_set(car, T2CAR_DISTANCE, distance);
}

bool player_car(GuestAddr car) { return t2_get(car, T2CAR_INDEX) == t2_rd_i32(T2_PLAYER_CAR_ADDR); }

// Step 10: a new fifth of the race.
void book_fifth(GuestAddr car, int32_t n, uint32_t mode) {
    const int32_t fifth = f2i(5.0 * t2_get(car, T2CAR_PROGRESS) / n);
    const int32_t before = t2_get(car, T2CAR_FIFTH);
    if (fifth == before || (mode & T2MODE_ATTRACT)) return;
    t2_set(car, T2CAR_FIFTH, fifth);
    if (fifth <= t2_get(car, T2CAR_HIGHEST_FIFTH)) return;

    const double race_time = t2_get(car, T2CAR_RACE_TIME);
    if (t2_get(car, T2CAR_PLACE) == 1) {
        set_leader_time(fifth, f2i(race_time));
    } else if ((player_car(car) || (mode & T2MODE_SPLIT)) && leader_time_kept(fifth)) {
        put_signed_time(kMessage, T2R_SIGN_BEHIND, std::fabs((double)t2r_leader_time(fifth) - race_time));
        t2_wr_f32(T2_MESSAGE_TIMER_ADDR, kMessageTime);
    }
    t2_set(car, T2CAR_HIGHEST_FIFTH, fifth);

    // The slot of the fifth just completed.  Only a jump over two fifths
    // from behind the start gives a negative one, which has no slot.
    const int32_t k = t2_mod32(before, T2_SPLITS);
    if (k < 0) return;
    if ((mode & T2MODE_FREE_RUN) && !t2_time_is_empty(record_split(k))) {
        const double slot = t2_get(car, T2CAR_SPLITS, k), record = record_split(k);
        put_signed_time(split_difference(k), slot < record ? T2R_SIGN_AHEAD : T2R_SIGN_BEHIND,
                        std::fabs(record - slot));
        char entry[T2_TIME_FIELD];
        t2_guest_string(split_difference(k), entry, sizeof entry);
        t2_guest_put_string(kMessage, entry, T2_TIME_FIELD - 1);
        t2_wr_f32(T2_MESSAGE_TIMER_ADDR, kMessageTime);
        if (k < T2_SPLITS - 1) put_signed_time(split_difference(k + 1), T2R_SIGN_NONE, record_split(k + 1));
    }
    const GuestAddr player = t2_car_addr(t2_rd_i32(T2_PLAYER_CAR_ADDR));
    t2_set_bits(car, T2CAR_SPLITS, k, t2_get_bits(player, T2CAR_LAP_TIME));
    put_time(split_text(k), t2_get(player, T2CAR_LAP_TIME));
}

// The finish shot: the car's own camera in a two-player race, else the main
// camera on the player's car.
void finish_shot(GuestAddr car, uint32_t mode) {
    const bool playback = (mode & T2MODE_PLAYBACK) != 0;
    if (mode & T2MODE_SPLIT) {
        // Only the two players' cars have cameras of their own: the words
        // after the second player's are the mirror view and car 0's record.
        const int32_t index = t2_get(car, T2CAR_INDEX);
        if (index < 0 || index > 1) return;
        const GuestAddr camera = t2_player_camera(index);
        if (camera == 0) return;
        t2r_cam_set_mode(camera, T2CAM_MODE_TRACKSIDE);
        t2_set(camera, T2CAM_FLAGS, kSplitFinishShotFlags);
        return;
    }
    if (!player_car(car)) return;
    const GuestAddr camera = t2_main_camera();
    if (camera == 0) return;
    const int32_t now = t2_get(camera, T2CAM_MODE);
    if (!playback && now != T2CAM_MODE_TRACKSIDE) t2_set(T2_RACE_RECORD_ADDR, T2RACE_VIEW, now);
    t2_set(camera, T2CAM_TARGET_WORD, car);
    t2_set(camera, T2CAM_POINT, -1);
    t2r_cam_set_mode(camera, T2CAM_MODE_TRACKSIDE);
    t2_set(camera, T2CAM_FLAGS, kFinishShotFlags);
}

// Step 11: a lap completed for the first time, and the finish.
void book_lap(GuestAddr car, int32_t lap_change, uint32_t mode) {
    if (lap_change == 0) return;
    const int32_t laps = t2_add32(t2_get(car, T2CAR_LAP_COUNT), lap_change);
    t2_set(car, T2CAR_LAP_COUNT, laps);
    if (laps <= t2_get(car, T2CAR_HIGHEST_LAP)) return;
    t2_set(car, T2CAR_HIGHEST_LAP, laps);
    if (mode & T2MODE_ATTRACT) {
        t2_set(car, T2CAR_LAP_TIME, 0.0);
        return;
    }
    const bool controlled = t2_get(car, T2CAR_CONTROLS_WORD) != 0;
    const bool playback = (mode & T2MODE_PLAYBACK) != 0;
    const double lap_time = t2_get(car, T2CAR_LAP_TIME);
    if (controlled && lap_time < t2_get(car, T2CAR_BEST_LAP)) {
        t2_set_bits(car, T2CAR_BEST_LAP, t2_get_bits(car, T2CAR_LAP_TIME));
        if (lap_time < t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP) && !playback) {
            t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP, t2_get_bits(car, T2CAR_LAP_TIME));
            put_time(T2_BEST_LAP_TEXT_ADDR + 1, lap_time);
            if (player_car(car)) t2_wr_f32(T2_BEST_LAP_TIMER_ADDR, kMessageTime);
        }
    }
    const double last_split = t2_get(car, T2CAR_SPLITS, T2_SPLITS - 1);
    if (last_split < t2_get(car, T2CAR_BEST_SPLITS, (T2_SPLITS - 1))) {
        t2_guest_copy(t2_addr(car, T2CAR_BEST_SPLITS), t2_addr(car, T2CAR_SPLITS), 4 * T2_SPLITS);
        if (last_split < record_split(T2_SPLITS - 1))
            t2_guest_copy(t2_addr(T2_RACE_RECORD_ADDR, T2RACE_SPLITS), t2_addr(car, T2CAR_SPLITS), 4 * T2_SPLITS);
    }
    t2_wr_f32(T2_LAP_TIMER_ADDR, kMessageTime);

    if (laps == t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS) && !(mode & T2MODE_FREE_RUN)) {
        t2_set(car, T2CAR_FLAGS, (uint8_t)(t2_get(car, T2CAR_FLAGS) | T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED));
        const int32_t behind = t2_sub32(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), t2_get(car, T2CAR_PLACE));
        t2_set(car, T2CAR_COUNTDOWN, behind * kFinishGap);
        if (controlled) {
            const double race_time = t2_get(car, T2CAR_RACE_TIME);
            if (race_time < t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE) && !playback) {
                t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE, t2_get_bits(car, T2CAR_RACE_TIME));
                put_time(T2_BEST_RACE_TEXT_ADDR + 1, race_time);
            }
        }
        finish_shot(car, mode);
    }
    t2_set(car, T2CAR_LAP_TIME, 0.0);
}

}  // namespace

int32_t t2r_leader_time(int32_t fifth) {
    if (fifth >= 0 && fifth < T2_LEADER_ENTRIES) return t2_rd_i32(t2_at(T2_LEADER_TABLE_ADDR, 4, fifth));
    if (fifth >= T2_LEADER_ENTRIES && fifth < kLeaderFifths) return g_prog.leader_extra[fifth - T2_LEADER_ENTRIES];
    return 0;
}

void t2r_progress_reset_run() { g_prog = ProgressRun{}; }

void t2r_race_progress(GuestAddr car) {
    const GuestAddr table = t2_rd_u32(T2_OPP_SPLINES_WORD);
    const int32_t index = t2_get(t2_addr(car, T2CAR_FOLLOWER), T2FOLLOW_SPLINE);
    const GuestAddr path = t2_spline(table, index);
    const int32_t n = index >= 0 && index < T2_OPP_SPLINES ? t2_get(path, T2SPLINE_COUNT) : 0;
    // The set-up refuses a race without a path; a car without one (or with
    // a path index outside the table) has no progress to measure.
    if (table == 0 || n < 1 || n > T2_SPLINE_MAX_NODES) {
        if (!g_prog.no_path_noted) {
            g_prog.no_path_noted = true;
            std::fprintf(stderr, "tarvok 2: car %d has no path to measure its progress on\n",
                         (int)t2_get(car, T2CAR_INDEX));
        }
        return;
    }
    Place place;
    {
        T2ScratchFrame frame(kFrameSize);
        if (!frame.ok()) return;
        bool redo = false;
        place = search(car, path, n, frame.addr, false, &redo);
        if (redo) place = search(car, path, n, frame.addr, true, &redo);
        place_car(car, table, path, n, place);
    }
    const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);
    book_fifth(car, n, mode);
    book_lap(car, place.lap_change, mode);
}
