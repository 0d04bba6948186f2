// The sequel physics test's inputs: the bytes as a script file read step by
// step, and as a key plan read and asked for its keys along the run.
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "game/t2_phys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put_home("script.txt", data, size);
    int sum = 0;
    if (FILE *f = std::fopen((fuzz_home() + "/script.txt").c_str(), "r")) {
        int line = 0;
        T2ScriptStep step;
        while (t2_script_next(f, &line, &step) > 0) sum += step.accelerate + step.left + (int)step.dt;
        std::fclose(f);
    }
    const std::string text(data ? (const char *)data : "", size);
    const T2KeyPlan plan = t2_key_plan_parse(text.c_str());
    for (double t : {0.0, 0.5, 3.0, 1e9}) {
        const T2Keys k = t2_keys_of(t2_key_plan_keys(plan, t));
        sum += k.accelerate + k.brake + k.left + k.right;
    }
    volatile int keep = sum;
    (void)keep;
    return 0;
}
