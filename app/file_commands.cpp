/*
 * Carries out the window's file commands on a panel, using the dialog, measuring image and desktop
 * held in a FileCommandContext. BrowsePicture sets the open filter, shows the dialog and passes
 * the chosen path to OpenPicture. OpenPicture loads the file and either shows it or warns, then
 * refits the panel to whatever picture it now holds. SaveOutput writes the output panel's whole
 * image as a bitmap and reports either success or the error text.
 */
#include "app/file_commands.h"

#include "app/guarded_step.h"
#include "panels/picture_file.h"

namespace app {
namespace {

const QString kProblemTitle = "Stereo Disparity Mapper";

}  // namespace

bool BrowsePicture(const FileCommandContext& context, panels::Panel& panel) {
  context.dialog.SetFilter(QString(kPicturesEntry) + kBrowseFilter);
  if (!context.dialog.ShowOpen()) return false;
  return OpenPicture(context, panel, context.dialog.FileName());
}

bool OpenPicture(const FileCommandContext& context, panels::Panel& panel, const QString& path) {
  const panels::PictureLoad load = panels::LoadPicture(path.toStdString());
  if (load.picture) {
    panel.Cls();  // markers drawn for the previous picture mean nothing on this one
    panel.SetPicture(load.picture);
    context.dialog.PictureLoaded(path);
  } else {
    context.desktop.ShowMessage(context.owner, MessageIcon::kWarning, kProblemTitle,
                                QString::fromStdString(load.error));
  }
  // This runs after a failed load too, so the panel is refitted to the picture it kept.
  context.measure.SetPicture(panel.GetPicture());
  GuardedStep([&] { panel.SetWidth(context.measure.Width()); });
  GuardedStep([&] { panel.SetHeight(context.measure.Height()); });
  return load.picture != nullptr;
}

void SaveOutput(const FileCommandContext& context, const panels::Panel& output) {
  context.dialog.SetFilter(kSaveFilter);
  if (!context.dialog.ShowSave()) return;
  const QString path = context.dialog.FileName();
  // An empty string means the write succeeded; any other text is shown to the user as the reason.
  const std::string problem = panels::SavePictureBmp(output.WholeImage(), path.toStdString());
  if (!problem.empty()) {
    context.desktop.ShowMessage(context.owner, MessageIcon::kWarning, kProblemTitle,
                                QString::fromStdString(problem));
    return;
  }
  context.desktop.ShowMessage(context.owner, MessageIcon::kInformation, "Success",
                              "Picture has been saved to " + path);
}

}  // namespace app
