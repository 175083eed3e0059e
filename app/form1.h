#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/common_dialog.h"
#include "app/control_table.h"
#include "app/desktop.h"
#include "app/disparity_run.h"
#include "app/output_page.h"
#include "app/page_tools.h"
#include "app/page_zoom.h"
#include "app/panel_view.h"
#include "app/tab_strip.h"
#include "matching/matching.h"
#include "panels/panels.h"
#include "stereo/disparity_field.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace app {

struct FileCommandContext;

// The two image panels a picture file can be opened on.
enum class PictureSide { kLeft, kRight };  // Picture1, Picture2

// The main window. Its controls come from the control table; it reacts to
// the Start, Stop and file buttons, to size changes (the resize rule) and to
// tab clicks (tab switching), and to a few keys that press the buttons:
// Enter in a settings field for Start, Escape for Stop, Ctrl+O for Left
// browse and Ctrl+S for Save output; Ctrl+plus and Ctrl+minus zoom the
// Output, Left and Right pages in and out, Ctrl+0 fits them to the page, and
// Ctrl+wheel zooms as well; Ctrl+T shows or hides the pages' tools. Logical units become pixels by
// the display's factors, read once when the program starts.
class Form1 : public QWidget, private RunControls {
  Q_OBJECT

 public:
  Form1(Desktop& desktop, panels::TwipsPerPixel factors, QWidget* parent = nullptr);
  ~Form1() override;

  // A control by its name, as the control table calls it, or
  // "SaveDisparities" for the button beside "Save Output As...".
  template <class Control>
  Control* Find(std::string_view name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : qobject_cast<Control*>(it->second);
  }
  PanelView& Panel(std::string_view name) const;
  TabStrip& Tabs() const { return *tab_strip_; }
  QString StatusText() const;
  // Beside the status text: the run's times while it goes on, and what a
  // resize during the run did to the map, until the next run.
  QString RunTimes() const;
  QString MapNote() const;
  const panels::MeasuringImage& MeasuringImage() const { return image1_; }
  const DisparityRun& Run() const { return *run_; }
  // The zoom of the Output, Left and Right pages.
  PageZoom& PagesZoom() const { return *page_zoom_; }
  // The tools along the bottom of the Output, Left and Right pages, hidden
  // until asked for (Ctrl+T), so the pages look as they always did.
  PageTools& Tools() const { return *page_tools_; }
  void ShowPageTools(bool shown);
  bool PageToolsShown() const { return page_tools_shown_; }
  panels::TwipsPerPixel Factors() const { return factors_; }

  // Opens a picture file on the left or the right panel, as the browse
  // buttons do once a file is chosen; false when it could not be loaded.
  // Files given on the command line and files dropped on the Left or Right
  // tab or panel come this way.
  bool OpenPicture(PictureSide side, const QString& path);
  // The files of a command line "LEFT RIGHT": the first on the left panel, the
  // second on the right one; further files are named in a warning and left out.
  void OpenPair(const QStringList& files);
  // Reads the true disparities of the pair (a PFM, or a KITTI 16-bit PNG) to
  // score the map against, as the Load Truth button, a file dropped on the
  // Output page and `--truth` on the command line do; false, with a warning,
  // when it could not be read or does not fit the left picture. A newly
  // opened picture forgets the truth.
  bool LoadTruth(const QString& path);
  const std::optional<stereo::DisparityField>& Truth() const { return output_page_->Truth(); }

  // Client area in logical units, and the status bar's height.
  float ScaleWidth() const;
  float ScaleHeight() const;
  float StatusBarHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Picture files dropped on the Left and Right tabs and panels.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Create(const ControlDescription& c);
  QWidget* CreateWidget(const ControlDescription& c, QWidget* container);
  void ApplyStacking();
  void ApplyFocusOrder();
  void BindControls();
  void ConnectEvents();
  void ConnectKeys();

  void DockStatusBar();
  void ApplyResizeRule();
  void SwitchTab();
  void SyncPanels(bool settle = true);
  void PlacePages();
  void ConnectPageTools();
  void ShowMapColours();
  void TruthLoaded();
  std::optional<stereo::FieldSize> LeftSize() const;
  void PictureOpened(PictureSide side, const QString& path);
  void AddOptionsExtras();
  FileCommandContext Files();
  PanelView& ViewOf(PictureSide side) const;
  void ShowPictureNames();
  void AcceptPictureDrops(QWidget* target);
  std::optional<PictureSide> DropTarget(QObject* watched, QPoint at) const;

  // RunControls
  void SetEnabled(RunButton button, bool enabled) override;
  matching::SettingTexts ReadSettings() override;
  void SetProgress(int percent) override;
  void SetStatusText(const std::string& text) override;
  void SetRunTimes(const std::string& text) override;
  void SetMapNote(const std::string& text) override;
  double Seconds() override;
  void Yield() override;
  void Beep() override;
  void ReportProblem(const std::string& message) override;
  void RefuseSetting(int field, const std::string& message) override;

  Desktop& desktop_;
  const panels::TwipsPerPixel factors_;
  std::map<std::string, QWidget*, std::less<>> controls_;
  // The controls the window drives, found by name once after creation.
  PanelView* left_view_ = nullptr;              // Picture1
  PanelView* right_view_ = nullptr;             // Picture2
  PanelView* output_view_ = nullptr;            // Picture3
  std::array<PanelView*, 5> resized_panels_{};  // Picture1 to Picture5
  std::array<QPushButton*, 4> run_buttons_{};   // Command1 to Command4, by RunButton
  QPushButton* save_button_ = nullptr;          // Command5
  std::array<QLineEdit*, 4> setting_fields_{};  // Text1 to Text4
  QProgressBar* progress_bar_ = nullptr;        // ProgressBar1
  TabStrip* tab_strip_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
  QLabel* status_text_ = nullptr;
  QLabel* run_times_ = nullptr;  // shown only while it has a text
  QLabel* map_note_ = nullptr;   // likewise
  panels::MeasuringImage image1_;
  std::unique_ptr<CommonDialog> common_dialog_;
  std::unique_ptr<DisparityRun> run_;
  PageZoom* page_zoom_ = nullptr;
  PageTools* page_tools_ = nullptr;
  bool page_tools_shown_ = false;
  QRect page_;  // the page the resize rule gives, in pixels
  QPushButton* save_disparities_ = nullptr;
  QCheckBox* tools_switch_ = nullptr;
  std::array<QString, 2> picture_names_;  // by PictureSide; empty for the built-in pictures
  std::array<QString, 2> picture_paths_;  // likewise
  std::unique_ptr<OutputPage> output_page_;
};

}  // namespace app
