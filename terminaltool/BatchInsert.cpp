/*
 * Gathers row values in pending_ and, each time a full statement's worth is there, runs one INSERT
 * of many rows; that full-size statement is built once and reused, while finish builds a one-off
 * statement for the rest.
 */
#include "terminaltool/BatchInsert.h"

namespace att::terminaltool {

namespace {
// Values per statement; rowsPerStatement_ is 900 / columns but at least 1, so 6 columns give 150
// rows.
constexpr int kMaxValues = 900;
}

BatchInsert::BatchInsert(db::Connection& conn, QString head, int columns)
    : conn_(conn), head_(std::move(head)), columns_(columns), rowsPerStatement_(std::max(1, kMaxValues / columns))
{
    pending_.reserve(qsizetype(rowsPerStatement_) * columns_);
}

BatchInsert::~BatchInsert() = default;

QString BatchInsert::sql(qsizetype rows) const
{
    QStringList marks;
    for (int c = 0; c < columns_; ++c)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList tuples;
    for (qsizetype i = 0; i < rows; ++i)
        tuples << tuple;
    return head_ + QStringLiteral(" VALUES ") + tuples.join(QLatin1Char(','));
}

void BatchInsert::add(const QStringList& values)
{
    pending_ += values;
    if (pending_.size() >= qsizetype(rowsPerStatement_) * columns_) {
        if (!full_)
            full_ = std::make_unique<db::TextStatement>(conn_, sql(rowsPerStatement_));
        full_->run(pending_);
        pending_.clear();
    }
}

void BatchInsert::finish()
{
    if (pending_.isEmpty())
        return;
    // E.g. 160 rows of 6: one 150-row run in add, then 10 rows here.
    db::TextStatement(conn_, sql(pending_.size() / columns_)).run(pending_);
    pending_.clear();
}

}  // namespace att::terminaltool
