#pragma once

#include "FinderWindow.h"

class Database;
class QComboBox;
class TListWindow;

// The purchase finder: its conditions replace the rows of the purchase list. The supplier is looked
// for by name and searched by its ID.
class Tinstockfdlg : public TFinderWindow {
    Q_OBJECT
public:
    explicit Tinstockfdlg(TListWindow &list);

    static FinderConfig finderConfig();

    // The ID of the first supplier named as "供 货 商" says (trimmed); 0 when none has that name.
    qint64 getPro_id() const;

    SearchFilter filter() const override;

    QComboBox *ComboBox3 = nullptr; // 供 货 商

public Q_SLOTS:
    void clearFields() override;

private:
    Database &m_db;
};
