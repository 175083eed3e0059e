/*
 * Keeps the Output page's truth and turns the run's map into what the page shows beside it. A
 * truth is read against the left picture's size and held with its path. Show builds a per-pixel
 * field only when a truth or another colouring needs it, scores it, then picks the view and
 * legend, the error view only when scoring succeeded. RunStarting drops any shown view so the
 * growing map appears in block colours. SaveDisparities writes the same field and passes the
 * pictures and the truth's path so the writer can refuse them.
 */
#include "app/output_page.h"

#include <QFileInfo>

#include "app/control_table.h"
#include "app/map_files.h"
#include "app/map_legend.h"
#include "app/map_views.h"
#include "stereo/truth_file.h"
#include "stereo/truth_score.h"

namespace app {
namespace {

// A pixel off by more than this counts as bad, as `disparity-map` counts by default.
constexpr double kBadThreshold = 2.0;

}  // namespace

bool OutputPage::LoadTruth(const QString& path, std::optional<stereo::FieldSize> left) {
  // On a refused file the previous truth and its path stay as they were.
  stereo::FieldRead read = stereo::ReadTruth(path.toStdString(), left);
  if (!read.error.empty()) {
    Warn(read.error);
    return false;
  }
  truth_ = std::move(read.field);
  truth_path_ = path;
  return true;
}

bool OutputPage::BrowseTruth(std::optional<stereo::FieldSize> left) {
  p_.dialog.SetFilter(kTruthFilter);
  // A cancelled dialog short-circuits, so nothing is read and the result is false.
  return p_.dialog.ShowOpen() && LoadTruth(p_.dialog.FileName(), left);
}

void OutputPage::ForgetTruth() {
  truth_.reset();
  truth_path_.clear();
}

void OutputPage::RunStarting() {
  p_.view.ShowInstead({});
  p_.tools.legend->SetScale(BlockColourScale(p_.run.Map().settings.block.rx, p_.factors.x));
}

void OutputPage::Show(std::int32_t rx) {
  const MapRecord& map = p_.run.Map();
  // A float per pixel of the left picture: made only for a truth or another colouring.
  const bool wanted = truth_ || p_.tools.Colours() != MapColours::kOriginal;
  std::optional<stereo::DisparityField> disparities;
  // No field while a run is active or before any blocks exist; the scores then ask for Start and
  // the colours fall back to the block colours.
  if (wanted && !map.blocks.empty() && !p_.run.Active()) disparities = MapDisparities(map);
  const bool scored = ShowScores(disparities);
  // Before any run the map has no blocks, so the legend takes the caller's rx instead of settings
  // no run has filled.
  ShowColours(disparities, scored, map.blocks.empty() ? rx : map.settings.block.rx);
}

bool OutputPage::ShowScores(const std::optional<stereo::DisparityField>& disparities) {
  const QString truth_name = QFileInfo(truth_path_).fileName();
  if (!truth_) {
    p_.tools.ShowScores(
        "No truth: Load Truth..., or drop a PFM or KITTI PNG on this page, to score the map.");
  } else if (!disparities) {
    p_.tools.ShowScores("Truth: " + truth_name + ". Start scores the map against it.");
  } else if (truth_->width != disparities->width || truth_->height != disparities->height) {
    p_.tools.ShowScores(QString::fromStdString(
        stereo::SizeMismatch(truth_name.toStdString(), {truth_->width, truth_->height},
                             {disparities->width, disparities->height})));
  } else {
    const stereo::TruthScore score =
        stereo::ScoreAgainstTruth(*disparities, *truth_, kBadThreshold);
    p_.tools.ShowScores(
        QString::fromStdString(stereo::FormatTruthScore(score, kBadThreshold)).trimmed());
    p_.tools.EnableError(true);
    return true;
  }
  p_.tools.EnableError(false);
  return false;
}

void OutputPage::ShowColours(const std::optional<stereo::DisparityField>& disparities, bool scored,
                             std::int32_t rx) {
  const MapColours colours = p_.tools.Colours();
  std::optional<ColourView> view;
  if (colours == MapColours::kViridis && disparities) view = ViridisView(*disparities);
  // `scored` is true only when both the field and the truth exist and match in size, so both
  // dereferences hold.
  if (colours == MapColours::kError && scored) view = ErrorView(*disparities, *truth_);
  p_.view.ShowInstead(view ? view->image : QImage());
  p_.tools.legend->SetScale(view ? view->scale : BlockColourScale(rx, p_.factors.x));
}

void OutputPage::SaveDisparities(const QStringList& inputs) {
  const MapRecord& map = p_.run.Map();
  if (map.blocks.empty()) {
    Warn("There is no map to save yet: Start makes one.");
    return;
  }
  p_.dialog.SetFilter(kDisparitiesFilter);
  if (!p_.dialog.ShowSave()) return;
  const QString path = p_.dialog.FileName();
  // The truth's path joins the pictures' paths as files the map must never be written over.
  const DisparitiesWrite written =
      WriteDisparities(MapDisparities(map), path, QStringList(inputs) << truth_path_);
  if (!written.problem.empty()) {
    Warn(written.problem);
    return;
  }
  QString text = "Disparities have been saved to " + path;
  if (!written.note.empty()) text += "\n" + QString::fromStdString(written.note);
  p_.desktop.ShowMessage(p_.owner, MessageIcon::kInformation, "Success", text);
}

void OutputPage::Warn(const std::string& text) {
  p_.desktop.ShowMessage(p_.owner, MessageIcon::kWarning,
                         QString::fromUtf8(kForm1Caption.data(), qsizetype(kForm1Caption.size())),
                         QString::fromStdString(text));
}

}  // namespace app
