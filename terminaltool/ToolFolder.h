#pragma once
// The files of the terminal tool's folder (the program folder; tests use a temporary one).

#include <QDir>
#include <QString>

namespace att::terminaltool {

class ToolFolder {
public:
    explicit ToolFolder(QString path) : path_(std::move(path)) {}
    QString path() const { return path_; }
    // The work database, made by "attdb workdb"; the tool never creates it.
    QString workDatabase() const { return file(QStringLiteral("dataexport.db")); }
    // The settings file.
    QString settingsFile() const { return file(QStringLiteral("DefFMT.txt")); }
    // The punch log of the last download.
    QString logFile() const { return file(QStringLiteral("QM44_log.bin")); }
    // The folder of the export layouts.
    QString formatFolder() const { return file(QStringLiteral("ExportFormat")); }

private:
    QString file(const QString& name) const { return QDir(path_).filePath(name); }
    QString path_;
};

}  // namespace att::terminaltool
