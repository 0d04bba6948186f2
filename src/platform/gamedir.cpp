// The game's folder, which game it holds, and the start-up check of its
// containers.
#include "platform/gamedir.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/app.h"
#include "platform/pak.h"
#include "platform/paths.h"

// Finds the game's folder, works out which of two games it holds, and checks its containers before
// play. Names are matched against directory listings without regard to ASCII case, and the
// presence of certain map containers or folders decides the game. The folder functions and the
// check share the record from app_record: app_set_data_folders reads its data_dir and fills the
// subfolder paths and the packed flag, so it has to run before pak_check_lists, which relies on
// them. The check gathers its counts and report in a DataCheckResult, and pak_check_say_result
// prints them or ends the process.
int path_is_dir(const char *path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The loop stops at the end of the shorter name, so the last comparison is what tells a prefix
// from a match: "MAP1L" against "MAP1L01" ends on a null and a '0' and gives 0. Bytes outside a to
// z are compared as they are.
int ascii_equal_nocase(const char *a, const char *b) {
    for (; *a && *b; a++, b++) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'a' && x <= 'z') x = (unsigned char)(x - 32);
        if (y >= 'a' && y <= 'z') y = (unsigned char)(y - 32);
        if (x != y) return 0;
    }
    return *a == *b;
}

// On success `out` holds the name as spelled on disk, so it can be opened on a case-sensitive file
// system. The first match in directory order wins, and that order is not sorted. When nothing
// matches, `out` is left untouched.
int path_find_nocase(const char *folder, const char *name, char *out, size_t size) {
    DIR *d = opendir(folder);
    if (!d) return 0;
    int found = 0;
    while (struct dirent *e = readdir(d)) {
        if (ascii_equal_nocase(e->d_name, name)) {
            std::snprintf(out, size, "%s/%s", folder, e->d_name);
            found = 1;
            break;
        }
    }
    closedir(d);
    return found;
}

// A plain file of that name gives 0 but has already filled `out`, so callers that keep the buffer
// must clear it on failure.
static int has_folder_nocase(const char *folder, const char *name, char *out, size_t size) {
    return path_find_nocase(folder, name, out, size) && path_is_dir(out);
}

// Returns 2, 1, or 0 for neither. Packed containers under GFX are tried before unpacked folders,
// and within each layout game 2 is tried first, so a folder holding the marks of both counts as 2.
int app_detect_game(const char *folder) {
    char gfx[1024], file[1100], sub[1024];
    if (has_folder_nocase(folder, "GFX", gfx, sizeof gfx)) {
        if (path_find_nocase(gfx, "MAP1L01.DAT", file, sizeof file)) return 2;
        if (path_find_nocase(gfx, "MAP1L.DAT", file, sizeof file)) return 1;
    }
    if (has_folder_nocase(folder, "MAP1L01", sub, sizeof sub)) return 2;
    if (has_folder_nocase(folder, "MAP1L", sub, sizeof sub)) return 1;
    return 0;
}

void app_choose_game_folder(const char *given, int requested, const char *exe_dir, GameChoice *out) {
    *out = GameChoice{};
    if (requested != 1 && requested != 2) requested = 0;
    // A given folder is taken as it stands, even when it does not exist, and no search is made.
    // Without a requested game its contents decide, with game 1 as the fallback.
    if (given) {
        std::snprintf(out->folder, sizeof out->folder, "%s", given);
        if (requested) {
            out->game = requested;
        } else if (path_is_dir(given)) {
            int g = app_detect_game(given);
            out->game = g ? g : 1;
        } else {
            out->game = 1;
        }
        return;
    }
    // Tried in order, the first fit winning. The last %s is the game's suffix, empty or "2"; a
    // pattern that begins with % takes the program's folder before it, so with "/opt" the second
    // gives "/opt/tarvok2" for game 2.
    static const char *const k_patterns[7] = {
        "tarvok%s",    "%s/tarvok%s",        "%s/../../tarvok%s",   "build/dec%s",
        "%s/data%s",   "%s/../../build/dec%s", "data%s",
    };
    char found[2][704] = {{0}, {0}};
    for (int game = 1; game <= 2; game++) {
        const char *suffix = game == 1 ? "" : "2";
        for (const char *pat : k_patterns) {
            char cand[700];
            if (pat[0] == '%')
                std::snprintf(cand, sizeof cand, pat, exe_dir, suffix);
            else
                std::snprintf(cand, sizeof cand, pat, suffix);
            // The contents must agree with the name: a "tarvok" folder holding game 2 is passed
            // over in the search for game 1.
            if (path_is_dir(cand) && app_detect_game(cand) == game) {
                std::snprintf(found[game - 1], sizeof found[0], "%s", cand);
                break;
            }
        }
    }
    // When the search found nothing, the default name is still filled in, so the caller never gets
    // an empty folder.
    if (requested) {
        out->game = requested;
        const char *f = found[requested - 1];
        std::snprintf(out->folder, sizeof out->folder, "%s",
                      f[0] ? f : (requested == 1 ? "tarvok" : "tarvok2"));
        return;
    }
    // With no request game 1 is preferred, and the second game's folder is reported beside it only
    // when both were found.
    if (found[0][0]) {
        out->game = 1;
        std::snprintf(out->folder, sizeof out->folder, "%s", found[0]);
        if (found[1][0]) {
            out->both_games = 1;
            std::snprintf(out->other_folder, sizeof out->other_folder, "%s", found[1]);
        }
    } else if (found[1][0]) {
        out->game = 2;
        std::snprintf(out->folder, sizeof out->folder, "%s", found[1]);
    } else {
        out->game = 1;
        std::snprintf(out->folder, sizeof out->folder, "tarvok");
    }
}

void app_set_data_folders() {
    AppRecord *a = app_record();
    if (!a) return;
    a->dir_data[0] = a->dir_gfx[0] = a->dir_anims[0] = 0;
    int data = has_folder_nocase(a->data_dir, "DATA", a->dir_data, sizeof a->dir_data);
    int gfx = has_folder_nocase(a->data_dir, "GFX", a->dir_gfx, sizeof a->dir_gfx);
    // Packed needs both folders. ANIMS is optional and does not affect the flag.
    a->packed = data && gfx;
    if (a->packed) {
        if (!has_folder_nocase(a->data_dir, "ANIMS", a->dir_anims, sizeof a->dir_anims))
            a->dir_anims[0] = 0;
    } else {
        // With only one of the two found, its path is dropped as well, so the paths are set
        // together or not at all.
        a->dir_data[0] = a->dir_gfx[0] = 0;
    }
}

// --- The check ---

static const char *const k_g1_data[] = {"GEN",  "LOCAL", "MUSIC", "SOUND", "MAP1",  "MAP2",
                                        "MAP3", "MAP4",  "MAP5",  "MAP6",  "MAP1I", "MAP2I",
                                        "MAP3I", "MAP4I", "MAP5I", "MAP6I", nullptr};
// Names carry no extension, since the check adds ".DAT" only for the packed layout. The closing
// nullptr ends the loop in pak_check_lists, so each list must keep it.
static const char *const k_g1_gfx[] = {"GAME",  "GRAF",  "MENU",  "MAP1L", "MAP2L",
                                       "MAP3L", "MAP4L", "MAP5L", "MAP6L", nullptr};
static const char *const k_g1_hires[] = {"MAP1H", "MAP2H", "MAP3H", "MAP4H", "MAP5H", "MAP6H", nullptr};
static const char *const k_g2_data[] = {"GEN",  "GAME", "LOCAL", "SOUND", "MAP1", "MAP2",
                                        "MAP3", "MAP4", "MAP5",  "MAP6",  "MAP7", nullptr};
static const char *const k_g2_gfx[] = {"GAME1",   "GRAF1",   "MAP1L01", "MAP2L01", "MAP3L01",
                                       "MAP4L01", "MAP5L01", "MAP6L01", "MAP7L01", "MAP1L11",
                                       "MAP2L11", "MAP3L11", "MAP4L11", "MAP6L11", "CARS101",
                                       "CARS201", "CARS301", "CARS401", nullptr};
static const char *const k_g2_hires[] = {"MAP1H01", "MAP2H01", "MAP3H01", "MAP4H01",
                                         "MAP5H01", "MAP6H01", "MAP7H01", nullptr};

enum ContainerState { C_SOUND, C_MISSING, C_DAMAGED };

// Adds to `files` only when the container is sound; a file that exists but cannot be opened, read
// or accepted counts as damaged, not missing.
static ContainerState check_packed(const char *folder, const char *name, int *files) {
    char file_name[64], path[1100];
    std::snprintf(file_name, sizeof file_name, "%s.DAT", name);
    if (!folder[0] || !path_find_nocase(folder, file_name, path, sizeof path)) return C_MISSING;
    // Not a regular file (a FIFO, a device, a folder), or larger than a
    // container's 32-bit directory can describe: it cannot be opened.
    FILE *f = file_open_regular(path);
    if (!f) return C_DAMAGED;
    std::vector<uint8_t> bytes;
    int ok = file_read_all(f, &bytes, (size_t)INT32_MAX);
    // Closed before the read's result is tested, so the failing path does not leak the handle.
    std::fclose(f);
    if (!ok) return C_DAMAGED;
    int n = 0;
    if (!pak_container_sound(bytes.data(), (int64_t)bytes.size(), &n)) return C_DAMAGED;
    *files += n;
    return C_SOUND;
}

void pak_check_lists(int game, DataCheckResult *r) {
    *r = DataCheckResult{};
    r->hires_ok = 1;
    AppRecord *a = app_record();
    if (!a) return;
    const char *const *lists[3];
    if (game == 2) {
        lists[0] = k_g2_data, lists[1] = k_g2_gfx, lists[2] = k_g2_hires;
    } else {
        lists[0] = k_g1_data, lists[1] = k_g1_gfx, lists[2] = k_g1_hires;
    }
    size_t used = 0;
    for (int l = 0; l < 3; l++) {
        // The second and third lists both live in GFX.
        const char *folder_name = l == 0 ? "DATA" : "GFX";
        const char *folder = l == 0 ? a->dir_data : a->dir_gfx;
        for (const char *const *p = lists[l]; *p; p++) {
            ContainerState s;
            if (a->packed) {
                s = check_packed(folder, *p, &r->files);
            } else {
                char path[1100];
                // Unpacked containers are folders directly under data_dir. DATA or GFX in the
                // report is then only a label, and the folder's presence is the whole test.
                std::snprintf(path, sizeof path, "%s/%s", a->data_dir, *p);
                s = path_is_dir(path) ? C_SOUND : C_MISSING;
            }
            if (s == C_SOUND) {
                r->containers++;
                continue;
            }
            // A missing or damaged high-resolution container is no failure: it only clears
            // hires_ok, and the start goes on in low resolution.
            if (l == 2) {
                r->hires_ok = 0;
                continue;
            }
            r->failures++;
            char line[160];
            int n = std::snprintf(line, sizeof line, "\n  %s/%s%s  %s", folder_name, *p,
                                  a->packed ? ".DAT" : " (unpacked folder)",
                                  s == C_MISSING ? "missing" : "damaged");
            // The report has 1201 bytes, so 1200 leaves room for the null. A line such as "\n
            // DATA/GEN.DAT  missing" takes 24. One that does not fit is left out whole, while
            // `failures` still counts it.
            if (n > 0 && used + (size_t)n <= 1200) {
                std::memcpy(r->report + used, line, (size_t)n);
                used += (size_t)n;
                r->report[used] = 0;
            }
        }
    }
}

void pak_check_say_head() {
    AppRecord *a = app_record();
    if (!a) return;
    std::printf("Gravlin %s\n", GRAVLIN_VERSION);
    std::printf("Checking %s data in %s ... ", a->game == 2 ? "Tarvok 2" : "Tarvok", a->data_dir);
    // The line has no newline yet, so without the flush it might not show until the check is over.
    std::fflush(stdout);
}

void pak_check_say_result(const DataCheckResult &r) {
    AppRecord *a = app_record();
    if (!a) return;
    const int game = a->game == 2 ? 2 : 1;
    // This branch does not return: it reports on standard error and in an error box, then exits
    // with status 1.
    if (r.failures) {
        std::printf("FAILED\n");
        std::fprintf(stderr,
                     "gravlin: %d of the game's files cannot be used:%s\nSay where a complete copy "
                     "of the game is with -data DIR (the folder that holds its\nDATA and GFX "
                     "folders), or put it next to the program as \"%s\".\n",
                     r.failures, r.report, game == 2 ? "tarvok2" : "tarvok");
        char box[2400];
        std::snprintf(box, sizeof box,
                      "%d of the game's files are missing or damaged:%.1800s\n\nPut a complete copy "
                      "of the original Tarvok (the folder that holds DATA and GFX) next to "
                      "gravlin.exe, named \"tarvok\".",
                      r.failures, r.report);
        app_show_error(box);
        std::exit(1);
    }
    if (a->packed)
        std::printf("OK (%d containers, %d files", r.containers, r.files);
    else
        std::printf("OK (unpacked files");
    // Closes the bracket that either branch above opened.
    std::printf("%s)\n", r.hires_ok ? "" : "; no high-resolution files: low resolution only");
}

void pak_check_game_data() {
    AppRecord *a = app_record();
    if (!a) return;
    pak_check_say_head();
    DataCheckResult r;
    pak_check_lists(a->game == 2 ? 2 : 1, &r);
    pak_check_say_result(r);
}
