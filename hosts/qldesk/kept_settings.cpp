// kept_settings.cpp - the kept settings form and the last file name in a
// QSettings.

#include "kept_settings.h"

#include <QSettings>

#include "kept_form.h"

namespace qldesk {
namespace {

// Reads from the store; writes only when it was given one to write to.
class QtKeptTexts final : public KeptTexts {
public:
    explicit QtKeptTexts(const QSettings& store, QSettings* writable = nullptr)
        : store_(store), writable_(writable) {}
    std::optional<std::string> read(const char* key) const override {
        QString name = QString::fromLatin1(key);
        if (!store_.contains(name)) return std::nullopt;
        return store_.value(name).toString().toStdString();
    }
    void write(const char* key, const std::string& value) override {
        if (writable_ != nullptr) writable_->setValue(QString::fromLatin1(key), QString::fromStdString(value));
    }

private:
    const QSettings& store_;
    QSettings* writable_;
};

}  // namespace

void store_settings(QSettings& store, const SettingsForm& form) {
    QtKeptTexts texts(store, &store);
    keep_form(texts, form);
    store.sync();
}

std::optional<SettingsForm> stored_settings(const QSettings& store) {
    return kept_form(QtKeptTexts(store));
}

void store_file_name(QSettings& store, const QString& name) {
    store.setValue(QString::fromLatin1(last_file_key), name);
    store.sync();
}

QString stored_file_name(const QSettings& store) {
    return store.value(QString::fromLatin1(last_file_key)).toString();
}

}  // namespace qldesk
