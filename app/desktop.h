#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace app {

enum class MessageIcon { kInformation, kWarning };
enum class FileDialogMode { kOpen, kSave };

// What the user chose in a file dialog: the full path and the filter entry
// shown when the dialog closed.
struct FileChoice {
  QString path;
  QString name_filter;
};

// What the window asks of the desktop: the beep, modal message boxes, the
// modal file dialog and the time. Tests put a script in its place so nothing
// waits for a person or a clock.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void Beep() = 0;
  // Seconds on a clock that only moves forward, from any starting point.
  virtual double Seconds() = 0;
  // A modal message box with one OK button.
  virtual void ShowMessage(QWidget* owner, MessageIcon icon, const QString& title,
                           const QString& text) = 0;
  // A modal file dialog offering `name_filters` (Qt's "Description (*.ext)"
  // form) with `selected_filter` preselected and `offered_name` pre-filled,
  // open in `folder` (the platform's choice when empty); the choice, or
  // nothing when the user cancelled.
  virtual std::optional<FileChoice> ChooseFile(QWidget* owner, FileDialogMode mode,
                                               const QStringList& name_filters,
                                               const QString& selected_filter,
                                               const QString& offered_name,
                                               const QString& folder) = 0;
};

// The real desktop: QApplication::beep, QMessageBox and one QFileDialog that
// is made at its first use and kept for the life of the window (see
// PrepareFileDialog for how it lists files).
class QtDesktop : public Desktop {
 public:
  void Beep() override;
  double Seconds() override;
  void ShowMessage(QWidget* owner, MessageIcon icon, const QString& title,
                   const QString& text) override;
  std::optional<FileChoice> ChooseFile(QWidget* owner, FileDialogMode mode,
                                       const QStringList& name_filters,
                                       const QString& selected_filter, const QString& offered_name,
                                       const QString& folder) override;

 private:
  QPointer<QFileDialog> dialog_;  // a child of the window
};

}  // namespace app
