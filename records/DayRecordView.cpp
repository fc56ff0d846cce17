/*
 * Holds one employee's day-record tab. DayRecordDelegate picks an editor for each grid cell from
 * the model's column key. DayRecordView builds the command bar, the overtime boxes, the edit panel
 * and the grid over a DayRecordModel that it owns. The buttons call model slots directly (save,
 * dropCheckedRows, summarise, selectAll) or call view handlers that gather the panel's values
 * first. Model signals flow back to clear the select-all box, refill the status list, mirror the
 * overtime boxes and reapply column widths. The host drives the tab through load, clear,
 * setWritable and settleUnsaved, and it must call settleUnsaved before the rows are replaced.
 */
#include "records/DayRecordView.h"

#include "platform/Prompt.h"
#include "shared/ui/ColumnTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace att::records {

namespace {

// Dynamic property name. createEditor sets it on time-cell editors and eventFilter reads it back,
// so the two uses must spell it the same way.
const char* const kTimeCell = "timeCell";

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression. These names are how the host window finds the buttons later through findChild.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Maps a grid index to the model's column key. The result is empty when the index belongs to a
// model other than DayRecordModel, or when the column lies past the key list, because QList::value
// returns a default there.
QString keyOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const DayRecordModel*>(index.model());
    return model ? model->columnKeys().value(index.column()) : QString();
}

}  // namespace

// ---------------------------------------------------------------- cell editors

DayRecordDelegate::DayRecordDelegate(DayRecordModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model)
{
}

// Chooses the editor by column key. A key with drop-down words gets a combo box filled with them.
// The key "info5" gets a combo box even when its list is empty. Every other key gets Qt's default
// editor, which is flagged as a time cell when the model calls the key a time key. A line edit is
// also capped at the width of its saved column whenever the key has one.
QWidget* DayRecordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const QString key = keyOf(index);
    const QStringList items = model_.dropDownItems(key);
    if (!items.isEmpty() || key == QLatin1String("info5")) {
        auto* list = new QComboBox(parent);
        list->addItems(items);
        return list;
    }
    // The view installs the delegate as the event filter of each editor it opens, which is how
    // eventFilter below sees the keys typed into these editors.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor && DayRecordModel::isTimeKey(key))
        editor->setProperty(kTimeCell, true);
    // A cell the save writes takes no more than its column holds.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !DayRecordModel::savedColumn(key).isEmpty())
        shared::limitToColumn(line, QStringLiteral("wDravole"), DayRecordModel::savedColumn(key));
    return editor;
}

// A combo box selects the item whose text equals the cell's value. When no item matches, findText
// gives -1 and no item is current.
void DayRecordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    // A longer text a file keeps is shown whole.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        shared::showWhole(line, index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// A combo box writes the item's text rather than its index, so the model stores the word itself.
void DayRecordDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, list->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Returning true swallows the key press. If any character of the key's text is refused, the whole
// key is dropped, so a pasted-like text of "9a" is lost entirely. Keys with empty text, such as
// arrows, Backspace and Enter, pass through because the loop never runs for them.
bool DayRecordDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The time cells drop every typed character that is no digit or separator.
    if (event->type() == QEvent::KeyPress && object->property(kTimeCell).toBool()) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        for (QChar c : text)
            if (!timeKeyAllowed(c))
                return true;
    }
    // The base filter still handles Tab, Enter and Escape, which commit or close the editor.
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- the tab

DayRecordView::DayRecordView(db::Connection& conn, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picRecordTimeEmp"));
    // The model is parented to the view and dies with it. The delegate and the host window reach
    // it through model().
    model_ = new DayRecordModel(conn, this);
    auto* col = new QVBoxLayout(this);

    // The bar: commands and the overtime boxes.
    auto* bar = named(new QFrame(this), QStringLiteral("Image1"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Creates a named button on the bar and appends it to the row. The name is what the host
    // window's findChild looks up.
    auto button = [&](const char* name, const QString& caption) {
        auto* b = named(new QPushButton(caption, bar), QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    auto* imgSave1 = button("imgSave1", QStringLiteral("บันทึก"));
    auto* imgMoney = button("imgMoney", QStringLiteral("แก้ไขข้อมูล"));
    auto* imgDel1 = button("imgDel1", QStringLiteral("ลบข้อมูล"));
    auto* imgEdit1 = button("imgEdit1", QStringLiteral("สรุปเวลา"));
    auto* imgPrint = button("imgPrint", QStringLiteral("พิมพ์รายงาน"));
    // imgPrint is left out of writeCommands_, so setWritable never enables or disables it.
    imgPrint->setVisible(false);
    // These four buttons are the ones setWritable turns on and off together.
    writeCommands_ = {imgSave1, imgMoney, imgDel1, imgEdit1};
    connect(imgSave1, &QPushButton::clicked, model_, &DayRecordModel::save);
    connect(imgMoney, &QPushButton::clicked, this, &DayRecordView::imgMoney_Click);
    connect(imgDel1, &QPushButton::clicked, model_, &DayRecordModel::dropCheckedRows);
    connect(imgEdit1, &QPushButton::clicked, model_, &DayRecordModel::summarise);
    connect(imgPrint, &QPushButton::clicked, this, &DayRecordView::printRequested);
    row->addStretch();

    Image10_ = named(new QGroupBox(QStringLiteral("กำหนดช่วงเวลาให้ OT"), bar), QStringLiteral("Image10"));
    auto* otRow = new QHBoxLayout(Image10_);
    otRow->setContentsMargins(4, 2, 4, 2);
    // There is one box per pair. The index is captured so a click tells the model which pair
    // changed. The model's overtimeChanged comes back through setChecked, which does not emit
    // clicked, so the change does not loop.
    for (int i = 0; i < DayRecordModel::kPairs; ++i) {
        auto* box = named(new QCheckBox(QStringLiteral("ช่วงที่ %1").arg(i + 1), Image10_), QStringLiteral("chkOT_%1").arg(i));
        // Without autoFillBackground the palette's Window colour would not be painted behind the
        // box.
        box->setAutoFillBackground(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, QColor(228, 230, 236));
        box->setPalette(p);
        otRow->addWidget(box);
        chkOT_[i] = box;
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { model_->setOvertime(i, checked); });
    }
    row->addWidget(Image10_);
    col->addWidget(bar);

    // The edit panel, hidden until imgMoney opens it.
    Frame5_ = named(new QGroupBox(this), QStringLiteral("Frame5"));
    auto* panel = new QGridLayout(Frame5_);
    auto* caption = named(new QLabel(QStringLiteral(" ระบุข้อมูลที่ต้องการแก้ไข"), Frame5_), QStringLiteral("Label25"));
    panel->addWidget(caption, 0, 0, 1, 12);
    const QString labels[12] = {"เข้า1", "ออก1", "เข้า2", "ออก2", "เข้า3", "ออก3",
                                "เข้า4", "ออก4", "เข้า5", "ออก5", "เข้า6", "ออก6"};
    // Twelve time fields sit in label order: even indices are the ins and odd indices are the outs
    // of pairs 1 to 6. XPButton1_Click reads them in the same order.
    for (int i = 0; i < 12; ++i) {
        panel->addWidget(named(new QLabel(labels[i], Frame5_), QStringLiteral("Label5_%1").arg(i)), 1, i);
        Text1_[i] = named(new QLineEdit(Frame5_), QStringLiteral("Text1_%1").arg(i));
        Text1_[i]->setMaximumWidth(64);
        if (i < 6)
            Text1_[i]->setToolTip(QStringLiteral("เวลา ") + labels[i]);
        panel->addWidget(Text1_[i], 2, i);
    }
    Combo1_ = named(new QComboBox(Frame5_), QStringLiteral("Combo1"));
    // The list is editable, so a status can also be typed rather than picked.
    Combo1_->setEditable(true);
    Combo1_->setMinimumWidth(140);
    // What is typed stops at the width of the status column; a longer word of the list
    // (a file may keep one) is shown whole, and the save refuses it.
    shared::limitToColumn(Combo1_, QStringLiteral("wDravole"), QStringLiteral("wWorkStatus"));
    // The i >= 0 guard matters because clear() and setCurrentIndex(-1) in the statusWordsChanged
    // handler both report index -1.
    connect(Combo1_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            shared::showWhole(Combo1_->lineEdit(), Combo1_->itemText(i));
    });
    Check1_ = named(new QCheckBox(QStringLiteral(" Select All"), Frame5_), QStringLiteral("Check1"));
    auto* XPButton1 = named(new QPushButton(QStringLiteral("แก้ไข"), Frame5_), QStringLiteral("XPButton1"));
    auto* panelRow = new QHBoxLayout;
    panelRow->addWidget(Combo1_);
    panelRow->addWidget(Check1_);
    panelRow->addWidget(XPButton1);
    panelRow->addStretch();
    panel->addLayout(panelRow, 3, 0, 1, 12);
    // The panel starts hidden, and imgMoney_Click toggles it.
    Frame5_->setVisible(false);
    connect(Check1_, &QCheckBox::clicked, model_, &DayRecordModel::selectAll);
    connect(XPButton1, &QPushButton::clicked, this, &DayRecordView::XPButton1_Click);
    col->addWidget(Frame5_);

    // The grid.
    igEditRecordTime_ = named(new QTableView(this), QStringLiteral("igEditRecordTime"));
    igEditRecordTime_->setModel(model_);
    igEditRecordTime_->setItemDelegate(new DayRecordDelegate(*model_, igEditRecordTime_));
    // With AnyKeyPressed, typing on a cell opens its editor straight away, and the time-cell
    // filter then applies to what follows.
    igEditRecordTime_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
    igEditRecordTime_->setSelectionMode(QAbstractItemView::SingleSelection);
    igEditRecordTime_->verticalHeader()->setDefaultSectionSize(20);
    igEditRecordTime_->horizontalHeader()->setMinimumSectionSize(16);
    igEditRecordTime_->setToolTip(QStringLiteral("รูปแบบการแก้ไขข้อมูลเวลาเข้าออก ''(hh:mm)'' เช่น 09:45"));
    col->addWidget(igEditRecordTime_, 1);

    // setChecked does not emit clicked, so clearing the box on a new load does not call selectAll.
    connect(model_, &DayRecordModel::loadStarted, this, [this] { Check1_->setChecked(false); });
    connect(model_, &DayRecordModel::statusWordsChanged, this, [this](const QStringList& words) {
        Combo1_->clear();
        Combo1_->addItems(words);
        // Index -1 leaves the combo box's text empty, so the panel sends an empty status unless
        // the user picks or types one.
        Combo1_->setCurrentIndex(-1);
    });
    connect(model_, &DayRecordModel::overtimeChanged, this, [this](int index, bool checked) {
        chkOT_[index]->setChecked(checked);
    });
    // A change in the number of shown pairs also changes which boxes and columns are visible.
    connect(model_, &DayRecordModel::pairsShownChanged, this, &DayRecordView::showPairs);
    // The widths are looked up by key but applied by column position. Any insert, removal or reset
    // can shift positions, so the widths are applied again after each one.
    connect(model_, &QAbstractItemModel::columnsInserted, this, &DayRecordView::applyColumnWidths);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, &DayRecordView::applyColumnWidths);
    connect(model_, &QAbstractItemModel::modelReset, this, &DayRecordView::applyColumnWidths);
    // This makes the boxes and columns match the model before the first load.
    showPairs();
}

bool DayRecordView::load(const DayLoadRequest& request)
{
    // Passes on the model's result unchanged.
    return model_->load(request);
}

void DayRecordView::clear()
{
    // setChecked does not emit clicked, so the model's selectAll is not triggered here.
    Check1_->setChecked(false);
    model_->clearRows();
}

void DayRecordView::setWritable(bool writable)
{
    // This is kept for settleUnsaved, which skips its question for a read-only user.
    writable_ = writable;
    for (QWidget* w : writeCommands_)
        w->setEnabled(writable);
}

bool DayRecordView::settleUnsaved()
{
    // A read-only user can save nothing: there is nothing to ask.
    if (!model_->modified() || !writable_)
        return true;
    // The question defaults to Yes, so pressing Enter saves.
    const platform::Button answer = platform::ask(
        {QStringLiteral("ยืนยัน"),
         QStringLiteral("ตารางแสดงช่วงเวลามีการแก้ไขที่ยังไม่ได้บันทึก ต้องการบันทึกก่อนหรือไม่\n"
                        "ใช่: บันทึก   ไม่ใช่: ไม่บันทึก   ยกเลิก: กลับไปแก้ไขต่อ"),
         platform::Icon::Question, platform::Button::Yes | platform::Button::No | platform::Button::Cancel,
         platform::Button::Yes});
    if (answer == platform::Button::Yes)
        return model_->save();  // a failed save was reported; the rows stay
    // No returns true and lets the caller drop the edits. Cancel returns false and keeps the user
    // on the grid.
    return answer == platform::Button::No;
}

void DayRecordView::applyColumnWidths()
{
    // A width of 0 hides the column. A positive width shows the column at that size, for example
    // 80 gives 80 pixels. A negative width only unhides the column and leaves its current size.
    const QStringList& keys = model_->columnKeys();
    for (int c = 0; c < keys.size(); ++c) {
        const int width = model_->columnWidth(keys[c]);
        igEditRecordTime_->setColumnHidden(c, width == 0);
        if (width > 0)
            igEditRecordTime_->setColumnWidth(c, width);
    }
}

void DayRecordView::showPairs()
{
    // The overtime frame shows the boxes of the pairs that the loaded days use.
    for (int i = 0; i < DayRecordModel::kPairs; ++i)
        chkOT_[i]->setVisible(i < model_->overtimeBoxesShown());
    // The visible pairs also decide which time columns have a width, so the widths are applied
    // again.
    applyColumnWidths();
}

void DayRecordView::imgMoney_Click()
{
    // Toggles the panel: a hidden panel is shown, and a shown panel is hidden.
    Frame5_->setVisible(Frame5_->isHidden());
}

void DayRecordView::XPButton1_Click()
{
    // Collects the status and the twelve times as typed, including empty fields. The model decides
    // how to apply them to the rows.
    EditPanel panel;
    panel.status = Combo1_->currentText();
    for (int i = 0; i < 12; ++i)
        panel.times[i] = Text1_[i]->text();
    model_->applyPanel(panel);
}

}  // namespace att::records
