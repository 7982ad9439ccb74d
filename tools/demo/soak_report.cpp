/*
 * Turns the samples and press counts of a finished soak into a plain-text report on the given
 * stream. PrintSoakReport takes the totals from the last sample, since the counters only grow,
 * then groups the samples into stretches of time for a table. The lowest and highest memory found
 * there set the scale of the plot, and the samples after a warm-up give the peaks and the trend.
 * All of this relies on the samples being in time order; nothing is kept between calls.
 */
#include "tools/demo/soak_report.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// Samples earlier than this stay out of the peaks and the trend, so that memory taken while
// starting does not count as growth.
constexpr double kWarmUpSeconds = 120;

double MiB(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// Least-squares slope of resident memory over time, in MiB per hour.
double SlopeMiBPerHour(const std::vector<const SoakSample*>& s) {
    // One point has no slope, and an empty list would make the means below divide by zero.
    if (s.size() < 2) {
        return 0;
    }
    double mt = 0, mr = 0;
    for (const SoakSample* p : s) {
        mt += p->seconds;
        mr += MiB(p->rssKiB);
    }
    mt /= static_cast<double>(s.size());
    mr /= static_cast<double>(s.size());
    double num = 0, den = 0;
    for (const SoakSample* p : s) {
        num += (p->seconds - mt) * (MiB(p->rssKiB) - mr);
        den += (p->seconds - mt) * (p->seconds - mt);
    }
    // The quotient is MiB per second: an even rise of 10 MiB over 1200 s gives 30 per hour. The
    // divisor is zero when all times are equal.
    return den > 0 ? num / den * 3600 : 0;
}

// The samples must not be empty, and lo and hi must span their memory in MiB.
void Plot(const std::vector<SoakSample>& samples, double lo, double hi, std::FILE* out) {
    constexpr int kColumns = 60;
    constexpr int kRows = 10;
    const double end = samples.back().seconds;
    std::vector<std::string> grid(kRows, std::string(kColumns, ' '));
    for (const SoakSample& s : samples) {
        // The last sample divides out to column 60, one past the end, so it is held at 59.
        const int c = std::min(kColumns - 1, static_cast<int>(s.seconds / end * kColumns));
        // Flat memory has no range to divide by and is drawn at mid-height.
        const double f = hi > lo ? (MiB(s.rssKiB) - lo) / (hi - lo) : 0.5;
        const int r = std::clamp(static_cast<int>(f * (kRows - 1) + 0.5), 0, kRows - 1);
        // Row 0 is printed first, so the index is turned round to put the highest memory on top.
        grid[static_cast<size_t>(kRows - 1 - r)][static_cast<size_t>(c)] = '*';
    }
    std::fprintf(out, "resident memory (MiB) over the session (%.0f min)\n", end / 60);
    for (int r = 0; r < kRows; ++r) {
        const double level = hi - (hi - lo) * r / (kRows - 1);
        std::fprintf(out, "%8.1f |%s\n", level, grid[static_cast<size_t>(r)].c_str());
    }
    std::fprintf(out, "         +%s\n", std::string(kColumns, '-').c_str());
}

}  // namespace

void PrintSoakReport(const std::vector<SoakSample>& samples, const SoakActions& a, std::FILE* out) {
    if (samples.empty()) {
        std::fprintf(out, "soak: no samples\n");
        return;
    }
    const SoakSample& last = samples.back();
    std::fprintf(out,
                 "soak of %.1f min: %ld pictures decoded, %ld failed decodes, %ld backlog drops\n",
                 last.seconds / 60, last.decoded, last.failed, last.dropped);
    std::fprintf(out,
                 "presses: %ld server changes, %ld channels (%ld page switches), %ld camera "
                 "commands, %ld captures (%ld files of the picture's size, %ld of another), %ld "
                 "full-screen views\n",
                 a.serverChanges, a.channels, a.pageSwitches, a.ptz, a.captures, a.snapshotFiles,
                 a.badSnapshotFiles, a.fullScreens);
    // The video watchdog presses Play twice (disconnect, connect), the
    // login watchdog once.
    std::fprintf(out,
                 "Play: %ld presses, %ld of them the session's, %ld the watchdogs' (two a "
                 "reconnect)\n",
                 last.plays, a.plays, last.plays - a.plays);

    // Per stretch: at most 30 rows.
    const double stretch = std::max(60.0, last.seconds / 30);
    std::fprintf(out, "\n%8s %9s %9s %9s %10s\n", "minute", "rss min", "rss max", "queue max",
                 "decoded");
    std::map<int, std::vector<const SoakSample*>> rows;
    for (const SoakSample& s : samples) {
        // In a session of three hours a stretch is 360 s, so the sample at 1000 s goes to row 2. A
        // stretch without samples gets no row.
        rows[static_cast<int>(s.seconds / stretch)].push_back(&s);
    }
    double lo = 1e18, hi = 0;
    int queueMax = 0;
    std::map<int, int> queueHistogram;
    for (const auto& [row, group] : rows) {
        long rmin = group.front()->rssKiB, rmax = rmin;
        int qmax = 0;
        for (const SoakSample* s : group) {
            rmin = std::min(rmin, s->rssKiB);
            rmax = std::max(rmax, s->rssKiB);
            qmax = std::max(qmax, s->queueMax);
            ++queueHistogram[s->queueMax];
        }
        lo = std::min(lo, MiB(rmin));
        hi = std::max(hi, MiB(rmax));
        queueMax = std::max(queueMax, qmax);
        // The decoded column is the running total at the end of the stretch, not the pictures of
        // that stretch alone.
        std::fprintf(out, "%8.1f %9.1f %9.1f %9d %10ld\n", row * stretch / 60, MiB(rmin), MiB(rmax),
                     qmax, group.back()->decoded);
    }
    std::fprintf(out, "\n");
    Plot(samples, lo, hi, out);

    std::vector<const SoakSample*> settled;
    for (const SoakSample& s : samples) {
        if (s.seconds >= kWarmUpSeconds) {
            settled.push_back(&s);
        }
    }
    if (!settled.empty()) {
        long first = 0, final = 0;
        // Of 100 settled samples, the first 33 are compared with the last 33; with fewer than
        // three, one is taken from each end.
        const size_t third = std::max<size_t>(1, settled.size() / 3);
        for (size_t i = 0; i < third; ++i) {
            first = std::max(first, settled[i]->rssKiB);
            final = std::max(final, settled[settled.size() - 1 - i]->rssKiB);
        }
        std::fprintf(out,
                     "\nafter the first %.0f min: peak of the first third %.1f MiB, of the last "
                     "third %.1f MiB (%+.1f); trend %+.2f MiB per hour\n",
                     kWarmUpSeconds / 60, MiB(first), MiB(final), MiB(final - first),
                     SlopeMiBPerHour(settled));
    }
    std::fprintf(out,
                 "frame queue: at most %d frames (sampled every 20 ms); samples by their "
                 "largest length:",
                 queueMax);
    for (const auto& [length, count] : queueHistogram) {
        std::fprintf(out, " %d:%d", length, count);
    }
    std::fprintf(out, "\n");
}
