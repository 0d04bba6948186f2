// The whole sequel runtime back to the start of a run: the image and every
// module of the runtime (files, blocks, objects, sounds, tables, counters).
// The run loop reaches it through the program's reset list; tests call it
// in their set-up.
#pragma once

void t2_runtime_reset_all();
