#pragma once

#include <pthread.h>
#include <signal.h>

namespace host::gamepack {

// Blocks SIGINT and SIGTERM in the calling thread (and in the threads it
// starts afterwards) and returns them, for a server to take synchronously.
// A server blocks them before it says that it listens, so a stop sent as
// soon as the line is read is never lost.
inline sigset_t BlockStopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    return stops;
}

}  // namespace host::gamepack
