// .DTR tables and .TXT line files.
#include "world/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/settings.h"
#include "world/file_bytes.h"

TrackData g_track_data;
CockpitLayout g_cockpit;

void text_reset_run() {
    g_track_data = TrackData{};
    g_cockpit = CockpitLayout{};
}

namespace {

// One line of at most `max` characters; the rest of a longer line is
// dropped, so that it cannot turn into a line of its own.  False at the end.
bool read_line(FILE *f, char *buf, int max) {
    int n = 0, c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (n < max) buf[n++] = (char)c;
    }
    buf[n] = 0;
    return any;
}

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

bool begins(const char *line, const char *word) {
    return std::strncmp(skip_blanks(line), word, std::strlen(word)) == 0;
}

// Empty (blanks and line ends only) or a '*' comment.
bool is_comment(const char *line) {
    const char *p = skip_blanks(line);
    while (*p == '\r') p++;
    return *p == 0 || *p == '*';
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips lines up to and including the one that begins with `section`.
// Where it is not there and no section of the file ends either (an empty
// file, or one cut before its first END_LIST), the file was cut short:
// said once a run (with a `path`).  A whole file without that section
// says nothing.
bool find_section(FILE *f, const char *path, const char *section, char *line) {
    bool ended = false;
    while (read_line(f, line, DTR_LINE_MAX)) {
        if (begins(line, section)) return true;
        ended = ended || begins(line, "END_LIST");
    }
    if (ended || !path || !world_first_saying(path)) return false;
    const long size = std::ftell(f);
    if (size == 0)
        std::fprintf(stderr, "note: %s is empty (0 bytes); none of its sections is read\n", path);
    else
        std::fprintf(stderr, "note: %s is cut short before its section %s (%ld bytes, no END_LIST); 0 rows are read\n",
                     path, section, size);
    return false;
}

// A section that runs to the file's end without its END_LIST: the file was
// cut short (said once a run).
void say_cut(bool ended, const char *path, const char *section, int rows) {
    if (!ended && world_first_saying(path))
        std::fprintf(stderr, "note: %s is cut short in its section %s (no END_LIST); %d rows are read\n", path, section,
                     rows);
}

int32_t token_value(const char *tok) {
    long v = std::strtol(tok + 1, nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return (int32_t)v;
}

}  // namespace

namespace {

// The rows of `section` up to its END_LIST, at most `most`: `row(line, n)`
// takes a line as row n and says whether it counted.  A section that runs to
// the file's end first is said as cut short.
template <class Row>
int read_section_rows(const char *path, const char *section, int most, Row row) {
    FILE *f = path_fopen(path, "r");
    if (!f) return 0;
    char line[DTR_LINE_MAX + 1];
    int count = 0;
    bool ended = true;
    if (find_section(f, path, section, line)) {
        ended = false;
        while (count < most && read_line(f, line, DTR_LINE_MAX)) {
            if (begins(line, "END_LIST")) {
                ended = true;
                break;
            }
            if (row(line, count)) count++;
        }
        ended = ended || count == most;
    }
    std::fclose(f);
    say_cut(ended, path, section, count);
    return count;
}

}  // namespace

int dtr_read_rows(const char *path, const char *section, DtrRows *rows) {
    return read_section_rows(path, section, DTR_ROWS, [rows](const char *line, int count) {
        if (is_comment(line)) return false;
        char (*row)[DTR_TOKEN_SIZE] = rows->token[count];
        std::memset(row, 0, sizeof(rows->token[0]));
        int t = 0;
        for (const char *p = line; *p && t < DTR_TOKENS;) {
            while (is_separator(*p)) p++;
            if (!*p) break;
            int n = 0;
            while (*p && !is_separator(*p)) {
                if (n < DTR_TOKEN_SIZE - 1) row[t][n++] = *p;
                p++;
            }
            row[t][n] = 0;
            t++;
        }
        return true;
    });
}

int dtr_read_number_rows(const char *path, const char *section, float (*rows)[5], int most) {
    return read_section_rows(path, section, most, [rows](const char *line, int count) {
        float *v = rows[count];
        return std::sscanf(skip_blanks(line), "f%f f%f f%f f%f f%f", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5;
    });
}

void dtr_track_data(const char *path) {
    FILE *f = path_fopen(path, "r");
    if (!f) return;
    char line[DTR_LINE_MAX + 1];
    if (find_section(f, path, "TRACK_DATA", line)) {
        while (read_line(f, line, DTR_LINE_MAX)) {
            if (is_comment(line)) continue;
            int v[4] = {0, 0, 0, 0};
            int n = std::sscanf(skip_blanks(line), "d%d d%d d%d d%d", &v[0], &v[1], &v[2], &v[3]);
            if (n >= 1 && (unsigned)v[0] <= 255u) g_track_data.fog_index = v[0];
            if (n >= 2 && v[1] > 0) g_track_data.eye_height = (float)v[1];
            if (n >= 3 && v[2] > 0) g_track_data.marker_bonus = (float)v[2];
            if (n >= 4 && v[3] > 0) g_track_data.cones_bonus = (float)v[3];
            break;
        }
    }
    std::fclose(f);
}

void dtr_cockpit_layout(int car) {
    g_cockpit.complete = 0;
    FILE *f = path_fopen("build/dec/GEN/CARS.DTR", "r");
    if (!f) return;
    char section[32];
    std::snprintf(section, sizeof section, "COCK%02d%c", car, g_geom.scale == 2 ? 'H' : 'L');
    char line[DTR_LINE_MAX + 1];
    int count = 0;
    if (find_section(f, nullptr, section, line)) {  // a damaged car table is said by its own reader
        while (count < COCKPIT_NUMBERS && read_line(f, line, DTR_LINE_MAX)) {
            if (begins(line, "END_LIST")) break;
            for (const char *p = line; *p && count < COCKPIT_NUMBERS;) {
                while (is_separator(*p)) p++;
                if (!*p || *p == '*') break;
                if (*p == 'd') g_cockpit.value[count++] = token_value(p);
                while (*p && !is_separator(*p)) p++;
            }
        }
    }
    if (count == COCKPIT_NUMBERS) g_cockpit.complete = 1;
    std::fclose(f);
}

int txt_load_lines(const char *path, char (*slots)[TXT_SLOT_SIZE], int most) {
    FILE *f = path_fopen(path, "r");
    if (!f) return 0;
    char line[TXT_LINE_MAX + 1];
    int n = 0;
    while (n < most && read_line(f, line, TXT_LINE_MAX)) {
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0] == '*') continue;
        std::snprintf(slots[n], TXT_SLOT_SIZE, "%.39s", line);
        n++;
    }
    std::fclose(f);
    return n;
}
