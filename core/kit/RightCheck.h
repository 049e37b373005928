#pragma once

#include "Authorization.h"

#include <QString>

class QWidget;
struct Services;

// Whether the operator may run a guarded action now: the right as stored at this moment, or a
// supervisor's authorisation held in `holder`. Without either, the authorisation window opens and
// fills `holder` for the next try; this try ends. A database failure is shown. The holder is not
// spent here: the action clears it once it has asked its question or done its work.
bool mayRunNow(Services &services, const QString &operatorName, OneShotAuthorization authorisation, QString &holder,
               QWidget *parent);
