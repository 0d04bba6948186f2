// The league's 3D scene page.
#include "sequel/menu/page_league_scene.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "audio/cdstream.h"
#include "platform/arith.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/keyframes.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"

namespace {

// Plays a keyframed 3D scene and then chooses the page that follows. The set-up reads the name
// list first, because each object node read from the node file needs a row of it to find and
// register its object. Camera nodes are chained into one path, and every frame the scene time t,
// from 0 to 1, places the camera and the objects before the scene is drawn. The end of the path or
// Enter starts a fade, after which end_page frees what was loaded. Nodes, object words, counts and
// page words are shared through fixed guest addresses.
constexpr int kFinalScene = 4;
constexpr int kRowsKept = T2_SCENE_NAME_ROWS - 1;  // the last row holds the end mark
// The scratch frames: set-up (the node record at +8, the node file's block
// at +0x70, paths after it) and the name list's (its file block, a word).
constexpr uint32_t kSetupFrame = 480, kRecord = 8, kNodeFile = 0x70, kSetupPaths = 0x120;
constexpr uint32_t kNamesFrame = 464, kWord = T2_FILE_BLOCK_SIZE;
// Three vectors of three words each, 16 bytes apart: the angles, the eye and the look-at point.
constexpr uint32_t kViewFrame = 160, kAngles = 0, kEye = 16, kLook = 32;
// Words of the set-up's path area: a container path, then a member name.
constexpr uint32_t kPath = 0, kName = 96;

// An open guest file, closed however the page leaves.
struct OpenGuestFile {
    // The control block belongs to the caller and must outlive this object. The callers declare
    // their scratch frame first, so it is released after the file is closed.
    GuestAddr ctl;
    bool open;
    OpenGuestFile(GuestAddr c, GuestAddr path, GuestAddr name) : ctl(c), open(t2_file_open(c, path, name) == 0) {
        if (!open) std::fprintf(stderr, "menu: a file could not be read (record 0x%x)\n", ctl);
    }
    ~OpenGuestFile() { close(); }
    // Clearing open makes a second call harmless: the page closes the node file itself and the
    // destructor then runs as well.
    void close() {
        if (open) t2_file_close(ctl);
        open = false;
    }
    // A copy would close the same control block a second time.
    OpenGuestFile(const OpenGuestFile &) = delete;
    OpenGuestFile &operator=(const OpenGuestFile &) = delete;
};

int32_t team() {
    // The team names a record of four: a word of a damaged file names the first.
    const int32_t t = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM);
    // An index outside 0..3 would reach past the four team records and give a wrong file digit.
    return t >= 0 && t < 4 ? t : 0;
}
GuestAddr team_record() { return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)team(); }
int32_t league() { return t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE); }
void set_league(int32_t l) { t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE, l); }
float step() { return (float)t2_rd_f32(T2_STEP_SMOOTH_ADDR); }
// Each object has two words: its object number, and at +4 the block number that a model block
// search leaves there.
GuestAddr object_word(int c) { return T2_SCENE_OBJECT_WORDS_ADDR + 8 * (GuestAddr)c; }
GuestAddr name_row(GuestAddr names, int r) { return names + T2_SCENE_NAME_SIZE * (GuestAddr)r; }

std::string folder_text() {
    char folder[64];
    t2_guest_string(T2_SCENE_FOLDER_TEXT_ADDR, folder, sizeof folder);
    return folder;
}

// "<folder>\anims\<kind>" with the two characters, as a guest path at `at`.
// A second character of 0 leaves it out.
void anims_path(GuestAddr at, const char *kind, char a, char b) {
    char path[96];
    // With b as 0 the string ends after a, so one format serves both forms: '2' and '1' after
    // "team" give "team21.dat", and '1' alone after "scene03" gives "scene031.dat".
    const char tail[3] = {a, b, 0};
    std::snprintf(path, sizeof path, "%s\\anims\\%s%s.dat", folder_text().c_str(), kind, tail);
    // The path may fill 96 bytes with its end, exactly the room between kPath and kName.
    t2_guest_put_string(at, path, sizeof path);
}

// "scene%02d%c" with the scene's number and '1'.
void scene_path(GuestAddr at, int scene) {
    char kind[16];
    std::snprintf(kind, sizeof kind, "scene%02d", scene);
    anims_path(at, kind, '1', 0);
}

void select_guest_text(GuestAddr at, const char *text, int flags) {
    // The text takes up to 32 bytes at the address, so the caller must own that much there.
    t2_guest_put_string(at, text, 32);
    t2m_select_materials(at, flags);
}

// A guest text's decimal number (the file's words), 0 when it has none.
double word_number(GuestAddr word) {
    char text[T2_FILE_LINE_MAX];
    t2_guest_string(word, text, sizeof text);
    return std::strtod(text, nullptr);
}

int32_t source_of(char letter) {
    switch (letter) {
    case 'C': case 'c': return T2SCENE_FROM_CAR;
    case 'T': case 't': return T2SCENE_FROM_TEAM;
    case 'N': case 'n': return T2SCENE_FROM_SCENE;
    default: return 0;
    }
}

// The first row whose first name contains the node's name, or 0.
GuestAddr row_for(GuestAddr names, GuestAddr record) {
    if (!names) return 0;
    char node[T2ANODE_NAME_SIZE];
    t2_guest_string(t2_addr(record, T2ANODE_NAME), node, sizeof node);
    // The search stops at the end mark or after the rows that can hold names, whichever comes
    // first.
    for (int r = 0; r < kRowsKept; r++) {
        const GuestAddr row = name_row(names, r);
        if (t2_get(row, T2SNAME_NUMBER) == -1) break;
        char first[T2_SCENE_NAME_TEXT];
        t2_guest_string(t2_addr(row, T2SNAME_FIRST), first, sizeof first);
        // This is a substring test, so row order matters: a node "car1" takes a row "car10" if
        // that row comes before "car1". An empty node name matches the first row.
        if (std::strstr(first, node)) return row;
    }
    return 0;
}

// Registers the object of a row into object word c from where the row says.
void register_object(GuestAddr row, int c, int scene, GuestAddr paths) {
    const GuestAddr path = paths + kPath, name = paths + kName, second = t2_addr(row, T2SNAME_SECOND);
    const int32_t from = t2_get(row, T2SNAME_SOURCE);
    // Team 0 becomes the character '1', as the team files count from 1.
    const char t = (char)('1' + team());
    if (from == T2SCENE_FROM_TEAM) {
        anims_path(path, "team", t, '1');
        t2m_select_container(path);
        select_guest_text(name, "team", 1);
    } else if (from == T2SCENE_FROM_SCENE) {
        scene_path(path, scene);
        t2m_select_container(path);
        char map[16];
        std::snprintf(map, sizeof map, "map%02d", scene);
        select_guest_text(name, map, 1);
    } else if (from == T2SCENE_FROM_CAR) {
        anims_path(path, "sccar", t, '1');
        t2m_select_container(path);
        // The fifth character of the row's second name is replaced by the car's digit, car 2
        // giving '3'. It has to happen before the materials are selected and the object
        // registered, as both use that name.
        t2_wr_u8(second + 4, (uint8_t)('1' + ((uint32_t)t2_get(team_record(), T2TEAM_CAR) & 0xFF)));
        t2m_select_materials(second, 1);
    } else {
        // Nothing is registered: the object word names no object, so the
        // frame moves nothing for this node.
        t2_wr_i32(object_word(c), -1);
        return;
    }
    // Every source gets here with its container and materials already selected; only then is the
    // object registered by its second name and its number put in word c.
    t2_obj_register_or_fail(second, object_word(c));
}

// The row's object record, 0 when its word names none.
GuestAddr object_record(int c) {
    // The word can be -1 for a node without an object, so it is checked before it is used as a row
    // number.
    const int32_t n = t2_rd_i32(object_word(c));
    return n >= 0 && n < T2_OBJECT_ROWS ? t2_obj_record(n) : 0;
}

void write_angles(GuestAddr record, GuestAddr node) {
    // The node's second and third components change places: node angle 2 goes to record angle 1
    // and node angle 1 to record angle 2. Positions are swapped the same way.
    t2_set(record, T2OBJREC_ANGLES, 0, t2_angle_2048(t2_get(node, T2ANODE_ANGLES, 0)));
    t2_set(record, T2OBJREC_ANGLES, 1, t2_angle_2048(t2_get(node, T2ANODE_ANGLES, 2)));
    t2_set(record, T2OBJREC_ANGLES, 2, t2_angle_2048(t2_get(node, T2ANODE_ANGLES, 1)));
}

void position_from(GuestAddr record, double x, double height, double z) {
    t2_set(record, T2OBJREC_X, f2i(x));
    t2_set(record, T2OBJREC_HEIGHT, f2i(height));
    t2_set(record, T2OBJREC_Z, f2i(z));
}

// The final scene's wheels: the part angle of each wheel's first block
// turns, its second stays 0.  Only a model whose block names are known has
// wheels to turn, and only parts its record holds are written.
void spin_wheels(int c) {
    const int32_t n = t2_rd_i32(object_word(c));
    if (n < 0 || n >= T2_OBJECT_ROWS || !t2_obj_record(n)) return;
    const T2ModelInfo &model = t2_obj_registry()->model[n];
    if (model.block_count <= 0) return;
    // The object's own pair of words serves the searches: the number goes in at +0 and the block
    // found is read from +4.
    const GuestAddr io = object_word(c);
    t2_model_find_block(T2_STR_MV_MAUTO_ADDR, io);
    const GuestAddr parts = t2_get(t2_obj_row(n), T2OBJ_PARTS_WORD);
    const int32_t angle = t2_angle_2048(t2_rd_f32(T2_SCENE_WHEEL_ADDR));
    // The eight names are pairs: 0, 2, 4 and 6 get the turning angle, 1, 3, 5 and 7 get 0.
    for (GuestAddr w = 0; w < 8; w++) {
        t2_model_find_block(T2_MENU_WHEEL_NAMES_ADDR + 4 * w, io);
        const int32_t block = t2_rd_i32(io + 4);
        // A name the model lacks, or a block beyond its count, is skipped so that nothing is
        // written outside the parts.
        if (block < 0 || block >= model.block_count || !parts) continue;
        t2_wr_i32(parts + T2_PART_SIZE * (GuestAddr)block + 8, w % 2 == 0 ? angle : 0);
    }
    // Puts the object number back after the searches, since object_record and the show and hide
    // calls depend on it.
    t2_wr_i32(io, n);
}

void camera(GuestAddr view, float t) {
    // Evaluation starts from the first camera of each table; the later ones are reached through
    // the next links made during set-up.
    const GuestAddr eye = t2g_anim_node_eval(t2_rd_u32(T2_EYE_NODES_ADDR), t);
    const GuestAddr look = t2g_anim_node_eval(t2_rd_u32(T2_LOOK_NODES_ADDR), t);
    // A scene without its camera nodes keeps the view it has.
    if (!eye || !look) return;
    const GuestAddr pos = t2_addr(T2_MENU_VIEW_ADDR, T2VIEW_X);
    // The node's value 2 is the height, so the components are stored in the order 0, 2, 1. The eye
    // goes straight into the view's position.
    for (const auto &[node, at] : {std::pair{eye, pos}, std::pair{look, view + kLook}}) {
        t2_wr_i32(at, f2i(t2_get(node, T2ANODE_VALUE, 0)));
        t2_wr_i32(at + 4, f2i(t2_get(node, T2ANODE_VALUE, 2)));
        t2_wr_i32(at + 8, f2i(t2_get(node, T2ANODE_VALUE, 1)));
    }
    t2_guest_copy(view + kEye, pos, 12);
    t2g_angles_between(view + kAngles, view + kLook, view + kEye);
    // The angles are radians held as floats; the first three words of the view take them as whole
    // steps of 2048 a turn.
    for (GuestAddr k = 0; k < 3; k++)
        t2_wr_i32(T2_MENU_VIEW_ADDR + 4 * k, t2_angle_2048(t2_rd_f32(view + kAngles + 4 * k)));
}

void objects(int scene, int count, float t) {
    for (int c = 0; c < count && c < T2_SCENE_OBJECTS; c++) {
        // The wheel angle moves on once for each object slot, before any slot is skipped, so its
        // speed depends on the object count. With step 0.02 and three objects it turns by 3 x
        // 0.014 = 0.042 of a turn a frame. Moving this out of the loop would change that speed.
        double wheel = t2_rd_f32(T2_SCENE_WHEEL_ADDR) - (double)step() * T2_2PI * 0.7;
        if (wheel < 0.0) wheel += T2_2PI;
        t2_wr_f32(T2_SCENE_WHEEL_ADDR, wheel);
        const GuestAddr node = t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * (GuestAddr)c);
        const GuestAddr record = object_record(c);
        if (!node) continue;
        // The flags can only be read once the node is known to exist. A standing node keeps its
        // first key's position for the whole scene and its wheels do not turn.
        const bool standing = (t2_get(node, T2ANODE_FLAGS) & T2ANODE_STANDING) != 0;
        if (scene == kFinalScene && !standing) spin_wheels(c);
        if (!record) continue;
        if (!standing) {
            // Evaluating writes the position for time t into the node, so it must come before the
            // values and angles are read.
            t2g_anim_node_eval(node, t);
            position_from(record, t2_get(node, T2ANODE_VALUE, 0), t2_get(node, T2ANODE_VALUE, 2),
                          t2_get(node, T2ANODE_VALUE, 1));
        } else {
            position_from(record, t2g_anim_first_value(node, 0), t2g_anim_first_value(node, 2),
                          t2g_anim_first_value(node, 1));
        }
        write_angles(record, node);
    }
}

void end_page() {
    for (int n = 0; n < 32; n++) t2_snd_slot_stop(n);
    t2m_unlist_all();
    t2m_release_all_objects();
    t2m_mlb_clear_current();
    t2m_room_drop();
    t2m_release_block_lists();
    // The name table goes back too: each scene would keep 2400 bytes of
    // the pool otherwise.
    const GuestAddr names = t2_rd_u32(T2_SCENE_NAMES_WORD);
    // Frees only an address that lies in the pool, so a failed allocation's 0 is not handed back.
    if (t2m_in_pool(names)) t2_pool_free(names);
    // The word is cleared so that no later reader follows the freed address.
    t2_wr_u32(T2_SCENE_NAMES_WORD, 0);
    t2m_blank_screen();
    // The default next page, which stays as it is when the link word is set.
    t2m_page_set_next(T2PAGE_LEAGUE_CHOICE);
    if (t2_rd_i32(T2_LINK_WORD_ADDR) != 0) return;
    // After the league 3 scene the final scene follows once: league 4 and car 4 are stored and the
    // page runs again. That run puts the league back to 3 on entry, and with car 4 this test now
    // fails, so the league choice comes next.
    if (league() == 3 && t2_get(team_record(), T2TEAM_CAR) != 4) {
        t2m_page_set_next(T2PAGE_LEAGUE_SCENE);
        set_league(4);
        t2_set(team_record(), T2TEAM_CAR, 4);
    } else if (league() > 3) {
        set_league(3);
    }
}

}  // namespace

int t2m_scene_of_league(int32_t league) {
    // Leagues 0, 1, 2, 3 and 4 play scenes 1, 2, 3, 3 and 4; any other number plays scene 1.
    switch (league) {
    case 1: return 2;
    case 2: case 3: return 3;
    case 4: return kFinalScene;
    default: return 1;
    }
}

int t2m_scene_read_names(GuestAddr file, GuestAddr names) {
    // The file block is in the caller's scratch, so only the rest of the frame is taken here, for
    // the word being read.
    T2ScratchFrame frame(kNamesFrame - T2_FILE_BLOCK_SIZE);
    const GuestAddr word = frame.addr;
    auto next_word = [&](uint32_t cap) { return t2_file_read_line(file, word, 0, cap) == 0; };
    // The list opens with two numbers, length then period. A missing one counts as 0, and a length
    // of 0 makes the page end the scene at its first frame.
    t2_wr_f32(T2_SCENE_LENGTH_ADDR, next_word(T2_FILE_LINE_MAX) ? word_number(word) : 0.0);
    t2_wr_f32(T2_SCENE_PERIOD_ADDR, next_word(T2_FILE_LINE_MAX) ? word_number(word) : 0.0);
    int rows = 0, read = 0;
    bool cut = false, row_cut = false;
    for (;; read++) {
        char first[T2_SCENE_NAME_TEXT], second[T2_SCENE_NAME_TEXT], kind[T2_FILE_LINE_MAX];
        // Each read overwrites the same guest word, so all three words of a row are copied out
        // before the row is stored.
        if (!next_word(T2_SCENE_NAME_TEXT)) break;
        t2_guest_string(word, first, sizeof first);
        // Set while a row is only partly read and cleared after its third word, so a file that
        // ends between two rows is not reported as cut short.
        row_cut = true;
        if (!next_word(T2_SCENE_NAME_TEXT)) break;
        t2_guest_string(word, second, sizeof second);
        if (!next_word(T2_FILE_LINE_MAX)) break;
        t2_guest_string(word, kind, sizeof kind);
        row_cut = false;
        // Rows beyond the table are still read to the end, so the count and the check for a cut
        // row cover the whole file.
        if (rows >= kRowsKept || !names) {
            cut = cut || names;
            continue;
        }
        const GuestAddr row = name_row(names, rows++);
        t2_guest_fill(row, T2_SCENE_NAME_SIZE, 0);
        t2_guest_put_string(t2_addr(row, T2SNAME_FIRST), first, T2_SCENE_NAME_TEXT);
        t2_guest_put_string(t2_addr(row, T2SNAME_SECOND), second, T2_SCENE_NAME_TEXT);
        // The third word is a letter followed by a number: "C12" gives a car source and number 12.
        // An empty word is parsed from its start, not from beyond its end. A number of -1 would
        // read as the end mark.
        t2_set(row, T2SNAME_NUMBER, (int32_t)std::strtol(kind + (kind[0] ? 1 : 0), nullptr, 10));
        t2_set(row, T2SNAME_SOURCE, source_of(kind[0]));
    }
    if (cut) std::fprintf(stderr, "tarvok 2: the scene names more than %d objects; the rest are left out\n", kRowsKept);
    if (row_cut)
        std::fprintf(stderr, "menu: %s is cut short in its row %d (not three words); it is left out\n",
                     t2_file_name(file), read + 1);
    else if (read == 0)
        std::fprintf(stderr, "menu: %s names no object of its scene\n", t2_file_name(file));
    // rows is at most kRowsKept, so the mark always fits in the row held back for it.
    if (names) t2_set(name_row(names, rows), T2SNAME_NUMBER, -1);
    return rows;
}

void t2m_scene_load_nodes(GuestAddr file, GuestAddr record, GuestAddr scratch, int scene) {
    const GuestAddr names = t2_rd_u32(T2_SCENE_NAMES_WORD);
    int c = 0, e = 0, nodes = 0, got = 0;
    // A record is read first, and its keys are then loaded or skipped, so each path must leave the
    // file at the next record. A short read ends the loop, and t2g_anim_nodes_end is given its
    // size.
    for (; (got = t2_file_read(file, record, (int)T2_ANIM_NODE_SIZE)) == (int)T2_ANIM_NODE_SIZE; nodes++) {
        const int32_t kind = t2_get(record, T2ANODE_FLAGS) & T2ANODE_KIND_MASK;
        if (kind == T2ANODE_EYE || kind == T2ANODE_LOOK) {
            const int32_t number = t2g_anim_node_number(record);
            if (number < 1 || number > T2_SCENE_CAMERAS) {
                std::fprintf(stderr, "tarvok 2: the scene's camera %d is not one of 1..%d; it is left out\n", number,
                             T2_SCENE_CAMERAS);
                t2g_anim_skip(file);
                continue;
            }
            // Cameras are numbered from 1 and the tables from 0, so camera 1 uses slot 0.
            const GuestAddr i = (GuestAddr)(number - 1);
            if (kind == T2ANODE_EYE) {
                // A slot has one word in the node table and three words each in the channel and
                // key tables, hence the strides of 4 and 12.
                t2g_anim_load(T2_EYE_NODES_ADDR + 4 * i, T2_EYE_CHANNELS_ADDR + 12 * i, T2_EYE_KEYS_ADDR + 12 * i,
                              record, file);
                e++;
            } else {
                t2g_anim_load(T2_LOOK_NODES_ADDR + 4 * i, T2_LOOK_CHANNELS_ADDR + 12 * i,
                              T2_LOOK_KEYS_ADDR + 12 * i, record, file);
            }
        } else if (kind == T2ANODE_OBJECT) {
            // Without a name list (its file missing) the scene has no objects.
            if (!names || t2_get(names, T2SNAME_NUMBER) == -1) {
                // The keys are skipped even though the node is not used; otherwise the next read
                // would take them for a record.
                t2g_anim_skip(file);
                continue;
            }
            const GuestAddr row = row_for(names, record);
            if (!row) {
                // Which file is at fault, before the game's own words.
                char node[T2ANODE_NAME_SIZE];
                t2_guest_string(t2_addr(record, T2ANODE_NAME), node, sizeof node);
                std::string names_file = t2_file_name(file);
                // Keeps the folder part of the node file's name. Without a slash rfind gives npos,
                // and npos + 1 is 0, so only the bare file name remains.
                names_file = names_file.substr(0, names_file.rfind('/') + 1) + "SPLINES.TXT";
                std::fprintf(stderr, "menu: the object \"%s\" of %s is named in no row of %s\n", node,
                             t2_file_name(file), names_file.c_str());
                std::fprintf(stderr, "menu: the game stopped (0x30e75)\n");
                t2_set_error_word(1);
                t2_menu_exit();
                return;
            }
            if (c >= T2_SCENE_OBJECTS) {
                std::fprintf(stderr, "tarvok 2: the scene has more than %d objects; the rest are left out\n",
                             T2_SCENE_OBJECTS);
                t2g_anim_skip(file);
                continue;
            }
            const GuestAddr k = (GuestAddr)c;
            t2g_anim_load(T2_OBJ_NODES_ADDR + 4 * k, T2_OBJ_CHANNELS_ADDR + 12 * k, T2_OBJ_KEYS_ADDR + 12 * k,
                          record, file);
            // The node and its object share index c. A row that registers nothing still uses up
            // its index, with -1 in the word, so the tables stay in step.
            register_object(row, c, scene, scratch);
            c++;
        }
    }
    t2g_anim_nodes_end(file, nodes, got);
    t2_wr_i32(T2_SCENE_OBJECT_COUNT_ADDR, c);
    t2_wr_i32(T2_SCENE_EYE_COUNT_ADDR, e);
}

void t2m_page_league_scene() {
    cd_play(0, 0);
    uint8_t pal[T2_PALETTE_SIZE];
    t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
    t2m_set_screen_palette(pal);
    const int w = t2m_is_high_res() ? 640 : 320, h = t2m_is_high_res() ? 400 : 200;
    t2m_set_clip_rect(0, 0, 0, w, h);
    t2m_set_clip_rect(1, 0, 0, w, h);

    // The scene is worked out before the league word is put back to 3, or the final scene could
    // not be chosen.
    const int scene = t2m_scene_of_league(league());
    // The final scene comes with the league word at 4; it goes back to 3 at
    // once, so that choices saved while it plays (a closed window) name a
    // league of the table.
    if (league() > 3) set_league(3);
    {
        T2ScratchFrame frame(kSetupFrame);
        const GuestAddr record = frame.addr + kRecord, pth = frame.addr + kNodeFile;
        const GuestAddr paths = frame.addr + kSetupPaths, path = paths + kPath, name = paths + kName;
        scene_path(path, scene);
        t2m_select_container(path);
        t2_guest_put_string(name, "splines.pth", 32);
        OpenGuestFile nodes(pth, path, name);

        const GuestAddr names = t2_pool_alloc(T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE);
        t2_wr_u32(T2_SCENE_NAMES_WORD, names);
        // An end mark in the first row makes the list valid and empty, in case the names file
        // cannot be opened.
        if (names) t2_set(names, T2SNAME_NUMBER, -1);
        {
            T2ScratchFrame text(T2_FILE_BLOCK_SIZE);
            t2_guest_put_string(name, "splines.txt", 32);
            OpenGuestFile names_file(text.addr, path, name);
            if (names_file.open) {
                t2m_scene_read_names(text.addr, names);
            } else {
                // Without the file the length is 0, which ends the scene at its first frame
                // instead of using values from an earlier scene.
                t2_wr_f32(T2_SCENE_LENGTH_ADDR, 0.0);
                t2_wr_f32(T2_SCENE_PERIOD_ADDR, 0.0);
            }
        }

        char room[16];
        std::snprintf(room, sizeof room, "map%c", (char)('1' + team()));
        t2_guest_put_string(name, room, 32);
        t2m_select_materials(name, 3);
        std::snprintf(room, sizeof room, "MAP%c", (char)('1' + team()));
        char container[16];
        std::snprintf(container, sizeof container, "%s", t2_obj_current_container());
        t2m_room_load(container, room);
        t2m_load_palette(name);
        t2_guest_read(T2_MENU_PALETTE_ADDR, pal, sizeof pal);
        t2m_set_screen_palette(pal);
        t2_clear_block_lists();

        T2ScratchFrame head(4);
        if (nodes.open) {
            // The first four bytes of the node file are read and dropped, so that the records
            // start where t2m_scene_load_nodes expects them.
            t2_file_read(pth, head.addr, 4);
            t2m_scene_load_nodes(pth, record, paths, scene);
        } else {
            t2_wr_i32(T2_SCENE_OBJECT_COUNT_ADDR, 0);
            t2_wr_i32(T2_SCENE_EYE_COUNT_ADDR, 0);
        }
        // Registering objects has overwritten this path and may have selected other containers, so
        // the scene's own is selected again before the environment materials.
        scene_path(path, scene);
        t2m_select_container(path);
        t2m_select_materials(T2_STR_ENV_ADDR, T2M_MLB_ENVIRONMENT);
        nodes.close();
    }
    const int count = t2_rd_i32(T2_SCENE_OBJECT_COUNT_ADDR);
    const int eyes = t2_rd_i32(T2_SCENE_EYE_COUNT_ADDR);
    {
        // The list and hide calls take the address of a number, so this scratch word stands in for
        // each row in turn.
        T2ScratchFrame number(8);
        const int rows = t2_obj_registry()->count;
        for (int r = 0; r < rows && r < T2_OBJECT_ROWS; r++) {
            if (t2_get(t2_obj_row(r), T2OBJ_IN_USE) == 0 || !t2_obj_record(r)) continue;
            t2_wr_i32(number.addr, r);
            t2m_drawlist_add(number.addr);
            if (t2_rd_u8(t2_obj_record(r) + 5) & 0x80) t2m_obj_hide(number.addr);
        }
    }
    // Links each camera to the next: three eyes give 0 to 1 and 1 to 2. It goes by the number of
    // eyes, so it expects cameras numbered from 1 without gaps.
    for (int i = 0; i + 1 < eyes && i + 1 < T2_SCENE_CAMERAS; i++) {
        for (GuestAddr table : {T2_EYE_NODES_ADDR, T2_LOOK_NODES_ADDR}) {
            const GuestAddr node = t2_rd_u32(table + 4 * (GuestAddr)i);
            if (node) t2_set(node, T2ANODE_NEXT, t2_rd_u32(table + 4 * (GuestAddr)(i + 1)));
        }
    }
    // The scene's own objects are shown only after the loop above, which may have hidden some of
    // them.
    for (int c = 0; c < count; c++) {
        t2m_obj_show(object_word(c));
        if (const GuestAddr record = object_record(c)) {
            t2_set(record, T2OBJREC_LOOK_FLAGS, 0);
            t2_set(record, T2OBJREC_LOOK_VALUE, 0);
        }
    }
    t2_wr_f32(T2_SCENE_WHEEL_ADDR, 0.0);
    t2_wr_i32(T2_SCENE_NUMBER_ADDR, scene);
    t2_wr_i32(T2_PAGE_WORD_C8_ADDR, 0);
    // Clears the page words from the leaving word on, before the loop tests for done.
    t2_guest_fill(T2_PAGE_LEAVING_ADDR, T2_PAGE_WORDS_SIZE, 0);
    if (scene != kFinalScene) t2m_menu_sound(14, 0, 1);
    if (t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_MUSIC_OFF) == 0) t2_music_menu();
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.02);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.02);
    float t = 0.0f;

    while (t2m_page_done() == 0.0f) {
        t2_menu_frame_tick();
        {
            T2ScratchFrame view(kViewFrame);
            camera(view.addr, t);
            objects(scene, count, t);
        }
        t2m_set_view(T2_MENU_VIEW_ADDR);
        t2m_draw_scene(1);
        // A length that is not above 0 ends the scene at its first frame.
        const double length = t2_rd_f32(T2_SCENE_LENGTH_ADDR);
        // The length is measured in the units of the step: with step 0.02 and length 10, t grows
        // by 0.002 a frame and the scene lasts about 500 frames. A length not above 0 gives 2,
        // which is past the end.
        const float next = length > 0.0 ? t2_round_f32((double)t + (double)step() / length) : 2.0f;
        // Written as a negated test so that a value that is not a number also ends the scene.
        if (!(next <= 1.0f)) {
            t = 1.0f;
            t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0);
        } else {
            t = next;
            // The fade starts in the last fiftieth of the path, so the scene is still moving as it
            // begins to darken.
            if (t >= 0.98f) t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0);
        }
        t2m_page_present();
        const bool leaving = t2m_page_leaving() != 0.0f;
        // t2m_read_keys stands first so that the keys are read every frame, also while the page is
        // leaving.
        if (t2m_read_keys(1, 0) && !leaving && (t2_rd_u32(T2_MENU_KEY_BITS_ADDR) & T2KEY_ENTER))
            t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0);
        // At step 0.02 the fade grows by 0.04 a frame, so it takes about 25 frames; done is set
        // only once it passes 1.
        if (t2m_page_leaving() != 0.0f) t2m_page_set_fade((float)((double)t2m_page_fade() + 2.0 * step()));
        if (t2m_page_fade() > 1.0f) {
            t2m_page_set_fade(1.0f);
            t2m_page_set_done(1.0f);
        }
        if (const float fade = t2m_page_fade(); fade != 0.0f) {
            // The volume falls with the picture: at step 0.02 it loses 573 a frame. A master
            // volume of 0 is left as it is.
            if (const int32_t master = t2_snd_master(); master != 0) t2_snd_set_master(master - f2i(step() * 28671.0));
            t2_palette_fade_black(fade);
        }
    }
    // Runs after the last frame has been presented, because it releases the objects and room that
    // the loop was drawing.
    end_page();
}
