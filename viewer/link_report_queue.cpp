/*
 * Reports are copied in and out under one lock, oldest first; an empty queue leaves the caller's
 * report untouched.
 */
#include "viewer/link_report_queue.h"

void LinkReportQueue::Push(const LinkReport& report) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_reports.push_back(report);
}

bool LinkReportQueue::Pop(LinkReport* report) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_reports.empty()) {
        return false;
    }
    *report = m_reports.front();
    m_reports.pop_front();
    return true;
}
