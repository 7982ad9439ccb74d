// The soak's figures and their report: resident memory and the frame queue
// over the session, the presses made and what the viewer wrote about them.
#pragma once

#include <cstdio>
#include <vector>

// One sample; the counters count from the session's start.
struct SoakSample {
    double seconds = 0;
    long rssKiB = 0;
    int queue = 0;     // frames queued at the sample
    int queueMax = 0;  // the most queued since the sample before (every 20 ms)
    long decoded = 0;  // "Decode succeed"
    long failed = 0;   // "Decode failed"
    long dropped = 0;  // "Drop frame": the backlog rule at work
    long plays = 0;    // "Play": every press of Play, the watchdogs' too
};

// What the session pressed and found.
struct SoakActions {
    long plays = 0;  // the session's own presses of Play
    long serverChanges = 0;
    long ptz = 0;
    long channels = 0;
    long pageSwitches = 0;
    long captures = 0;
    long fullScreens = 0;
    long snapshotFiles = 0;     // of the size the picture gives
    long badSnapshotFiles = 0;  // of another size
};

// The summary: counts, resident memory per stretch of the session (a table
// and a plot), its growth after the first minutes, and the queue's lengths.
void PrintSoakReport(const std::vector<SoakSample>& samples, const SoakActions& actions,
                     std::FILE* out);
