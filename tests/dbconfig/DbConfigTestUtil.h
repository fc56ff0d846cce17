#pragma once
// Driving the configuration program's windows in tests: finding controls, choosing an
// entry of the Data Link's first tab and filling the Data Link for a test database.

#include "dbconfig/DbConfig.h"
#include "shared/lang/LangFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace att::test {

template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void click(QWidget* w, const char* button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }
inline void type(QWidget* w, const char* edit, const QString& text) { child<QLineEdit>(w, edit)->setText(text); }

// The entries of the Data Link's first tab.
inline QStringList entries(QWidget* link)
{
    QStringList out;
    auto* list = child<QListWidget>(link, "lstProvider");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Chooses the entry of the Data Link's first tab whose text is `text`.
inline void chooseEntry(QWidget* link, const QString& text)
{
    auto* list = child<QListWidget>(link, "lstProvider");
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString() << " in " << entries(link).join(" | ").toStdString();
    list->setCurrentItem(found.first());
}

// Chooses the driver of `connectionString` and types its values on the second tab.
inline void fillLink(QWidget* link, const QString& connectionString)
{
    const dbconfig::LinkForm f = dbconfig::linkFormFrom(connectionString);
    chooseEntry(link, f.driver + QStringLiteral(" (ODBC driver)"));
    click(link, "Bnext");
    type(link, "txtServer", f.server);
    type(link, "txtPort", f.port);
    type(link, "txtDatabase", f.database);
    type(link, "txtUserName", f.uid);
    type(link, "txtPassword", f.pwd);
}

// Writes the scrambled master of a language file with the given lines (code page 874).
inline void writeLanguageMaster(const QString& path, const QStringList& lines)
{
    const QByteArray plain = QStringEncoder("windows-874").encode(lines.join(QStringLiteral("\r\n")));
    QByteArray master;
    for (char c : plain) {
        const quint8 b = quint8(c);
        const quint8 r = b == 255 ? 0 : 1;
        master.append(char(r)).append(char(255 - b)).append(char(255 - b - r));
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(master);
}

}  // namespace att::test
