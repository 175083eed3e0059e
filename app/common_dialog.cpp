#include "app/common_dialog.h"

namespace app {

bool CommonDialog::Show(FileDialogMode mode) {
  const std::optional<QString> chosen =
      desktop_.ChooseFile(owner_, mode, NameFilters(filter_), file_name_);
  if (!chosen || chosen->isEmpty()) return false;
  file_name_ = *chosen;
  return true;
}

QStringList NameFilters(const QString& filter) {
  QStringList parts = filter.split('|');
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  QStringList filters;
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    const QString& description = parts[k];
    const QString patterns = parts[k + 1].split(';', Qt::SkipEmptyParts).join(' ');
    const QString bracketed = "(" + patterns + ")";
    filters << (description.endsWith(bracketed) ? description : description + " " + bracketed);
  }
  return filters;
}

}  // namespace app
