/*
 * Times two small operations of the common library: multiplying a matrix into an accumulator over
 * and over, and building a QXName from a string to get its atom.
 */
#include <benchmark/benchmark.h>

#include "qxcommon/QXName.h"
#include "qxcommon/QXTransMatrix.h"

using namespace QXCommonNS;

static void BM_MatrixCompose(benchmark::State& state) {
    QXTransMatrix m(1.01f, 0.02f, -0.02f, 0.99f, 3, 4), acc;
    for (auto _ : state) {
        acc.mulRight(m);
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_MatrixCompose);

static void BM_NameLookup(benchmark::State& state) {
    icu::UnicodeString text(u"BaseFont");
    for (auto _ : state) benchmark::DoNotOptimize(QXName(text).getAtom());
}
BENCHMARK(BM_NameLookup);
