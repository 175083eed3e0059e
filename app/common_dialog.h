#pragma once

#include <QString>
#include <QStringList>
#include <map>

#include "app/desktop.h"

class QWidget;

namespace app {

// The window's one file dialog. Each command sets its filter list and shows
// it; the dialog keeps the path chosen last, whichever command chose it, and
// offers it the next time it opens (an empty name before the first choice).
// It also keeps the filter entry chosen last with each filter list and
// preselects it the next time that list is shown (the first entry before),
// and opens in the folder of the last picture loaded or path chosen.
class CommonDialog {
 public:
  CommonDialog(Desktop& desktop, QWidget* owner) : desktop_(desktop), owner_(owner) {}

  // Description and pattern pairs, each part closed by "|":
  // "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*|".
  void SetFilter(const QString& filter) { filter_ = filter; }
  // Both return false when the user chose no file; FileName then stays as it was.
  bool ShowOpen() { return Show(FileDialogMode::kOpen); }
  bool ShowSave() { return Show(FileDialogMode::kSave); }
  // The full path chosen last.
  const QString& FileName() const { return file_name_; }
  // A picture was loaded from `path`, however it was chosen: the dialog opens
  // in its folder next time.
  void PictureLoaded(const QString& path);
  // The folder the dialog opens in; empty before any picture or choice.
  const QString& Folder() const { return folder_; }

 private:
  bool Show(FileDialogMode mode);

  Desktop& desktop_;
  QWidget* owner_;
  QString filter_;
  QString file_name_;
  QString folder_;
  std::map<QString, QString> chosen_entries_;  // filter list -> entry chosen last
};

// A "|"-separated filter list as Qt's name filters, one per pair: the
// description as it reads, followed by the patterns in brackets unless the
// description already ends with them.
QStringList NameFilters(const QString& filter);

}  // namespace app
