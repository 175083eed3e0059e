#include "app/file_dialog.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace app {
namespace {

// The MIME type a name suggests, or the default type when it suggests none.
QMimeType MimeTypeByName(const QFileInfo& info) {
  return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

// The dialog lists what its file model lets through; Qt turns a name filter
// into the model's patterns when it is chosen, and the model is not public.
void ApplyListedPatterns(QFileDialog& dialog) {
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    model->setNameFilters(ListedPatterns(dialog.selectedNameFilter()));
  }
}

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isDir()) return icon(info.isRoot() ? Drive : Folder);
  const QMimeType mime = MimeTypeByName(info);
  for (const QString& name : {mime.iconName(), mime.genericIconName()}) {
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  }
  return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isDir()) return QFileIconProvider::type(info);  // by its kind alone
  const QMimeType mime = MimeTypeByName(info);
  return mime.isDefault() ? QStringLiteral("File") : mime.comment();
}

void PrepareFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog owns nothing it is given; the provider lives as long as the dialog.
  auto* provider = new NameOnlyIconProvider;
  QObject::connect(&dialog, &QObject::destroyed, [provider] { delete provider; });
  dialog.setIconProvider(provider);
  // Queued, so it comes after Qt has applied the chosen filter's own patterns.
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog, [&dialog] { ApplyListedPatterns(dialog); },
      Qt::QueuedConnection);
}

void SelectNameFilter(QFileDialog& dialog, const QString& name_filter) {
  dialog.selectNameFilter(name_filter);
  ApplyListedPatterns(dialog);
}

void SetUpFileDialog(QFileDialog& dialog, bool open, const QStringList& name_filters,
                     const QString& selected_filter, const QString& offered_name,
                     const QString& folder) {
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(name_filters);
  SelectNameFilter(dialog, selected_filter);
  // A full path moves the dialog to its own folder.
  const QFileInfo offered(offered_name);
  if (folder.isEmpty() || offered_name.isEmpty() || offered.absolutePath() == folder) {
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    dialog.selectFile(offered_name);
  } else {
    dialog.setDirectory(folder);
    dialog.selectFile(offered.fileName());
  }
}

QStringList ListedPatterns(const QString& name_filter) {
  static const QRegularExpression kBrackets(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  const QRegularExpressionMatch match = kBrackets.match(name_filter);
  QStringList patterns = match.hasMatch()
                             ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                             : QStringList{QStringLiteral("*")};
  for (QString& pattern : patterns) {
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
  }
  return patterns;
}

}  // namespace app
