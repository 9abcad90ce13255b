// Cost of the per-frame branch selection that the engine and every coach run.
#include <benchmark/benchmark.h>

#include "train/BranchTable.h"

namespace {

// Looking the code up every frame, for a code near the end of the table.
void BM_SelectBranchByCode(benchmark::State& state) {
    BranchFlags flags;
    flags.isFirstRightTurn = flags.isSecondRightTurn = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selectBranch("1R2R3L4L5R", flags));
    }
}
BENCHMARK(BM_SelectBranchByCode);

// With the row looked up once, as a follower can do at start-up.
void BM_SelectBranchByRow(benchmark::State& state) {
    const TurnCodeRow* row = findTurnCode("1R2R3L4L5R");
    BranchFlags flags;
    flags.isFirstRightTurn = flags.isSecondRightTurn = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selectBranch(*row, flags));
    }
}
BENCHMARK(BM_SelectBranchByRow);

} // namespace

BENCHMARK_MAIN();
