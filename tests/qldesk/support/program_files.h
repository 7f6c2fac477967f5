// program_files.h - small BASIC program files written into a scratch
// directory for one test.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

class ProgramFiles {
public:
    // Writes text as the file name (bytes unchanged) and gives its full path.
    QString write(const QString& name, const std::string& text) {
        QString path = directory_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text.data(), qint64(text.size()));
        return path;
    }
    QString path(const QString& name) const { return directory_.filePath(name); }

private:
    QTemporaryDir directory_;
};
