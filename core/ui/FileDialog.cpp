#include "FileDialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The file-system model's columns.
constexpr int NameColumn = 0;
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

// The name column takes at most this part of the list's width, so that the others stay in sight.
constexpr double NameShare = 0.6;

class ChineseFileTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant theirs = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() == NameColumn)
            return theirs;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // A folder has no size, and a file not yet looked at no date: left as the model has them.
        if (!files || theirs.toString().isEmpty())
            return theirs;
        const QModelIndex source = mapToSource(index);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        switch (index.column()) {
        case SizeColumn:
            return chinese.formattedDataSize(files->size(source));
        case TypeColumn:
            // Qt's translations leave the folder's type in English.
            return files->isDir(source) ? u"文件夹"_s : theirs;
        case DateColumn:
            return chinese.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return theirs;
        }
    }
};

void fitColumns(QFileDialog &dialog)
{
    auto *list = dialog.findChild<QTreeView *>(u"treeView"_s);
    if (!list)
        return;
    QHeaderView *header = list->header();
    // A little room beside each text, so that the columns do not run into each other.
    const int gap = list->fontMetrics().horizontalAdvance(u"  "_s);
    for (int column = 0; column < header->count(); ++column) {
        list->resizeColumnToContents(column);
        header->resizeSection(column, header->sectionSize(column) + gap);
    }
    const int most = static_cast<int>(list->viewport()->width() * NameShare);
    if (header->sectionSize(NameColumn) > most)
        header->resizeSection(NameColumn, most);
}

int run(QFileDialog &dialog)
{
    FileDialog::prepare(dialog);
    return dialog.exec();
}

} // namespace

namespace FileDialog {

void prepare(QFileDialog &dialog)
{
    // The proxy and the list exist only in Qt's own dialog, not in a desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new ChineseFileTexts(&dialog));
    if (auto *files = dialog.findChild<QFileSystemModel *>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [&dialog] { fitColumns(dialog); });
    QSize size(900, 540);
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableSize());
    dialog.resize(size);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &proposedPath, const QString &filter)
{
    QFileDialog dialog(parent, caption, proposedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return run(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace FileDialog
