/*
 * A quick customer editor built on TEditorWindow from an EditorConfig: the 顾客信息 table, five list
 * columns, six fields and the messages of each outcome. Field checks and the save both go through
 * CustomerStore::checkQuickSave; the save then inserts or updates through CustomerStore and turns
 * its results into refusals that name the field to focus. Deletes go through
 * CustomerStore::remove. On top of the pattern, the window fills a fresh number after 添加, puts the
 * row's number back whenever the number box takes focus, and calls onClose once when it closes.
 */
#include "Customerdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CustomerStore.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Store = CustomerStore;

// These object names are how the config's fields, the checks and the refusals' focus find one
// another.
const QString NumberName = u"DBEdit1"_s, NameName = u"DBEdit2"_s, PhoneName = u"DBEdit3"_s, EmailName = u"DBEdit4"_s,
              TypeName = u"DBLookupComboBox1"_s, RemarkName = u"DBMemo1"_s;

// Any name that is not the number, name or phone maps to Type, so it is called only with the names
// of fields that carry a check.
Store::Field fieldOf(const QString &objectName)
{
    if (objectName == NumberName)
        return Store::Field::Number;
    if (objectName == NameName)
        return Store::Field::Name;
    if (objectName == PhoneName)
        return Store::Field::Phone;
    return Store::Field::Type;
}

// None has no field, so it gives an empty name.
QString objectNameOf(Store::Field field)
{
    switch (field) {
    case Store::Field::Number:
        return NumberName;
    case Store::Field::Name:
        return NameName;
    case Store::Field::Phone:
        return PhoneName;
    case Store::Field::Type:
        return TypeName;
    case Store::Field::None:
        break;
    }
    return {};
}

// The braces fill QuickCustomer in the order number, name, phone, email, type, remark, the same
// order the probe below uses.
Store::QuickCustomer quickOf(const EditorRow &row)
{
    auto v = [&row](const char16_t *column) { return row.values.value(QString::fromUtf16(column)).toString(); };
    return {v(u"顾客编号"), v(u"顾客名"), v(u"联系电话"), v(u"电子邮箱"), v(u"类型"), v(u"备注")};
}

EditorConfig customerConfig(AppContext &context)
{
    using K = EditorField::Kind;
    EditorConfig c;
    c.objectName = u"customerdlg"_s;
    c.caption = u"顾客信息录入"_s;
    c.table = u"顾客信息"_s;
    c.keyColumn = u"顾客编号"_s;
    c.statement = u"select * from 顾客信息 order by 顾客编号"_s;
    c.columns = {{u"顾客编号"_s, u"顾客编号"_s, 80},
                 {u"顾客名"_s, u"顾客名"_s, 90},
                 {u"联系电话"_s, u"联系电话"_s, 110},
                 {u"电子邮箱"_s, u"电子邮箱"_s, 140},
                 {u"备注"_s, u"备注"_s, 160}};
    c.groupCaption = u"基本信息"_s;
    // The checks of "保存" in their order; each stops the save with the focus on its field. The
    // number's check comes first and also refuses a number that no card could carry.
    const auto check = [](const QString &objectName) {
        return [objectName](const QString &value) -> std::optional<Prompter::Message> {
            // The probe carries placeholders in number, name, phone and type and default values in
            // email and remark; one of them is then replaced by the typed value and the whole
            // probe is checked.
            Store::QuickCustomer probe{u"0"_s, u"-"_s, u"-"_s, {}, u"-"_s, {}};
            switch (fieldOf(objectName)) {
            case Store::Field::Number:
                probe.number = value;
                break;
            case Store::Field::Name:
                probe.name = value;
                break;
            case Store::Field::Phone:
                probe.phone = value;
                break;
            // Type lands here, since fieldOf maps every other name to Type.
            default:
                probe.type = value;
                break;
            }
            if (const auto refusal = Store::checkQuickSave(probe))
                return refusal->message;
            return std::nullopt;
        };
    };
    EditorField number{NumberName, u"顾客编号"_s, u"顾客编号"_s};
    number.maxLength = 20;
    number.check = check(NumberName);
    EditorField name{NameName, u"顾客名"_s, u"顾客名"_s};
    name.check = check(NameName);
    EditorField phone{PhoneName, u"联系电话"_s, u"联系电话"_s};
    phone.check = check(PhoneName);
    EditorField email{EmailName, u"电子邮箱"_s, u"电子邮箱"_s};
    EditorField type{TypeName, u"类型"_s, u"类型"_s, K::Choice};
    // The choices are the 类型 values of 顾客类型, in 编号 order.
    type.listSql = u"select 类型 from 顾客类型 order by 编号"_s;
    type.editable = false;
    type.check = check(TypeName);
    EditorField remark{RemarkName, u"备注"_s, u"备注"_s};
    // The remark keeps surrounding spaces and line breaks as typed.
    remark.trim = false;
    c.fields = {number, name, phone, email, type, remark};

    c.emptyModifyMessage = Prompter::Message::warning(u"数据为空,没有可以修改的数据!"_s);
    c.deleteQuestion = Prompter::Message::deleteQuestion(u"您确实要删除此顾客信息吗？"_s, u"提示"_s);
    c.duplicateMessage = Prompter::Message::warning(u"您录入的贵宾编号已经存在，请您重新输入！"_s);
    c.savedMessage = Prompter::Message::info(u"操作完成！"_s, u"成功"_s);
    c.goneMessage = Store::goneMessage();
    // The whole row is checked again before it is written, because the per-field checks each see
    // only one value. When adding, the row is inserted; when modifying, the stored row is updated
    // under its key.
    c.refusablePost = [&context](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        Store store(db, context.Bast1());
        const Store::QuickCustomer customer = quickOf(row);
        if (const auto refusal = Store::checkQuickSave(customer))
            return EditorRefusal{refusal->message, objectNameOf(refusal->focus)};
        const Store::SaveResult result
            = row.adding ? store.insertQuick(customer) : store.updateQuick(row.key.toString(), customer);
        if (result == Store::SaveResult::Duplicate)
            return EditorRefusal{Prompter::Message::warning(u"您录入的贵宾编号已经存在，请您重新输入！"_s), NumberName};
        // A row that is gone gives the store's own message with no field to focus.
        if (result == Store::SaveResult::Gone)
            return EditorRefusal{Store::goneMessage(), {}, true};
        return std::nullopt;
    };
    // A customer whose number other rows name stays, as in the customer list.
    c.refusableDelete = [&context](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        // Only HasHistory is refused here; every other result of remove lets the delete go on.
        if (Store(db, context.Bast1()).remove(row.value(u"顾客编号"_s).toString()) == Store::DeleteResult::HasHistory)
            return Store::historyMessage();
        return std::nullopt;
    };
    c.size = {560, 520};
    return c;
}

} // namespace

Tcustomerdlg::Tcustomerdlg(AppContext &context, QWidget *parent)
    : TEditorWindow(context.services(), customerConfig(context), parent), m_context(context)
{
    // The pattern built the number field as a QLineEdit; the filter below watches it for focus.
    DBEdit1 = qobject_cast<QLineEdit *>(field(NumberName));
    DBEdit1->installEventFilter(this);
    // After the pattern's own "添加": the new number, and the name to type first.
    connect(ToolButton1, &QToolButton::clicked, this, [this] { runGuarded(prompter(), [this] { startAdding(); }); });
}

Tcustomerdlg::~Tcustomerdlg() = default;

void Tcustomerdlg::startAdding()
{
    // Nothing happens unless the window is now adding, so a click that did not start adding leaves
    // the fields as they are.
    if (mode() != Mode::Adding)
        return;
    // A next number that cannot be made (a stored number with a letter) is shown; the number stays
    // empty, never the last customer's, and the save asks for one.
    NewNumber.clear();
    DBEdit1->clear();
    // When the guard stops the call, value_or gives an empty number.
    NewNumber = runGuardedFor(prompter(), [this] {
                    return CustomerStore(db(), m_context.Bast1()).nextNumber();
                }).value_or(QString());
    DBEdit1->setText(NewNumber);
    // The name gets the focus because the number is already filled.
    field(NameName)->setFocus();
}

bool Tcustomerdlg::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the number box puts back the number the row has: the one made for it, or the stored one.
    if (watched == DBEdit1 && event->type() == QEvent::FocusIn) {
        // Each time the box takes focus the text is replaced, so a number typed over the new one,
        // say "A12", shows the made number again when the user tabs back in.
        if (mode() == Mode::Adding)
            DBEdit1->setText(NewNumber);
        else if (mode() == Mode::Modifying)
            DBEdit1->setText(editedRecord().value(u"顾客编号"_s).toString().trimmed());
    }
    // The event is always passed on, so the pattern still sees every focus change.
    return TEditorWindow::eventFilter(watched, event);
}

void Tcustomerdlg::done(int result)
{
    // The pattern closes the window first; only then is the opener told, so it can read its list
    // again.
    TEditorWindow::done(result);
    // done can run more than once for one window; m_closed keeps onClose to a single call.
    if (!m_closed) {
        m_closed = true;
        if (onClose)
            onClose(Opener);
    }
}
