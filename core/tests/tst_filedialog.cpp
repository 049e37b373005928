#include "FileDialog.h"
#include "GuardedApplication.h"
#include "WidgetPrompter.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int NameColumn = 0;
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

const QString ExportName = u"营业数据统计报表（二〇二六年五月）.xlsx"_s;
const QString DatabaseName = u"food.db"_s;

// The row of `name` in the dialog's list, or an invalid index while the folder is still being read.
QModelIndex rowOf(QFileDialog &dialog, const QString &name)
{
    auto *list = dialog.findChild<QTreeView *>(u"treeView"_s);
    if (!list || !list->model())
        return {};
    const QModelIndex folder = list->rootIndex();
    QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex index = model->index(row, NameColumn, folder);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

QString textOf(QFileDialog &dialog, const QString &name, int column)
{
    const QModelIndex row = rowOf(dialog, name);
    return row.isValid() ? row.siblingAtColumn(column).data().toString() : QString();
}

} // namespace

// The file dialog in Chinese on a machine whose own language is not (the test runs under LC_ALL=C),
// with columns wide enough to read what they show.
class TestFileDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sizesAndDatesAreChineseAndColumnsWhole();
    void thePromptersDialogIsThatDialog();
    void theSaveDialogProposesTheName();

private:
    QTemporaryDir m_folder;
    QDateTime m_written;
};

void TestFileDialog::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_written = QDateTime(QDate(2026, 5, 6), QTime(9, 30));
    for (const auto &[name, bytes] : {std::pair{ExportName, 532}, std::pair{DatabaseName, 2048}}) {
        QFile file(m_folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(bytes, 'x')), bytes);
        // Written out first: a write after it would set the time again.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(m_written, QFileDevice::FileModificationTime));
    }
    QVERIFY(QDir().mkdir(m_folder.filePath(u"备份"_s)));
}

void TestFileDialog::sizesAndDatesAreChineseAndColumnsWhole()
{
    QFileDialog dialog(nullptr, u"导出到Excel"_s, m_folder.path());
    FileDialog::prepare(dialog);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(textOf(dialog, ExportName, SizeColumn), u"532 字节"_s, 10000);
    QCOMPARE(textOf(dialog, DatabaseName, SizeColumn), u"2.00 KiB"_s);
    QCOMPARE(textOf(dialog, ExportName, DateColumn), u"2026/5/6 09:30"_s);
    // A folder has no size.
    QCOMPARE(textOf(dialog, u"备份"_s, SizeColumn), QString());
    QCOMPARE(textOf(dialog, u"备份"_s, TypeColumn), u"文件夹"_s);

    auto *list = dialog.findChild<QTreeView *>(u"treeView"_s);
    QVERIFY(list);
    QHeaderView *header = list->header();
    const QFontMetrics metrics(list->font());
    // The name takes its icon beside it as well.
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    QTRY_VERIFY(header->sectionSize(NameColumn) >= metrics.horizontalAdvance(ExportName) + icon);
    for (const int column : {SizeColumn, TypeColumn, DateColumn}) {
        const QString text = textOf(dialog, ExportName, column);
        QVERIFY2(header->sectionSize(column) >= metrics.horizontalAdvance(text),
                 qPrintable(u"column %1 cuts \"%2\""_s.arg(column).arg(text)));
    }
    // Every column in sight, none pushed out of the list.
    int used = 0;
    for (int column = 0; column < header->count(); ++column)
        used += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
    QVERIFY(used <= list->viewport()->width() || header->stretchLastSection());
    QVERIFY(header->sectionViewportPosition(DateColumn) + metrics.horizontalAdvance(u"2026/5/6 09:30"_s)
            <= list->viewport()->width());

    if (const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS"); !folder.isEmpty())
        QVERIFY(dialog.grab().save(QDir(folder).filePath(u"filedialog.png"_s)));
}

void TestFileDialog::thePromptersDialogIsThatDialog()
{
    WidgetPrompter prompter;
    QString size;
    bool found = false;
    bool sized = false;
    QTimer::singleShot(0, this, [&] {
        QFileDialog *dialog = nullptr;
        found = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                return dialog != nullptr;
            },
            10000);
        if (dialog)
            sized = QTest::qWaitFor(
                [&] {
                    size = textOf(*dialog, ExportName, SizeColumn);
                    return !size.isEmpty();
                },
                10000);
        // Whatever came up is closed, so that the prompter returns.
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            modal->reject();
    });
    QCOMPARE(prompter.openFileName(u"打开"_s, m_folder.path(), u"Excel文件 (*.xlsx)"_s), QString());
    QVERIFY(found);
    QVERIFY(sized);
    QCOMPARE(size, u"532 字节"_s);
}

// A backup proposes its folder and name; the dialog starts in that folder with that name typed.
void TestFileDialog::theSaveDialogProposesTheName()
{
    WidgetPrompter prompter;
    QString folder;
    QString typed;
    QTimer::singleShot(0, this, [&] {
        if (QTest::qWaitFor([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }, 10000)) {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            folder = dialog->directory().path();
            if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
                typed = name->text();
        }
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            modal->reject();
    });
    QCOMPARE(prompter.saveFileName(u"数据备份"_s, m_folder.filePath(u"2026-05-06备份文件"_s), u"所有文件 (*)"_s),
             QString());
    QCOMPARE(folder, QDir(m_folder.path()).path());
    QCOMPARE(typed, u"2026-05-06备份文件"_s);
}

int main(int argc, char *argv[])
{
    // A machine without a Chinese locale of its own, as a bare server or container has.
    qputenv("LC_ALL", "C");
    GuardedApplication app(argc, argv);
    TestFileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
