#pragma once
// The main of every benchmark program: a system root of its own (so a run
// neither sees nor leaves devices, keys or logs elsewhere) and the time
// scale the benchmark is meant for unless QM_TIME_SCALE says otherwise.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/base/Clock.h"

namespace qm::bench {

inline int RunInOwnRoot(int argc, char** argv, const char* defaultScale,
                        const std::function<void()>& beforeCleanUp = {}) {
    char root[] = "/tmp/qm-bench-XXXXXX";
    if (!mkdtemp(root)) return 1;
    setenv("QM_SYSTEM_ROOT", root, 1);
    if (!getenv("QM_TIME_SCALE")) setenv("QM_TIME_SCALE", defaultScale, 1);
    qm::clock::SetScale(std::atof(getenv("QM_TIME_SCALE")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeCleanUp) beforeCleanUp();
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return 0;
}

}  // namespace qm::bench
