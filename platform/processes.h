#pragma once
// This program's process and whether another one still runs: a file named after the
// process that keeps it can be told apart from one left by a process that ended.

namespace cbx {

long currentProcessId();
// True while a process of that number runs (also one this program may not signal).
bool processRunning(long pid);

} // namespace cbx
