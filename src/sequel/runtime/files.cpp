// Guest files.
#include "sequel/runtime/files.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/menu_services.h"
#include "sequel/runtime/text.h"

namespace {

struct T2OpenFile {
    GuestAddr key = 0;
    uint8_t *data = nullptr;  // the whole file; null = a free slot
    int32_t size = 0;
    int32_t pos = 0;
    char name[T2_FILE_NAME_MAX] = {};  // the logical name, for the readers' messages
};

// The choice file is held whole in memory while a slot is open: read from
// the file at the open, and, when the slot may write, saved at the close as
// every save is (a new temporary of a unique name, renamed; paths.h).
struct T2ChoiceSlot {
    bool open = false;
    bool readable = false;  // by the guest's mode
    bool writable = false;
    bool append = false;    // 'a': every write at the end
    bool failed = false;    // a write fell short: the old file stays
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    SaveId read;            // the file read at the open
};

struct T2FilesRun {
    T2OpenFile open[T2_OPEN_FILES];
    T2ChoiceSlot choice[T2_CHOICE_FILES];
};
T2FilesRun g_files;

constexpr const char *kChoiceName = T2_CHOICE_FILE;
// The most of the file held in a slot (the record is 33,244 bytes).
constexpr size_t kChoiceLimit = 1u << 20;
// The largest member read whole (the image itself is 8 MB).
constexpr size_t kFileLimit = 64u << 20;

T2OpenFile *slot_of(GuestAddr ctl) {
    for (T2OpenFile &s : g_files.open)
        if (s.data && s.key == ctl) return &s;
    return nullptr;
}

void store_position(GuestAddr ctl, const T2OpenFile &s) { t2_set(ctl, T2FILE_POS, s.pos); }

const char *last_part(const char *s) {
    const char *p = s;
    for (const char *q = s; *q; q++)
        if (*q == '/' || *q == ':' || *q == '\\') p = q + 1;
    return p;
}

}  // namespace

void t2_files_reset_run() {
    // The buffers are tracked and were swept with the run; a choice file
    // left open by an ended run is dropped unsaved.
    g_files = T2FilesRun{};
}

void t2_guest_name_to_container(GuestAddr path, char out[16]) {
    char text[512];
    t2_guest_string(path, text, sizeof text);
    const char *p = last_part(text);
    int n = 0;
    while (p[n] && p[n] != '.' && n < 15) {
        out[n] = (char)std::toupper((unsigned char)p[n]);
        n++;
    }
    out[n] = 0;
}

int t2_name_is_safe(const char *name) {
    if (!std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..")) return 1;
    std::fprintf(stderr, "tarvok 2: the file name \"%s\" is refused\n", name);
    return 0;
}

int t2_file_open(GuestAddr ctl, GuestAddr path, GuestAddr name) {
    char container[16];
    t2_guest_name_to_container(path, container);
    char member[256], guest_path[256];
    t2_guest_string(name, member, sizeof member);
    t2_guest_string(path, guest_path, sizeof guest_path);
    T2OpenFile *s = slot_of(ctl);
    if (!s) {
        for (T2OpenFile &f : g_files.open)
            if (!f.data) {
                s = &f;
                break;
            }
    }
    if (!s) return 1;
    if (s->data) {
        mem_free(s->data);
        *s = T2OpenFile{};
    }
    if (!t2_name_is_safe(member)) return 1;
    char logical[320];
    std::snprintf(logical, sizeof logical, "build/dec/%s/%s", container, member);
    for (char *c = logical + 10; *c; c++) *c = (char)std::toupper((unsigned char)*c);
    FILE *f = path_fopen(logical, "rb");
    if (env_get("GV_T2MLOG"))
        std::printf("menu: open %s (%s, %s)%s\n", logical, guest_path, member, f ? "" : " -- not there");
    if (!f) {
        std::fprintf(stderr, "menu: no %s\n", logical);
        return 1;
    }
    std::vector<uint8_t> bytes;
    int ok = file_read_all(f, &bytes, kFileLimit);
    std::fclose(f);
    uint8_t *data = ok ? (uint8_t *)mem_alloc(bytes.size() + 1) : nullptr;
    if (!data) {
        std::fprintf(stderr, "menu: no %s\n", logical);
        return 1;
    }
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    data[bytes.size()] = 0;
    *s = T2OpenFile{ctl, data, (int32_t)bytes.size(), 0, {}};
    std::snprintf(s->name, sizeof s->name, "%s", logical);
    t2_set(ctl, T2FILE_SIZE, s->size);
    t2_set(ctl, T2FILE_POS, 0);
    t2_set(ctl, T2FILE_STATUS, T2_FILE_STATUS_OPEN);
    return 0;
}

int t2_file_read(GuestAddr ctl, GuestAddr dst, int n) {
    T2OpenFile *s = slot_of(ctl);
    if (!s || n < 0) return 0;
    int left = s->size - s->pos;
    int k = n < left ? n : left;
    t2_guest_write(dst, s->data + s->pos, (uint32_t)k);
    s->pos += k;
    store_position(ctl, *s);
    return k;
}

int t2_file_read_line(GuestAddr ctl, GuestAddr dst, int whole_line, uint32_t cap) {
    T2OpenFile *s = slot_of(ctl);
    if (!s) return -1;
    if (s->pos >= s->size) {
        t2_set(ctl, T2FILE_STATUS, T2_FILE_STATUS_END);
        return -1;
    }
    char item[T2_FILE_LINE_MAX];
    uint32_t room = cap < sizeof item ? cap : (uint32_t)sizeof item;
    uint32_t len = 0;
    bool any = false;
    while (s->pos < s->size) {
        char c = (char)s->data[s->pos++];
        if (c == '\r') continue;
        bool ends = whole_line ? c == '\n' : (c == '\n' || c == ' ' || c == '\t');
        if (ends) {
            if (whole_line || any) {
                any = true;
                break;
            }
            continue;  // separators before a word
        }
        any = true;
        if (len + 1 < room) item[len++] = c;  // the rest of a long item is dropped
    }
    if (s->pos >= s->size) t2_set(ctl, T2FILE_STATUS, T2_FILE_STATUS_END);
    store_position(ctl, *s);
    if (!any) return -1;
    if (room == 0) return 0;
    item[len] = 0;
    t2_guest_write(dst, item, len + 1);
    return 0;
}

void t2_file_close(GuestAddr ctl) {
    T2OpenFile *s = slot_of(ctl);
    if (!s) return;
    mem_free(s->data);
    *s = T2OpenFile{};
}

const char *t2_file_name(GuestAddr ctl) {
    const T2OpenFile *s = slot_of(ctl);
    return s ? s->name : "";
}

uint32_t t2_file_left(GuestAddr ctl) {
    const T2OpenFile *s = slot_of(ctl);
    return s ? (uint32_t)(s->size - s->pos) : 0;
}

int t2_file_seek(GuestAddr ctl, uint32_t pos) {
    T2OpenFile *s = slot_of(ctl);
    if (!s) return 0;
    s->pos = pos < (uint32_t)s->size ? (int32_t)pos : s->size;
    store_position(ctl, *s);
    return 1;
}

// --- The choice file ---

int t2_file_open_choice(GuestAddr name, GuestAddr mode) {
    char text[256], guest_mode[16];
    t2_guest_string(name, text, sizeof text);
    t2_guest_string(mode, guest_mode, sizeof guest_mode);
    if (strcasecmp(last_part(text), "choice.dat") != 0) {
        std::fprintf(stderr, "tarvok 2: the menu opened \"%s\", which the port does not keep\n", text);
        return 0;
    }
    int slot = -1;
    for (int i = 0; i < T2_CHOICE_FILES && slot < 0; i++)
        if (!g_files.choice[i].open) slot = i;
    if (slot < 0) return 0;
    // Only r, w and a (with '+') count, as the host's open would take them.
    const char m0 = guest_mode[0];
    if (m0 != 'r' && m0 != 'w' && m0 != 'a') return 0;
    const bool plus = std::strchr(guest_mode, '+') != nullptr;
    T2ChoiceSlot c;
    c.readable = m0 == 'r' || plus;
    c.writable = m0 != 'r' || plus;
    c.append = m0 == 'a';
    // A folder in the file's place, or a damaged file that could not be
    // kept aside, is not written (and was told).
    if (c.writable && save_refused(kChoiceName)) return 0;
    if (m0 != 'w') {
        SaveRead r;
        save_read(kChoiceName, kChoiceLimit, &r);
        c.read = r.id;
        if (r.found == SAVE_READ) c.bytes = std::move(r.bytes);
        else if (m0 == 'r' || r.found != SAVE_MISSING) return 0;  // 'a' starts a missing file
    }
    c.open = true;
    g_files.choice[slot] = std::move(c);
    return slot + 1;
}

namespace {

T2ChoiceSlot *choice_slot(int slot) {
    if (slot < 1 || slot > T2_CHOICE_FILES || !g_files.choice[slot - 1].open) return nullptr;
    return &g_files.choice[slot - 1];
}

}  // namespace

size_t t2_choice_read(int slot, void *dst, size_t n) {
    T2ChoiceSlot *c = choice_slot(slot);
    if (!c || !c->readable || !dst) return 0;
    const size_t left = c->pos < c->bytes.size() ? c->bytes.size() - c->pos : 0;
    const size_t k = n < left ? n : left;
    if (k) std::memcpy(dst, c->bytes.data() + c->pos, k);
    c->pos += k;
    return k;
}

size_t t2_choice_write(int slot, const void *src, size_t n) {
    T2ChoiceSlot *c = choice_slot(slot);
    if (!c || !c->writable || !src) return 0;
    if (c->append) c->pos = c->bytes.size();
    if (c->pos > kChoiceLimit || n > kChoiceLimit - c->pos) {
        c->failed = true;
        return 0;
    }
    if (c->pos + n > c->bytes.size()) c->bytes.resize(c->pos + n);
    if (n) std::memcpy(c->bytes.data() + c->pos, src, n);
    c->pos += n;
    return n;
}

void t2_choice_file_id(int slot, SaveId *id) {
    const T2ChoiceSlot *c = choice_slot(slot);
    *id = c ? c->read : SaveId{};
}

int t2_choice_close(int slot) {
    T2ChoiceSlot *open = choice_slot(slot);
    if (!open) return 0;
    T2ChoiceSlot c = std::move(*open);
    *open = T2ChoiceSlot{};
    if (!c.writable) return 1;
    // The old file stays unless the new one was written whole; a write
    // that fails is said by the writer.
    if (c.failed) return 0;
    return path_write_atomic(kChoiceName, c.bytes.data(), c.bytes.size()) ? 1 : 0;
}

// --- String lists ---

namespace {

// The scratch frame of a string list: line buffer, control block, member
// name and path.
constexpr uint32_t kListLine = 0, kListBlock = 256, kListName = 448, kListPath = 592, kListFrame = 736;

}  // namespace

GuestAddr t2_load_string_list(GuestAddr name, GuestAddr out, uint32_t room) {
    if (room == 0) return 0;
    T2ScratchFrame frame(kListFrame);
    if (!frame.ok()) {
        t2_wr_i32(out, -1);
        return 0;
    }
    GuestAddr line = frame.addr + kListLine, ctl = frame.addr + kListBlock;
    GuestAddr member = frame.addr + kListName, path = frame.addr + kListPath;
    t2_guest_fill(frame.addr, kListFrame, 0);
    t2_guest_sprintf(path, T2_STR_LOCAL_DAT_ADDR, T2_FOLDER_TEXT_ADDR);
    // The name is cut to its room in the frame before it is formatted.
    char text[kListPath - kListName - 4];
    t2_guest_string(name, text, sizeof text);
    t2_guest_put_string(member, text, sizeof text);
    t2_guest_sprintf(member, T2_STR_TXT_NAME_ADDR, member);
    if (t2_file_open(ctl, path, member) != 0) {
        std::fprintf(stderr, "menu: a file could not be read (record 0x%x)\n", ctl);
        t2_wr_i32(out, -1);
        return 0;
    }
    uint64_t total = 0;
    while (t2_file_read_line(ctl, line, 1, kListBlock - kListLine) == 0)
        if (t2_rd_u8(line) != '*') total += t2_guest_strnlen(line, kListBlock) + 1;
    GuestAddr block = t2_pool_alloc(total ? (uint32_t)total : 16);
    if (!block) {
        t2_file_close(ctl);
        t2_wr_i32(out, -1);
        return 0;
    }
    t2_file_seek(ctl, 0);
    t2_set(ctl, T2FILE_STATUS, T2_FILE_STATUS_OPEN);
    GuestAddr at = block;
    uint32_t k = 0;
    while (k + 1 < room && t2_file_read_line(ctl, line, 1, kListBlock - kListLine) == 0) {
        if (t2_rd_u8(line) == '*') continue;
        uint32_t len = t2_guest_strnlen(line, kListBlock);
        if ((uint64_t)(at - block) + len + 1 > total) break;  // the file changed between the passes
        t2_guest_copy(at, line, len + 1);
        t2_wr_u32(out + 4 * k++, at);
        at += len + 1;
    }
    t2_wr_i32(out + 4 * k, -1);
    t2_file_close(ctl);
    return block;
}

// --- V652 pictures ---

void t2_load_picture(GuestAddr pic, GuestAddr path, GuestAddr name) {
    if (t2_get(pic, T2PIC_PIXELS_WORD) != 0) t2m_picture_release(pic);
    T2ScratchFrame frame(192);
    GuestAddr ctl = frame.addr;
    auto fail = [&](bool opened) {
        if (opened) t2_file_close(ctl);
        t2_set_error_word(0);
        t2_menu_exit();
    };
    if (!frame.ok()) return fail(false);
    if (t2_file_open(ctl, path, name) != 0) {
        std::fprintf(stderr, "menu: a file could not be read (record 0x%x)\n", ctl);
        return fail(false);
    }
    GuestAddr header = t2_addr(pic, T2PIC_HEADER);
    const char *name_of = t2_file_name(ctl);
    const int got = t2_file_read(ctl, header, T2_PICTURE_HEADER_SIZE);
    if (got != (int)T2_PICTURE_HEADER_SIZE) {
        std::fprintf(stderr, "menu: %s is cut short in its header (%d of %u bytes)\n", name_of, got,
                     T2_PICTURE_HEADER_SIZE);
        return fail(true);
    }
    if (t2_rd_u32(header) != 0x32353656u /* "V652" */) {
        std::fprintf(stderr, "menu: %s is no V652 picture\n", name_of);
        return fail(true);
    }
    // The header's size is what the pixel block is taken for and what the
    // drawing reads; a file holding less gives only what it holds, so that
    // a damaged size never asks the pool for more than the file.
    uint32_t size = t2_get(header, T2PIC_HEADER_SIZE_WORD);
    const uint32_t left = t2_file_left(ctl);
    const uint32_t held = left > T2_PICTURE_PALETTE_SIZE ? left - T2_PICTURE_PALETTE_SIZE : 0;
    if (left < T2_PICTURE_PALETTE_SIZE || held < size) {
        std::fprintf(stderr,
                     "menu: %s is cut short (%llu of %llu bytes); what is missing of its picture is not drawn\n",
                     name_of, (unsigned long long)T2_PICTURE_HEADER_SIZE + left,
                     (unsigned long long)T2_PICTURE_HEADER_SIZE + T2_PICTURE_PALETTE_SIZE + size);
        if (held < size) size = held;
        t2_set(header, T2PIC_HEADER_SIZE_WORD, size);
    }
    GuestAddr pixels = t2_pool_alloc(size ? size : 16);
    GuestAddr palette = pixels ? t2_pool_alloc(T2_PICTURE_PALETTE_SIZE) : 0;
    if (!palette) {
        if (pixels) t2_pool_free(pixels);
        return fail(true);
    }
    t2_set(pic, T2PIC_PIXELS_WORD, pixels);
    t2_set(pic, T2PIC_PALETTE_WORD, palette);
    t2_file_read(ctl, palette, (int)T2_PICTURE_PALETTE_SIZE);
    t2_file_read(ctl, pixels, (int)size);
    t2_file_close(ctl);
}
