// The clock's benchmarks, and after them the cost of one identification as a share of one
// read of the stored templates (both from the same run).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Shows the runs as the console does and keeps each benchmark's time per iteration (the
// median when repetitions give one).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Iteration && !medians_.count(name))
                times_[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[name] = times_[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const
    {
        const auto identify = times_.find("BM_Identify1toN"), read = times_.find("BM_ReadTemplates");
        if (identify == times_.end() || read == times_.end() || read->second <= 0)
            return;
        std::printf("identification / reading the templates once: %.3f (%.3f ms / %.3f ms; goal at most 0.25)\n",
                    identify->second / read->second, identify->second, read->second);
    }

private:
    std::map<std::string, double> times_, medians_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
