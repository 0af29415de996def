#pragma once
// The jobs and queues of the test CUPS server (scripts/start-cups.sh, which
// exports CUPS_SERVER; libcups talks to it through CUPS_HTTP_DEFAULT).

#include <QString>

namespace testkit
{

// The highest job id the server knows on a queue (all queues when empty);
// 0 when there is none.
int LastCupsJobId(const QString &queue = QString());

// Waits at most timeoutMs for the jobs after `since` on `queue` (all queues
// when empty) to end. True when at least one came and every one of them
// completed; false with the reason in *why when none came, one ended
// otherwise (stopped, cancelled, aborted) or the time ran out. *count gets
// the number of jobs seen.
bool WaitForCupsJobs(int since, const QString &queue, int timeoutMs, QString *why, int *count = nullptr);

// Cancels and forgets every job of the queue.
void CancelCupsJobs(const QString &queue);

// Points a queue at a device URI, and enables it and lets it accept jobs
// (what `lpadmin -p queue -E -v uri` does); false with the server's answer in
// *why.
bool SetCupsQueueDevice(const QString &queue, const QString &deviceUri, QString *why);

// Lets a queue accept jobs or refuse them (cupsaccept / cupsreject); false
// with the server's answer in *why.
bool SetCupsQueueAccepting(const QString &queue, bool accepting, QString *why);

} // namespace testkit
