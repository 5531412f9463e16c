// The thumbnail worker's queue: handing out every request of a long queue, the shown ones
// first, costs time linear in its length (BigO reports the fit).
#include <benchmark/benchmark.h>

#include <QObject>

#include "brasken/CRVThumbChannel.h"

namespace {

void BM_DrainThumbQueue(benchmark::State& state) {
    const int n = int(state.range(0));
    QObject receiver;
    CRVThumbChannel channel(&receiver);
    std::vector<CRVThumbRequest> requests(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        requests[size_t(i)].requestNo = uint64_t(i) + 1;
        requests[size_t(i)].index = i;
    }
    for (auto _ : state) {
        channel.SetRequests(requests);
        // A view in the middle of the document, as after a jump.
        channel.SetShowThumb(n / 2, n / 2 + 11);
        CRVThumbRequest r;
        int taken = 0;
        while (channel.TryRequest(r)) ++taken;
        benchmark::DoNotOptimize(taken);
        state.PauseTiming();
        channel.Clear();
        channel.TakeResults();
        // Taken requests stay busy until answered; answer them so the next round starts clean.
        for (int i = 0; i < n; ++i) channel.Post(std::make_unique<CRVThumbItem>(uint64_t(i) + 1, i + 1, QImage()));
        channel.TakeResults();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DrainThumbQueue)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN);

} // namespace
