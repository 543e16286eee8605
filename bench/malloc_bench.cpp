// Allocation and release through the program's operators: the small-block
// path that UI and list code use many times a frame, and the large path.
#include <benchmark/benchmark.h>

#include <vector>

static void SmallBlocks(benchmark::State& state) {
    std::vector<void*> blocks(1000);
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = ::operator new(8 + i % 50);
        for (void* b : blocks) ::operator delete(b);
    }
}
BENCHMARK(SmallBlocks);

static void LargeBlocks(benchmark::State& state) {
    for (auto _ : state) ::operator delete(::operator new(4096));
}
BENCHMARK(LargeBlocks);

// A large block released while many small-block pages exist: the release
// walks the page index, whose groups are runs of pages carved one after
// another.
static void LargeBlocksAmongPages(benchmark::State& state) {
    std::vector<void*> small(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < small.size(); ++i) small[i] = ::operator new(16 + i % 40);
    for (auto _ : state) ::operator delete(::operator new(4096));
    for (void* b : small) ::operator delete(b);
}
BENCHMARK(LargeBlocksAmongPages)->Arg(1000)->Arg(20000);
