#pragma once

#include "CustomerStore.h"
#include "FinderWindow.h"

class Tcumgradefdlg;

// The customer finder: its conditions, those on the customers' bills among them, replace the
// customer list's statement.
class Tcusfcdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tcusfcdlg(Tcumgradefdlg &list);

    // The conditions as the entries hold them now.
    CustomerStore::Search search() const;

public Q_SLOTS:
    void BitBtn1Click(); // 查询

private:
    void runSearch();
    QString textOf(const QString &objectName) const;
    QDate dateOf(const QString &objectName) const;

    Tcumgradefdlg &m_list;
};
