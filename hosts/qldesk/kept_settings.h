// kept_settings.h - what qldesk keeps between launches: the run settings as
// the settings dialog shows them, and the name of the last source file.
//
// The store is a QSettings that the program names (tests hand in one of
// their own); what it holds is checked like the dialog's own input before
// it is used, so an edited or damaged file cannot set what the dialog would
// refuse.
#pragma once

#include <QString>

#include <optional>

#include "settings.h"

class QSettings;

namespace qldesk {

void store_settings(QSettings& store, const SettingsForm& form);
// Nothing when no settings are stored or some are missing.
std::optional<SettingsForm> stored_settings(const QSettings& store);

void store_file_name(QSettings& store, const QString& name);
QString stored_file_name(const QSettings& store);

}  // namespace qldesk
