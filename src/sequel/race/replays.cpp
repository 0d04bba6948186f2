// Replay files, the replay buffer, time-attack ghosts, the playback's
// watched car and the running animations.
#include "sequel/race/replays.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "sequel/race/race_words.h"
#include "sequel/race/records.h"
#include "sequel/race/setup.h"
#include "sequel/runtime/guest.h"

namespace {

// What this module keeps between calls: the ghost t2r_ghost_load took, whose track t2r_ghost_save
// later uses for the file name, and whether "temp" was written. The set-up gets a pointer into
// ghost.frame_bytes, so the object must stay in place for as long as the set-up's inputs are in
// use.
struct T2ReplaysRun {
    T2GhostState ghost{};
    bool temp_written = false;  // this run wrote "temp"
};

T2ReplaysRun g_replays;

// Offsets in the race record of the words t2r_replay_read saves before the file's record
// overwrites them, and puts back afterwards.
constexpr uint32_t kPlaybackKept[] = {T2RACE_DETAIL.off, T2RACE_FX_VOLUME.off, T2RACE_CD_VOLUME.off, T2RACE_VIEW.off};
constexpr uint32_t kNoReplayModes = 0xFC;  // time attack, free run, link, split, attract

bool flag_on(GuestAddr a) { return t2_rd_i32(a) != 0; }

bool car_done(int car) { return (t2_get(t2_car_addr(car), T2CAR_FLAGS) & T2CAR_FLAG_DONE) != 0; }

// Lowest byte first whatever the host's byte order: 0x1234 is appended as 34 12 00 00.
void put_u32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

// n guest bytes from `a` appended as the image holds them.
void put_guest(std::vector<uint8_t> &out, GuestAddr a, uint32_t n) {
    // The old size is taken before the resize, and data() is asked for after it, because growing
    // the vector may move its bytes.
    const size_t at = out.size();
    out.resize(at + n);
    t2_guest_read(a, out.data() + at, n);
}

void put_bytes(std::vector<uint8_t> &out, const uint8_t *p, size_t n) { out.insert(out.end(), p, p + n); }

// The record counts tracks from 0 and the line shows them from 1, as the refusal texts do.
void replay_log(const char *path, const char *what, int frames, int32_t track, uint32_t mode) {
    if (env_get("GV_T2REPLAYLOG"))
        std::printf("replay: %s %s, %d frames, track %d, mode 0x%x\n", path, what, frames, (int)t2_add32(track, 1),
                    mode);
}

// The frames a time attack or a race recorded: from the buffer they were
// recorded into, at most as many as it holds.
struct Recorded {
    // count is the game's counter as it stands, even when negative or too large; frames is that
    // counter limited to 0..room, and is the number to copy by. A count of -3 gives 0 frames.
    GuestAddr from;
    int32_t count, frames;
};
Recorded recorded_frames() {
    const bool attack = (t2r_mode_word() & T2MODE_TIME_ATTACK) != 0;
    const int32_t count = t2_rd_i32(T2_RECORDED_FRAMES_ADDR), room = attack ? T2_REPLAY_FRAMES / 2 : T2_REPLAY_FRAMES;
    return {t2_rd_u32(attack ? T2_RECORD_BUFFER_WORD : T2_PLAYBACK_BUFFER_WORD), count,
            count < 0 ? 0 : count > room ? room : count};
}

// A ghost frame the race can catch up with: a clock step that is positive
// and finite (the catch-up loop adds it until the ghost's clock reaches the
// race's), and a finite step time.
bool ghost_frames_sound(const uint8_t *bytes, int32_t frames) {
    const ByteSpan span{bytes, (uint64_t)frames * T2_REPLAY_FRAME_SIZE};
    for (int32_t k = 0; k < frames; k++) {
        const uint64_t f = (uint64_t)k * T2_REPLAY_FRAME_SIZE;
        const float step = rd_f32(span, f + T2FRAME_STEP.off), fixed = rd_f32(span, f + T2FRAME_FIXED_STEP.off);
        // step may be zero or negative as long as it is finite. Only fixed must be above zero,
        // since a zero there would never move the ghost's clock forward.
        if (!std::isfinite(step) || !std::isfinite(fixed) || !(fixed > 0.0f)) return false;
    }
    return true;
}

// Prints only when the log variable is set; t2r_ghost_load writes its own line to stderr either
// way.
void ghost_refused(const char *path, const char *why) {
    if (env_get("GV_T2GHOSTLOG")) std::printf("ghost: %s %s; the race runs without a ghost\n", path, why);
}

// Reads and checks the ghost file into the state; null when it is taken,
// else why not.
const char *read_ghost(FILE *f, int track, T2GhostState &g) {
    // The 20-byte header is judged before g is touched. The entry, bindings and frames then go
    // straight into g and may be left there by a refusal, so g counts as a ghost only once the
    // caller sets loaded.
    uint8_t head[T2_GHOST_HEADER_SIZE];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return "is cut short in its header";
    const ByteSpan h{head, sizeof head};
    if (std::memcmp(head + T2GHO_TAG, T2_GHOST_TAG, 4) != 0) return "is no ghost file";
    if (rd_u32(h, T2GHO_VERSION) != T2_GHOST_VERSION) return "is of another version";
    if (rd_u32(h, T2GHO_TRACK) != (uint32_t)track) return "is of another track";
    // Both are read unsigned, so a negative number in the file turns into a huge one and fails the
    // upper limits: -1 becomes 4294967295.
    const uint32_t frames = rd_u32(h, T2GHO_FRAMES), slot = rd_u32(h, T2GHO_SLOT);
    // This must come before the frames are read: frame_bytes has room for T2_GHOST_MAX_FRAMES
    // frames and the read below trusts the count.
    if (frames < (uint32_t)T2_GHOST_MIN_FRAMES || frames > (uint32_t)T2_GHOST_MAX_FRAMES)
        return "holds a frame count outside 2..6999";
    if (slot > 1) return "names a ghost slot other than 0 or 1";
    // Read in file order, from offsets 20, 64 and 232. The last read counts whole frames, so a
    // file ending in the middle of one is refused; bytes after the last frame are not looked at.
    if (std::fread(g.entry, 1, sizeof g.entry, f) != sizeof g.entry ||
        std::fread(g.bindings, 1, sizeof g.bindings, f) != sizeof g.bindings ||
        std::fread(g.frame_bytes, T2_REPLAY_FRAME_SIZE, frames, f) != frames)
        return "is cut short";
    const ByteSpan e{g.entry, sizeof g.entry};
    if (rd_u32(e, T2ENTRY_TEAM.off) >= (uint32_t)T2_TEAMS || rd_u32(e, T2ENTRY_CAR.off) >= (uint32_t)T2_CARS_PER_TEAM)
        return "has a car outside the 4 teams and 5 cars";
    if (!ghost_frames_sound(g.frame_bytes, (int32_t)frames)) return "has a frame whose steps cannot be raced";
    g.frames = (int32_t)frames;
    g.slot = (int32_t)slot;
    return nullptr;
}

// The ghost as the race set-up takes it.
void hand_ghost_to_setup(const T2GhostState &g) {
    // t2r_ghost_load calls this twice: first with loaded at 0, to withdraw the ghost of an earlier
    // race, then with the new one. The entry and bindings are copied but the frames are only
    // pointed to. Without a ghost the old entry and bindings stay in the inputs, so ghost_present
    // has to be tested first.
    T2SetupInputs &in = t2r_setup_inputs();
    in.player_entry = g.player_slot;
    in.ghost_present = g.loaded;
    in.ghost_frames = g.loaded ? g.frames : 0;
    in.ghost_frame_bytes = g.loaded ? g.frame_bytes : nullptr;
    if (g.loaded) {
        std::memcpy(in.ghost_entry, g.entry, sizeof in.ghost_entry);
        std::memcpy(in.ghost_bindings, g.bindings, sizeof in.ghost_bindings);
    }
}

void ghost_name(char out[64], int32_t track) { std::snprintf(out, 64, "REPLAYS/t2attack%d.rpl", (int)track); }

}  // namespace

const T2GhostState &t2r_ghost_state() { return g_replays.ghost; }
bool t2r_replay_written_this_run() { return g_replays.temp_written; }
void t2r_replay_forget_written() { g_replays.temp_written = false; }
// Drops the ghost with its frames and forgets a written "temp", so a record entered afterwards
// cannot keep that replay.
void t2r_replays_reset_run() { g_replays = T2ReplaysRun{}; }

// --- The replay file ---

const char *t2r_replay_header_refusal(const uint8_t *header, size_t size) {
    // Tested first because the reads below need the whole header; t2r_replay_read passes the
    // number of bytes it really got.
    if (size < T2_REPLAY_HEADER_SIZE) return "is cut short in its header";
    const ByteSpan h{header, size};
    const int32_t frames = rd_i32(h, T2RPL_FRAMES), car = rd_i32(h, T2RPL_CAR);
    // Only the lower limit is checked here; t2r_replay_read cuts a count that is too large down to
    // the buffer's size.
    if (frames <= 1) return "holds fewer than 2 frames";
    if (car < 0 || car >= T2_CARS) return "names a recorded car outside 0..3";
    // The race record goes into the image, where the set-up and the host's
    // four-car arrays take its car count, track and entries.
    const int32_t cars = rd_i32(h, T2RPL_RACE + T2RACE_CARS.off), track = rd_i32(h, T2RPL_RACE + T2RACE_TRACK.off);
    if (cars < 1 || cars > T2_CARS) return "races a car count outside 1..4";
    // The recorded car must also be in this race: car 2 passes the 0..3 test but is refused when
    // the file races 2 cars.
    if (car >= cars) return "names a recorded car the race does not have";
    if (track < 0 || track >= T2_RECORD_TRACKS) return "is on a track outside 1..7";
    // Only the entries of cars that race are checked, so what the unused ones hold does not
    // matter. The unsigned reads refuse negative teams and cars as well.
    for (int i = 0; i < cars; i++) {
        const uint64_t e = T2RPL_RACE + T2RACE_ENTRIES.off + (uint64_t)i * T2_CAR_ENTRY_SIZE;
        if (rd_u32(h, e + T2ENTRY_TEAM.off) >= (uint32_t)T2_TEAMS ||
            rd_u32(h, e + T2ENTRY_CAR.off) >= (uint32_t)T2_CARS_PER_TEAM)
            return "has an entry outside the 4 teams and 5 cars";
    }
    return nullptr;
}

void t2r_replay_write() {
    T2ReplayBuffer *buffer = t2r_replay_buffer(true);
    if (!buffer) return;
    // In a playback the buffer holds the replay being watched, which a write here would overwrite.
    // The save-pending word must still be set, so in a time attack this has to run before
    // t2r_ghost_save, which clears it.
    if ((t2r_mode_word() & T2MODE_PLAYBACK) || !flag_on(T2_SAVE_PENDING_ADDR) || !flag_on(T2_RECORDING_ADDR)) return;
    // The buffer and the file take the same frames, so that the replay
    // watched next is the one the file keeps (a time attack records into
    // the buffer's second half).
    const Recorded rec = recorded_frames();
    buffer->frames = rec.frames;
    buffer->car = t2_rd_i32(T2_PLAYER_CAR_ADDR);
    t2_guest_read(rec.from, buffer->frame_bytes, (uint32_t)rec.frames * T2_REPLAY_FRAME_SIZE);
    char path[64];
    if (!t2_replay_name(path, "temp")) return;
    std::vector<uint8_t> file;
    file.reserve(T2_REPLAY_HEADER_SIZE + (size_t)rec.frames * T2_REPLAY_FRAME_SIZE);
    // From here on the order must match the T2RPL_ offsets: count at 0, car at 4, bindings at 8
    // and 176, race record at 344, frames at 636. The count goes in as the game left it, while the
    // frames that follow are the limited number.
    put_u32(file, (uint32_t)rec.count);
    put_u32(file, (uint32_t)buffer->car);
    put_guest(file, t2_controls_addr(0), T2_CONTROL_BINDINGS_SIZE);
    put_guest(file, t2_controls_addr(1), T2_CONTROL_BINDINGS_SIZE);
    put_guest(file, T2_RACE_RECORD_ADDR, T2_RACE_RECORD_SIZE);
    put_bytes(file, buffer->frame_bytes, (size_t)rec.frames * T2_REPLAY_FRAME_SIZE);
    if (!path_write_atomic(path, file.data(), file.size())) return;  // said by the writer
    // Set only once the file is in place; keep_replay in results.cpp tests it before it renames
    // "temp" for a record.
    g_replays.temp_written = true;
    if (env_get("GV_T2REPLAYLOG"))
        std::printf("replay: %s written, %d frames\n", path, rec.frames >= 1 ? (int)rec.frames : (int)rec.count);
}

int t2r_replay_read(const char *name) {
    char path[64];
    if (!t2_replay_name(path, name)) return 0;
    T2ReplayBuffer *buffer = t2r_replay_buffer(true);
    FILE *f = buffer ? path_fopen(path, "rb") : nullptr;
    if (!f) {
        std::fprintf(stderr, "tarvok 2: no replay %s\n", path);
        return 0;
    }
    uint8_t header[T2_REPLAY_HEADER_SIZE];
    const size_t got = std::fread(header, 1, sizeof header, f);
    // A refused header returns before the image or the buffer is changed, so the buffer's loaded
    // word still speaks of what it held before.
    if (const char *why = t2r_replay_header_refusal(header, got)) {
        std::fclose(f);
        std::fprintf(stderr, "replay: %s %s\n", path, why);
        replay_log(path, "NOT read", buffer->frames, t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK), t2r_mode_word());
        return 0;
    }
    const ByteSpan h{header, sizeof header};
    // The record from the file, but for this machine's detail, volumes and view.
    uint32_t kept[std::size(kPlaybackKept)];
    // Saved before the whole record is overwritten and restored right after; taken any later,
    // these would already be the file's values.
    for (size_t k = 0; k < std::size(kPlaybackKept); k++) kept[k] = t2_rd_u32(t2_race_addr(kPlaybackKept[k]));
    t2_guest_write(T2_RACE_RECORD_ADDR, header + T2RPL_RACE, T2_RACE_RECORD_SIZE);
    for (size_t k = 0; k < std::size(kPlaybackKept); k++) t2_wr_u32(t2_race_addr(kPlaybackKept[k]), kept[k]);
    t2_guest_write(t2_controls_addr(0), header + T2RPL_BINDINGS0, T2_CONTROL_BINDINGS_SIZE);
    t2_guest_write(t2_controls_addr(1), header + T2RPL_BINDINGS1, T2_CONTROL_BINDINGS_SIZE);
    const int32_t frames = rd_i32(h, T2RPL_FRAMES);
    const int32_t n = frames < T2_REPLAY_FRAMES ? frames : T2_REPLAY_FRAMES;
    buffer->car = rd_i32(h, T2RPL_CAR);
    buffer->frames = n;
    // Loaded only if all n whole frames arrived. The record and bindings are in the image by now,
    // so a result of 0 does not mean that the image is unchanged.
    buffer->loaded = std::fread(buffer->frame_bytes, T2_REPLAY_FRAME_SIZE, (size_t)n, f) == (size_t)n ? 1 : 0;
    std::fclose(f);
    if (!buffer->loaded) std::fprintf(stderr, "replay: %s is cut short in its frames\n", path);
    replay_log(path, buffer->loaded ? "read" : "NOT read", n, t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK),
               t2r_mode_word());
    return buffer->loaded;
}

int t2r_replay_reload_last() {
    T2ReplayBuffer *buffer = t2r_replay_buffer(true);
    if (!buffer) return 0;
    // Cleared first because t2r_replay_read leaves the buffer alone when the file is absent or its
    // header is refused; the frames of an earlier replay would otherwise still count as loaded.
    std::memset(buffer->frame_bytes, 0, sizeof buffer->frame_bytes);
    buffer->loaded = 0;
    buffer->frames = 0;
    return t2r_replay_read("temp");
}

void t2r_replay_set_loaded(int value) {
    if (T2ReplayBuffer *buffer = t2r_replay_buffer(true)) buffer->loaded = value;
}

int t2r_replay_offered() {
    const uint32_t m = t2r_mode_word();
    // One of the three is enough, but a single barred mode bit overrules them. A playback counts
    // as offered here, although t2r_replay_frames_to_play gives 0 for it.
    const bool any = flag_on(T2_RECORDING_ADDR) || (m & T2MODE_PLAYBACK) || flag_on(T2_SAVE_PENDING_ADDR);
    return any && !(m & kNoReplayModes) ? 1 : 0;
}

int t2r_replay_frames_to_play() {
    const uint32_t m = t2r_mode_word();
    // The same conditions under which t2r_replay_write copies the frames, with the barred modes
    // added, so a number above 0 is the number that call puts into the buffer.
    if ((m & (kNoReplayModes | T2MODE_PLAYBACK)) || !flag_on(T2_SAVE_PENDING_ADDR) || !flag_on(T2_RECORDING_ADDR) ||
        !t2r_replay_buffer(true))
        return 0;
    return recorded_frames().frames;
}

int t2r_is_playback() { return (t2r_mode_word() & T2MODE_PLAYBACK) ? 1 : 0; }

int t2r_replay_watch_info(int *team, int *view) {
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    // team and view are written only when 1 is returned. The test for p < 0 stands before car_done
    // because that call uses p as a car index.
    if (!flag_on(T2_RECORDING_ADDR) || !flag_on(T2_PLAYING_ADDR) || (t2r_mode_word() & T2MODE_TIME_ATTACK) || p < 0 ||
        car_done(p))
        return 0;
    // An index outside the cars gives team 0, and a missing camera gives view 0, instead of a read
    // from a wrong address.
    const int32_t watched = t2_rd_i32(T2_WATCHED_CAR_ADDR);
    *team = watched >= 0 && watched < T2_CARS ? t2_get(t2_car_entry((int)watched), T2ENTRY_TEAM) : 0;
    const GuestAddr cam = t2_main_camera();
    *view = cam ? t2_get(cam, T2CAM_MODE) : 0;
    return 1;
}

void t2r_mark_race_over() {
    // The bit is added so that the other state bits survive. The race is marked over even when the
    // player's word names no car; only the car's own changes are then left out.
    t2_wr_u32(T2_RACE_STATE_ADDR, t2_rd_u32(T2_RACE_STATE_ADDR) | T2_RACE_STATE_OVER);
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    if (p < 0) return;
    const GuestAddr car = t2_car_addr(p);
    t2_set(car, T2CAR_FLAGS, (uint8_t)(t2_get(car, T2CAR_FLAGS) | T2CAR_FLAG_DONE));
    t2_set(car, T2CAR_COUNTDOWN, 0.0);
}

void t2r_watch_next_car() {
    T2FpuScope fpu;
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR), n = t2r_car_count();
    const GuestAddr cam = t2_main_camera();
    // n == 0 has to be ruled out before the remainder by n below, and p < 0 before car_done(p).
    if (!(t2r_mode_word() & T2MODE_PLAYBACK) || p < 0 || car_done(p) || n == 0 || cam == 0) return;
    // The sum below is done in 64 bits so that the largest index cannot overflow, and n is added
    // because a remainder can be negative. With 4 cars, target 3 gives 0 and target -3 gives 2.
    const int32_t target = t2_get(t2_camera_target(cam), T2CAR_INDEX);
    // The next car after the one watched, of the race's cars (a target
    // index outside them gives car 0 or the first after it).
    const int next = (int)(((int64_t)target + 1) % n + n) % n;
    // The watched-car word and the camera's target change together; t2r_replay_watch_info takes
    // the team from the former and the next call here starts from the latter.
    t2_wr_i32(T2_WATCHED_CAR_ADDR, next);
    t2_set(cam, T2CAM_TARGET_WORD, t2_car_addr(next));
    t2_set(cam, T2CAM_POINT, -1);
}

// --- The time-attack ghost ---

int t2r_ghost_load(int track, int teams[2], int cars[2]) {
    T2GhostState &g = g_replays.ghost;
    // Cleared and handed over before anything can fail, so each return of 0 below leaves the
    // set-up without a ghost and the player in slot 0.
    g.loaded = 0;
    g.frames = 0;
    g.player_slot = 0;
    g.slot = 0;
    g.track = track;
    hand_ghost_to_setup(g);
    // The whole mode word is compared, not one bit: time attack combined with another mode bit
    // loads no ghost.
    if (t2r_setup_inputs().mode != T2MODE_TIME_ATTACK) return 0;
    teams[1] = teams[0];
    cars[1] = cars[0];
    char path[64];
    ghost_name(path, track);
    // A ghost another copy of the program put in place of a damaged one
    // since it was read is read in its turn.
    for (int tries = 1;; tries++) {
        FILE *f = path_fopen(path, "rb");
        if (!f) {
            // A ghost that is there but cannot be read is kept aside before a
            // won race saves a new one in its place.
            int error = 0;
            SaveId id;
            if (save_look(path, nullptr, &error, &id) == SAVE_UNREADABLE) {
                const char *kept = save_keep_damaged(path, id, tries);
                if (!kept) continue;
                ghost_refused(path, "cannot be read");
                std::fprintf(stderr, "ghost: %s cannot be read (%s); the race runs without a ghost; %s\n",
                             path_map(path), save_error_text(error), kept);
            }
            return 0;
        }
        const char *why = read_ghost(f, track, g);
        // Taken while the file is still open, so that it identifies the file just read and not one
        // put under the same name since.
        const SaveId id = save_id_of(f);
        std::fclose(f);
        if (!why) break;
        g.frames = 0;
        g.slot = 0;
        const char *kept = save_keep_damaged(path, id, tries);
        if (!kept) continue;
        ghost_refused(path, why);
        std::fprintf(stderr, "ghost: %s %s; the race runs without a ghost; %s\n", path_map(path), why, kept);
        return 0;
    }
    // The player's choice is saved first because the ghost may take index 0. With a ghost in slot
    // 0, teams[0] and cars[0] become the ghost's, and the player's pair moves to index 1.
    const int team = teams[0], car = cars[0];
    const ByteSpan e{g.entry, sizeof g.entry};
    g.loaded = 1;
    g.player_slot = 1 - g.slot;
    teams[g.slot] = rd_i32(e, T2ENTRY_TEAM.off);
    cars[g.slot] = rd_i32(e, T2ENTRY_CAR.off);
    teams[g.player_slot] = team;
    cars[g.player_slot] = car;
    hand_ghost_to_setup(g);
    return 1;
}

void t2r_ghost_save() {
    const uint32_t m = t2r_mode_word();
    if (!(m & T2MODE_TIME_ATTACK) || !flag_on(T2_SAVE_PENDING_ADDR)) return;
    // Cleared whether or not a ghost is kept below, so a second call for the same race does
    // nothing.
    t2_wr_i32(T2_SAVE_PENDING_ADDR, 0);
    const char *log = env_get("GV_T2GHOSTLOG");
    const Recorded rec = recorded_frames();
    if (log) {
        const int32_t ghost = t2_rd_i32(T2_GHOST_CAR_ADDR);
        for (int i = 0, n = t2r_car_count(); i < n; i++) {
            const GuestAddr car = t2_car_addr(i), s = t2_car_state(car);
            std::printf("ghost: car %d%s at %d %d, speed %.2f, clock %.3f (the ghost's %.3f), frames %d written, "
                        "%d of %d read\n",
                        i, i == ghost ? " (the ghost)" : "", (int)t2_get(s, T2STATE_X),
                        (int)t2_get(s, T2STATE_Z), t2_get(car, T2CAR_DISTANCE), t2_rd_f32(T2_RACE_CLOCK_ADDR),
                        t2_rd_f32(T2_GHOST_CLOCK_ADDR), (int)rec.count, (int)t2_rd_i32(T2_PLAY_INDEX_ADDR),
                        (int)t2_rd_i32(T2_PLAY_FRAMES_ADDR));
        }
    }
    // The ghost takes the slot the player drove: one of the two controls slots.
    const int32_t p = t2_rd_i32(T2_PLAYER_CAR_ADDR);
    // p selects the controls slot copied below and is written as the ghost's slot, where
    // read_ghost accepts only 0 or 1.
    if (p < 0 || p >= T2_CONTROL_SLOTS) return;
    const GuestAddr car = t2_car_addr((int)p);
    // More than one frame is required because read_ghost refuses a file with fewer than 2.
    const bool won = t2_get(car, T2CAR_PLACE) == 1 && car_done((int)p) && rec.count > 1;
    // With the log variable set to "2" a race that was not won is written too, replacing the ghost
    // on file.
    if (!won && !(log && std::strcmp(log, "2") == 0)) return;
    char path[64];
    // The track is the one t2r_ghost_load was asked for, so that call must come first in the run;
    // the same number goes into the header, which read_ghost compares.
    ghost_name(path, g_replays.ghost.track);
    std::vector<uint8_t> file;
    // The order must match what read_ghost expects: a 20-byte header of tag, version, track,
    // frames and slot, then the entry, the bindings and the frames.
    put_bytes(file, (const uint8_t *)T2_GHOST_TAG, sizeof T2_GHOST_TAG);
    put_u32(file, T2_GHOST_VERSION);
    put_u32(file, (uint32_t)g_replays.ghost.track);
    put_u32(file, (uint32_t)rec.frames);
    put_u32(file, (uint32_t)p);
    put_guest(file, t2_car_entry((int)p), T2_CAR_ENTRY_SIZE);
    put_guest(file, t2_controls_addr((int)p), T2_CONTROL_BINDINGS_SIZE);
    put_guest(file, rec.from, (uint32_t)rec.frames * T2_REPLAY_FRAME_SIZE);
    if (!path_write_atomic(path, file.data(), file.size())) return;  // said by the writer
    if (log) std::printf("ghost: kept %d frames, %.2f s\n", (int)rec.frames, t2_get(car, T2CAR_RACE_TIME));
}

// --- The running animations ---

int t2r_list_animations(T2AnimationRow *out, int max) {
    const int loaded = t2r_animation_rows();
    const int n = loaded < 0 ? 0 : loaded > T2_ANIMATIONS ? T2_ANIMATIONS : loaded;
    int rows = 0;
    for (int i = 0; i < n && rows < max; i++) {
        const GuestAddr a = t2_animation(i);
        // Rows at rest are skipped and out is filled without gaps, so r.row keeps the table index:
        // with rows 0 and 2 running, out[1].row is 2.
        if (t2_get(a, T2ANIM_RUNNING) == 0) continue;
        T2AnimationRow &r = out[rows++];
        r.row = i;
        // Points into the guest's memory and is not a copy, so it follows whatever the image later
        // holds there.
        r.name = (const char *)t2_guest_ptr(t2_addr(a, T2ANIM_NAME));
        r.x = (float)t2_get(a, T2ANIM_X);
        r.height = (float)t2_get(a, T2ANIM_HEIGHT);
        r.z = (float)t2_get(a, T2ANIM_Z);
        r.heading = (float)t2_get(a, T2ANIM_HEADING);
        r.pitch = (float)t2_get(a, T2ANIM_PITCH);
        r.flag = (t2_get(a, T2ANIM_FLAGS) & 4) ? 1 : 0;
    }
    return rows;
}
