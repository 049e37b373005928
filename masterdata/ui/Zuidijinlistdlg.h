#pragma once

#include "PickList.h"

// The picker of a minimum-consumption rule. It puts the chosen rule's name and id into its opener:
// with SelectMode "dan" into the table editor's rule name and Label4, with "duo" into the batch
// entry's Edit5 and Label5.
class Tzuidijinlistdlg : public TPickList {
    Q_OBJECT
public:
    Tzuidijinlistdlg(Database &db, Prompter &prompter, const QString &selectMode, QWidget *opener);

    QString SelectMode;

    static PickListConfig config();

private:
    void fillOpener();
};
