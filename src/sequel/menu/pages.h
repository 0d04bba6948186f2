// The sequel menu's page routines, one per page code (guest_map.h's
// T2PAGE_*).  A page takes no arguments: it reads what it needs from guest
// memory, sets the next page code in the page control words and returns
// when its done word is set.
#pragma once

void t2m_page_main_room();
void t2m_page_split_names();
void t2m_page_split_cars();
void t2m_page_arcade_flythrough();
void t2m_page_league_scene();
void t2m_page_link();
void t2m_page_car_choice();
void t2m_page_league_next_race();
void t2m_page_track_choice_3d();
void t2m_page_title();
void t2m_page_arcade_car();
void t2m_page_track_choice_2d();
void t2m_page_settings();
void t2m_page_records();
void t2m_page_league_choice();
void t2m_page_standings();
// The two pages the page loop runs itself.
void t2m_page_league_start();
void t2m_page_setup_view();
