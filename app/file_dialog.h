#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>
#include <QStringList>

namespace app {

// Icons and type names that come from a file's name alone. Qt's own provider
// asks the MIME database, which reads a file's first bytes: on a FIFO or a
// device such as /proc/kmsg that read never returns, and the file model asks
// on the window's thread, so one listed name could freeze the window.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// Sets up the window's file dialog once: Qt's own dialog on every desktop
// (a desktop's native dialog would bypass the two rules below), icons by name
// only, and "*.*" listing every file, also names without a dot, as it does
// on the system the filter lists were written for.
void PrepareFileDialog(QFileDialog& dialog);

// Preselects `name_filter` (one of the dialog's name filters) under the rules above.
void SelectNameFilter(QFileDialog& dialog, const QString& name_filter);

// Readies a prepared dialog for one showing: to open an existing file or to
// save, the name filters with `selected_filter` preselected, in `folder`
// (unless empty) with `offered_name` pre-filled. An offered path in another
// folder is offered by its name in `folder`.
void SetUpFileDialog(QFileDialog& dialog, bool open, const QStringList& name_filters,
                     const QString& selected_filter, const QString& offered_name,
                     const QString& folder);

// The patterns a name filter lists its files by: those in its brackets, with
// "*.*" standing for every file.
QStringList ListedPatterns(const QString& name_filter);

}  // namespace app
