// The race rules: start and restart, the clock and the time left, markers
// and laps, the cones and slalom modes, results and the time-attack ghost.
#include "race/rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/opponents.h"
#include "race/props.h"
#include "race/race_sound.h"
#include "race/replay.h"
#include "race/run_state.h"
#include "render/object.h"
#include "world/ground.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"

// Runs a race in steps of 0.02 s on two shared records, g_race_state and g_race_rules. race_start
// clears the run's part of them and puts the cars on the grid; race_clock_step then raises started
// at 6 s, and until then the time left, cones and gates stand still. race_rules_tick moves the
// clock, then pays for cones and gates, then tests the markers, whose hits give time and complete
// laps, and last works out the progress. The last lap sets finished, which stops the clock.
RaceState g_race_state;
RaceRules g_race_rules;

namespace {

constexpr float kStep = 0.02f;
constexpr int kCheatClockStopped = 4;
constexpr int kModeConesOrSlalom = RACE_MODE_CONES | RACE_MODE_SLALOM;
constexpr int kEffectGate = 9;
constexpr int kSpeechCheckpoint = 4, kSpeechLap = 5, kSpeechLapRecord = 7;
constexpr int kGhostMagic = 30000;

// The box test spares far points the square root and, being negated, also turns away NaN
// coordinates.
bool inside(float radius, float cx, float cy, float x, float y) {
    float dx = x - cx, dy = y - cy;
    if (!(std::fabs(dx) < radius && std::fabs(dy) < radius)) return false;
    return std::sqrt(dx * dx + dy * dy) <= radius;
}

float bonus() {
    return (g_drv.race_mode & kModeConesOrSlalom) ? g_track_data.cones_bonus : g_track_data.marker_bonus;
}

// The checkpoint rule: a fifth of what is left, and the bonus.
void checkpoint_time() { g_race_rules.time_left = g_race_rules.time_left / 5.0f + bonus(); }

bool modelog() { return env_get("GV_MODELOG") != nullptr; }

// The time left runs from the start, but lap and total time only once the first crossing of marker
// 0 has set timing.
void clock_tick() {
    RaceState &r = g_race_state;
    RaceRules &k = g_race_rules;
    if (!r.started || r.finished) return;
    if (r.timing) {
        r.lap_time += kStep;
        r.total_time += kStep;
    }
    if (!(g_drv.cheat_bits & kCheatClockStopped)) k.time_left -= kStep;
    // Worked out anew on each step, so a time-out is not final: a bonus that arrives later lifts
    // it on the next step. Without one, the running clock goes from 0 to -0.02 and raises it
    // again.
    r.timed_out = k.time_left < 0.0f;
    if (r.timed_out) k.time_left = 0.0f;
}

// Compares the knocked props with the number last paid for. A rise pays 1 s however many fell in
// the step: from 3 to 5 still gives one second.
void cones_tick() {
    RaceState &r = g_race_state;
    if (g_drv.race_mode != RACE_MODE_CONES || !r.started) return;
    int down = g_props.knocked;
    // A smaller count means props stand again. race_start leaves cones_seen alone, so this is
    // where it returns to 0.
    if (down < r.cones_seen) r.cones_seen = 0;
    if (down == r.cones_seen || down <= 0) return;
    g_race_rules.time_left += 1.0f;
    r.cones_seen = down;
    if (modelog())
        std::printf("prop %d of %d down: +1 s, %.1f left\n", down, g_props.count, (double)g_race_rules.time_left);
}

void gates_tick(float x, float y) {
    if (g_drv.race_mode != RACE_MODE_SLALOM || !g_race_state.started) return;
    for (int i = 0; i < g_marks.gate_count; i++) {
        const SlalomGate &g = g_marks.gate[i];
        if (!inside(g.radius, g.x, g.y, x, y)) continue;
        if (!g.passed) {
            // This call has to mark the gate, as g is read-only here; an unmarked gate would pay
            // its bonus on each step the car stays inside.
            trk_gate_passed(i);
            g_race_rules.gates_passed++;
            g_race_rules.time_left += g.bonus;
            snd_play(kEffectGate);
            if (modelog())
                std::printf("gate %d of %d: +%.0f s, %.1f left\n", g_race_rules.gates_passed, g_marks.gate_count,
                            (double)g.bonus, (double)g_race_rules.time_left);
        }
        // Also reached for a gate already passed, so where two gates overlap, the lower index
        // hides the higher one.
        break;
    }
}

// A time attack's finish: the ghost is kept when it is the first or faster
// than the one played back, and written to its file.
void ghost_finish() {
    RaceState &r = g_race_state;
    GhostRun &gh = g_ghost;
    GhostBuffer &rec = gh.buffer[gh.recording & 1];
    const GhostBuffer &other = gh.buffer[(gh.recording & 1) ^ 1];
    // A tie keeps the old ghost. Without a ghost the other buffer's time means nothing and is not
    // compared.
    if (gh.have_ghost && !(r.total_time < other.time)) {
        r.ghost_saved = 0;
        return;
    }
    // Set before the write, which copies the buffer's time into the file's header.
    rec.time = r.total_time;
    r.ghost_saved = race_write_ghost_file(g_drv.track, g_race_load.reversed);
    // The recording is kept for this run's next start even when the file failed.
    gh.have_ghost = 1;
    // race_start answers by flipping recording: a run kept in buffer 0 then stays there as the
    // ghost, and the next one is recorded into buffer 1.
    gh.swap_request = 1;
}

void lap_done() {
    RaceState &r = g_race_state;
    RaceRules &k = g_race_rules;
    int lap_number = r.laps_done + 1;
    float lap = r.lap_time;
    if (lap_number >= k.laps) {
        r.finished = 1;
        if (g_drv.race_mode == RACE_MODE_CONES) r.mode_success = g_props.knocked >= g_props.count;
        if (g_drv.race_mode == RACE_MODE_SLALOM)
            r.mode_success = k.gates_passed >= g_marks.gate_count && g_props.knocked == 0;
        if (g_drv.race_mode == RACE_MODE_ATTACK && g_ghost.buffer[0].samples) ghost_finish();
    } else if (!r.finished) {
        // With 10 s left and a bonus of 20, this leaves 10 / 5 + 20 = 22 s.
        checkpoint_time();
    }
    r.last_lap = lap;
    r.laps_done = lap_number;
    bool best = r.best_lap == 0.0f || r.best_lap > lap;
    // With lap_to_beat at 0 no lap can undercut it, so no record is announced.
    if (r.lap_to_beat > lap) {
        snd_queue_speech(kSpeechLapRecord, 3, 0.2f);
        r.lap_to_beat_shown = r.lap_to_beat = lap;
    }
    if (!r.finished) {
        // The lap before the last one takes precedence over a best lap: of 3 laps, finishing the
        // second passes 2 even when it is the fastest.
        snd_queue_speech(kSpeechLap, lap_number == k.laps - 1 ? 2 : best ? 1 : 0, 0.0f);
        if (best) r.best_lap = lap;
    } else {
        if (best) r.best_lap = lap;
        // A playback hands in no result, so watching a race does not enter its times again.
        if (!k.replay_playing) {
            r.lap_to_beat_shown = r.lap_to_beat = r.best_lap;
            if (g_drv.race_mode == RACE_MODE_RACE) {
                r.result_best_lap = r.best_lap;
                r.result_pending = 1;
                r.result_laps = k.laps;
                r.result_time = r.total_time;
            }
        }
    }
    std::printf("lap %d: %.2f s\n", lap_number, (double)lap);
    std::memset(r.passed, 0, sizeof r.passed);
    r.markers_passed = 0;
    r.lap_time = 0.0f;
}

// Called on each step the car is inside a marker, so it must bear repeats: position and grip are
// renewed each time, while passed lets a marker other than 0 count once a lap.
void marker_hit(int m) {
    RaceState &r = g_race_state;
    const Marker &mk = g_marks.marker[m];
    r.current_marker = m;
    g_cars.car.grip_scale = mk.slip;
    if (m != 0) {
        if (r.passed[m]) return;
        r.markers_passed++;
        r.passed[m] = 1;
        if ((mk.flags & MRK_EXTRA_TIME) && r.timing && !r.finished) {
            // Read before checkpoint_time changes it: 2 s left passes 2 to the speech, 20 s passes
            // 1, and 3 to 15 s passes 0.
            float left = g_race_rules.time_left;
            snd_queue_speech(kSpeechCheckpoint, left < 3.0f ? 2 : left > 15.0f ? 1 : 0, 0.0f);
            checkpoint_time();
        }
        return;
    }
    // The first crossing after the start opens lap one and completes none, but changes the time
    // left as a checkpoint does.
    if (!r.timing && r.started) {
        r.timing = 1;
        r.lap_time = 0.0f;
        checkpoint_time();
        return;
    }
    // Marker 0 is not in the count, so a track of 8 needs the 7 others. With more than one marker
    // this also stops repeats while the car is still on the line, since lap_done has set the count
    // to 0.
    if (r.markers_passed < g_marks.marker_count - 1) return;
    lap_done();
}

void markers_tick(float x, float y) {
    int n = g_marks.marker_count;
    if (n <= 0) return;
    if (n > MRK_MAX) n = MRK_MAX;
    int cur = g_race_state.current_marker;
    // Brings a negative index into range too: -1 of 8 markers becomes 7.
    cur = ((cur % n) + n) % n;
    // Before, at and after the current marker, each marker once (a track of
    // one or two markers has fewer than three).
    int order[3] = {(cur + n - 1) % n, cur, (cur + 1) % n};
    // The order is fixed beforehand, so a hit that changes current_marker does not alter which
    // markers this step tests. Where circles overlap, the last one hit stays current.
    for (int k = 0; k < 3; k++) {
        int m = order[k];
        bool again = false;
        for (int j = 0; j < k; j++) again = again || order[j] == m;
        if (again) continue;
        const Marker &mk = g_marks.marker[m];
        if (inside(mk.radius, mk.x, mk.y, x, y)) marker_hit(m);
    }
}

void put_player_on_grid(const LapPath *path) {
    const SplineBlock *grid = opp_player_grid_spline();
    PlayerCar &car = g_cars.car;
    Drawable *body = g_car_place.body;
    if (!grid || grid->count < 1 || !body) return;
    // Copied out first, so that the set-up does not take its inputs from the record it is given to
    // fill.
    CarSpec spec = car.spec;
    float wheelbase = car.wheelbase;
    car_setup_params(&car, &spec, wheelbase);
    int start = grid->start >= 0 && grid->start < grid->count ? grid->start : 0;
    const SplineNode &a = grid->node[start];
    const SplineNode &b = grid->node[spl_next_node(grid, start)];
    car.x = (float)a.x;
    car.y = (float)a.y;
    // Heading 0 points towards negative y: a next node at (0, -10) from here gives atan2(0, 10) =
    // 0, one at (10, 0) a quarter turn.
    car.heading = std::atan2((float)(b.x - a.x), -(float)(b.y - a.y));
    float h = path && path->count > 0 ? path->point[0][2] : 0.0f;
    trk_ground_height(car.x, car.y, h, 0, &h);
    float front = body->mesh ? body->mesh->front_axle : 468.0f;
    float rear = body->mesh ? body->mesh->rear_axle : 468.0f;
    float pitch = 0.0f, roll = 0.0f;
    if (trk_ground_pose(front, rear, car.x, car.y, h, car.heading, &h, &pitch, &roll)) {
        car.pitch = pitch;
        car.roll = roll;
    }
    car.height = h;
    if (path && path->count > 0) g_car_place.lap_sample = cam_path_nearest(path, car.x, car.y);
    g_cam.chase.set_up = 0;
    car.grip_scale = 0.0f;
    car_to_drawable();
}

// Low byte first on any machine: 30000 is 0x7530 and goes out as 30 75 00 00.
void put_le32(std::vector<uint8_t> &b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// The fraction uses the straight distance from the marker, so it can exceed 1 when the car is far
// off the line. On lap 1, 500 units past marker 3 with the next one 1000 away, it is 25 / 50 and
// the result 103.5.
float race_progress(int marker, int lap, float x, float y) {
    int n = g_marks.marker_count;
    if (n <= 0) return 0.0f;
    if (n > MRK_MAX) n = MRK_MAX;
    int m = ((marker % n) + n) % n;
    const Marker &a = g_marks.marker[m];
    const Marker &b = g_marks.marker[(m + 1) % n];
    float sx = b.x - a.x, sy = b.y - a.y;
    float dx = x - a.x, dy = y - a.y;
    int32_t seg = f2i(std::sqrt(sx * sx + sy * sy) * 0.05f);
    // Markers less than one 20-unit step apart can give a seg of 0, which must not be divided by.
    float f = seg != 0 ? (float)f2i(std::sqrt(dx * dx + dy * dy) * 0.05f) / (float)seg : 0.0f;
    return (float)lap * 100.0f + (float)marker + f;
}

void race_clock_step() {
    g_race_loop.race_clock += kStep;
    g_race_state.started = g_race_loop.race_clock >= 6.0f;
}

int race_write_ghost_file(int track, int reversed) {
    const GhostBuffer &b = g_ghost.buffer[g_ghost.recording & 1];
    char name[64];
    std::snprintf(name, sizeof name, "REPLAYS/MAP%d%s.ATK", track, reversed ? "I" : "");
    // Kept within the buffer's capacity; without samples only the header is written. 100 samples
    // make 36 + 100 x 40 = 4036 bytes.
    int count = b.samples ? (b.count < 0 ? 0 : b.count > GHOST_SAMPLES_MAX ? GHOST_SAMPLES_MAX : b.count) : 0;
    std::vector<uint8_t> bytes;
    bytes.reserve(36 + (size_t)count * 40);
    const uint32_t head[9] = {(uint32_t)kGhostMagic, (uint32_t)count, (uint32_t)count, 1u,
                              (uint32_t)(g_ghost.recording & 1), 0u, (uint32_t)b.car_row, bits(b.time), 0u};
    for (uint32_t v : head) put_le32(bytes, v);
    for (int i = 0; i < count; i++) {
        const GhostSample &s = b.samples[i];
        for (uint32_t v : {(uint32_t)s.x, (uint32_t)s.height, (uint32_t)s.y, bits(s.pitch), bits(s.heading), bits(s.roll),
                           (uint32_t)s.animation, (uint32_t)s.env_phase, bits(s.progress), bits(s.clock)})
            put_le32(bytes, v);
    }
    if (!path_write_atomic(name, bytes.data(), bytes.size())) return 0;  // said by the writer
    std::printf("time attack: %.2f s saved to %s\n", (double)b.time, name);
    return 1;
}

void race_start(const LapPath *path) {
    RaceState &r = g_race_state;
    RaceRules &k = g_race_rules;
    // 1. Clocks and flags.
    g_race_loop.race_clock = 0.0f;
    r.laps_done = 0;
    r.total_time = 0.0f;
    k.time_left = RACE_TIME_LEFT;
    r.started = r.finished = r.timed_out = r.timing = 0;
    // A new race has no laps yet: a best lap kept from the race before would
    // be entered in the records a second time.
    r.best_lap = r.last_lap = 0.0f;
    g_car_place.ground.set_up = 0;
    // What the driver keeps of the race before: a new race, its replay
    // included, must run as the recorded one ran.  Outside a playback the
    // recording starts afresh, so that a saved replay never holds two races;
    // a crash tumble of the race before ends with its camera given back.
    RaceLoopRun &L = g_race_loop;
    if (!L.playback) g_replay.count = 0;
    L.post_finish = 0.0f;
    L.timeout_stop = 0;
    L.panel_shown = 0;
    L.put_back = 0;
    CrashTumble &tumble = g_car_place.tumble;
    if (tumble.active) cam_set_mode(tumble.saved_camera);
    tumble = CrashTumble{};
    // 2. Laps, and a time attack's ghost buffers.
    int laps = env_int("GV_LAPS", 0);
    if (laps > 0) k.laps = laps;
    if (g_drv.race_mode != RACE_MODE_RACE) k.laps = 1;
    if (g_drv.race_mode == RACE_MODE_ATTACK && g_ghost.buffer[0].samples) {
        GhostRun &gh = g_ghost;
        // Swapped at the start and not at the finish, so the buffer just recorded keeps its role
        // until the next run begins.
        if (gh.swap_request) {
            gh.recording ^= 1;
            gh.swap_request = 0;
        }
        GhostBuffer &rec = gh.buffer[gh.recording & 1];
        rec.time = 0.0f;
        rec.count = 0;  // a new recording, not appended to the last one
        rec.car_row = g_cars.selected;
        opp_shift_player_grid(gh.recording & 1);
    }
    // 3. Modes.
    r.mode_success = 0;
    k.gates_passed = 0;
    trk_gates_clear_passed();
    // 4. The time switch.
    if (env_get("GV_TIMER")) k.time_left = (float)env_switch_real("GV_TIMER", RACE_TIME_LEFT);
    // 5. Markers and props.
    std::memset(r.passed, 0, sizeof r.passed);
    r.progress = 0.0f;
    r.current_marker = 0;
    r.markers_passed = 0;
    r.lap_time = 0.0f;
    prop_reset();
    // 6.-8. Sounds, opponents, the player.
    snd_race_start();
    opp_race_start(path);
    put_player_on_grid(path);
    // The driver's lap sample starts where the car was put.
    L.lap_sample = g_car_place.lap_sample;
}

void race_rules_tick() {
    RaceState &r = g_race_state;
    const PlayerCar &car = g_cars.car;
    // The clock goes first, so a lap completed in this step includes its 0.02 s, and time gained
    // now counts at the next step's time-out test.
    clock_tick();
    cones_tick();
    gates_tick(car.x, car.y);
    markers_tick(car.x, car.y);
    int m = r.current_marker;
    // Progress holds its last value until the current marker counts for this lap; behind the line
    // at the start, with timing still 0, it stays at 0.
    if (g_marks.marker_count > 0 && m >= 0 && m < RACE_MARKERS_MAX && (m != 0 ? r.passed[m] : r.timing))
        r.progress = race_progress(m, r.laps_done, car.x, car.y);
}

void race_rules_reset_run() {
    g_race_state = RaceState{};
    g_race_rules = RaceRules{};
}

void race_set_replay_playing(int32_t playing) { g_race_rules.replay_playing = playing; }
void race_set_lap_to_beat(float lap) { g_race_state.lap_to_beat = g_race_state.lap_to_beat_shown = lap; }

// Lets go of the markers and the lap time only: laps done, total time and the timing flag stay.
void race_clear_progress() {
    RaceState &r = g_race_state;
    std::memset(r.passed, 0, sizeof r.passed);
    r.progress = 0;
    r.current_marker = 0;
    r.markers_passed = 0;
    r.lap_time = 0;
}
