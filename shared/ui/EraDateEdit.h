#pragma once
// A date picker that shows and takes years in an era of its own: the calendar year plus
// an offset (543 for the Buddhist era). The date it holds stays a plain date, and so do
// its minimum and maximum dates. The display format must give the year as "yyyy" after
// number fields with one-character separators ("dd/MM/yyyy").

#include <QDateEdit>

#include <optional>

class QCalendarWidget;

namespace att::shared {

class EraDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit EraDateEdit(QWidget* parent = nullptr);

    // 0: years as they are; 543: Buddhist-era years.
    void setYearOffset(int offset);
    int yearOffset() const { return offset_; }

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    bool event(QEvent* event) override;

private:
    struct YearSpan {
        qsizetype at = -1;  // -1: the text has no year field
        qsizetype digits = 0;
    };
    // Where the year's digits stand in a text of the display format.
    YearSpan yearSpan(const QString& text) const;
    // The text with its year moved by `by` years; unchanged while the year is not four
    // digits (being typed).
    QString shiftYear(const QString& text, int by) const;
    // The state of a text whose year, in this picker's era, is being typed (one to three
    // digits); nullopt for any other text.
    std::optional<QValidator::State> validatePartYear(const QString& input, int pos) const;
    void showEraInCalendar();

    int offset_ = 0;
    QCalendarWidget* watchedCalendar_ = nullptr;
};

}  // namespace att::shared
