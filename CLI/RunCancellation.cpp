/*
 * Latches cancellation and signals it once; later calls do nothing.
 */
#include "CLI/RunCancellation.h"

void RunCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

#include "moc_RunCancellation.cpp"
