/*
 * Implements the real desktop with Qt: a beep, a steady clock in seconds, modal message boxes, and
 * a single QFileDialog. The dialog is created lazily as a child of the owner, prepared once, and
 * set up again on each ChooseFile call.
 */
#include "app/desktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <chrono>

#include "app/file_dialog.h"

namespace app {

void QtDesktop::Beep() { QApplication::beep(); }

double QtDesktop::Seconds() {
  // steady_clock never goes back, so differences between calls are elapsed time; its epoch is
  // arbitrary.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void QtDesktop::ShowMessage(QWidget* owner, MessageIcon icon, const QString& title,
                            const QString& text) {
  QMessageBox box(
      icon == MessageIcon::kInformation ? QMessageBox::Information : QMessageBox::Warning, title,
      text, QMessageBox::Ok, owner);
  box.exec();
}

std::optional<FileChoice> QtDesktop::ChooseFile(QWidget* owner, FileDialogMode mode,
                                                const QStringList& name_filters,
                                                const QString& selected_filter,
                                                const QString& offered_name,
                                                const QString& folder) {
  // Made at the first use and owned by the window, so it lives as long as the window.
  if (!dialog_) {
    // QPointer becomes null if the owner destroys the dialog, and a new one is then made here.
    dialog_ = new QFileDialog(owner);
    PrepareFileDialog(*dialog_);
  }
  QFileDialog& d = *dialog_;
  SetUpFileDialog(d, mode == FileDialogMode::kOpen, name_filters, selected_filter, offered_name,
                  folder);
  // A cancel and an accepted dialog with no selected file both give no choice.
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  return FileChoice{d.selectedFiles().front(), d.selectedNameFilter()};
}

}  // namespace app
