#include "Attendance.h"
#include "Schema.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The clock-in program meets hotel only through tables that the one schema declares.
class TestAttendance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sharedTablesAreInTheSchema();
};

void TestAttendance::sharedTablesAreInTheSchema()
{
    const QStringList tables = Attendance::sharedTables();
    QCOMPARE(tables.size(), 4);
    for (const QString &t : tables)
        QVERIFY2(schemaTable(t), qPrintable(t));
    QVERIFY(schemaTable(u"考勤表"_s)->column(u"当班日期"_s));
    QVERIFY(schemaTable(u"考勤设置"_s)->column(u"迟到时限"_s));
}

QTEST_GUILESS_MAIN(TestAttendance)
#include "tst_attendance.moc"
