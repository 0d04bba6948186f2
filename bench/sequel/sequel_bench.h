// What the sequel benches share.
#pragma once

struct Scene;

// Winds every ground face of the scene the way the sequel's face test reads
// it (the first game's ground query takes either winding, the sequel's only
// one, so on the first game's faces every sequel question misses).  Each
// mesh once, though pieces share it; call it once per scene.
void bench_wind_for_sequel(Scene *scene);
