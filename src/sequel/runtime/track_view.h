// What the host's drawing takes from a sequel track: the condition a race
// runs in, the view folder of the track's pictures, what its TRACK_DATA
// numbers give (draw depth, fog colour, see-through colours) and its
// distance table.  The track's rules live here (no night on tracks 5 and 7,
// no distance table on track 7 nor at night on track 4, no backdrop in fog
// nor on track 7); the game driver asks and hands the answers to the
// renderer.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// The condition of a race on `track` (0 day, 1 night, 2 fog): GV_COND when
// 0..2, else day; night turns to day on tracks 5 and 7.
int t2_track_condition(int track);

// The view folder "build/dec/MAP<track><set><night>1": the set GV_T2SET
// names when its MAP<track>.MMP is there (L when it names L or nothing),
// without GV_T2SET H when its MMP is there, else L.
void t2_track_view_folder(int track, int condition, char *out, int size);

// Whether the track has a backdrop picture in the condition.
int t2_track_has_backdrop(int track, int condition);

// What the track's TRACK_DATA row gives the drawing at a detail level and
// in a condition.
struct T2TrackLook {
    int32_t limited;     // the track is drawn only to draw_depth (every detail but 3)
    float draw_depth;    // the first number negated, 0.8 of that below detail 2
    float piece_range;   // pieces within this are drawn: 1.2 x the depth, at least 52000
    int32_t fog_index;   // the fog colour: the fifth number's low byte by day, 0 at night, 19 in fog
    int32_t blend_colour1[3], blend_colour2[3];  // the see-through table's colours (numbers 6..11)
};

// Reads the eleven numbers of the TRACK_DATA section of
// TRACK-FOLDER/MAP<track>DAT.DTR (each after a 'd', over as many lines as
// it takes, '*' lines left out); 0 when the file or eleven numbers are not
// there.
int t2_track_look(const char *track_folder, int track, int detail, int condition, T2TrackLook *out);

// The track's distance table in fog or at night.
struct T2DistanceTable {
    std::vector<uint8_t> bytes;  // R_DISTANCE_TABLE_BYTES
    float near_distance, far_distance;
};

// Reads VIEW-FOLDER/DEPTH<condition>.DPT where the track has one: 1 when it
// was read whole (and GV_NOFADE is not set), else 0, with a note when the
// track has one but it was not taken.
int t2_track_distance_table(const char *view_folder, int track, int condition, T2DistanceTable *out);
