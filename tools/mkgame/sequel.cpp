// The sequel's runtime data for the synthetic folder.

#include "mk_sequel.h"
#include "mk_sequel_menu.h"
#include "mk_world.h"

// Makes the sequel's text tables and its V652 images, and puts the tables into the game's folders.
// mk_add_sequel_tables is the entry point for the tables: it fetches the car, dashboard and pace
// texts, has the tracks and race files added, then stores the two line lists of this file as text
// files. In the list of menu strings the position of a line is its meaning, so the order there is
// part of the data. mk_v652_bytes stands apart from that path and only packs the pixels and
// palette it is given.
Bytes mk_v652_bytes(int w, int h, const Bytes &pixels, const Bytes &palette) {
    Bytes b = mk_bytes("V652");
    mk_put_u32(b, 0);
    mk_put_u32(b, (uint32_t)w);
    mk_put_u32(b, (uint32_t)h);
    // The size is taken from the pixel data itself and not from w times h, so the caller has to
    // keep the three in agreement.
    mk_put_u32(b, (uint32_t)pixels.size());
    mk_put_u32(b, 0);
    // The palette block is 768 bytes whatever is passed: a shorter palette is filled up with zeros
    // and a longer one is cut. The pixels therefore start at 24 + 768 = 792.
    for (size_t i = 0; i < 768; i++) b.push_back(i < palette.size() ? palette[i] : 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Lines that begin with '*' take no number, so comments can be added freely, but one string more
// or less shifts each number after it. mk_t2_menu_sprites also asks by number, for example 151 + t
// for the track names (151 ENGLAND to 157 ARIZONA) and 47 and 48 for SAVE and EXIT. To drop a
// text, put "-" in its place. Some texts occur more than once, such as "TIME ATTACK" at 9, 89 and
// 146, so a text alone does not identify a line.
std::vector<std::string> mk_t2_string_lines() {
    // The 3D menu's pages take their lines by number (counted over the lines
    // that are no comment); the plain menu finds its groups by their first
    // lines ("CONDOR", "Standard", "CUSTOMIZE", "CAR CUSTOMIZATION",
    // "A - Dry", ":ROOKIE", "1 LAP", "ENGLAND", "ACCELERATE TO CONTINUE",
    // "CONGRATULATIONS"), the race its team names by "CONDOR".  The values
    // of the options page begin with ':', which the page draws in the
    // label's colour.  "-" stands on the lines no page shows.
    std::vector<std::string> lines = {
        "* texts of the sequel's menus",
        "* 0 the title page's heading, 1..4 the teams",
        "CHOOSE YOUR TEAM", "CONDOR", "ANGELS", "WASP", "ZEUS",
        "* 5 the main room's heading, 6, 7..11 its stations (11 the options page's heading too)",
        "MAIN MENU", "-", "ARCADE", "LEAGUE", "TIME ATTACK", "MULTI-PLAYER", "OPTIONS",
        "* 12 the car choice's heading, 13, 14 the track choice's heading, 15 the prompt",
        "CHOOSE YOUR CAR", "-", "CHOOSE A TRACK", "ACCELERATE TO CONTINUE",
        "* 16..18 the split screen's gearbox",
        "GEARBOX", "AUTOMATIC", "MANUAL",
        "* 19..21 the loading page",
        "LOADING", "RACE RECORD", "LAP RECORD",
        "* 22 the league choice's heading, 23..24 a locked league, 25..32 the leagues' names and lines",
        "* (the league choice writes 23..32 over its cards, 112 wide: ten letters at most)",
        "CHOOSE A LEAGUE", "LOCKED: WIN", "THE LAST",
        "ROOKIE CUP", "FOUR RACES", "CLUB CUP", "FIVE RACES",
        "PRO CUP", "SIX RACES", "MASTER CUP", "SIX TO WIN",
        "* 33..37 the car set-ups, 38..39 the league's options",
        "Standard", "Custom 1", "Custom 2", "Custom 3", "Custom 4",
        "RACE", "CUSTOMIZE",
        "* 40 the set-up page's title, 41..48 its rows",
        "CAR CUSTOMIZATION", "HANDLING", "BRAKES", "TIRE TYPE", "TIRE PRESSURE",
        "FRONT SUSPENSIONS", "REAR SUSPENSIONS", "SAVE", "EXIT",
        "* 49 the league start's heading, 50..53 the question whether to leave the league",
        "LEAGUE TRACKS", "QUIT THE LEAGUE?", "POINTS ARE LOST", "YES", "NO",
        "* 54..55 the track panel's labels, 56..76 three lines a track (tracks 1..7)",
        "CIRCUIT", "WEATHER",
        "1.47 KM", "4 BENDS", "RAIN",
        "1.47 KM", "4 BENDS", "SNOW",
        "1.47 KM", "4 BENDS", "SUN",
        "1.47 KM", "4 BENDS", "HOT",
        "1.47 KM", "4 BENDS", "MIST",
        "1.47 KM", "4 BENDS", "COLD",
        "1.47 KM", "4 BENDS", "DRY",
        "* 77..80 the cars, 81..84 each team's fifth car",
        "SPRINT", "STORM", "VIPER", "BLADE",
        "CONDOR X", "ANGELS X", "WASP X", "ZEUS X",
        "* 85 the standings' heading, 86..88 the tyres, 89..90 the track-choice game's options",
        "STANDINGS", "A - Dry", "B - Wet", "C - Snow", "TIME ATTACK", "FREE RUN",
        "* 91 the name entry's heading, 92..95 the multi-player page, 96, 97 the split screen's wait",
        "ENTER YOUR NAME", "MULTI-PLAYER", "SPLIT SCREEN", "NETWORK", "SERIAL LINK", "-",
        "WAIT FOR PLAYER",
        "* 98..99 the network lobby, 100, 101 the serial link's message, 102..103",
        "NETWORK GAME", "WAITING FOR PLAYERS", "-", "NO SERIAL LINK", "-", "-",
        "* 104..105 a league won, 106..107, 108..109 a league lost, 110..111",
        "CONGRATULATIONS", "YOU'VE WON", "-", "-", "BETTER LUCK", "NEXT TIME !", "-", "-",
        "* 112..120 the options page's labels (its line 1 has its own)",
        "GEARBOX", "DETAIL", "LAPS", "LEVEL", "LINK GAME", "GHOST CAR", "DAMAGE", "MUSIC",
        "RECORDS",
        "* 121..140 the options' values",
        ":AUTOMATIC", ":MANUAL",
        ":LOW", ":MEDIUM", ":HIGH",
        ":1 LAP", ":3 LAPS", ":5 LAPS", ":10 LAPS",
        ":ROOKIE", ":NORMAL", ":PRO",
        ":RACE", ":TAG",
        ":ON", ":OFF",
        ":OFF", ":ON",
        ":ON", ":OFF",
        "* 141..158 the records page: its heading, the kinds, the games, the laps, the tracks, the replay",
        "RECORDS", "RACE TIMES", "BEST LAPS", "SINGLE RACE", "LEAGUE", "TIME ATTACK",
        "1 LAP", "3 LAPS", "5 LAPS", "10 LAPS",
        "ENGLAND", "ICELAND", "ITALY", "MOROCCO", "JAPAN", "CANADA", "ARIZONA",
        "WATCH THE REPLAY",
        "* 159..160 the standings' count of races",
        "RACES COMPLETED:", "RACES TO GO:",
    };
    // The strings run from 0 to 160. Among the option values the on/off pairs differ in order: 135
    // and 139 are ":ON", while 137 is ":OFF", so the pairs cannot be swapped for one another.
    return lines;
}

// No '#' parts the two title lines from the first page, so lines three and four already belong to
// it. That makes three pages of two lines, with no '#' after the last.
std::vector<std::string> mk_t2_attract_lines() {
    // Two lines under the title sprites, then pages between '#' lines.
    return {"TARVOK 2",          "THE RACE GOES ON",       "SEVEN TRACKS ROUND THE WORLD", "BY DAY, BY NIGHT, IN FOG",
            "#",                 "FOUR TEAMS TO DRIVE FOR", "SET UP YOUR CAR YOUR WAY",     "#",
            "WIN THE LEAGUE",    "PRESS A KEY TO PLAY"};
}

void mk_add_sequel_tables(MkGame &g) {
    // For any other game this does nothing, so a caller need not check the game first.
    if (g.game != 2) return;
    // The car and dashboard texts already carry their own CR LF line ends and END_LIST, so they go
    // in as plain bytes.
    g.put("GAME", "CARS.DTR", mk_bytes(mk_t2_cars_dtr_text()));
    g.put("GAME", "CRUSC.DTR", mk_bytes(mk_t2_crusc_dtr_text()));
    g.put("GAME", "MISC.DTR", mk_bytes(mk_t2_misc_dtr_text()));
    mk_add_t2_tracks(g);
    mk_add_t2_race_files(g);
    // These two are lists of lines without line ends, hence mk_txt_bytes in place of mk_bytes.
    g.put("LOCAL", "STRINGS.TXT", mk_txt_bytes(mk_t2_string_lines()));
    g.put("LOCAL", "ATTRACT.TXT", mk_txt_bytes(mk_t2_attract_lines()));
}
