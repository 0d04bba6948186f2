// The hand-over between the main thread and the filler worker.  Shared
// counters are sequentially consistent atomics; queue entries are written
// with plain stores before the count that covers them is published, and a
// lane's rows are written only by the holder of its lock, so every pixel sees
// its lane's triangles in queue order whichever thread fills them.
#include "render/worker.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "platform/app.h"
#include "platform/env.h"
#include "render/frame.h"
#include "render/object.h"
#include "render/render.h"
#include "world/mesh.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

struct QueueRun {
    int count = 0;    // entries queued in this frame (main thread only)
    int enabled = 0;  // the queue flag
    int checked = 0;  // r_filler_get has looked this run
    FillerWorker *worker = nullptr;
    // The main thread made the worker active and has not flushed since: only
    // the worker's report at the end of a flush makes it idle again.
    int started = 0;
    QueuedTri loose;  // a triangle filled at once while the queue is off
};

QueueRun g_queue_run;
// 1.5 MB; outside the per-run struct so that a reset never builds a copy of it.
QueuedTri g_queue[R_QUEUE_SIZE];

FillerStats g_stats[2];
thread_local FillerStats *t_stats = &g_stats[0];

// The shared walk: the state of each object of the list.
enum : int {
    WALK_FREE = 0,
    WALK_WORKER = 1,       // being walked by the worker
    WALK_STAGED = 2,       // walked by the worker; its triangles wait in the worker's ring
    WALK_GIVEN_BACK = 3,   // the worker's ring had no room for all of its triangles
    WALK_MAIN = 4,         // the main thread's
    WALK_MAIN_STAGED = 5,  // walked by the main thread while the queue drained; in the main ring
};
struct WalkSlot {
    std::atomic<int> state{0};
    int32_t first = 0, count = 0;  // the object's triangles in the staging ring
};

// Objects at least this far ahead of the main thread are the worker's to
// take: close enough that their triangles are soon queued; how much further
// depends on the faces in between (walk_ahead), so that the main thread
// seldom waits for one.
constexpr int kWalkLead = 2;
// How far the worker looks past the main thread for an object to walk, and
// the faces in between that are always enough.
constexpr int kWalkScan = 64;
constexpr int kWalkReach = 4096;

struct WalkShare {
    std::atomic<int> open{0};     // the list below is the current frame's
    std::atomic<int> main_at{0};  // the object the main thread is at
    std::atomic<int> tail{0};     // staging entries the main thread is done with
    // The objects set up so far: the worker may walk those while the main
    // thread still sets up the rest.
    std::atomic<int> ready{0};
    // Written by the main thread only while the walk is closed.
    int lead = kWalkLead;
    int capacity = R_STAGE_SIZE;
    int all = 0;
    // The worker's while the walk is open.
    int head = 0;  // staging entries written
    int next = 0;  // the first object it may still take
};

ObjectWalk g_walk_list[R_WALK_MOST];
WalkSlot g_walk_slots[R_WALK_MOST];
WalkShare g_walk;
QueuedTri g_stage[R_STAGE_SIZE];       // the worker's ring
QueuedTri g_stage_main[R_STAGE_SIZE];  // the main thread's, while the queue drains

// Set while a thread walks an object into a staging ring.
struct StageWrite {
    int on = 0;
    QueuedTri *ring = nullptr;
    int *head = nullptr;
    int first = 0, room = 0;
    int over = 0;      // the object had more triangles than the room
    QueuedTri sink;    // where the triangles past the room go
};
thread_local StageWrite t_stage;

void flush_close(FillerWorker *w);
void flush_finish(FillerWorker *w);

// A face makes at most four triangles (a quad cut by both planes).
int most_triangles(int j) { return 4 * g_walk_list[j].mesh->face_count; }
int face_count(int j) { return g_walk_list[j].mesh->face_count; }
// The faces of object j the main thread still walks itself: none when the
// worker has it (the main thread only copies its triangles).
int main_faces(int j) {
    const int st = g_walk_slots[j].state.load(std::memory_order_relaxed);
    return st == WALK_WORKER || st == WALK_STAGED ? 0 : face_count(j);
}

// Walks object j into a ring; false when its triangles did not all fit.
bool walk_staged(int j, int thread, QueuedTri *ring, int *head, int room) {
    WalkSlot &slot = g_walk_slots[j];
    slot.first = *head;
    t_stage.ring = ring;
    t_stage.head = head;
    t_stage.first = *head;
    t_stage.room = room;
    t_stage.over = 0;
    t_stage.on = 1;
    r_object_walk(&g_walk_list[j], thread);
    t_stage.on = 0;
    slot.count = *head - slot.first;
    t_stats->objects_walked++;
    return !t_stage.over;
}

// A processor pause; now and then a yield, so that a machine with one core
// lets the other thread run.
void spin_once(int &spins) {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
    if ((++spins & 255) == 0) std::this_thread::yield();
}

int lane_count() {
    int n = g_rset.lanes;
    return n == 2 || n == 3 || n == 4 || n == 8 ? n : 4;
}

bool all_lanes_reached(FillerWorker *w, int n, int c) {
    for (int j = 0; j < n; j++)
        if (w->progress[j].load() < c) return false;
    return true;
}

bool try_lock(FillerWorker *w, int j) { return !w->lock[j].test_and_set(std::memory_order_acquire); }
void unlock(FillerWorker *w, int j) { w->lock[j].clear(std::memory_order_release); }

FillerWorker *make_worker() {
    FillerWorker *w = new (std::nothrow) FillerWorker;
    if (!w) return nullptr;
    try {
        w->thread = std::thread(r_filler_main, w);
    } catch (const std::system_error &) {
        delete w;
        return nullptr;
    }
    pthread_setname_np(w->thread.native_handle(), "filler");
    // It runs until the process ends; nothing waits for it.
    w->thread.detach();
    return w;
}

// Waits on the work semaphore, first spinning a little: the main thread
// posts every 32 triangles while the worker waits, and a worker asleep in
// the kernel would make every post a system call.  While the walk is open it
// never sleeps: it spins and comes back every 256 spins to look for objects
// to walk.
constexpr int kSpinBeforeSleep = 4096;
void wait_for_work(FillerWorker *w) {
    // The main thread stores the count and then loads this flag; here the
    // flag is stored and then the count loaded (both sequentially
    // consistent), so a batch published now is either seen below or posted.
    w->waiting.store(1);
    if (!all_lanes_reached(w, lane_count(), w->count.load())) {
        w->waiting.store(0);
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    int spins = 0;
    bool got = false;
    for (int i = 0; i < kSpinBeforeSleep; i++) {
        if ((got = w->work.try_acquire())) break;
        // After the spin, so that the 256th one yields to the main thread on
        // a busy or one-core machine.
        spin_once(spins);
        // The set-ups make objects ready to walk without a post: while the
        // walk is open the worker goes and looks now and then.
        if ((i & 255) == 255 && g_walk.open.load()) break;
    }
    if (!got && !g_walk.open.load()) w->work.acquire();
    w->waiting.store(0);
    t_stats->idle_ns += (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
                            .count();
}

void post_work(FillerWorker *w) {
    w->work.release();
    t_stats->posts++;
}

// The entries below n become the worker's; streamed stores are made
// visible before the count that covers them.
void publish(FillerWorker *w, int n) {
#if defined(__x86_64__) || defined(__SSE2__)
    _mm_sfence();
#endif
    w->count.store(n);
}

// A new frame (or the rest of one after a full queue) for the idle worker;
// the atomic stores in this order, then the post.  A frame with a sky job
// starts with the lanes' first owners; the rest of a frame keeps them.
void activate(FillerWorker *w, int sky) {
    const int n = lane_count();
    w->queue = g_queue;
    w->count.store(0);
    w->closed.store(0);
    for (auto &p : w->progress) p.store(0);
    for (int j = 0; j < 8; j++) {
        if (sky) w->lane[j].owner.store(r_lane_first_owner(j));
        w->lane[j].sky.store(sky && j < n ? 0 : 2);
    }
    w->active.store(1);
    g_queue_run.started = 1;
    post_work(w);
}

// The sky and clears of lane j's rows, a run of rows of one class at a time.
void draw_lane_sky(FillerWorker *w, int j) {
    const uint32_t mask = r_lane_mask(lane_count(), j);
    const int rows = r_frame_extent().height, per = g_rset.class_rows > 1 ? g_rset.class_rows : 1;
    for (int r = 0; r < rows; r = (r / per + 1) * per) {
        if (!((mask >> r_row_class(r)) & 1)) continue;
        r_begin_frame_rows(w->sky_yaw, w->sky_pitch, w->sky_roll, w->sky_picture, w->sky_focal_y, r, r + per,
                           w->sky_mark != 0);
    }
}

// Draws the sky of a lane still waiting for it: one of the thread's own, or
// else one of the other's, which becomes the thread's (its rows are then in
// this core's caches).  False when no lane waits.
bool take_sky(FillerWorker *w, int thread) {
    const int n = lane_count();
    for (int pass = 0; pass < 2; pass++)
        for (int j = 0; j < n; j++) {
            FillerLaneShare &l = w->lane[j];
            if ((l.owner.load() == thread) != (pass == 0) || l.sky.load() != 0) continue;
            int expected = 0;
            if (!l.sky.compare_exchange_strong(expected, 1)) continue;
            if (pass == 1) l.owner.store(thread);
            draw_lane_sky(w, j);
            l.sky.store(2);
            return true;
        }
    return false;
}

bool sky_all_drawn(FillerWorker *w, int n) {
    for (int j = 0; j < n; j++)
        if (w->lane[j].sky.load() != 2) return false;
    return true;
}

}  // namespace

FillerWorker *r_filler_get() {
    QueueRun &q = g_queue_run;
    if (q.checked) return q.worker;
    q.checked = 1;
    FillerWorker *w = (FillerWorker *)app_slot_get(SLOT_FILLER);
    if (!w && !env_get("GV_ONETHREAD") && app_record()) {
        w = make_worker();
        if (!w) env_set("GV_ONETHREAD", "1");
        app_slot_set(SLOT_FILLER, w);
    }
    q.worker = w;
    return w;
}

void r_queue_set_enabled(int on) { g_queue_run.enabled = on; }
int r_queue_count() { return g_queue_run.count; }
const QueuedTri *r_queue_entries() { return g_queue; }

void r_filler_start_sky_job(FillerWorker *w, float yaw, float pitch, float roll, const RgbPicture *sky) {
    r_cache_backdrop(sky);  // the worker must not allocate
    w->sky_yaw = yaw;
    w->sky_pitch = pitch;
    w->sky_roll = roll;
    w->sky_focal_x = g_rset.r_focal_x;
    w->sky_focal_y = g_rset.r_focal_y;
    w->sky_picture = sky;
    w->sky_mark = env_get("GV_SKYMARK") != nullptr;
    w->sky_posted.store(std::chrono::steady_clock::now().time_since_epoch().count());
    activate(w, 1);
}

QueuedTri *r_queue_reserve() {
    if (t_stage.on) {
        if (!t_stage.over && *t_stage.head - t_stage.first >= t_stage.room) t_stage.over = 1;
        return t_stage.over ? &t_stage.sink : &t_stage.ring[*t_stage.head % R_STAGE_SIZE];
    }
    QueueRun &q = g_queue_run;
    t_stats->queued++;
    if (!q.enabled) return &q.loose;
    if (q.count >= R_QUEUE_SIZE) {
        t_stats->mid_frame_flushes++;
        r_filler_flush();
    }
    return &g_queue[q.count];
}

void r_queue_commit() {
    if (t_stage.on) {
        if (!t_stage.over) ++*t_stage.head;
        return;
    }
    QueueRun &q = g_queue_run;
    if (!q.enabled) {
        r_fill_tri(&q.loose, 0xFF);
        return;
    }
    q.count++;
    FillerWorker *w = r_filler_get();
    if (!w) return;
    if (!q.started && !w->active.load()) activate(w, 0);
    if (q.count % R_PUBLISH_EVERY == 0) {
        publish(w, q.count);
        // A worker busy filling needs no post: it reads the count when its
        // claim runs dry, and posting would be a locked instruction on a
        // line it shares for every batch.
        if (w->waiting.load()) post_work(w);
    }
}

// An entry written past the caches: its lines were last read by the worker,
// and ordinary stores would each wait for the line to come back.
void store_entry(QueuedTri *dst, const QueuedTri *src) {
#if (defined(__x86_64__) || defined(__SSE2__)) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    const __m128i *from = (const __m128i *)src;
    __m128i *to = (__m128i *)dst;
    for (size_t k = 0; k < sizeof(QueuedTri) / 16; k++) _mm_stream_si128(to + k, _mm_loadu_si128(from + k));
#else
    *dst = *src;
#endif
}

void r_queue_tri(const QueuedTri *t) {
    QueuedTri *slot = r_queue_reserve();
    // Without a worker the flush reads the entries back from this core's
    // caches, and so does the main thread a staged entry.
    if (slot == &g_queue_run.loose || !g_queue_run.worker || t_stage.on) *slot = *t;
    else store_entry(slot, t);
    r_queue_commit();
}

namespace {

// The second half of a claim: the held lanes, all at progress base, filled
// up to eight entries further, then handed on.
void fill_held(FillerWorker *w, int n, const int *held, int nheld, int base, int c) {
    const int e = base + R_CLAIM_MOST < c ? base + R_CLAIM_MOST : c;
    uint32_t mask = 0;
    for (int k = 0; k < nheld; k++) mask |= r_lane_mask(n, held[k]);
    // The entries come from the other core's cache: ask for the next claim's
    // while this one fills.
    const int ahead = e + R_CLAIM_MOST < c ? e + R_CLAIM_MOST : c;
    for (int i = e; i < ahead; i++) {
        __builtin_prefetch(&w->queue[i]);
        __builtin_prefetch((const char *)&w->queue[i] + 64);
    }
    for (int i = base; i < e; i++) r_fill_tri(&w->queue[i], mask);
    t_stats->entry_lanes += (uint64_t)(e - base) * (uint64_t)nheld;
    t_stats->claims++;
    for (int k = 0; k < nheld; k++) {
        w->progress[held[k]].store(e);
        unlock(w, held[k]);
    }
}

// A claim among the lanes whose bit is set in `lanes`.
int claim_in(FillerWorker *w, uint32_t lanes, int max_lanes) {
    const int c = w->count.load();
    const int n = lane_count();
    int m = c;
    for (int j = 0; j < n; j++) {
        if (!((lanes >> j) & 1)) continue;
        int p = w->progress[j].load();
        if (p < m) m = p;
    }
    if (m >= c) return 0;

    int held[8], nheld = 0, base = m;
    // Strict pass: only lanes at the lowest progress.
    for (int j = 0; j < n && nheld < max_lanes; j++) {
        if (!((lanes >> j) & 1)) continue;
        int p = w->progress[j].load();
        if (p >= c || p != m || !try_lock(w, j)) continue;
        p = w->progress[j].load();
        if (p < c && p == base) held[nheld++] = j;
        else unlock(w, j);
    }
    // Relaxed pass: the first free lane with work, then lanes level with it.
    if (nheld == 0) {
        for (int j = 0; j < n && nheld < max_lanes; j++) {
            if (!((lanes >> j) & 1)) continue;
            int p = w->progress[j].load();
            if (p >= c || (nheld > 0 && p != base) || !try_lock(w, j)) continue;
            p = w->progress[j].load();
            if (p < c && (nheld == 0 || p == base)) {
                if (nheld == 0) base = p;
                held[nheld++] = j;
            } else {
                unlock(w, j);
            }
        }
        if (nheld == 0) return 0;
    }

    fill_held(w, n, held, nheld, base, c);
    return 1;
}

}  // namespace

int r_filler_claim(FillerWorker *w, int max_lanes) { return claim_in(w, 0xFFu, max_lanes); }

int r_lane_first_owner(int j) { return (j & 1) == 0; }

int r_filler_claim_own(FillerWorker *w, int thread) {
    const int n = lane_count();
    uint32_t own = 0;
    for (int j = 0; j < n; j++)
        if (w->lane[j].owner.load() == thread && w->lane[j].sky.load() == 2) own |= 1u << j;
    // While both fill, a claim holds at most R_CLOSING_LANES lanes: one
    // thread holding all of its lanes through its last claims would leave
    // the other nothing to take but to wait.
    const int closing = w->main_fills.load();
    if (own && claim_in(w, own, closing ? R_CLOSING_LANES : n)) return 1;
    // While both fill, a lane is taken only with more than a claim's entries
    // left: at the end of the queue the two would otherwise take the last
    // lanes back and forth.  The main thread fills only from the flush on.
    const int c = w->count.load();
    int best = -1, most = thread == 1 && !closing ? 0 : R_CLAIM_MOST;
    for (int j = 0; j < n; j++) {
        const FillerLaneShare &l = w->lane[j];
        if (l.owner.load() == thread || l.sky.load() != 2 || w->lock[j].held()) continue;
        const int left = c - w->progress[j].load();
        if (left > most) {
            best = j;
            most = left;
        }
    }
    if (best < 0) return 0;
    int other = 1 - thread;
    return w->lane[best].owner.compare_exchange_strong(other, thread) ? 1 : 0;
}

namespace {

// The worker, with nothing to fill: walks the next object a little ahead of
// the main thread into its staging ring.  False when there is none to take.
bool walk_ahead() {
    WalkShare &s = g_walk;
    if (!s.open.load()) return false;
    const int count = s.ready.load(std::memory_order_acquire);
    const int at = s.main_at.load();
    int j = at + s.lead;
    if (j < s.next) j = s.next;
    if (!s.all) {
        // Far enough ahead that the main thread, walking the objects in
        // between, reaches this one no sooner than the worker is done with
        // it (faces stand for the work of a walk); the objects passed over
        // are left to the main thread.
        int between = 0;
        for (int k = at + 1; k < j && k < count && between < kWalkReach; k++) between += main_faces(k);
        while (j < count && between < std::min(face_count(j), kWalkReach) && j - at < kWalkScan) {
            between += main_faces(j);
            j++;
        }
    }
    if (j >= count) return false;
    const int room = s.capacity - (s.head - s.tail.load());
    if (!s.all && most_triangles(j) > room) return false;
    s.next = j + 1;
    WalkSlot &slot = g_walk_slots[j];
    int free = WALK_FREE;
    if (!slot.state.compare_exchange_strong(free, WALK_WORKER)) return true;
    const bool whole = walk_staged(j, 1, g_stage, &s.head, room);
    t_stats->walks_given_back += (uint64_t)!whole;
    slot.state.store(whole ? WALK_STAGED : WALK_GIVEN_BACK);
    return true;
}

// The main thread's side of the shared walk.  When the queue is nearly
// full it is handed to the worker to fill alone, and the main thread walks
// on into its own ring meanwhile, instead of filling beside the worker; the
// objects of that stretch are queued, in order, once the worker is done.
struct MainWalk {
    FillerWorker *w;
    int pending = 0;  // the first object whose triangles are not queued yet
    int head = 0;     // the main ring's entries
    bool draining = false;

    void queue_ring(const WalkSlot &slot, const QueuedTri *ring) {
        for (int i = 0; i < slot.count; i++) r_queue_tri(&ring[(slot.first + i) % R_STAGE_SIZE]);
    }
    // The worker's triangles of object j into the queue.
    void queue_staged(int j) {
        const WalkSlot &slot = g_walk_slots[j];
        queue_ring(slot, g_stage);
        g_walk.tail.store(slot.first + slot.count);
    }
    void start_drain(int j) {
        t_stats->mid_frame_flushes++;
        flush_close(w);
        draining = true;
        pending = j;
        head = 0;
    }
    // Ends the drain and queues the objects before `upto` that wait in a ring.
    void finish_drain(int upto) {
        flush_finish(w);
        draining = false;
        for (int k = pending; k < upto; k++) {
            if (g_walk_slots[k].state.load() == WALK_STAGED) queue_staged(k);
            else queue_ring(g_walk_slots[k], g_stage_main);
        }
        head = 0;
    }
    // Whether `more` triangles would fill a queue that is already half full.
    bool queue_nearly_full(int more) const {
        const QueueRun &q = g_queue_run;
        return q.started && q.count >= R_QUEUE_SIZE / 2 && q.count + more > R_QUEUE_SIZE;
    }
    void object(int j, int &spins);
};

void MainWalk::object(int j, int &spins) {
    WalkShare &s = g_walk;
    WalkSlot &slot = g_walk_slots[j];
    s.main_at.store(j);
    int st = WALK_FREE;
    if (s.all || !slot.state.compare_exchange_strong(st, WALK_MAIN)) {
        // An object left to the worker.  A waiting worker looks for objects
        // now and then while the walk is open, and the set-ups that made this
        // one ready do not post; the post wakes it at once, and keeps it
        // from sleeping through them should it wait in any other way.
        if (slot.state.load() == WALK_FREE) post_work(w);
        while ((st = slot.state.load()) < WALK_STAGED) {
            // The worker takes no object while it drains the queue or after it.
            if (draining && !w->active.load()) finish_drain(j);
            if (st == WALK_FREE && !g_queue_run.started && !w->active.load()) activate(w, 0);
            spin_once(spins);
        }
        if (st == WALK_STAGED) {
            if (!draining && queue_nearly_full(slot.count)) start_drain(j);
            if (!draining) queue_staged(j);
            return;
        }
        // Given back: its part in the worker's ring is dropped.  During a
        // drain the tail stays behind the objects waiting there; the next
        // one queued from the ring passes it.
        if (!draining) g_walk.tail.store(slot.first + slot.count);
    }
    if (!draining && queue_nearly_full(most_triangles(j))) start_drain(j);
    if (draining) {
        const int room = s.capacity - head;
        if (most_triangles(j) <= room) {
            walk_staged(j, 0, g_stage_main, &head, room);
            t_stats->drain_walks++;
            slot.state.store(WALK_MAIN_STAGED);
            if (!w->active.load()) finish_drain(j + 1);
            return;
        }
        finish_drain(j);
        if (st == WALK_GIVEN_BACK) g_walk.tail.store(slot.first + slot.count);
    }
    r_object_walk(&g_walk_list[j], 0);
    t_stats->objects_walked++;
}

}  // namespace

ObjectWalk *r_walk_list() { return g_walk_list; }

void r_walk_set_test_mode(int worker_walks_all, int stage) {
    g_walk.all = worker_walks_all != 0;
    g_walk.lead = worker_walks_all ? 0 : kWalkLead;
    g_walk.capacity = stage > 0 && stage < R_STAGE_SIZE ? stage : R_STAGE_SIZE;
}

void r_walk_open(FillerWorker *w) {
    WalkShare &s = g_walk;
    if (s.open.load()) return;
    s.head = 0;
    s.next = 0;
    s.tail.store(0);
    s.main_at.store(0);
    s.ready.store(0);
    s.open.store(1);
    post_work(w);
}

void r_walk_ready(int n) {
    WalkShare &s = g_walk;
    const int from = s.ready.load(std::memory_order_relaxed);
    n = n < from ? from : n > R_WALK_MOST ? R_WALK_MOST : n;
    for (int j = from; j < n; j++) g_walk_slots[j].state.store(WALK_FREE, std::memory_order_relaxed);
    // A plain store on x86: one object's set-up is too short to wait for a
    // locked instruction.
    s.ready.store(n, std::memory_order_release);
}

void r_walk_run(FillerWorker *w, int n) {
    WalkShare &s = g_walk;
    n = n < 0 ? 0 : n > R_WALK_MOST ? R_WALK_MOST : n;
    r_walk_open(w);
    r_walk_ready(n);
    // The set-ups have left the drawing state where the serial walk leaves
    // it (the clearance carries over to later draws).
    const ObjectDrawState kept = g_rdraw;
    MainWalk m{w};
    int spins = 0;
    for (int j = 0; j < n; j++) m.object(j, spins);
    if (m.draining) m.finish_drain(n);
    s.open.store(0);
    g_rdraw = kept;
}

void r_filler_main(FillerWorker *w) {
    t_stats = &g_stats[1];
    for (;;) {
        w->work.acquire();
        if (!w->active.load()) continue;
        int spins = 0;
        if (take_sky(w, 1)) {
            t_stats->sky_wake_ns += (uint64_t)std::max<int64_t>(
                0, std::chrono::steady_clock::now().time_since_epoch().count() - w->sky_posted.load());
            while (take_sky(w, 1)) {
            }
        }
        for (;;) {
            const int n = lane_count();
            // Alone (the queue still open, or a full one the main thread
            // leaves to it) it ends up owning every lane with work.
            if (r_filler_claim_own(w, 1)) continue;
            // The flag before the count: the main thread publishes the last
            // count and then closes, so a close seen here comes with the
            // whole count.  Read the other way round, a count from before
            // the close would let the worker leave lanes of its own unfilled
            // while the main thread, which takes over only lanes with more
            // than a claim left, waits for them.
            const int closed = w->closed.load();
            const int c = w->count.load();
            if (closed == 1 && all_lanes_reached(w, n, c) && sky_all_drawn(w, n)) {
                w->active.store(0);
                w->done.release();
                break;
            }
            if (closed == 1) spin_once(spins);
            else if (!walk_ahead()) wait_for_work(w);
        }
    }
}

void r_filler_flush() {
    QueueRun &q = g_queue_run;
    FillerWorker *w = r_filler_get();
    if (!w) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < q.count; i++) r_fill_tri(&g_queue[i], 0xFF);
        t_stats->closing_ns += (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - t0).count();
        t_stats->entry_lanes += (uint64_t)q.count;
        q.count = 0;
        return;
    }
    if (!w->active.load()) return;
    flush_close(w);
    flush_finish(w);
}

namespace {

// A flush in two halves: the queue closed and handed over...
void flush_close(FillerWorker *w) {
    QueueRun &q = g_queue_run;
    int least = q.count;
    for (int j = 0; j < lane_count(); j++) least = std::min(least, w->progress[j].load());
    t_stats->left_at_close += (uint64_t)(q.count - least);
    publish(w, q.count);
    w->closed.store(1);
    post_work(w);
}

// ...then filled with the worker to the end, and its report.
void flush_finish(FillerWorker *w) {
    QueueRun &q = g_queue_run;
    int spins = 0;
    auto t0 = std::chrono::steady_clock::now();
    // The frame's sky and clears come before a lane's triangles: the lanes
    // whose sky the worker has not taken yet are drawn here.
    while (take_sky(w, 0)) {
    }
    auto t1 = std::chrono::steady_clock::now();
    const int n = lane_count();
    w->main_fills.store(1);
    for (;;) {
        const int c = w->count.load();
        const int closed = w->closed.load();
        if (closed == 1 && all_lanes_reached(w, n, c) && sky_all_drawn(w, n)) break;
        if (!r_filler_claim_own(w, 0)) spin_once(spins);
    }
    w->main_fills.store(0);
    auto t2 = std::chrono::steady_clock::now();
    // The worker saw the same last lanes reached and reports at once: a
    // spin takes the report without a sleep and a wake in the kernel.
    for (int i = 0; !w->done.try_acquire(); i++) {
        if (i == kSpinBeforeSleep) {
            w->done.acquire();
            break;
        }
        spin_once(spins);
    }
    auto t3 = std::chrono::steady_clock::now();
    auto ns = [](auto a, auto b) { return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count(); };
    t_stats->sky_wait_ns += ns(t0, t1);
    t_stats->closing_ns += ns(t1, t2);
    t_stats->done_wait_ns += ns(t2, t3);
    q.count = 0;
    q.started = 0;
}

}  // namespace

FillerStats r_filler_stats(int thread) { return g_stats[thread & 1]; }

void r_filler_stats_clear() {
    g_stats[0] = FillerStats{};
    g_stats[1] = FillerStats{};
}

void r_filler_count_pixels(uint64_t n) { t_stats->pixels += n; }

void r_queue_reset_run() {
    g_queue_run = QueueRun{};
    r_walk_set_test_mode(0, 0);
}
