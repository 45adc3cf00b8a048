/*
 * Counts calls even when start() fails or stop() finds nothing running.
 */
#include "FakeFileWatcher.h"

bool FakeFileWatcher::start()
{
    ++m_starts;
    m_running = startSucceeds;
    return startSucceeds;
}

void FakeFileWatcher::stop()
{
    ++m_stops;
    m_running = false;
}
