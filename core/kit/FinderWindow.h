#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <vector>

class Database;
class Prompter;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SearchFilter;

// What a finder fills: the list whose statement it replaces.
class SearchTarget {
public:
    virtual ~SearchTarget() = default;
    // Empties the list before the search runs.
    virtual void closeRows() = 0;
    // Shows the rows of a statement; returns how many there are, -1 after a failure it has shown.
    virtual int showRows(const QString &sql, const QVariantList &values) = 0;
};

// One condition of a finder, in the order the conditions are added.
struct FinderField {
    enum class Kind {
        Text, // an entry: the column contains the trimmed text
        Choice, // an editable pick list (filled from `listSql`): contains its trimmed text
        ExactChoice, // the same pick list: the column equals its trimmed text
        Exact, // an entry: the column equals the trimmed text
        NumberRange, // two whole-number entries: inclusive range, only with both ends
        FractionRange, // the same with decimals
        DateRange, // two dates: inclusive range, only with both
    };
    FinderField() = default;
    FinderField(QString columnValue, QString captionValue, Kind kindValue, QString objectNameValue,
                QString secondNameValue = QString(), QString secondCaptionValue = QStringLiteral("至"),
                QString suffixValue = QString(), QString listSqlValue = QString())
        : column(std::move(columnValue)), caption(std::move(captionValue)), kind(kindValue),
          objectName(std::move(objectNameValue)), secondName(std::move(secondNameValue)),
          secondCaption(std::move(secondCaptionValue)), suffix(std::move(suffixValue)), listSql(std::move(listSqlValue))
    {
    }

    QString column;
    QString caption;
    Kind kind = Kind::Text;
    QString objectName; // Edit1, ComboBox1, dxDateEdit1 ...
    QString secondName; // the range's second entry
    QString secondCaption = QStringLiteral("至");
    QString suffix; // after the range ("元")
    QString listSql; // Choice: first column of its rows
    bool numberKeysOnly = true; // ranges: the entries take only the keys of a number
};

struct FinderConfig {
    QString objectName;
    QString caption;
    QString groupCaption = QStringLiteral("查询条件");
    QString table; // the rows found: select * from table where ...
    QString order; // ... order by order (the list's order)
    std::vector<FinderField> fields;
    QString findName = QStringLiteral("BitBtn1");
    QString findCaption = QStringLiteral("查找");
    QString clearName = QStringLiteral("BitBtn3");
    QString clearCaption = QStringLiteral("清空");
    QString exitName = QStringLiteral("BitBtn2");
    QString exitCaption = QStringLiteral("退出");
    bool closeOnEmptyResult = false; // false: the finder stays open for another try
    bool clearListFirst = true; // the list is emptied before the conditions are read
    bool emptySearchListsAll = false; // true: no filled entry lists every row instead of refusing
    bool modal = true; // false: the list stays usable while it is open
    int fieldWidth = 160;
};

// A finder: one entry (or pair) per condition; "查找" replaces the list's statement with the rows of
// the table that meet every filled condition.
class TFinderWindow : public QDialog {
    Q_OBJECT
public:
    TFinderWindow(Database &db, Prompter &prompter, FinderConfig config, SearchTarget &target,
                  QWidget *parent = nullptr);

    static const QString NoConditionText; // "请您输入查询条件！"
    static const QString NothingFoundText; // "库中不存在符合查询条件的信息！"

    const FinderConfig &config() const { return m_config; }
    // The condition of the entries as they are filled now.
    virtual SearchFilter filter() const;

    QGroupBox *GroupBox1 = nullptr;
    QPushButton *findButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *exitButton = nullptr;

public Q_SLOTS:
    void find();
    virtual void clearFields();

protected:
    // Refuses a typed text that cannot be searched for (see SearchFilter::textProblem): shows why,
    // puts the focus on its entry and returns false.
    bool textsAreSearchable();

private:
    void search();
    struct Entry {
        QLineEdit *edit = nullptr, *edit2 = nullptr;
        QComboBox *combo = nullptr;
        QDateEdit *date = nullptr, *date2 = nullptr;
    };
    void fillLists();
    Database &m_db;
    Prompter &m_prompter;
    FinderConfig m_config;
    SearchTarget &m_target;
    std::vector<Entry> m_entries;
};
