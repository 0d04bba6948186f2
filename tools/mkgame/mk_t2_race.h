// Writers of the files a sequel race reads besides its track: the car
// parameters, the models of a view folder (shadow, smoke, sparks,
// obstacles, animated scenery), the HUD's fonts, sprites, cockpit pictures
// and texts, the environment library and the race's sounds.
#pragma once

#include <string>
#include <vector>

#include "mk_hud.h"
#include "mkgame.h"

// One CAR_PARAMS row (team x 5 + car): the words the race reads.
struct MkT2CarParams {
    float top_speed, max_revs;  // km/h; the engine's highest speed
    int top_gear;               // 4: the gearbox has ratios for gears 1..4
    float steering_lock, power, tyre_grip;
    float wheel_grip[4], drive_share[4];  // wheels 0 front left, 1 rear left, 2 front right, 3 rear right
    float cornering, brake_share;
    int spring_rate, rest_length, travel;  // a rate-row index; world units
    int eye_forward, eye_up;               // the driver's view: along the car (-z ahead), up
};
MkT2CarParams mk_t2_car_params(int team, int car);
// GAME/CARS.DTR: CAR_PARAMS, 20 rows of 22 words.
std::string mk_t2_cars_dtr_text();
// GAME/CRUSC.DTR: CRUSCOTTI, one dashboard row per car model (8).
std::string mk_t2_crusc_dtr_text();
// GAME/MISC.DTR: SKILLS (3 levels of 7 pace factors), CD_TRACKS (7),
// DAMAGES (3 floats).
std::string mk_t2_misc_dtr_text();

// A view folder's race models: MISC.MLB, ASHADOW, ASMOKE, A2SMOKE, AZTRI,
// AZ1TRI, the obstacles CONE, TYRES, BARREL and the scenery BALLOON, PLANE.
void mk_add_t2_view_models(MkGame &g, const std::string &view);

// The HUD's sprite sheet (115 sprites) at pixel size `scale`.
std::vector<MkSprite> mk_t2_sprites(int scale);
constexpr int MK_T2_SPRITES = 115;
// LOCAL/GAME.TXT (39 lines and a comment); ATTRACT.TXT is mk_sequel.h's.
std::vector<std::string> mk_t2_game_text_lines();
// GAME1 fonts, sprites and cockpits, LOCAL texts, ENVP%d%d1/ENV.MLB.
void mk_add_t2_race_files(MkGame &g);
