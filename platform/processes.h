#pragma once
// This program's process and whether another one still runs: a file named after the
// process that keeps it can be told apart from one left by a process that ended.

namespace cbx {

long currentProcessId();
// True while a process of that number runs (also one this program may not signal).
bool processRunning(long pid);
// What tells this run of process `pid` from a later process given the same number (its
// start time); 0 when it does not run or nothing is known.
unsigned long long processStartMark(long pid);

} // namespace cbx
