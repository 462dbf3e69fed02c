#pragma once
// What every benchmark program shares: clocks, paired runs of the project's
// arm against its baseline in the same process, and the rows of the table.
//
// A row is one line on standard output, fields separated by tabs:
//   row NAME UNIT PMIN PMED PMAX BMIN BMED BMAX RMIN RMED RMAX
// P the project's figure, B its baseline, R the ratio P/B taken pair by pair;
// "-" where a row has no baseline. scripts/bench gathers them into one table.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU (user + system) seconds of one run.
struct Sample {
    double wall = 0;
    double cpu = 0;
};

// The mean of `reps` calls of f.
template <class F>
Sample measure(F&& f, int reps) {
    const double w0 = seconds(CLOCK_MONOTONIC);
    const double c0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < reps; ++i) f();
    Sample s;
    s.wall = (seconds(CLOCK_MONOTONIC) - w0) / reps;
    s.cpu = (seconds(CLOCK_PROCESS_CPUTIME_ID) - c0) / reps;
    return s;
}

// `pairs` runs of each arm, in turn, the order swapped every pair so that a
// drift of the machine's speed falls on both alike.
template <class P, class B>
void paired(int pairs, std::vector<Sample>& project, std::vector<Sample>& base, P&& runProject, B&& runBase) {
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            project.push_back(runProject());
            base.push_back(runBase());
        } else {
            base.push_back(runBase());
            project.push_back(runProject());
        }
    }
}

inline std::vector<double> wall(const std::vector<Sample>& v) {
    std::vector<double> out;
    for (const Sample& s : v) out.push_back(s.wall);
    return out;
}

inline std::vector<double> cpu(const std::vector<Sample>& v) {
    std::vector<double> out;
    for (const Sample& s : v) out.push_back(s.cpu);
    return out;
}

inline std::vector<double> scaled(std::vector<double> v, double factor) {
    for (double& x : v) x *= factor;
    return v;
}

inline std::string minMedMax(std::vector<double> v) {
    if (v.empty()) return "-\t-\t-";
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    char text[128];
    std::snprintf(text, sizeof text, "%.6g\t%.6g\t%.6g", v.front(), median, v.back());
    return text;
}

// Pair by pair; the shorter list bounds the pairs.
inline std::vector<double> ratios(const std::vector<double>& p, const std::vector<double>& b) {
    std::vector<double> out;
    for (size_t i = 0; i < p.size() && i < b.size(); ++i)
        if (b[i] != 0) out.push_back(p[i] / b[i]);
    return out;
}

inline void row(const std::string& name, const std::string& unit, const std::vector<double>& project,
                const std::vector<double>& base = {}) {
    std::printf("row\t%s\t%s\t%s\t%s\t%s\n", name.c_str(), unit.c_str(), minMedMax(project).c_str(),
                minMedMax(base).c_str(), minMedMax(ratios(project, base)).c_str());
    std::fflush(stdout);
}

// A mark in a system-call trace: a lookup of a path that cannot exist, which
// the trace shows with the mark's name.
inline void mark(const char* name) {
    const std::string path = std::string("/bench-mark/") + name;
    (void)::access(path.c_str(), F_OK);
}

// What main returns, and the usage it prints, when a program is called wrong.
constexpr int kUsage = 2;

// One way of calling a program: its first argument, how many words follow it,
// and what runs them (returning the exit status, or kUsage for words it rejects).
struct Mode {
    const char* name;
    int words;
    std::function<int(char** words)> run;
};

// "time PAIRS": the rows of `rows`, from that many paired runs.
inline Mode timeMode(void (*rows)(int pairs)) {
    return {"time", 1, [rows](char** words) {
                rows(std::atoi(words[0]));
                return 0;
            }};
}

inline int runMode(int argc, char** argv, const std::vector<Mode>& modes, const char* usage) {
    const std::string name = argc > 1 ? argv[1] : "";
    for (const Mode& m : modes)
        if (name == m.name && argc == m.words + 2) {
            const int status = m.run(argv + 2);
            if (status != kUsage) return status;
        }
    std::fputs(usage, stderr);
    return kUsage;
}

}  // namespace bench
