#include "support/CupsKit.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cups/cups.h>
#include <utility>
#include <vector>

namespace testkit
{

namespace
{

// Id and state of every job of a queue (all queues for an empty name).
std::vector<std::pair<int, ipp_jstate_t>> Jobs(const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.isEmpty() ? nullptr : name.constData(), 0,
                               CUPS_WHICHJOBS_ALL);
    std::vector<std::pair<int, ipp_jstate_t>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(jobs[i].id, jobs[i].state);
    cupsFreeJobs(n, jobs);
    return out;
}

} // namespace

int LastCupsJobId(const QString &queue)
{
    int last = 0;
    for (const auto &[id, state] : Jobs(queue))
        last = std::max(last, id);
    return last;
}

bool WaitForCupsJobs(int since, const QString &queue, int timeoutMs, QString *why, int *count)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        std::vector<std::pair<int, ipp_jstate_t>> mine;
        for (const auto &job : Jobs(queue))
            if (job.first > since)
                mine.push_back(job);
        if (count)
            *count = int(mine.size());
        const bool ended = !mine.empty() && std::all_of(mine.begin(), mine.end(), [](const auto &j) {
            return j.second >= IPP_JSTATE_STOPPED;
        });
        if (ended) {
            for (const auto &[id, state] : mine)
                if (state != IPP_JSTATE_COMPLETED) {
                    *why = QStringLiteral("job %1 ended in state %2").arg(id).arg(int(state));
                    return false;
                }
            return true;
        }
        QThread::msleep(100);
    }
    *why = QStringLiteral("no job ended within %1 s").arg(timeoutMs / 1000);
    return false;
}

void CancelCupsJobs(const QString &queue)
{
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), CUPS_JOBID_ALL, 1);
}

bool SetCupsQueueDevice(const QString &queue, const QString &deviceUri, QString *why)
{
    char printerUri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, printerUri, sizeof printerUri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                 deviceUri.toUtf8().constData());
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        *why = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

bool SetCupsQueueAccepting(const QString &queue, bool accepting, QString *why)
{
    char printerUri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, printerUri, sizeof printerUri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t *request = ippNewRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        *why = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

} // namespace testkit
