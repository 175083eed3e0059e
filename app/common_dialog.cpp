/*
 * Shows the window's one file dialog through the Desktop and remembers three things between
 * showings: the last path chosen, the folder it opens in, and, for each filter list, the entry
 * picked last. NameFilters turns the "|"-separated list into Qt name filters.
 */
#include "app/common_dialog.h"

#include <QFileInfo>

namespace app {

bool CommonDialog::Show(FileDialogMode mode) {
  const QStringList filters = NameFilters(filter_);
  QString& kept = chosen_entries_[filter_];
  // On first use the map entry is empty, so with any filters the first one is preselected; an
  // entry no longer in the list also falls back to the first.
  const QString preselected = filters.contains(kept) || filters.isEmpty() ? kept : filters.front();
  const std::optional<FileChoice> chosen =
      desktop_.ChooseFile(owner_, mode, filters, preselected, file_name_, folder_);
  if (!chosen || chosen->path.isEmpty()) return false;
  file_name_ = chosen->path;
  folder_ = QFileInfo(file_name_).absolutePath();
  if (filters.contains(chosen->name_filter)) kept = chosen->name_filter;
  return true;
}

void CommonDialog::PictureLoaded(const QString& path) { folder_ = QFileInfo(path).absolutePath(); }

QStringList NameFilters(const QString& filter) {
  QStringList parts = filter.split('|');
  // The closing "|" leaves an empty last part. Dropping it keeps the description and pattern pairs
  // aligned.
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  QStringList filters;
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    const QString& description = parts[k];
    // "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
    const QString patterns = parts[k + 1].split(';', Qt::SkipEmptyParts).join(' ');
    const QString bracketed = "(" + patterns + ")";
    filters << (description.endsWith(bracketed) ? description : description + " " + bracketed);
  }
  return filters;
}

}  // namespace app
