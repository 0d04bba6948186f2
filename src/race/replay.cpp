// Replays (the step inputs of a whole race, saved for the records) and the
// time-attack ghost (sampled poses of the player's car, raced next time).
#include "race/replay.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arith.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "race/car_ground.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "render/object.h"
#include "render/scene_render.h"
#include "world/scene.h"

// Records the inputs of a race step by step, turns them into replay files and back, and in time
// attack samples the player's car while a second car replays an earlier run. Replay steps gather
// in g_replay: rep_buffer has to make the buffer before rep_record_step keeps anything, and
// rep_save_replay then writes what is there. A replay read from a file passes through the header
// check, the step parser and the per-step range check before it is accepted. The ghost uses the
// two buffers of g_ghost, one recorded while the other plays; rep_ghost_load sets them up, then
// rep_ghost_tick advances both on the race clock. g_rep holds the motion record that the ghost's
// drawable points at.
GhostRun g_ghost;
ReplayRun g_replay;

namespace {

constexpr char kMagic[8] = {'G', 'V', 'R', 'P', 'L', '0', '1', 0};
constexpr int32_t kGhostMagic = 30000;

struct RepRun {
    PartMotion ghost_motion = {};  // the ghost object's own record
    float modelog_next = 0;        // the next whole 5 s of the race clock to log
};
RepRun g_rep;

// Writes the lowest byte first whatever the machine's own byte order, and moves the caller's
// pointer on by four: 258 becomes the bytes 2, 1, 0, 0.
void put32(uint8_t *&p, uint32_t v) {
    for (int k = 0; k < 4; k++) *p++ = (uint8_t)(v >> (8 * k));
}
// The float's bits unchanged, so a value comes back from the file exactly; memcpy does this
// without breaking the language's aliasing rules.
uint32_t fbits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// A failed allocation leaves the pointer null, so the next call tries again. The full size is
// 60000 * 28 = 1,680,000 bytes, taken once and then reused.
ReplayStep *rep_buffer() {
    if (!g_replay.steps) g_replay.steps = (ReplayStep *)mem_calloc(REP_STEPS_MAX, sizeof(ReplayStep));
    return g_replay.steps;
}

void rep_record_step(const CarControls *controls, float x, float y, int32_t flags) {
    ReplayStep *buf = g_replay.steps;
    // Once the buffer is full the later steps are dropped and the count stays at REP_STEPS_MAX, so
    // what is kept is the start of the race without gaps.
    if (!buf || g_replay.count < 0 || g_replay.count >= REP_STEPS_MAX) return;
    ReplayStep &s = buf[g_replay.count++];
    s.controls = *controls;
    s.x = x;
    s.y = y;
    s.flags = flags;
}

// The count is taken as given: rep_record_step ignores steps while it is out of range, and
// rep_save_replay refuses one below 1 and cuts one above REP_STEPS_MAX.
void rep_set_recorded(int32_t count) { g_replay.count = count; }

int rep_parse_header(const uint8_t *data, size_t size, ReplayHeader *header) {
    ByteSpan s{data, size};
    ReplayHeader h;
    for (int i = 0; i < 8; i++) h.magic[i] = (char)rd_u8(s, (uint64_t)i);
    h.track = rd_i32(s, 8);
    h.reversed = rd_i32(s, 12);
    h.car_row = rd_i32(s, 16);
    h.laps = rd_i32(s, 20);
    h.difficulty = rd_i32(s, 24);
    h.cheat_bits = rd_i32(s, 28);
    h.step_count = rd_i32(s, 32);
    if (header) *header = h;
    // The limit on step_count is what lets rep_read_file size its body from the header. The car
    // row is not judged here, since its range depends on the car table; rep_accept_file does that.
    return size >= (size_t)REP_HEADER_SIZE && std::memcmp(h.magic, kMagic, 8) == 0 && h.step_count >= 1 &&
           h.step_count <= REP_STEPS_MAX && h.track >= 1 && h.track <= 6;
}

int rep_parse_steps(const uint8_t *data, size_t size, int count, ReplayStep *steps) {
    ByteReader r(data, size);
    int n = 0;
    // A step is read only when all its 28 bytes are there, so a partial one at the end is left
    // out: 60 bytes give two steps and the last 4 bytes are ignored.
    for (; n < count && r.span.has(r.pos, REP_STEP_SIZE); n++) {
        ReplayStep &s = steps[n];
        s.controls.throttle = r.f32();
        s.controls.brake = r.f32();
        s.controls.steer = r.f32();
        s.controls.gear_step = r.i32();
        s.x = r.f32();
        s.y = r.f32();
        s.flags = r.i32();
    }
    return n;
}

// Tests the fields in file order and words only the first fault; `text` is untouched when the step
// is sound. The flags are tested by masking out the three known bits: 7 leaves 0 and passes, 8
// leaves 8 and is refused.
const char *rep_step_fault(const ReplayStep *step, char *text, size_t size) {
    const CarControls &c = step->controls;
    // Written so that a NaN fails each test: it compares false.
    auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    if (!within(c.throttle, 0.0f, 1.0f))
        std::snprintf(text, size, "throttle %g, not within 0..1", (double)c.throttle);
    else if (!within(c.brake, 0.0f, 1.0f))
        std::snprintf(text, size, "brake %g, not within 0..1", (double)c.brake);
    else if (!within(c.steer, -1.0f, 1.0f))
        std::snprintf(text, size, "steer %g, beyond the lock of -1..1", (double)c.steer);
    else if (c.gear_step < -1 || c.gear_step > 1)
        std::snprintf(text, size, "gear step %d, not -1, 0 or 1", (int)c.gear_step);
    else if (!std::isfinite(step->x))
        std::snprintf(text, size, "x %g, not a place", (double)step->x);
    else if (!std::isfinite(step->y))
        std::snprintf(text, size, "y %g, not a place", (double)step->y);
    else if (step->flags & ~((int)REP_STEP_PUT_BACK | (int)CAR_STEER_ANALOG | (int)CAR_BRAKE_ANALOG))
        std::snprintf(text, size, "flags %d, not made of 1, 2 and 4", (int)step->flags);
    else
        return nullptr;
    return text;
}

int rep_read_file(const char *name, ReplayHeader *header, ReplayStep *steps, int *steps_read) {
    *steps_read = 0;
    *header = ReplayHeader{};
    // A null name counts as a missing file. Both outputs are already cleared, so the caller can
    // read them after any result.
    FILE *f = name ? path_fopen(name, "rb") : nullptr;
    if (!f) return REP_FILE_MISSING;
    uint8_t head[REP_HEADER_SIZE] = {};
    size_t got = std::fread(head, 1, sizeof head, f);
    if (!rep_parse_header(head, got, header)) {
        std::fclose(f);
        return REP_FILE_BAD_HEADER;
    }
    // The header's count is 1..REP_STEPS_MAX here: the body is bounded.
    std::vector<uint8_t> body((size_t)header->step_count * REP_STEP_SIZE);
    // Bytes after the last step the header promises are never read, so a longer file is accepted.
    got = std::fread(body.data(), 1, body.size(), f);
    std::fclose(f);
    const int whole = rep_parse_steps(body.data(), got, header->step_count, steps);
    // A file from elsewhere may hold anything: no step drives the car
    // before each one is known to be one a race could have recorded.
    char fault[80];
    // Steps of a cut file are checked too, so a bad step outranks a short file: with 100 steps
    // promised, 40 present and the one at index 10 bad, the result is REP_FILE_BAD_STEP with 10
    // steps read.
    for (int k = 0; k < whole; k++) {
        if (rep_step_fault(&steps[k], fault, sizeof fault)) {
            *steps_read = k;
            return REP_FILE_BAD_STEP;
        }
    }
    *steps_read = whole;
    return whole == header->step_count ? REP_FILE_OK : REP_FILE_SHORT;
}

int rep_accept_file(const char *name, int car_count, ReplayHeader *header, ReplayStep *steps, char *why,
                    size_t why_size) {
    int got = 0;
    const int result = rep_read_file(name, header, steps, &got);
    char fault[80];
    char text[160];
    const char *reason = nullptr;
    switch (result) {
    case REP_FILE_OK:
        // The row will index the car table, so it must lie in 0..car_count - 1; a sound file can
        // still fail here when the table is smaller than the one it was recorded with.
        if (header->car_row < 0 || header->car_row >= car_count) {
            std::snprintf(text, sizeof text, "names car %d, not one of the %d cars of the car table",
                          (int)header->car_row, car_count);
            reason = text;
        }
        break;
    case REP_FILE_MISSING: reason = "cannot be opened"; break;
    case REP_FILE_BAD_HEADER: reason = "is not a replay"; break;
    case REP_FILE_SHORT:
        std::snprintf(text, sizeof text, "is cut short (%d of its %d steps)", got, (int)header->step_count);
        reason = text;
        break;
    default:  // REP_FILE_BAD_STEP: the damaged step follows the sound ones
        // rep_read_file returns only the kind of failure, so the step is tested again for its
        // wording. `got` counts the sound steps and so is the index of the bad one; the message
        // counts from 1, so index 10 is named step 11.
        rep_step_fault(&steps[got], fault, sizeof fault);
        std::snprintf(text, sizeof text, "is damaged at step %d of its %d (%s)", got + 1, (int)header->step_count,
                      fault);
        reason = text;
        break;
    }
    // The reason may point into the local `text`, so it is copied out before returning. On success
    // `why` becomes an empty string.
    if (why && why_size > 0) std::snprintf(why, why_size, "%s", reason ? reason : "");
    return reason == nullptr;
}

// `out` needs room for REP_HEADER_SIZE + count * REP_STEP_SIZE bytes, 92 for two steps. The
// header's step_count is written as it stands, so it has to equal `count` or the file will not
// read back whole.
void rep_format_replay(const ReplayHeader *h, const ReplayStep *steps, int count, uint8_t *out) {
    uint8_t *p = out;
    std::memcpy(p, h->magic, 8);
    p += 8;
    // This order is the file layout: the fields land at bytes 8, 12, up to 32, where
    // rep_parse_header looks for them.
    for (int32_t v : {h->track, h->reversed, h->car_row, h->laps, h->difficulty, h->cheat_bits, h->step_count})
        put32(p, (uint32_t)v);
    for (int i = 0; i < count; i++) {
        const ReplayStep &s = steps[i];
        // Must stay in the order in which rep_parse_steps reads the fields.
        for (uint32_t v : {fbits(s.controls.throttle), fbits(s.controls.brake), fbits(s.controls.steer),
                           (uint32_t)s.controls.gear_step, fbits(s.x), fbits(s.y), (uint32_t)s.flags})
            put32(p, v);
    }
}

int rep_write_file(const char *name, const ReplayHeader *header, const ReplayStep *steps, int count) {
    std::vector<uint8_t> bytes((size_t)REP_HEADER_SIZE + (size_t)count * REP_STEP_SIZE);
    rep_format_replay(header, steps, count, bytes.data());
    // The temporary file is removed on a short write: no half replay is kept.
    return path_write_atomic(name, bytes.data(), bytes.size());
}

// The header is filled from the current race globals, so this has to run before another race's
// setup changes the track direction, car, laps or cheat bits.
int rep_save_replay(int track, int number) {
    const ReplayRun &R = g_replay;
    if (!R.steps || R.count < 1) return 0;
    int count = R.count > REP_STEPS_MAX ? REP_STEPS_MAX : R.count;
    mkdir(path_map("gravlin.replays"), 0755);  // an existing folder is no error
    char name[700];
    rep_replay_name(name, sizeof name, track, number);
    ReplayHeader h;
    std::memcpy(h.magic, kMagic, 8);
    h.track = track;
    h.reversed = g_race_load.reversed;
    h.car_row = g_cars.selected;
    h.laps = g_race_rules.laps;
    // Without GV_DIFF in the environment the replay is marked as difficulty 1.
    h.difficulty = env_get("GV_DIFF") ? env_int("GV_DIFF", 1) : 1;
    h.cheat_bits = g_drv.cheat_bits;
    h.step_count = count;
    // A replay that cannot be written was said by the writer; the record
    // then keeps no replay.
    return rep_write_file(name, &h, R.steps, count);
}

void rep_replay_name(char *out, size_t size, int track, int number) {
    // Track and number are joined with no separator, so track 1 with number 12 gives
    // "replay112.rpl". Names stay distinct because a track is a single digit, 1..6.
    std::snprintf(out, size, "gravlin.replays/replay%d%d.rpl", track, number);
}

void rep_ghost_load(int track) {
    GhostRun &gh = g_ghost;
    if (g_drv.race_mode != RACE_MODE_ATTACK || !g_car_place.body) return;
    // 1. The buffers, empty.
    for (GhostBuffer &b : gh.buffer) {
        // Buffers left from an earlier time attack are reused; old samples stay in memory but
        // setting the count to 0 hides them.
        if (!b.samples) b.samples = (GhostSample *)mem_calloc(GHOST_SAMPLES_MAX, sizeof(GhostSample));
        if (!b.motion) b.motion = (PartMotion *)mem_calloc(GHOST_SAMPLES_MAX, sizeof(PartMotion));
        if (!b.samples || !b.motion) {
            std::fprintf(stderr, "time attack: no memory for the ghost\n");
            gh.buffer[0].samples = gh.buffer[1].samples = nullptr;
            return;
        }
        b.count = 0;
    }
    // Buffer 0 records and buffer 1 is the one to play until rep_ghost_read finds a ghost, which
    // may swap the two.
    gh.recording = 0;
    gh.have_ghost = 0;
    gh.playback = 0;
    // 2. The ghost's car: a copy of the player's, out of sight.
    Drawable *d = r_pool_take();
    if (!d) return;
    *d = *g_car_place.body;
    // The copied drawable still points at the player's motion record. The ghost gets its own, or
    // writing the ghost's wheels in rep_ghost_tick would change the player's car.
    g_rep.ghost_motion = g_car_place.motion;
    d->motion = &g_rep.ghost_motion;
    d->height = GHOST_HIDDEN_HEIGHT;
    gh.object = d;
    // 3. The track's ghost file.
    if (env_get("GV_GHOST")) {
        char name[64];
        // Track 3 gives "REPLAYS/MAP3.ATK", or "REPLAYS/MAP3I.ATK" when run reversed, so each
        // direction has its own ghost.
        std::snprintf(name, sizeof name, "REPLAYS/MAP%d%s.ATK", track, g_race_load.reversed ? "I" : "");
        rep_ghost_read(name);
    }
}

// Nothing in g_ghost changes until the whole file has been read, so a failed read leaves the
// buffers and the recording side as they were.
int rep_ghost_read(const char *name) {
    GhostRun &gh = g_ghost;
    if (!gh.buffer[0].samples || !gh.buffer[1].samples) return 0;
    uint8_t head[GHOST_HEADER_SIZE] = {};
    size_t got = 0;
    int32_t count = 0;
    std::vector<uint8_t> body;
    // A ghost another copy of the program put in place of a damaged one
    // since it was read is read in its turn.
    for (int tries = 1;; tries++) {
        FILE *f = path_fopen(name, "rb");
        if (!f) {
            // No time attack on this track kept a ghost yet: not an error.  One
            // that is there but cannot be read is kept aside before a new one
            // is saved in its place.
            int error = 0;
            SaveId id;
            if (save_look(name, nullptr, &error, &id) == SAVE_UNREADABLE) {
                // A null result means the file has to be looked at again, so the loop goes round
                // with a higher `tries`; otherwise the text says what was done with the file.
                const char *kept = save_keep_damaged(name, id, tries);
                if (!kept) continue;
                std::fprintf(stderr, "time attack: ghost file %s cannot be read (%s), no ghost; %s\n", path_map(name),
                             save_error_text(error), kept);
            }
            return 0;
        }
        got = std::fread(head, 1, sizeof head, f);
        count = rd_i32(ByteSpan{head, got}, 4);
        // The count is checked before it sizes the body, which keeps the allocation within 30000 *
        // 40 = 1,200,000 bytes.
        bool ok = got == sizeof head && count >= 1 && count <= GHOST_SAMPLES_MAX;
        if (ok) {
            body.resize((size_t)count * GHOST_SAMPLE_SIZE);
            ok = std::fread(body.data(), 1, body.size(), f) == body.size();
        }
        // Taken from the open file, not by name, so it identifies the file whose bytes were just
        // read even if another has replaced it since.
        const SaveId id = save_id_of(f);
        std::fclose(f);
        if (ok) break;
        const char *kept = save_keep_damaged(name, id, tries);
        if (!kept) continue;
        std::fprintf(stderr, "time attack: ghost file %s is damaged or short, no ghost; %s\n", path_map(name), kept);
        return 0;
    }
    ByteSpan hs{head, got};
    // The low bit of this field picks the buffer the ghost goes into and recording takes the
    // other: 1 puts the ghost in buffer 1 and records into buffer 0.
    int index = rd_i32(hs, 16) & 1;
    GhostBuffer &b = gh.buffer[index];
    ByteReader r(body.data(), body.size());
    for (int i = 0; i < count; i++) {
        GhostSample &s = b.samples[i];
        s.x = r.i32();
        s.height = r.i32();
        s.y = r.i32();
        s.pitch = r.f32();
        s.heading = r.f32();
        s.roll = r.f32();
        s.animation = r.i32();
        s.env_phase = r.i32();
        s.progress = r.f32();
        s.clock = r.f32();
    }
    b.count = count;
    b.car_row = rd_i32(hs, 24);
    b.time = rd_f32(hs, 28);
    // The file carries no motion records. Clearing them keeps an earlier run's wheels off this
    // ghost, as rep_ghost_tick copies them for each pose.
    if (b.motion) std::memset(b.motion, 0, sizeof(PartMotion) * GHOST_SAMPLES_MAX);
    gh.have_ghost = 1;
    gh.recording = index ^ 1;
    gh.playback = 0;
    std::printf("time attack: ghost of %.2f s loaded\n", (double)b.time);
    return 1;
}

namespace {

// The cubic Bezier curve between samples c and c + 1, its control points
// along the neighbours' chords, at the sample clock `clock`.
void ghost_smooth(const GhostSample *s, int c, float clock, float out[3]) {
    auto pos = [&](int k, float p[3]) {
        p[0] = (float)s[k].x;
        p[1] = (float)s[k].y;
        p[2] = (float)s[k].height;
    };
    float a[3], p0[3], p1[3], b[3];
    pos(c - 1, a);
    pos(c, p0);
    pos(c + 1, p1);
    pos(c + 2, b);
    auto len = [](const float u[3], const float v[3]) {
        float dx = u[0] - v[0], dy = u[1] - v[1], dz = u[2] - v[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    float third = len(p1, p0) / 3.0f;
    float l1 = len(p1, a), l2 = len(b, p0);
    float c1[3], c2[3];
    for (int k = 0; k < 3; k++) {
        // Each control point lies a third of the middle chord from its end, in the direction given
        // by the neighbours. Where those neighbours coincide there is no direction and the end
        // itself is used, which avoids dividing by zero.
        c1[k] = l1 != 0.0f ? p0[k] + (p1[k] - a[k]) * third / l1 : p0[k];
        c2[k] = l2 != 0.0f ? p1[k] + (p0[k] - b[k]) * third / l2 : p1[k];
    }
    // Runs from 0 at sample c to 1 at sample c + 1.
    float m = (clock - s[c].clock) / (s[c + 1].clock - s[c].clock);
    float n = 1.0f - m;
    for (int k = 0; k < 3; k++)
        out[k] = n * n * n * p0[k] + 3.0f * n * n * m * c1[k] + 3.0f * n * m * m * c2[k] + m * m * m * p1[k];
}

}  // namespace

// Also sets the player's place: 2 when the ghost's sample has at least the player's progress, else
// 1, so a tie goes to the ghost. Once playback reaches the last sample, total times are compared
// instead.
void rep_ghost_tick() {
    GhostRun &gh = g_ghost;
    Drawable *d = gh.object;
    if (g_drv.race_mode != RACE_MODE_ATTACK || !d || !gh.buffer[0].samples || !gh.buffer[1].samples) return;
    const RaceState &r = g_race_state;
    float clock = g_race_loop.race_clock;
    const Drawable *car = g_car_place.body;
    // 1. Recording.
    GhostBuffer &rec = gh.buffer[gh.recording & 1];
    // Samples are taken only while the race runs, so waiting at the start and driving after the
    // finish are not part of the ghost. A full buffer stops recording but not playback.
    if (car && r.started && !r.finished && !r.timed_out && rec.count >= 0 && rec.count < GHOST_SAMPLES_MAX) {
        GhostSample &s = rec.samples[rec.count];
        s.x = f2i(car->x);
        s.height = f2i(car->height);
        s.y = f2i(car->y);
        s.pitch = car->pitch;
        s.heading = car->heading;
        s.roll = car->roll;
        s.animation = car->animation;
        const PartMotion &m = car->motion ? *car->motion : g_car_place.motion;
        s.env_phase = m.env_phase;
        s.progress = r.progress;
        s.clock = clock;
        if (rec.motion) rec.motion[rec.count] = m;
        rec.count++;
    }
    // 2. Playback of the other buffer.
    const GhostBuffer &g = gh.buffer[(gh.recording & 1) ^ 1];
    int count = g.count > GHOST_SAMPLES_MAX ? GHOST_SAMPLES_MAX : g.count;
    // A pose needs a sample on each side of the clock, so with fewer than two the ghost is kept
    // out of sight.
    if (!gh.have_ghost || count <= 1) {
        d->height = GHOST_HIDDEN_HEIGHT;
        return;
    }
    // A reference, so the place found is kept for the next tick and the search goes on from there
    // rather than from the first sample.
    int &i = gh.playback;
    // A race started again runs its clock from 0: the ghost starts over too
    // (else it would wait at the sample where the last race left it).
    if (i < 0 || i >= count || (i > 0 && clock < g.samples[i - 1].clock)) i = 0;
    while (clock > g.samples[i].clock && i < count - 1) i++;
    // `i` is the first sample not earlier than the clock, or the last one, and `c` is the one
    // before it, held at 0: i = 0 and i = 1 both give 0, i = 5 gives 4.
    int c = (i > 1 ? i : 1) - 1;
    const GhostSample &s = g.samples[c];
    d->x = (float)s.x;
    d->y = (float)s.y;
    d->height = (float)s.height;
    d->heading = s.heading;
    d->pitch = s.pitch;
    d->roll = s.roll;
    // 3. Smoothing between samples c and c + 1.
    if (c >= 2 && count - c > 2 && g.samples[c].clock != g.samples[c + 1].clock) {
        // The curve's four samples exist here: with 10 samples c is 2..7, so c + 2 is at most 9.
        // Only the position is smoothed; the angles stay those of sample c.
        float p[3];
        ghost_smooth(g.samples, c, clock, p);
        d->x = (float)f2i(p[0]);
        d->y = (float)f2i(p[1]);
        d->height = (float)f2i(p[2]);
    }
    // 4. The player's position against the ghost.
    if (i < count - 1)
        g_opp.player_position = s.progress >= r.progress ? 2 : 1;
    else
        g_opp.player_position = r.total_time >= g.time ? 2 : 1;
    // 5. The recorded wheels and reflections.
    d->animation = s.animation;
    if (g.motion) g_rep.ghost_motion = g.motion[c];
    // Set after the copy above because a ghost read from a file has only cleared motion records;
    // its reflection phase comes from the sample.
    g_rep.ghost_motion.env_phase = s.env_phase;
    d->motion = &g_rep.ghost_motion;
    if (clock >= g_rep.modelog_next) {
        if (env_get("GV_MODELOG") && car) {
            float dx = d->x - car->x, dy = d->y - car->y;
            std::printf("ghost %.0f s: %.0f units from the player, record %d of %d\n", (double)clock,
                        (double)std::sqrt(dx * dx + dy * dy), c, count);
        }
        // Moves to the next multiple of 5 s beyond the clock, whether or not a line was printed:
        // at 12.3 s it becomes 15.
        g_rep.modelog_next = (std::floor(clock / 5.0f) + 1.0f) * 5.0f;
    }
    // 6. The ghost's car model, when its row names a loaded one.
    if (g.car_row >= 0 && g.car_row < g_cars.count && g.car_row < CAR_TABLE_MAX) {
        const char *name = g_cars.table[g.car_row].name;
        if (std::strlen(name) >= 5) {
            // The model number is read from the fifth character on, hence the length test: a name
            // such as "abcd12" gives 12. If the number is out of range or its model is not loaded,
            // the ghost keeps the mesh it has.
            long m = std::strtol(name + 4, nullptr, 10);
            if (m >= 0 && m < RACE_CAR_MODELS && g_race_load.car_loaded[m]) {
                d->mesh = &g_race_load.car_mesh[m];
                d->mesh_number = (int32_t)m;
            }
        }
    }
}

// Leaves the buffer pointers null, so no step is recorded until rep_buffer is called again and the
// ghost does nothing until rep_ghost_load has run.
void rep_reset_run() {
    g_ghost = GhostRun{};
    g_replay = ReplayRun{};
    g_rep = RepRun{};
}
