// Page resources by code.
#include "sequel/menu/resources.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "audio/device.h"
#include "audio/mixer.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/room.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/text.h"

namespace {

// Loads and releases what the menu's pages need, by number. A page is described by three lists of
// codes, one after the other: t2m_load_by_codes releases the second and then loads the first, and
// t2m_release_by_codes releases the third when the page ends. A flag word for each code says
// whether it is loaded, so codes that two pages share stay in place between them. load_code and
// release_code pass a code on to its own routine, and most of these select a container first,
// because materials, objects and palettes are looked up in the current one. Failures leave through
// a T2MenuLeave exception, which t2m_load_by_codes notes and passes on.
struct T2mResourcesRun {
    int bank_loaded = 0;  // the menu's sound bank: menu sounds play
    int failed = 0;       // a failing service ended the menu
};

T2mResourcesRun g_res;

// The eleven lists: load, let go before, let go at the end, each ended by -1.
constexpr int32_t kLists[T2_RESOURCE_LIST_WORDS] = {
    12, 1, 2, 3, 7, 4, 8, -1, 5, 6, 11, 9, 10, -1, 7, 4, 8, -1,  // title
    12, 1, 2, 3, 5, 8, -1, 7, -1, -1,                             // main room
    12, 1, 2, 3, 5, 6, 8, -1, 10, 9, -1, -1,                      // car choice
    12, 1, 2, 3, 5, 6, 8, -1, -1, -1,                             // car set-up view
    12, 1, 2, 3, 5, 9, 4, 8, -1, 10, 6, -1, 4, -1,                // next race, tracks in 3D
    12, 1, 3, 5, 4, 6, 8, -1, 9, 10, -1, 4, -1,                   // fly-through
    12, 1, 2, 3, 4, 8, -1, 9, 10, -1, 4, -1,                      // the 2D pages
    12, 1, 2, 3, 4, 5, 6, 8, -1, -1, 4, -1,                       // arcade car
    12, 1, 2, 3, 4, 5, 11, 8, -1, 6, -1, 4, 11, 8, -1,            // split-screen cars
    12, 1, 3, 4, 5, 10, 8, -1, -1, 4, -1,                         // league start
    1, 2, 3, 4, -1, -1, 12, 1, 2, 3, 4, 6, 9, 10, 5, 8, -1,       // loading, race start
};
// A list of codes is read at most this far for its -1.
constexpr int kMostCodes = 64;

// Scratch areas: a name and a path.
constexpr uint32_t kName = 0, kPath = 128, kLoadFrame = 304, kReleaseFrame = 176;

// Codes count from 1 and index the words directly, so code 5 has its flag at byte 20 and word 0
// belongs to no code.
GuestAddr flag_word(int code) { return T2_RESOURCE_FLAGS_ADDR + 4 * (GuestAddr)code; }
int32_t choice(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }
// Choices count from 0 and file names from 1: team 0 gives '1', team 2 gives '3'.
char digit(int32_t v) { return (char)('1' + v); }
GuestAddr entry(GuestAddr list, int k) { return list + T2_MOBJ_ENTRY_SIZE * (GuestAddr)k; }

// Leaves the menu after a failure: the run ends with a failure status.
[[noreturn]] void fail_exit(int error_word) {
    // Set before t2_menu_exit, because that call does not come back while the menu is live.
    g_res.failed = 1;
    t2_set_error_word(error_word);
    t2_menu_exit();
    throw T2MenuLeave{};  // t2_menu_exit leaves while the menu is live
}

// A block of the pool for a size from a file: a size beyond 32 bits is as
// much too big as the pool says.
GuestAddr pool_take(uint64_t n) {
    // Without this test the cast below would wrap: a size of 0x100000010 would get a block of 16
    // bytes, and the read after it would still use the full size. Callers see 0, as for a full
    // pool.
    if (n > 0xFFFFFFF0u) {
        std::fprintf(stderr, "menu: out of the block's memory (%llu wanted)\n", (unsigned long long)n);
        return 0;
    }
    return t2_pool_alloc((uint32_t)n);
}

void pool_give(GuestAddr a) {
    // An address outside the pool, 0 among them, is passed over, so the release routines can hand
    // in words that were never filled.
    if (t2m_in_pool(a)) t2_pool_free(a);
}

// Opens member `name` of the container of `path` into a control block at
// the scratch top, or leaves the menu.
struct GuestFile {
    // Declared first and so destroyed last: the destructor's body closes the file while the
    // control block still has its scratch memory.
    T2ScratchFrame frame{T2_FILE_BLOCK_SIZE};
    GuestAddr ctl = 0;
    GuestFile(GuestAddr path, GuestAddr name) {
        ctl = frame.addr;
        // When fail_exit throws here the constructor has not finished, so ~GuestFile does not run
        // and nothing is closed; the frame member is complete and is destroyed on the way out.
        if (!ctl || t2_file_open(ctl, path, name) != 0) {
            std::fprintf(stderr, "menu: a file could not be read (record 0x%x)\n", ctl);
            fail_exit(0);
        }
    }
    ~GuestFile() { t2_file_close(ctl); }
    GuestFile(const GuestFile &) = delete;
    GuestFile &operator=(const GuestFile &) = delete;
    int read(GuestAddr dst, uint64_t n) {
        // The file position does not move in this case, so a caller that has more to read
        // afterwards must check its block first.
        if (!dst) return 0;  // a block the pool could not give
        return t2_file_read(ctl, dst, n > 0x7FFFFFFF ? 0x7FFFFFFF : (int)n);
    }
    // A count or size from the file is taken only as far as the file goes
    // on: `want` bytes for `what`, cut to the bytes left (a line names the
    // file, once).  What the file holds is what is kept.
    uint64_t within(uint64_t want, const char *what) {
        // With 600 bytes left, a want of 600 passes unchanged, and a want of 1000 comes back as
        // 600 with the message. The answer depends on the current position, so ask right before
        // the read it is meant for.
        const uint64_t left = t2_file_left(ctl);
        if (want <= left) return want;
        if (!cut_said) {
            cut_said = true;
            std::fprintf(stderr, "menu: %s is cut short: %s %llu bytes, %llu are left\n", t2_file_name(ctl), what,
                         (unsigned long long)want, (unsigned long long)left);
        }
        return left;
    }
    bool cut_said = false;
    void skip(uint64_t n) {
        // Added up in 64 bits, so a position near the end of the 32-bit range cannot wrap to the
        // start: 0xFFFFFF00 plus 0x200 seeks to 0xFFFFFFFF and not to 0x100.
        const uint64_t to = (uint64_t)(uint32_t)t2_get(ctl, T2FILE_POS) + n;
        t2_file_seek(ctl, to > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)to);
    }
};

// GRAF1's member "menu<H or L>.<fnt or spr>" in the frame's name and path.
void graf_member(GuestAddr frame, GuestAddr member_format) {
    t2_guest_sprintf(frame + kPath, T2_STR_GRAF_DAT_ADDR, T2_FOLDER_TEXT_ADDR, '1');
    t2_guest_sprintf(frame + kName, member_format, t2m_is_high_res() ? 'H' : 'L');
}

// The file is read front to back: a count byte, the headers, one character table for each header,
// the bitmap's size and the bitmap. Each read starts where the one before it stopped, so their
// order cannot change.
void load_font(GuestAddr frame) {
    graf_member(frame, T2_STR_MENU_FNT_ADDR);
    // A count that is not zero marks a font from before. Its blocks have to go back now, because
    // the next lines overwrite the count and the words that hold their addresses.
    if (t2_rd_u8(T2_MFNT_COUNT_ADDR) != 0) t2m_release_font();
    GuestFile f(frame + kPath, frame + kName);
    f.read(T2_MFNT_COUNT_ADDR, 1);
    // The division drops a header that is only partly there: with bytes left for three and a half
    // headers, a count of 5 becomes 3.
    const uint32_t count =
        (uint32_t)(f.within((uint64_t)t2_rd_u8(T2_MFNT_COUNT_ADDR) * T2_MFNT_HEADER_SIZE, "its font headers want") /
                   T2_MFNT_HEADER_SIZE);
    // The shortened count goes back to guest memory, so that readers of the word do not run past
    // the headers that were kept.
    t2_wr_u8(T2_MFNT_COUNT_ADDR, (uint8_t)count);
    // With a count of 0 a block of 16 bytes is still taken, so an address of 0 means just one
    // thing in the test below: the pool had no room.
    const GuestAddr headers = pool_take(count ? count * T2_MFNT_HEADER_SIZE : 16);
    const GuestAddr tables = pool_take(count ? count * T2_MFNT_TABLE_SIZE : 16);
    // Both addresses are stored before they are tested, so if only one block could be had,
    // t2m_release_font still finds it.
    t2_wr_u32(T2_MFNT_HEADERS_WORD, headers);
    t2_wr_u32(T2_MFNT_TABLES_WORD, tables);
    if (!headers || !tables) return;
    for (uint32_t i = 0; i < count; i++) f.read(headers + T2_MFNT_HEADER_SIZE * i, T2_MFNT_HEADER_SIZE);
    for (uint32_t i = 0; i < count; i++) {
        // A font's table holds 160 characters; the file's others are passed over.
        const int32_t chars = t2_get(headers + T2_MFNT_HEADER_SIZE * i, T2MFNT_CHARS);
        // With room for 160, a font of 200 characters has 160 read and 40 skipped, and a negative
        // count reads nothing. The skip keeps the next font's table, and the bitmap behind the
        // tables, at the right position.
        const uint32_t room = T2_MFNT_TABLE_SIZE / T2_MFNT_CHAR_SIZE;
        const uint32_t kept = chars < 0 ? 0 : (uint32_t)chars > room ? room : (uint32_t)chars;
        f.read(tables + T2_MFNT_TABLE_SIZE * i, (uint64_t)kept * T2_MFNT_CHAR_SIZE);
        if (chars > (int32_t)room) f.skip((uint64_t)(chars - (int32_t)room) * T2_MFNT_CHAR_SIZE);
    }
    // The size goes straight into its guest word, is cut there to what the file still holds, and
    // then serves for both the block and the read.
    f.read(T2_MFNT_SIZE_ADDR, 4);
    const uint32_t size = (uint32_t)f.within(t2_rd_u32(T2_MFNT_SIZE_ADDR), "its bitmap wants");
    t2_wr_u32(T2_MFNT_SIZE_ADDR, size);
    const GuestAddr bitmap = pool_take(size ? size : 16);
    t2_wr_u32(T2_MFNT_BITMAP_WORD, bitmap);
    f.read(bitmap, size);
}

// Here the count and the data size stand together at the front, followed by the headers and then
// the data.
void load_sprites(GuestAddr frame) {
    graf_member(frame, T2_STR_MENU_SPR_ADDR);
    if (t2_rd_i32(T2_MSPR_COUNT_ADDR) != 0) t2m_release_sprites();
    GuestFile f(frame + kPath, frame + kName);
    f.read(T2_MSPR_COUNT_ADDR, 4);
    f.read(T2_MSPR_SIZE_ADDR, 4);
    const uint64_t count =
        f.within((uint64_t)t2_rd_u32(T2_MSPR_COUNT_ADDR) * T2_MSPR_HEADER_SIZE, "its sprite headers want") /
        T2_MSPR_HEADER_SIZE;
    // Written back after the cut, like the font's count, so the word agrees with the headers
    // block.
    t2_wr_u32(T2_MSPR_COUNT_ADDR, (uint32_t)count);
    const GuestAddr headers = pool_take(count ? count * T2_MSPR_HEADER_SIZE : 16);
    t2_wr_u32(T2_MSPR_HEADERS_WORD, headers);
    if (!headers) return;
    f.read(headers, count * T2_MSPR_HEADER_SIZE);
    // The size was read earlier but is checked only now: before the headers were read, the bytes
    // left would have included them.
    const uint64_t size = f.within(t2_rd_u32(T2_MSPR_SIZE_ADDR), "its sprites' data wants");
    t2_wr_u32(T2_MSPR_SIZE_ADDR, (uint32_t)size);
    const GuestAddr data = pool_take(size ? size : 16);
    t2_wr_u32(T2_MSPR_DATA_WORD, data);
    f.read(data, size);
}

void load_picture(GuestAddr frame) {
    const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
    if (!pic) return;  // no record: the pages go on without a picture
    const GuestAddr path = frame + kPath;
    t2_guest_sprintf(path, T2_STR_GRAF_PICTURE_ADDR, '1');
    t2_load_picture(pic, path, T2_PICTURE_NAME_ADDR);
    t2m_blank_screen();
    // The menu's palette area gets its own copy of the colours, since t2m_picture_release gives
    // the picture's palette block back to the pool. The screen call takes host memory, hence the
    // second copy into pal.
    t2_guest_copy(T2_MENU_PALETTE_ADDR, t2_get(pic, T2PIC_PALETTE_WORD), T2_PALETTE_SIZE);
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_screen_palette(pal);
}

// The container of "%s\gfx\<kind>%c%c.dat" (or %c0%c) with a team's digit.
void select_team_container(GuestAddr path, GuestAddr format, int32_t team) {
    t2_guest_sprintf(path, format, T2_FOLDER_TEXT_ADDR, digit(team), '1');
    t2m_select_container(path);
}

void select_one_container(GuestAddr path, GuestAddr format) {
    t2_guest_sprintf(path, format, T2_FOLDER_TEXT_ADDR, '1');
    t2m_select_container(path);
}

void current_container(char out[16]) {
    // At most 15 characters and the NUL, in the caller's own buffer, which a later change of
    // container does not touch.
    std::snprintf(out, 16, "%s", t2_obj_current_container());
}

// The container has to be selected before the materials, the room, the shadows and the palette,
// which are all looked up through it. The room itself is loaded by host strings, its name in upper
// case.
void load_room(GuestAddr frame) {
    const GuestAddr name = frame + kName, path = frame + kPath;
    const int32_t team = choice(T2CHOICE_TEAM);
    select_team_container(path, T2_STR_MENU_DAT_ADDR, team);
    t2_guest_sprintf(name, T2_STR_MAP_NAME_ADDR, digit(team));
    t2m_select_materials(name, 3);
    char container[16], room[16];
    current_container(container);
    t2_guest_string(name, room, sizeof room);
    // The cast matters: toupper is undefined for negative values other than EOF, and a plain char
    // may be negative.
    for (char *c = room; *c; c++) *c = (char)std::toupper((unsigned char)*c);
    t2m_room_load(container, room);
    // One shadow object, registered under the same name once for each car, so that every car has
    // an entry of its own.
    for (int k = 0; k < T2_MENU_TEAM_CARS; k++) t2_obj_register_or_fail(T2_STR_ASHADOW_ADDR, entry(T2_MOBJ_SHADOWS_ADDR, k));
    t2m_load_palette(name);
    // A second copy of the room's colours, because any later t2m_load_palette or load_picture
    // overwrites the menu's palette.
    t2_guest_copy(T2_ROOM_PALETTE_ADDR, T2_MENU_PALETTE_ADDR, T2_PALETTE_SIZE);
}

// The five cars of a team into an object list; a full table leaves the
// menu (by `or_fail`, else with the error word 0).
void load_team_cars(GuestAddr frame, int32_t team, GuestAddr list, bool or_fail) {
    const GuestAddr name = frame + kName, path = frame + kPath;
    select_team_container(path, T2_STR_CARS_DAT_ADDR, team);
    // Names count from 1 and entries from 0: the name with '1' goes to entry 0. One character
    // holds the number, so this works up to nine cars.
    for (int k = 1; k <= T2_MENU_TEAM_CARS; k++) {
        t2_guest_sprintf(name, T2_STR_AUTO_ADDR, (char)('0' + k));
        t2m_select_materials(name, 9);
        if (or_fail) {
            t2_obj_register_or_fail(name, entry(list, k - 1));
        } else if (t2_obj_register(name, entry(list, k - 1)) != 0) {
            fail_exit(0);
        }
    }
}

void select_environment(GuestAddr frame, int32_t team) {
    const GuestAddr path = frame + kPath;
    select_team_container(path, T2_STR_ENVM_DAT_ADDR, team);
    t2m_select_materials(T2_STR_ENV_ADDR, T2M_MLB_ENVIRONMENT);
}

// Fills three object lists from one container: each logo goes into two of them, and the letter
// object is registered again for each letter. Any entry that finds no room ends the menu.
void load_logos(GuestAddr frame) {
    const GuestAddr name = frame + kName, path = frame + kPath;
    select_one_container(path, T2_STR_LOGO_DAT_ADDR);
    t2m_select_materials(T2_STR_LOGO_ADDR, 1);
    for (int k = 1; k <= T2_MENU_LOGOS; k++) {
        t2_guest_sprintf(name, T2_STR_LOGO_NAME_ADDR, (char)('0' + k));
        t2_obj_register_or_fail(name, entry(T2_MOBJ_LOGOS_ADDR, k - 1));
        t2_obj_register_or_fail(name, entry(T2_MOBJ_LOGOS2_ADDR, k - 1));
    }
    for (int k = 0; k < T2_MENU_LETTERS; k++) {
        // A full table is reported here with its own error word, while load_team_cars without
        // or_fail passes 0.
        if (t2_obj_register(T2_STR_ALETTER_ADDR, entry(T2_MOBJ_LETTERS_ADDR, k)) != 0) {
            std::fprintf(stderr, "menu: the game's error %d\n", T2_OBJECT_TABLE_FULL);
            fail_exit(T2_OBJECT_TABLE_FULL);
        }
    }
    t2m_load_palette(T2_STR_LOGO_ADDR);
}

// The seven maps or plates, one per menu position.
void load_by_position(GuestAddr frame, GuestAddr container_format, GuestAddr library, GuestAddr name_format,
                      GuestAddr list) {
    const GuestAddr name = frame + kName, path = frame + kPath;
    select_one_container(path, container_format);
    t2m_select_materials(library, 1);
    // The entry follows the menu position and the name follows the track: if the order word at
    // position 2 holds 4, entry 2 gets the object whose name has the digit '5'. A change of the
    // track order after loading does not move the entries.
    for (int k = 0; k < T2_MENU_TRACKS; k++) {
        t2_guest_sprintf(name, name_format, digit(t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)k)));
        t2_obj_register_or_fail(name, entry(list, k));
    }
    t2m_load_palette(library);
}

void load_sounds(GuestAddr frame) {
    const GuestAddr path = frame + kPath;
    t2_guest_sprintf(path, T2_STR_SOUND_DIR_ADDR, T2_FOLDER_TEXT_ADDR);
    char container[16], member[16];
    t2_guest_name_to_container(path, container);
    t2_guest_string(T2_STR_MENU_ADDR, member, sizeof member);
    for (char *c = member; *c; c++) *c = (char)std::toupper((unsigned char)*c);
    char bank[64];
    std::snprintf(bank, sizeof bank, "build/dec/%s/%s.DTR", container, member);
    // What the sound code remembers of the old bank is dropped before the mixer's effects are
    // cleared and the new list is loaded.
    t2_snd_forget_effects();
    t2_snd_forget_voices();
    if (snd_is_open())
        snd_clear_effects();
    else
        snd_init("build/dec/SOUND", "build/dec/SOUND/none");
    t2_snd_load_list(bank);
    // With GV_NOSOUND set the samples are loaded but the flag stays 0; t2m_menu_sound_on then
    // plays nothing and the release does not clear the effects.
    g_res.bank_loaded = env_get("GV_NOSOUND") ? 0 : 1;
    if (env_get("GV_T2SNDGAIN")) t2_snd_set_gain((float)snd_switch_number("GV_T2SNDGAIN", T2_SND_DEFAULT_GAIN));
    if (env_get("GV_T2MLOG")) {
        int with_effect = 0;
        // A comparison counts as 0 or 1, so the sum is the number of samples that have an effect.
        for (int n = 0; n < T2_SND_SAMPLES; n++) with_effect += t2_snd_sample(n)->effect >= 0;
        std::printf("menu: sounds %s: %d samples\n", bank, with_effect);
    }
}

// The menu's texts; a list shorter than the pages' lines (a damaged file)
// is said: the texts past its end are not drawn.
void load_texts() {
    if (!t2_load_string_list(T2_STR_STRINGS_ADDR, T2_STRINGS_TABLE_ADDR, T2_STRINGS_TABLE_WORDS)) return;
    // The words before the first -1 are counted, and the search stops at the end of the table if
    // there is none.
    uint32_t lines = 0;
    while (lines < T2_STRINGS_TABLE_WORDS && t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * lines) != -1) lines++;
    if (lines < T2_STRINGS_LINES_SHOWN)
        std::fprintf(stderr,
                     "menu: build/dec/LOCAL/STRINGS.TXT holds %u lines of text (its '*' lines apart), fewer than "
                     "the %u the menu's pages show; the texts past them are not drawn\n",
                     lines, T2_STRINGS_LINES_SHOWN);
}

// The caller has set the code's flag already. A code with no case here does nothing.
void load_code(int code, GuestAddr frame) {
    switch (code) {
    case T2M_RES_FONT: load_font(frame); break;
    case T2M_RES_SPRITES: load_sprites(frame); break;
    case T2M_RES_TEXTS: load_texts(); break;
    case T2M_RES_PICTURE: load_picture(frame); break;
    case T2M_RES_ROOM: load_room(frame); break;
    case T2M_RES_CARS:
        load_team_cars(frame, choice(T2CHOICE_TEAM), T2_MOBJ_CARS_ADDR, true);
        select_environment(frame, choice(T2CHOICE_TEAM));
        break;
    case T2M_RES_LOGOS: load_logos(frame); break;
    case T2M_RES_CLIP: {
        // The drawing area is 640 by 400 in high resolution and 320 by 200 otherwise, and both
        // clip rectangles cover all of it.
        const int w = t2m_is_high_res() ? 640 : 320, h = t2m_is_high_res() ? 400 : 200;
        t2m_set_clip_rect(0, 0, 0, w, h);
        t2m_set_clip_rect(1, 0, 0, w, h);
        break;
    }
    case T2M_RES_MAPS:
        load_by_position(frame, T2_STR_MAPS_DAT_ADDR, T2_STR_MAPS_ADDR, T2_STR_AMAP_ADDR, T2_MOBJ_MAPS_ADDR);
        break;
    case T2M_RES_PLATES:
        load_by_position(frame, T2_STR_PLATES_DAT_ADDR, T2_STR_PLATES_ADDR, T2_STR_PLATE_NAME_ADDR,
                         T2_MOBJ_PLATES_ADDR);
        break;
    case T2M_RES_BOTH_CARS:
        load_team_cars(frame, choice(T2CHOICE_TEAM), T2_MOBJ_CARS_ADDR, false);
        load_team_cars(frame, choice(T2CHOICE_TEAM2), T2_MOBJ_CARS2_ADDR, false);
        // Only the first team's environment is used for both sets of cars; release_code forgets
        // the same one.
        select_environment(frame, choice(T2CHOICE_TEAM));
        break;
    case T2M_RES_SOUNDS: load_sounds(frame); break;
    default: break;
    }
}

// Unlists and lets go of n objects of an object list.
void release_objects(GuestAddr list, int n) {
    // The order matters: t2m_obj_release leaves an object alone as long as its draw slot is not
    // -1, so it must come off the draw list first.
    for (int k = 0; k < n; k++) {
        t2m_obj_unlist(entry(list, k));
        t2m_obj_release(entry(list, k));
    }
}

void forget_library(GuestAddr library) {
    // The library is looked up under the current container, so the caller selects the one it was
    // loaded from beforehand.
    char container[16], name[32];
    current_container(container);
    t2_guest_string(library, name, sizeof name);
    t2m_mlb_forget(container, name);
}

// Undoes load_team_cars by building the same names again: for each car first its material library,
// then its object.
void release_team_cars(GuestAddr frame, int32_t team, GuestAddr list) {
    const GuestAddr name = frame + kName, path = frame + kPath;
    select_team_container(path, T2_STR_CARS_DAT_ADDR, team);
    for (int k = 1; k <= T2_MENU_TEAM_CARS; k++) {
        t2_guest_sprintf(name, T2_STR_AUTO_ADDR, (char)('0' + k));
        forget_library(name);
        t2m_obj_unlist(entry(list, k - 1));
        t2m_obj_release(entry(list, k - 1));
    }
}

void release_environment(GuestAddr frame, int32_t team) {
    select_team_container(frame + kPath, T2_STR_ENVM_DAT_ADDR, team);
    forget_library(T2_STR_ENV_ADDR);
}

void release_by_position(GuestAddr frame, GuestAddr container_format, GuestAddr library, GuestAddr list) {
    select_one_container(frame + kPath, container_format);
    forget_library(library);
    release_objects(list, T2_MENU_TRACKS);
}

// The teams are read again from the choice record, so the record must still hold the teams that
// were loaded; otherwise the container of another team is selected and the wrong libraries are
// asked for.
void release_code(int code, GuestAddr frame) {
    switch (code) {
    case T2M_RES_FONT: t2m_release_font(); break;
    case T2M_RES_SPRITES: t2m_release_sprites(); break;
    case T2M_RES_PICTURE: t2m_picture_release(t2_rd_u32(T2_MENU_PICTURE_WORD)); break;
    case T2M_RES_ROOM: {
        const int32_t team = choice(T2CHOICE_TEAM);
        select_team_container(frame + kPath, T2_STR_MENU_DAT_ADDR, team);
        release_objects(T2_MOBJ_SHADOWS_ADDR, T2_MENU_TEAM_CARS);
        char container[16], room[16];
        current_container(container);
        std::snprintf(room, sizeof room, "MAP%c", digit(team));
        t2m_mlb_forget(container, room);
        t2m_room_drop();
        break;
    }
    case T2M_RES_CARS:
        release_team_cars(frame, choice(T2CHOICE_TEAM), T2_MOBJ_CARS_ADDR);
        release_environment(frame, choice(T2CHOICE_TEAM));
        break;
    case T2M_RES_LOGOS:
        // Unlike the other codes, this one empties the whole object table, also the rows that
        // other codes filled, and leaves their flags standing. List it only where no other loaded
        // objects are still wanted. t2m_load_by_codes releases before it loads, so what the new
        // page registers is not touched.
        t2m_unlist_all();
        t2m_release_all_objects();
        t2m_mlb_clear_current();
        break;
    case T2M_RES_MAPS: release_by_position(frame, T2_STR_MAPS_DAT_ADDR, T2_STR_MAPS_ADDR, T2_MOBJ_MAPS_ADDR); break;
    case T2M_RES_PLATES:
        release_by_position(frame, T2_STR_PLATES_DAT_ADDR, T2_STR_PLATES_ADDR, T2_MOBJ_PLATES_ADDR);
        break;
    case T2M_RES_BOTH_CARS:
        release_team_cars(frame, choice(T2CHOICE_TEAM), T2_MOBJ_CARS_ADDR);
        release_team_cars(frame, choice(T2CHOICE_TEAM2), T2_MOBJ_CARS2_ADDR);
        release_environment(frame, choice(T2CHOICE_TEAM));
        break;
    case T2M_RES_SOUNDS:
        // The slots are stopped first, before the effects they may be playing are cleared, and
        // even when no bank is marked as loaded.
        for (int n = 0; n < T2_SND_SLOTS; n++) t2_snd_slot_stop(n);
        if (g_res.bank_loaded) {
            g_res.bank_loaded = 0;
            t2_snd_forget_effects();
            snd_clear_effects();
            if (env_get("GV_T2MLOG")) std::printf("menu: sounds let go\n");
        }
        break;
    default: break;  // 3 (texts) and 8 (clip rectangles) have nothing to let go
    }
}

// Each code of the list at `codes` up to its -1 (codes outside 1..12 name nothing).
template <typename Each>
void each_code(GuestAddr codes, Each each) {
    // The bound keeps a list without its -1 from being read on through guest memory.
    for (int k = 0; k < kMostCodes; k++) {
        const int32_t code = t2_rd_i32(codes + 4 * (GuestAddr)k);
        if (code == -1) return;
        // A code out of range is passed over without ending the walk, and it never reaches
        // flag_word, where it would address a word outside the flags.
        if (code >= 1 && code <= T2_RESOURCE_CODES) each((int)code);
    }
}

// The address just past a list's -1.
GuestAddr after_list(GuestAddr codes) {
    // For the title's load list, eight words with its -1, this gives the address 32 bytes on,
    // where the second list starts. If no -1 turns up in 64 words, the address after those 64 is
    // returned.
    for (int k = 0; k < kMostCodes; k++)
        if (t2_rd_i32(codes + 4 * (GuestAddr)k) == -1) return codes + 4 * (GuestAddr)(k + 1);
    return codes + 4 * kMostCodes;
}

}  // namespace

// The walks read the lists from guest memory and not from kLists, so this has to run before a page
// is loaded from them.
void t2m_write_resource_lists() {
    for (int k = 0; k < T2_RESOURCE_LIST_WORDS; k++) t2_wr_i32(T2_RESOURCE_LISTS_ADDR + 4 * (GuestAddr)k, kLists[k]);
}

// Takes the address of a page's load list, with the release list right behind it. Codes already
// flagged are skipped. After the title has ended and released 7, 4 and 8, the main room's list 12,
// 1, 2, 3, 5, 8 loads just 5 and 8, because 12, 1, 2 and 3 are still in place.
void t2m_load_by_codes(GuestAddr list) {
    T2ScratchFrame frame(kLoadFrame);
    if (!frame.ok()) return;
    // Released first, so that the pool blocks and object rows of the last page are free for the
    // new one. The 1 says that the address is the release list itself.
    t2m_release_by_codes(after_list(list), 1);
    try {
        each_code(list, [&](int code) {
            if (t2_rd_i32(flag_word(code)) != 0) return;
            // Raised before the load: if load_code throws halfway, the code still counts as
            // loaded, and a later release gives back the part that was taken.
            t2_wr_i32(flag_word(code), 1);
            load_code(code, frame.addr);
        });
    } catch (const T2MenuLeave &) {
        // Leaving because the player quits uses the same exception, so it counts as a failure only
        // without the quit flag. The exception goes on to the caller either way.
        if (!t2_quit_flag()) g_res.failed = 1;
        throw;
    }
    // Reached only when every code has been loaded. The page's words and its clock start from zero
    // here, after the loading, so the time that took is not counted.
    t2_wr_i32(T2_PAGE_WORD_C8_ADDR, 0);
    t2_guest_fill(T2_PAGE_LEAVING_ADDR, T2_PAGE_WORDS_SIZE, 0);
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.02);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.02);
}

// With which 0, list is the page's load list and the third list is released; with any other value,
// list is released as it stands.
void t2m_release_by_codes(GuestAddr list, int which) {
    // This frame is smaller than the loader's: the path starts at byte 128, so 176 bytes leave 48
    // for it.
    T2ScratchFrame frame(kReleaseFrame);
    if (!frame.ok()) return;
    GuestAddr codes = list;
    if (which == 0) {
        // Steps over two lists: for the title these are 8 and 6 words, so the third list, 7, 4, 8,
        // starts at word 14.
        codes = after_list(after_list(list));
        // The end of a page: what a link page reserved goes back too.
        t2m_link_release();
    }
    each_code(codes, [&](int code) {
        // A code that was not loaded, or that has been released before, is skipped, so a list may
        // name more than the page really holds.
        if (t2_rd_i32(flag_word(code)) == 0) return;
        t2_wr_i32(flag_word(code), 0);
        release_code(code, frame.addr);
    });
}

int t2m_resource_loaded(int code) {
    // The range is tested first, so flag_word is not read for a code that has no flag.
    return code >= 1 && code <= T2_RESOURCE_CODES && t2_rd_i32(flag_word(code)) != 0;
}

int t2m_in_pool(GuestAddr a) {
    // Blocks lie behind the pool's header, so an address inside the header does not count, nor
    // does the end address itself. Without a pool the answer is 0.
    return g_t2mem.pool_start && a >= g_t2mem.pool_start + T2_POOL_HEADER && a < g_t2mem.pool_end;
}

// Frees the records without looking at the draw slots, unlike t2m_obj_release, so the draw list
// must be emptied first, as release_code does.
void t2m_release_all_objects() {
    for (int n = 0; n < T2_OBJECT_ROWS; n++) {
        const GuestAddr row = t2_obj_row(n);
        pool_give(t2_get(row, T2OBJ_RECORD_WORD));
        t2_wr_i32(t2_obj_name_area(n), 0);
        t2_set(row, T2OBJ_RECORD_WORD, 0);
        t2_set(row, T2OBJ_PARTS_WORD, 0);
        t2_set(row, T2OBJ_IN_USE, 0);
        t2_set(row, T2OBJ_DRAW_SLOT, -1);
    }
}

// The object's first word is its row number. Once the row is cleared its record is 0, so a second
// release of the same entry stops at the test below and frees nothing twice.
void t2m_obj_release(GuestAddr object) {
    const int32_t n = t2_rd_i32(object);
    // An entry without a valid row, such as -1, is passed over.
    if (n < 0 || n >= T2_OBJECT_ROWS) return;
    const GuestAddr row = t2_obj_row(n);
    const GuestAddr record = t2_get(row, T2OBJ_RECORD_WORD);
    const int32_t slot = t2_get(row, T2OBJ_DRAW_SLOT);
    if (env_get("GV_T2MLOG"))
        std::printf("menu: let go of object %d (record 0x%x, in the list at %d)\n", n, record, slot);
    // A row still in the draw list keeps its record, so that the list does not lead to freed
    // memory.
    if (record == 0 || slot != -1) return;
    pool_give(record);
    t2_wr_u8(t2_obj_name_area(n), 0);
    t2_set(row, T2OBJ_RECORD_WORD, 0);
    t2_set(row, T2OBJ_PARTS_WORD, 0);
    t2_set(row, T2OBJ_IN_USE, 0);
}

// Frees the two blocks but keeps the picture record itself, which can be loaded into again. The
// words are zeroed, so a second call finds nothing to free.
void t2m_picture_release(GuestAddr pic) {
    if (!pic) return;
    pool_give(t2_get(pic, T2PIC_PIXELS_WORD));
    pool_give(t2_get(pic, T2PIC_PALETTE_WORD));
    t2_set(pic, T2PIC_PIXELS_WORD, 0);
    t2_set(pic, T2PIC_PALETTE_WORD, 0);
    t2_guest_fill(t2_addr(pic, T2PIC_HEADER), T2_PICTURE_HEADER_SIZE, 0);
}

void t2m_release_sprites() {
    pool_give(t2_rd_u32(T2_MSPR_HEADERS_WORD));
    pool_give(t2_rd_u32(T2_MSPR_DATA_WORD));
    // With the address words at 0 a second release does nothing, and the count of 0 tells
    // load_sprites that there is nothing to let go.
    for (GuestAddr w : {T2_MSPR_DATA_WORD, T2_MSPR_HEADERS_WORD, T2_MSPR_SIZE_ADDR, T2_MSPR_COUNT_ADDR}) t2_wr_i32(w, 0);
}

void t2m_release_font() {
    pool_give(t2_rd_u32(T2_MFNT_HEADERS_WORD));
    pool_give(t2_rd_u32(T2_MFNT_TABLES_WORD));
    pool_give(t2_rd_u32(T2_MFNT_BITMAP_WORD));
    // One fill from the bitmap word to the end of the size word; it relies on these two being the
    // first and the last of the range.
    t2_guest_fill(T2_MFNT_BITMAP_WORD, T2_MFNT_SIZE_ADDR + 4 - T2_MFNT_BITMAP_WORD, 0);
}

void t2m_select_container(GuestAddr path) {
    // The container is changed only while the menu is live; at other times the current one stays.
    if (!t2_menu_is_live()) return;
    char container[16];
    t2_guest_name_to_container(path, container);
    t2_obj_set_container(container);
    if (env_get("GV_T2MLOG")) {
        char text[256];
        t2_guest_string(path, text, sizeof text);
        std::printf("menu: container %s (%s)\n", container, text);
    }
}

void t2m_select_materials(GuestAddr path, int flags) {
    char name[16], container[16], materials[32];
    t2_guest_name_to_container(path, name);
    // The base name as the guest spells it: the key keeps its case.
    char text[256];
    t2_guest_string(path, text, sizeof text);
    // The base name is what follows the last '/', ':' or '\\', up to its first dot: a path ending
    // in "gfx/Logo1.x" gives "Logo1". It is cut to 15 characters.
    const char *base = text;
    for (const char *c = text; *c; c++)
        if (*c == '/' || *c == ':' || *c == '\\') base = c + 1;
    std::snprintf(name, sizeof name, "%.*s", (int)std::strcspn(base, "."), base);
    current_container(container);
    t2m_mlb_use(container, name, flags);
    std::snprintf(materials, sizeof materials, "%s/%s", container, name);
    t2_obj_set_materials(materials);
    if (env_get("GV_T2MLOG")) std::printf("menu: materials %s of %s\n", name, container);
}

void t2m_load_palette(GuestAddr path) {
    char name[16], container[16];
    t2_guest_name_to_container(path, name);
    current_container(container);
    char file[64];
    std::snprintf(file, sizeof file, "build/dec/%s/%s.COL", container, name);
    // A name that t2_name_is_safe turns down is handled like a file that is not there: a message,
    // and the palette in guest memory stays as it is.
    FILE *f = t2_name_is_safe(name) && t2_name_is_safe(container) ? path_fopen(file, "rb") : nullptr;
    if (!f) {
        std::fprintf(stderr, "menu: no %s\n", file);
        return;
    }
    uint8_t pal[T2_PALETTE_SIZE];
    const size_t n = std::fread(pal, 1, sizeof pal, f);
    std::fclose(f);
    if (n < sizeof pal)
        std::fprintf(stderr, "menu: %s is cut short (%zu of %zu bytes); the rest of the palette stays as it was\n", file,
                     n, sizeof pal);
    t2_guest_write(T2_MENU_PALETTE_ADDR, pal, (uint32_t)n);
}

// Gives the blocks back but leaves their addresses in the words. t2_clear_block_lists has to zero
// these before the lists are released again, or the same addresses would be freed twice.
void t2m_release_block_lists() {
    for (int k = 0; k < T2_BLOCK_LIST_WORDS; k++) pool_give(t2_rd_u32(T2_BLOCK_LISTS_ADDR + 4 * (GuestAddr)k));
}

void t2_clear_block_lists() { t2_guest_fill(T2_BLOCK_LISTS_ADDR, 4 * T2_BLOCK_LIST_WORDS, 0); }

void t2m_menu_sound(int k, int rate, int restart) { t2m_menu_sound_on(0, k, rate, restart); }

void t2m_menu_sound_on(int slot, int k, int rate, int restart) {
    const T2SoundSample *s = t2_snd_sample(k);
    // No sound is started without a loaded bank, for a number that has no sample, or for a sample
    // without an effect.
    if (!g_res.bank_loaded || !s || s->effect < 0) return;
    // Sample first and slot second here, the reverse of this method's own parameters.
    t2_snd_slot_start(k, slot, rate, 0, restart);
}

int t2m_sound_bank_loaded() { return g_res.bank_loaded; }

// The flag is needed beside the error word, because fail_exit(0) ends the menu with an error word
// of 0.
int t2m_menu_failed() { return g_res.failed || t2_error_word() != 0; }

// Resets the host's two flags only; the resource flags in guest memory and the mixer's effects are
// left as they are.
void t2m_resources_reset_run() { g_res = T2mResourcesRun{}; }
