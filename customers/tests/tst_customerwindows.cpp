#include <QtTest>
class TestCustomerWindows : public QObject { Q_OBJECT };
QTEST_MAIN(TestCustomerWindows)
#include "tst_customerwindows.moc"
