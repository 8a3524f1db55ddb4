/*
 * One file-wide flag lets ReportOpenFailure log only the first reason after each
 * BeginOpenFailureReporting; later reasons are dropped.
 */
#include "workflows/OpenFailureReport.h"

#include "app/Form1.h"

namespace {
bool openFailureReported = false;
}

void BeginOpenFailureReporting()
{
    openFailureReported = false;
}

void ReportOpenFailure(Form1 &form, const QString &reason)
{
    if (openFailureReported)
        return;
    openFailureReported = true;
    form.AppendLog(QStringLiteral("\r\n") + reason);
}
