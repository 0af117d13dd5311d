#pragma once

#include "model/project.hpp"

namespace velmora {

// The execution thread's body: ticks the open project, then sleeps 50 ms, for the life of the
// process. The pause follows each tick, so a slow tick stretches the period rather than
// piling ticks up behind the lock that every command needs.
[[noreturn]] void execution_thread_main(ProjectHandle project);

// Starts it, detached and named "execution"; the process ends without joining it.
void start_execution_thread(ProjectHandle project);

}  // namespace velmora
