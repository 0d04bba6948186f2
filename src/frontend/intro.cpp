// The intro: the attract race with its pages of text sliding across the
// picture and a camera that jumps between trackside posts, following one
// opponent after another.
#include "frontend/intro.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/device.h"
#include "audio/mixer.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/opponents.h"
#include "race/race_sound.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/text.h"
#include "world/font.h"

// Runs the attract intro in fixed 0.02 s steps on one shared record, g_intro. intro_set_up must
// fill it first with the text lines and trackside posts. After that each intro_tick moves the
// text, then the fade and volumes, then a post camera for each tracked opponent, and copies the
// followed car's view into the record's pose. intro_draw only reads the record and lays the title,
// lines and fade over the frame. Leaving, whether asked for or because the text ran out, goes
// through the fade, which ends in INTRO_OVER.
IntroState g_intro;

namespace {

constexpr float kStep = 0.02f;
constexpr float kPi = 3.14159265f;
constexpr float kPageSeconds = 4.0f;
constexpr float kSwitchSeconds = 10.0f;
constexpr int kLineOut = -359;       // a line past this has left the picture
constexpr int kLineIn = 350;         // where each line of a new page starts
constexpr float kVolumeOne = 24576.0f;

// What the last GV_INTRO_LOG line said, so that only changes are printed.
struct IntroLog {
    int32_t printed = 0;
    int32_t post = 0, close_in = 0, followed = 0, blending = 0;
};
IntroLog g_intro_log;

int line_count(const IntroState &in) {
    return in.line_count < 0 ? 0 : in.line_count > INTRO_LINES_MAX ? INTRO_LINES_MAX : in.line_count;
}

int post_count(const IntroState &in) {
    return in.posts.count < 0 ? 0 : in.posts.count > SPL_MAX_NODES ? SPL_MAX_NODES : in.posts.count;
}

// The index of the page's '#' line, or the end of the text.
int page_end(const IntroState &in) {
    int n = line_count(in), i = in.page_start < 0 ? 0 : in.page_start;
    while (i < n && in.lines[i][0] != '#') i++;
    return i;
}

// INTRO_LEAVE alone does not stop the text, so a page keeps sliding while the picture fades. With
// no lines loaded this is false from the start and the state stays 0, so the intro runs on without
// text until it is asked to leave.
bool text_running(const IntroState &in) {
    return in.state != 3 && in.state != INTRO_OVER && in.page_start < line_count(in);
}

// Phase 0 eases a page in and holds it, phase 1 eases it out to the left. Each step shrinks the
// distance to the target by a factor, so movement is quick at first and slow near the end.
void text_step(IntroState &in) {
    const float d80 = race_decay_factor(80), d90 = race_decay_factor(90);
    // The first two titles slide in and out with their pages. From page count 2 on the title eases
    // to the centre and stays there over page changes, until it leaves in phase 1 of page 18.
    if (in.page_count <= 1) {
        float t = -320.0f * (float)in.phase;
        in.title_offset = t + (in.title_offset - t) * d80;
    } else if (in.page_count == 18 && in.phase == 1) {
        in.title_offset = (in.title_offset + 340.0f) * d80 - 340.0f;
    } else {
        in.title_offset = in.title_offset * d90;
    }
    // The target lies beyond kLineOut on purpose: easing slows down near its target, so a target
    // at the edge itself might never be passed.
    const float target = -400.0f * (float)in.phase;
    const int first = in.page_start < 0 ? 0 : in.page_start, end = page_end(in);
    for (int i = 0; i < end - first && i < INTRO_PAGE_LINES; i++) {
        int32_t &o = in.line_offset[i];
        // Forcing the page time to its limit ends phase 1 in this same step, as soon as a line is
        // out. A page with no lines has nothing to trigger this and waits the full four seconds.
        if (o < kLineOut) in.page_time = kPageSeconds;
        else o = f2i(target + ((float)o - target) * d90);
    }
    if (in.page_time + kStep >= kPageSeconds) {
        in.page_time = 0.0f;
        in.phase ^= 1;
        if (in.phase == 0) {
            in.page_count++;
            in.page_start = end + 1;
            for (int32_t &o : in.line_offset) o = kLineIn;
            // State 3 contains the INTRO_LEAVE bit, so the end of the text also starts the fade
            // out, in the same tick because fade_step runs after text_step.
            if (in.page_start >= line_count(in)) in.state = 3;
        }
    } else {
        in.page_time += kStep;
    }
}

// Fading out takes about 50 steps (1 s), fading in about 25 (0.5 s). The sound volumes follow the
// same factor, so picture and sound go together.
void fade_step(IntroState &in) {
    if (in.state & INTRO_LEAVE) {
        in.fade -= kStep;
        if (in.fade <= 0.0f) {
            in.fade = 0.0f;
            in.state = INTRO_OVER;
        }
    } else {
        in.fade = in.fade + 0.04f > 1.0f ? 1.0f : in.fade + 0.04f;
    }
    snd_set_volumes((float)g_settings.volume_fx / kVolumeOne * in.fade,
                    ((float)g_settings.volume_cd / kVolumeOne) * ((float)g_settings.volume_mu / kVolumeOne) * in.fade);
}

// A post's code: the last decimal digit of its height.
int post_code(const IntroState &in, int post) {
    int64_t h = in.posts.node[post].height;
    return (int)((h < 0 ? -h : h) % 10);
}

// An angle difference brought into (-pi, pi].
float wrap_half_open(float a) {
    a = cam_wrap_pi(a);
    return a <= -kPi ? a + 2.0f * kPi : a;
}

void post_pose(CameraPose *pose, const Opponent &o, const int32_t *post, float distance, int near) {
    cam_intro_post(pose, o.x, o.y, o.height, post, distance, near);
}

// One car's post camera for this step.
void post_camera_step(IntroState &in, IntroPostCamera &c, const Opponent &o) {
    // The nearest post, by the distance in space: the camera closes in along
    // that same line, so its 1500 units are the same measure.
    int h = -1;
    float d = 0.0f;
    for (int i = 0; i < post_count(in); i++) {
        const SplineNode &n = in.posts.node[i];
        float dx = (float)n.x - o.x, dy = (float)n.y - o.y, dz = (float)n.height - o.height;
        float e = sqrtf(dx * dx + dy * dy + dz * dz);
        // A post exactly at the car is skipped, as it gives no direction to look along. On equal
        // distances the lower index wins.
        if (e > 0.0f && (h < 0 || e < d)) {
            h = i;
            d = e;
        }
    }
    if (h < 0) return;
    const int32_t *post = &in.posts.node[h].x;
    const int code = post_code(in, h);
    const bool new_post = h != c.post;
    int w;
    if (new_post) {
        c.post = h;
        c.changed_post = 1;
        c.distance = d;
        // An odd code closes in at once on arrival. The view cuts to a new post, so any blend left
        // from the old one is dropped.
        if (code & 1) {
            post_pose(&c.pose, o, post, d, 1);
            c.close_in = 1;
            c.blending = 0;
            return;
        }
    } else {
        c.changed_post = 0;
    }
    // Bit 1 closes in at all times, bit 2 while the car does not come nearer, bit 4 while it does
    // not move away; 0 and 8 never close in. With code 4, going from 2000 to 1990 closes in, and a
    // later step from 1990 to 2010 opens up again. On a new post the stored distance equals d, so
    // bits 2 and 4 both close in.
    if (code & 1) w = 1;
    else if ((code & 2) && c.distance - d <= 0.0f) w = 1;
    else if ((code & 4) && c.distance - d >= 0.0f) w = 1;
    else w = 0;
    if (!new_post && w != c.close_in) {
        // The camera flies across from the old framing to the new one.
        CameraPose old = c.pose;
        // Both framings are computed for the car's present place, so the difference holds only the
        // change of framing and not the car's movement.
        post_pose(&old, o, post, d, c.close_in);
        post_pose(&c.pose, o, post, d, w);
        c.blend[0] = old.x - c.pose.x;
        c.blend[1] = old.y - c.pose.y;
        c.blend[2] = old.height - c.pose.height;
        c.blend[3] = wrap_half_open(old.yaw - c.pose.yaw);
        c.blend[4] = wrap_half_open(old.pitch - c.pose.pitch);
        c.blending = 1;
        c.close_in = w;
        c.distance = d;
    } else {
        post_pose(&c.pose, o, post, d, w);
        c.close_in = w;
        c.distance = d;
        if (new_post) c.blending = 0;
        if (!c.blending) return;
    }
    const float d90 = race_decay_factor(90), d25 = race_decay_factor(25);
    for (int k = 0; k < 3; k++) c.blend[k] *= d90;
    c.blend[3] *= d25;
    c.blend[4] *= d25;
    // The cosine limit is an angle of about 0.01 radians, whatever its sign. All five parts must
    // be small before the blend stops, so the last jump stays slight.
    if (cosf(c.blend[3]) > 0.99995f && cosf(c.blend[4]) > 0.99995f && fabsf(c.blend[0]) < 4.0f &&
        fabsf(c.blend[1]) < 4.0f && fabsf(c.blend[2]) < 4.0f)
        c.blending = 0;
}

// The car switch: walking on from the candidate in index order, the first
// car whose camera stands at another post than the followed car's becomes
// the candidate; a walk that meets the followed car first stops there, so
// that car stays followed.  A car standing at the followed car's post is
// never switched to.
void car_switch(IntroState &in, int cars) {
    IntroPostCamera *cam = in.post_cameras;
    // Repairs a candidate outside the tracked cars before it is used as an index.
    if (in.candidate < 0 || in.candidate >= cars) in.candidate = in.followed;
    if (in.switch_due) {
        in.switch_due = 0;
        int k = in.candidate;
        for (int tried = 0; tried < cars; tried++) {
            k = (k + 1) % cars;
            if (k == in.followed || cam[k].post != cam[in.followed].post) break;
        }
        in.candidate = k;
        // The view moves to the candidate only in a step where the followed car's camera jumps to
        // another post anyway. Until then the candidate waits. With car 0 followed, car 1 at the
        // same post and car 2 elsewhere, car 2 is chosen and taken over at car 0's next post.
        if (cam[in.followed].changed_post) in.followed = in.candidate;
    } else if (cam[in.followed].changed_post && in.candidate != in.followed) {
        in.followed = in.candidate;
    }
}

// Needs a camera with a post, since the post's code is looked up; flyby_step returns earlier when
// there is none.
void log_camera(const IntroState &in, const IntroPostCamera &c) {
    if (!env_get("GV_INTRO_LOG")) return;
    IntroLog &l = g_intro_log;
    if (l.printed && l.post == c.post && l.close_in == c.close_in && l.followed == in.followed &&
        l.blending == c.blending)
        return;
    std::printf("intro %6.2fs  car %d  post %2d (code %d)  close-in %d%s\n", (double)in.clock, in.followed, c.post,
                post_code(in, c.post), c.close_in, c.blending ? "  flying across" : "");
    l = IntroLog{1, c.post, c.close_in, in.followed, c.blending};
}

void flyby_step(IntroState &in) {
    const int cars = g_opp.count < INTRO_POST_CAMERAS ? g_opp.count : INTRO_POST_CAMERAS;
    if (!in.flyby_on || cars <= 0) {
        in.camera_valid = 0;
        return;
    }
    if (in.followed < 0 || in.followed >= g_opp.count || in.followed >= cars) in.followed = 0;
    if (!in.cameras_ready) {
        for (IntroPostCamera &c : in.post_cameras) {
            c = IntroPostCamera{};
            // With -1 the first post found counts as new, so the camera starts with a cut and not
            // a blend.
            c.post = -1;
        }
        in.cameras_ready = 1;
        in.candidate = in.followed;
    }
    // Cameras of cars not in view are stepped too: car_switch compares their posts, and the one it
    // picks must already hold a current pose.
    for (int k = 0; k < cars; k++) post_camera_step(in, in.post_cameras[k], g_opp.opp[k]);
    car_switch(in, cars);
    const IntroPostCamera &c = in.post_cameras[in.followed];
    if (c.post < 0) {
        in.camera_valid = 0;
        return;
    }
    log_camera(in, c);
    in.pose = c.pose;
    // The blend is added to the copy only. The car's own pose stays the plain framing.
    if (c.blending) {
        in.pose.x += c.blend[0];
        in.pose.y += c.blend[1];
        in.pose.height += c.blend[2];
        in.pose.yaw += c.blend[3];
        in.pose.pitch += c.blend[4];
    }
    snd_race_set_listener(in.pose.yaw);
    in.camera_valid = 1;
    snd_update_doppler(in.pose.x, in.pose.y, 0);
}

}  // namespace

void intro_tick() {
    IntroState &in = g_intro;
    if (text_running(in)) text_step(in);
    in.clock += kStep;
    fade_step(in);
    flyby_step(in);
    snd_capture_advance(kStep);
    in.switch_time += kStep;
    if (in.switch_time > kSwitchSeconds) {
        in.switch_time = 0.0f;
        // Set after flyby_step, so the next tick's car_switch takes it up.
        in.switch_due = 1;
    }
}

void intro_draw() {
    const IntroState &in = g_intro;
    if (text_running(in)) {
        const int scale = g_geom.scale < 1 ? 1 : g_geom.scale;
        const int n = in.page_count < 2 ? in.page_count : 2;
        if (n >= 0 && n < g_font.sprites_loaded) {
            const int w = g_font.sprites[n].width;
            // The sprite's width is in scaled pixels and the offset in units of a 320-wide
            // picture. At scale 2 a 400-pixel sprite is 200 units wide, so at offset 0 it starts
            // at 2 * 60 = 120.
            const int x = scale * (f2i(in.title_offset) + (320 - w / scale) / 2);
            font_draw_sprite(x, (in.page_count == 1 ? 28 : 4) * scale, n);
        }
        if (g_font.sets_loaded > 0) {
            const int first = in.page_start < 0 ? 0 : in.page_start, end = page_end(in);
            for (int i = 0; i < end - first && i < INTRO_PAGE_LINES; i++) {
                const char *text = in.lines[first + i];
                // This call is made for the width it returns, which centres the line drawn next.
                const int width = font_draw_text(0, 0, text, 0, 2, 0);
                font_draw_text((320 - width) / 2 + in.line_offset[i], 20 * i, text, 0, 2, 1);
            }
        }
    }
    if (in.fade < 1.0f) r_multiply_frame(in.fade);
}

void intro_reset_run() {
    g_intro = IntroState{};
    g_intro_log = IntroLog{};
}

void intro_set_up(const char *track_folder, int track) {
    IntroState &in = g_intro;
    in = IntroState{};
    // The cleared record would put the first page at offset 0, already in place; it has to start
    // outside the picture like later pages.
    for (int32_t &o : in.line_offset) o = 350;
    in.title_offset = -320.0f;
    in.line_count = txt_load_lines("build/dec/LOCAL/ATTR.TXT", in.lines, INTRO_LINES_MAX);
    if (in.line_count == 0) std::fprintf(stderr, "note: no text in build/dec/LOCAL/ATTR.TXT: the intro shows none\n");
    char name[700];
    std::snprintf(name, sizeof name, "%s/MAP%dCAM.SPL", track_folder, track);
    in.flyby_on = spl_load_blocks(name, &in.posts, 1);
    if (!in.flyby_on) std::fprintf(stderr, "note: no trackside posts in %s: the intro keeps the race camera\n", name);
}

void intro_leave() { g_intro.state |= INTRO_LEAVE; }
