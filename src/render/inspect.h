// Two tools that explain a drawn frame through its object-id buffer: what
// lies under the crosshair, and a text report of every object in a picture.
#pragma once

struct CameraPose;

// Prints what lies under the screen centre (the horizon row), or under the
// pixel "x,y" of GV_INSPECT, to standard output.
void r_inspect_crosshair();
// Writes "<picture name less its last four characters>.txt" beside a saved picture.
void r_picture_report(const char *picture, const CameraPose *pose);
// The report's file name for a picture name.
void r_report_name(const char *picture, char *out, int size);
