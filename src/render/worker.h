// The triangle queue and the filler worker: a long-lived thread "filler"
// that fills queued triangles lane by lane (rows grouped by row class) while
// the main thread keeps queueing, and that can draw the frame's sky first
// (the sky job).  Each lane has an owner, the only thread that draws its sky
// and fills it; a thread with nothing of its own left takes a lane from the
// other, so that a lane's rows stay in one core's caches for the frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "render/filler.h"

struct RgbPicture;
struct ObjectWalk;

constexpr int R_QUEUE_SIZE = 12288;
constexpr int R_PUBLISH_EVERY = 32;  // triangles per hand-over to the worker
constexpr int R_CLAIM_MOST = 8;      // entries filled by one claim
constexpr int R_CLOSING_LANES = 2;   // lanes one claim holds while both threads fill
constexpr int R_WALK_MOST = 8704;    // object draws of a frame: two passes over 4096 pieces and 256 pool objects
constexpr int R_STAGE_SIZE = 8192;   // triangles the worker walks ahead of the main thread

// A counting semaphore on C++20 atomic wait and notify: a post enters the
// kernel only when the other thread is asleep in it (the library's
// counting_semaphore makes a system call on every post that finds 0).
struct FillerSemaphore {
    std::atomic<int> count{0};
    void release() {
        count.fetch_add(1, std::memory_order_release);
        count.notify_one();
    }
    bool try_acquire() {
        int c = count.load(std::memory_order_relaxed);
        while (c > 0)
            if (count.compare_exchange_weak(c, c - 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
        return false;
    }
    void acquire() {
        while (!try_acquire()) count.wait(0, std::memory_order_relaxed);
    }
};

struct alignas(64) FillerLaneCount {
    std::atomic<int> value{0};
    int load() const { return value.load(); }
    void store(int v) { value.store(v); }
};
struct alignas(64) FillerLaneLock {
    std::atomic_flag flag;
    bool test_and_set(std::memory_order o = std::memory_order_seq_cst) { return flag.test_and_set(o); }
    void clear(std::memory_order o = std::memory_order_seq_cst) { flag.clear(o); }
    bool held() const { return flag.test(); }
};
// Written a few times a frame, read at every claim.
struct alignas(64) FillerLaneShare {
    std::atomic<int> owner{0};  // 0 the main thread, 1 the worker
    std::atomic<int> sky{2};    // the lane's sky and clears: 0 to draw, 1 being drawn, 2 drawn
};

// Made once per process and kept in the application record's filler slot.
// The fields keep their order; those that one thread writes while the other
// reads them often sit on cache lines of their own.
struct FillerWorker {
    FillerSemaphore work;  // new work or a state change
    FillerSemaphore done;  // a frame's queue is completely filled
    QueuedTri *queue = nullptr;
    alignas(64) std::atomic<int> count{0};   // entries published to the worker
    std::atomic<int> closed{0};              // the frame's last triangle is queued
    alignas(64) std::atomic<int> active{0};  // from a frame's first work until done
    // A lane's progress and lock on a cache line of their own: while both
    // threads fill, each mostly keeps to its own lanes.
    FillerLaneCount progress[8];  // per lane: entries below are filled
    FillerLaneLock lock[8];       // per lane: held while filling it
    FillerLaneShare lane[8];
    // Set by the worker from just before it looks for work a last time
    // until it has waited: a batch published meanwhile is posted.
    alignas(64) std::atomic<int> waiting{0};
    // Set while the main thread fills beside the worker at the end of a
    // queue; read at every claim.
    alignas(64) std::atomic<int> main_fills{0};
    alignas(64) std::thread thread;
    // The sky job, lane by lane: the worker from the hand-over, the main
    // thread too once it reaches the flush.
    float sky_yaw = 0, sky_pitch = 0, sky_roll = 0;
    float sky_focal_x = 0, sky_focal_y = 0;
    const RgbPicture *sky_picture = nullptr;
    int sky_mark = 0;  // GV_SKYMARK's magenta instead of the sky
    std::atomic<int64_t> sky_posted{0};  // the steady clock at the hand-over (for the counters)
};

// The worker, or null when drawing is single-threaded (GV_ONETHREAD, or no
// thread could be made).  Remembered for the run.
FillerWorker *r_filler_get();
// Queues a triangle; with the queue flag off it is filled at once.
void r_queue_tri(const QueuedTri *t);
// The same in two steps, for a triangle written straight into its entry:
// the entry to fill in, then its hand-over.
QueuedTri *r_queue_reserve();
void r_queue_commit();
// Ends the frame's queue; returns when every queued triangle is filled.
void r_filler_flush();
// One claim of up to max_lanes lanes, whoever owns them; 1 when it filled
// something.
int r_filler_claim(FillerWorker *w, int max_lanes);
// One claim of the lanes that `thread` (0 main, 1 worker) owns and whose sky
// is drawn (at most R_CLOSING_LANES of them while both threads fill); with
// none of them left to fill, takes over the other thread's free lane that
// has the most entries left (1 too).
int r_filler_claim_own(FillerWorker *w, int thread);
// The default owner of lane j when a frame starts: the lanes alternate, so
// that each thread has rows all down the frame.
int r_lane_first_owner(int j);
[[noreturn]] void r_filler_main(FillerWorker *w);
// Hands the frame's sky and clears to the idle worker (the backdrop copy is
// made here, on the main thread).
void r_filler_start_sky_job(FillerWorker *w, float yaw, float pitch, float roll, const RgbPicture *sky);

// On while a scene is rendered: triangles wait in the queue.
void r_queue_set_enabled(int on);
int r_queue_count();
// The entries queued in this frame (tests look at them before the flush).
const QueuedTri *r_queue_entries();

// What each thread filled since the counters were cleared (for the bench):
// entries times lanes, and pixels covered on the filled rows.
struct alignas(64) FillerStats {
    uint64_t queued = 0;  // triangles that reached the queue (main thread)
    uint64_t entry_lanes = 0;
    uint64_t pixels = 0;
    uint64_t claims = 0;
    uint64_t posts = 0;
    uint64_t mid_frame_flushes = 0;
    uint64_t sky_wait_ns = 0;   // main: drawing the sky of the lanes the worker has not taken
    uint64_t closing_ns = 0;    // main: filling with the worker after the last triangle
    uint64_t done_wait_ns = 0;  // main: waiting for the worker's report
    uint64_t idle_ns = 0;       // worker: waiting for work within a frame
    uint64_t sky_wake_ns = 0;   // worker: from the sky job's hand-over to its first lane's start
    uint64_t left_at_close = 0; // main: entries not yet filled on the slowest lane at the flush
    uint64_t objects_walked = 0;  // object draws walked by this thread in the shared walk
    uint64_t walks_given_back = 0;  // worker: walks with more triangles than its staging held
    uint64_t drain_walks = 0;  // main: objects walked while the worker filled a nearly full queue alone
};
// thread 0 = the main thread (and single-threaded filling), 1 = the worker.
FillerStats r_filler_stats(int thread);
void r_filler_stats_clear();
// Added to by the filler for the calling thread.
void r_filler_count_pixels(uint64_t n);

// The frame's object walk shared with the worker.  The main thread makes
// the set-ups of all the frame's object draws first, in order, into the
// list; r_walk_run then walks them in that order into the queue, while the
// worker, whenever it has nothing to fill, walks objects a little further
// on into a staging buffer of its own.  The main thread queues those
// triangles when it reaches their object, so the queue holds what the
// serial walk would have queued, in the same order.
ObjectWalk *r_walk_list();  // R_WALK_MOST entries
// Opens the frame's walk before the set-ups, so that the worker can walk
// the first objects while the main thread sets up the others; then the
// first n entries of the list are set up.
void r_walk_open(FillerWorker *w);
void r_walk_ready(int n);
void r_walk_run(FillerWorker *w, int n);
// Tests: with `worker_walks_all` the worker walks every object (the main
// thread waits for it), in a staging buffer of `stage` entries (0 = all).
void r_walk_set_test_mode(int worker_walks_all, int stage);

void r_queue_reset_run();
