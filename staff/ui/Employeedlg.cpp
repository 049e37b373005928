/*
 * Builds the staff list window over 员工信息 from settings: the columns, the standard commands with
 * add, modify and find sent to this class's slots, delete through EmployeeStore, and a printed
 * report. The list keeps one editor at most. Add and modify set EditMode before creating it,
 * because the editor reads the mode in its constructor. After a save the editor calls showSaved to
 * reload the list and move to the saved row.
 */
#include "Employeedlg.h"

#include "AppContext.h"
#include "Empinfordlg.h"
#include "EmployeeStore.h"
#include "Employeefinddlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

using namespace Qt::StringLiterals;

namespace {

// The list's handlers run on the staff list only, so the cast always holds.
void onEmployees(TListWindow &w, void (Temployeedlg::*slot)())
{
    // For any other window the cast gives null and nothing runs.
    if (auto *list = qobject_cast<Temployeedlg *>(&w))
        (list->*slot)();
}

ListWindowConfig employeeConfig(AppContext &context)
{
    using K = GridColumn::Kind;
    ListWindowConfig c;
    c.objectName = u"employeedlg"_s;
    c.caption = u"员工目录"_s;
    c.table = u"员工信息"_s;
    c.order = u"编号"_s;
    c.columns = {{u"编号"_s, u"员工"_s, 70},      {u"姓名"_s, u"员工姓名"_s, 110},     {u"性别"_s, u"性别"_s, 50},
                 {u"类型"_s, u"员工职务"_s, 100}, {u"联系方式"_s, u"联系电话"_s, 130}, {u"备注"_s, u"备注"_s, 260}};
    c.commands = TListWindow::standardCommands(u"末一条"_s);
    for (ListCommand &command : c.commands) {
        using R = ListCommand::Role;
        if (command.role == R::Add)
            command.handler = [](TListWindow &w) { onEmployees(w, &Temployeedlg::ToolButton13Click); };
        else if (command.role == R::Modify)
            command.handler = [](TListWindow &w) { onEmployees(w, &Temployeedlg::ToolButton14Click); };
        else if (command.role == R::Find)
            command.handler = [](TListWindow &w) { onEmployees(w, &Temployeedlg::ToolButton2Click); };
    }
    c.navStateOnOpen = true;
    c.keyColumns = {u"编号"_s};
    c.emptyDeleteMessage = EmployeeStore::deleteEmptyMessage();
    c.deleteQuestion = EmployeeStore::deleteQuestion();
    // Nothing else refers to an employee by key, and a row another workstation deleted is gone either way.
    c.deleteRow = [&context](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        EmployeeStore(db, context.Bast1()).remove(row.value(u"编号"_s).toString());
        return std::nullopt;
    };
    // A double-click runs the modify command.
    c.doubleClick = ListCommand::Role::Modify;

    ReportForm r;
    r.title = u"员工信息一览表"_s;
    r.columns
        = {{u"编号"_s, u"员工编号"_s}, {u"姓名"_s, u"员工姓名"_s},     {u"性别"_s, u"员工性别"_s},
           {u"类型"_s, u"员工职务"_s}, {u"联系方式"_s, u"联系电话"_s}, {u"备注"_s, QString(), K::Text, QString(), 2}};
    r.pageFooter = u"第[PAGE#]页"_s;
    c.report = r;
    return c;
}

} // namespace

Temployeedlg::Temployeedlg(AppContext &context, QWidget *parent) : TListWindow(context, employeeConfig(context), parent)
{
}

Temployeedlg::~Temployeedlg() = default;

Tempinfordlg *Temployeedlg::editor() const
{
    return m_editor;
}

Tempinfordlg *Temployeedlg::newEditor()
{
    // One editor at a time: a new add or modify replaces the one open.
    if (m_editor)
        m_editor->close();
    m_editor = new Tempinfordlg(*this);
    return m_editor;
}

void Temployeedlg::ToolButton13Click()
{
    EditMode = 0;
    refresh();
    Tempinfordlg *e = newEditor();
    e->show();
    // startNew follows show, so the focus goes to a visible window and the duties are filled
    // first.
    e->startNew();
}

void Temployeedlg::ToolButton14Click()
{
    // On an empty list, modify only shows a prompt.
    if (rowCount() == 0) {
        prompter().ask(EmployeeStore::modifyEmptyMessage());
        return;
    }
    EditMode = 1;
    const QSqlRecord row = currentRecord();
    Tempinfordlg *e = newEditor();
    // Loaded before show, so the stored duty is in the box when the first show refills the duty
    // list.
    e->load(row);
    e->show();
    e->focusName();
}

void Temployeedlg::ToolButton2Click()
{
    // The finder runs modally on the stack and is gone when exec returns.
    Temployeefinddlg finder(*this);
    finder.exec();
}

void Temployeedlg::showSaved(const QString &number)
{
    refresh();
    if (number.isEmpty())
        return;
    // Numbers are compared trimmed, so "0012 " matches "0012". With no match the row stays where
    // refresh left it.
    for (int r = 0; r < rowCount(); ++r)
        if (model()->value(r, u"编号"_s).toString().trimmed() == number.trimmed()) {
            grid()->moveTo(r);
            return;
        }
}
