// The song table: which FM song the intro, the menu and each track play.
#include "audio/song_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"

namespace {

// Gives the song number for one of eight slots from a text file read on first use. The numbers set
// here stand for every slot the file does not fill. g_songs keeps the table until the reset
// restores them and lets the next call read again.
struct SongTable {
    int32_t read = 0;
    int32_t song[8] = {1, 2, 5, 3, 4, 6, 7, 1};
};
SongTable g_songs;

const char *skip_blanks(const char *s) {
    while (*s == ' ' || *s == '\t') s++;
    return s;
}

void read_table() {
    FILE *f = path_fopen("build/dec/GEN/MENU.DTR", "r");
    if (!f) return;
    char line[256];
    bool inside = false;
    int n = 0;
    while (n < 8 && std::fgets(line, sizeof line, f)) {
        const char *s = skip_blanks(line);
        if (!inside) {
            inside = std::strncmp(s, "CD_TRACKS", 9) == 0;
            continue;
        }
        if (std::strncmp(s, "END_LIST", 8) == 0) break;
        int v = 0;
        // Other lines are skipped without using up a slot.
        if (std::sscanf(s, "d%d", &v) == 1) g_songs.song[n++] = v;
    }
    std::fclose(f);
}

}  // namespace

int dtr_cd_tracks(int i) {
    if (!g_songs.read) {
        // Set before reading, so a missing file is not tried again at each call.
        g_songs.read = 1;
        read_table();
    }
    return g_songs.song[i & 7];
}

void snd_song_table_reset_run() { g_songs = SongTable{}; }
