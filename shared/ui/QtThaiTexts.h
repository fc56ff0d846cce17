#pragma once
// The toolkit's own texts in Thai for the programs whose windows are Thai: the buttons of
// message boxes and button boxes, the file dialog and its file list. The toolkit ships no
// Thai translation of its own; this table covers what the suite shows.
//
// A calendar shows its month and day names in the locale of its widget: thaiCalendar()
// gives it the Thai locale and, for the Buddhist calendar, Buddhist-era years on its
// year button.

#include <QTranslator>

class QCalendarWidget;
class QCoreApplication;

namespace att::shared {

class QtThaiTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

// Installs the Thai texts in the application for its lifetime.
void installQtThaiTexts(QCoreApplication& app);

// Month and day names in Thai; years shown plus `yearOffset` (543: Buddhist era).
void thaiCalendar(QCalendarWidget* calendar, int yearOffset);
// The calendar's year button shows the year of its page plus `yearOffset`; the button
// then only shows (its spin box would take a year of the other era).
void showEraYear(QCalendarWidget* calendar, int yearOffset);

}  // namespace att::shared
