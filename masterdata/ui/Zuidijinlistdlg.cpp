/*
 * Picks a minimum-consumption rule from a list filtered by name. config adds a name column and
 * then four columns for each slot. The dialog is non-modal. On accept, fillOpener finds the
 * opener's widgets by object name and writes the chosen rule's name and id into them.
 */
#include "Zuidijinlistdlg.h"

#include "MinimumConsumption.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

PickListConfig Tzuidijinlistdlg::config()
{
    PickListConfig p;
    p.objectName = u"zuidijinlistdlg"_s;
    p.statement = MinimumConsumption::listSql();
    p.columns = {{u"name"_s, u"名称"_s, 120}};
    // For a slot letter L, the fields are l, l_b, l_e and l_m, which are the check, start, end and
    // minimum amount, each with a caption built from L.
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i) {
        const QString letter = MinimumConsumption::slotLetter(i);
        const QString column = letter.toLower();
        p.columns.push_back({column, letter + u"段"_s, 44, GridColumn::Kind::Check});
        p.columns.push_back({column + u"_b"_s, letter + u"起"_s, 70});
        p.columns.push_back({column + u"_e"_s, letter + u"止"_s, 70});
        p.columns.push_back({column + u"_m"_s, letter + u"最低金额"_s, 80, GridColumn::Kind::Money, u"0.00"_s});
    }
    p.filterFields = {u"name"_s};
    p.size = QSize(900, 360);
    return p;
}

Tzuidijinlistdlg::Tzuidijinlistdlg(Database &db, Prompter &prompter, const QString &selectMode, QWidget *opener)
    : TPickList(db, prompter, config(), opener), SelectMode(selectMode)
{
    setModal(false);
    connect(this, &QDialog::accepted, this, &Tzuidijinlistdlg::fillOpener);
}

void Tzuidijinlistdlg::fillOpener()
{
    // Nothing is written when no row was chosen, when there is no opener, or when SelectMode is
    // neither "dan" nor "duo". A widget that is missing is skipped on its own.
    if (!chosen() || !parentWidget())
        return;
    const bool table = SelectMode == u"dan"_s;
    const bool batch = SelectMode == u"duo"_s;
    if (!table && !batch)
        return;
    auto *name = parentWidget()->findChild<QLineEdit *>(table ? u"DBEdit1"_s : u"Edit5"_s);
    auto *id = parentWidget()->findChild<QLabel *>(table ? u"Label4"_s : u"Label5"_s);
    if (name)
        name->setText(chosen()->value(u"name"_s).toString());
    if (id)
        id->setText(QString::number(chosen()->value(u"id"_s).toInt()));
}
