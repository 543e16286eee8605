// The benchmark program's main: Google Benchmark's own, except that a
// benchmark that stopped with an error makes the run fail, so that a
// broken benchmark fails the check that runs them all once.
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The reporter the flags ask for, noting the runs that stopped with an error.
class FailingReporter : public benchmark::BenchmarkReporter {
public:
    bool failed = false;

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) failed = failed || run.error_occurred;
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

private:
    benchmark::BenchmarkReporter* shown_ = benchmark::CreateDefaultDisplayReporter();  // the library's own
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FailingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
