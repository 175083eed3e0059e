/*
 * Builds the main window from the kForm1Controls table, turning each row's logical position and
 * size into a pixel rectangle, then stacks the controls, chains their focus order and binds the
 * named ones to fields. The constructor then creates a DisparityRun over the three panel models
 * and image1_, handing it this window as its RunControls, so the run reads settings and reports
 * progress, times and notes through the methods at the end. ConnectEvents wires the buttons,
 * shortcuts, drops and readouts, and builds the output page and its tools. Resizing re-applies a
 * fixed layout rule to every resized panel and then lays the page tools over the bottom of the
 * shown page.
 */
#include "app/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/file_commands.h"
#include "app/guarded_step.h"
#include "app/logical_units.h"
#include "app/map_legend.h"
#include "app/readouts.h"
#include "panels/picture_file.h"

namespace app {
namespace {

// The length is passed explicitly, so the view needs no terminating null.
QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// setPointSizeF keeps a fractional point size instead of rounding it to whole points.
QFont Arial(double points) {
  QFont font(ToQString(kForm1FontFamily));
  font.setPointSizeF(points);
  return font;
}

// Reads the resource into memory and decodes it with panels::LoadPictureData, using the resource
// path as the name. A file that cannot be opened or decoded throws, so a missing built-in picture
// stops the window from being built rather than leaving an empty panel.
panels::PictureRef BuiltInPicture(std::string_view resource) {
  QFile file(ToQString(resource));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("built-in picture missing: " + std::string(resource));
  }
  panels::PictureLoad load =
      panels::LoadPictureData(file.readAll().toStdString(), std::string(resource));
  if (!load.picture) throw std::runtime_error(load.error);
  return load.picture;
}

// A logical size or position computed in single precision, as a whole number
// of units; a value outside the 32-bit range makes its step fail.
std::int32_t Whole(float v) {
  // floor rounds toward negative infinity, so 1999.9 gives 1999 and -0.5 gives -1. The test is
  // negated, so a NaN fails it as well: every comparison with NaN is false. A value of 3e9 throws.
  const double d = std::floor(double(v));
  if (!(d >= std::numeric_limits<std::int32_t>::min() &&
        d <= std::numeric_limits<std::int32_t>::max())) {
    throw std::range_error("logical size out of range");
  }
  return static_cast<std::int32_t>(d);
}

// A label that ends its text in "..." where it lacks the room; the tooltip
// holds the whole text.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // A minimum width of zero lets the status bar squeeze the label below its text; paintEvent then
  // elides what no longer fits.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  // Draws the text itself, cut to the contents width with a trailing "...", in place of QLabel's
  // own painting.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect room = contentsRect();
    p.drawText(room, int(alignment()),
               fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  }
};

// A label of the status bar beside the status text, hidden while empty.
void ShowBeside(QLabel& label, const std::string& text) {
  // An empty text hides the label, so it takes no room in the status bar.
  const QString shown = QString::fromStdString(text);
  label.setText(shown);
  label.setToolTip(shown);
  label.setVisible(!shown.isEmpty());
}

// ApplyResizeRule resizes these panels, and it reads index 3, Picture4, as the Options panel.
// AddOptionsExtras also puts its controls on Picture4, so the order matters.
constexpr std::array<std::string_view, 5> kResizedPanels = {"Picture1", "Picture2", "Picture3",
                                                            "Picture4", "Picture5"};

// Indexed by std::size_t(RunButton::...), so the order must follow RunButton's values.
constexpr std::array<std::string_view, 4> kRunButtons = {"Command1", "Command2", "Command3",
                                                         "Command4"};  // by RunButton

// ReadSettings copies these by index, ShowMapColours reads index 2 as a pixel count, and
// RefuseSetting takes the same index.
constexpr std::array<std::string_view, 4> kSettingFields = {"Text1", "Text2", "Text3", "Text4"};

}  // namespace

// The order of the steps below is needed: controls must exist before stacking, focus and binding
// can find them. run_ needs the bound panel models, and it must exist before ConnectEvents,
// because ConnectPageTools hands *run_ to the OutputPage.
Form1::Form1(Desktop& desktop, panels::TwipsPerPixel factors, QWidget* parent)
    : QWidget(parent), desktop_(desktop), factors_(factors), image1_(factors) {
  setObjectName("Form1");
  setWindowTitle(ToQString(kForm1Caption));
  setWindowIcon(QIcon(ToQString(kForm1Icon)));
  setFont(Arial(kForm1FontPoints));
  for (const ControlDescription& c : kForm1Controls) Create(c);
  ApplyStacking();
  ApplyFocusOrder();
  BindControls();
  resize(PixelRect(0, 0, kForm1ClientWidth, kForm1ClientHeight, factors_).size());
  // The window searches with the fast form, which gives exactly the plain
  // FindDisparity's result.
  run_ = std::make_unique<DisparityRun>(
      matching::MapPanels{left_view_->Model(), right_view_->Model(), output_view_->Model(),
                          image1_},
      static_cast<RunControls&>(*this), factors_, matching::FastSearch());
  ConnectEvents();
}

Form1::~Form1() = default;

// The container is looked up among controls already created, so a container must come before its
// children in the table. Kinds that make no widget return null here, so they get no object name
// and are not recorded in controls_.
void Form1::Create(const ControlDescription& c) {
  QWidget* container = c.container.empty() ? this : Find<QWidget>(c.container);
  if (!container) throw std::logic_error("control listed before its container");
  QWidget* widget = CreateWidget(c, container);
  if (!widget) return;
  widget->setObjectName(ToQString(c.name));
  widget->setEnabled(c.enabled);
  controls_.emplace(std::string(c.name), widget);
}

QWidget* Form1::CreateWidget(const ControlDescription& c, QWidget* container) {
  QRect rect = PixelRect(c.left, c.top, c.width, c.height, factors_);
  QWidget* widget = nullptr;
  switch (c.kind) {
    case ControlKind::kPanel: {
      // A panel takes its geometry and visibility from its model through Sync and returns early,
      // skipping the setGeometry and setVisible at the end.
      panels::Panel model(factors_, c.left, c.top, c.width, c.height);
      if (!c.content.empty()) model.SetPicture(BuiltInPicture(c.content));
      model.SetVisible(c.visible);
      auto* view = new PanelView(model, container);
      view->Sync();
      return view;
    }
    // Captions come from kForm1Tabs, not from the row's content. The strip is sized in logical
    // units and returns early, like a panel.
    case ControlKind::kTabStrip: {
      QStringList captions;
      for (const TabDescription& tab : kForm1Tabs) captions << ToQString(tab.caption);
      tab_strip_ = new TabStrip(captions, Arial(kTabCaptionPoints), factors_, container);
      tab_strip_->SetWidth(c.width);
      tab_strip_->SetHeight(c.height);
      return tab_strip_;
    }
    // The note gets stretch 1, so it takes the bar's remaining width and elides inside it. The run
    // times and the note start hidden until ShowBeside gives them text. The bar's height is fixed
    // here; DockStatusBar later moves it onto the bottom edge.
    case ControlKind::kStatusBar:
      status_bar_ = new QStatusBar(container);
      status_text_ = new QLabel(ToQString(c.content), status_bar_);
      status_bar_->addWidget(status_text_);
      run_times_ = new QLabel(status_bar_);
      run_times_->setObjectName("RunTimes");
      run_times_->hide();
      status_bar_->addWidget(run_times_);
      map_note_ = new ElidedLabel(status_bar_);
      map_note_->setObjectName("MapNote");
      map_note_->hide();
      status_bar_->addWidget(map_note_, 1);
      status_bar_->setFixedHeight(rect.height());
      widget = status_bar_;
      break;
    case ControlKind::kLabel:
      widget = new QLabel(ToQString(c.content), container);
      // A label fits its caption, however this display renders the font.
      rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
      break;
    case ControlKind::kTextField:
      widget = new QLineEdit(ToQString(c.content), container);
      break;
    case ControlKind::kButton:
      widget = new QPushButton(ToQString(c.content), container);
      break;
    case ControlKind::kProgressBar: {
      // The range 0 to 100 matches the percent that SetProgress passes.
      auto* bar = new QProgressBar(container);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlKind::kImage: {
      auto* image = new QLabel(container);
      image->setPixmap(QPixmap(ToQString(c.content)));
      image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = image;
      break;
    }
    // Not a widget, so it returns null. Files() and ConnectPageTools dereference common_dialog_,
    // so the table needs a kFileDialog row.
    case ControlKind::kFileDialog:
      common_dialog_ = std::make_unique<CommonDialog>(desktop_, this);
      return nullptr;
    case ControlKind::kMeasuringImage:  // image1_, never shown
      return nullptr;
  }
  widget->setGeometry(rect);
  widget->setVisible(c.visible);
  return widget;
}

// Later siblings paint over earlier ones: raise from the bottom of the table up.
void Form1::ApplyStacking() {
  // Raising the last row first and the first row last leaves earlier rows on top. For rows A then
  // B, B is raised, then A, and A paints over B. Only controls placed directly on the window are
  // raised.
  for (auto c = kForm1Controls.rbegin(); c != kForm1Controls.rend(); ++c) {
    if (!c->container.empty()) continue;
    if (QWidget* w = Find<QWidget>(c->name)) w->raise();
  }
}

// Chains the controls that take the keyboard focus in their focus order;
// panels, labels and bars keep their place but never take the focus.
void Form1::ApplyFocusOrder() {
  // A control joins the chain only if it has a focus order and a widget that takes Tab focus,
  // directly or through a proxy. Sorting by focus_order turns orders 3, 1, 2 into the chain 1 to 2
  // to 3. Equal orders have no defined relative order, since std::sort is not stable.
  std::vector<const ControlDescription*> order;
  for (const ControlDescription& c : kForm1Controls) {
    const QWidget* w = Find<QWidget>(c.name);
    if (c.focus_order != kNoFocus && w && (w->focusProxy() || w->focusPolicy() & Qt::TabFocus)) {
      order.push_back(&c);
    }
  }
  std::sort(order.begin(), order.end(),
            [](auto* a, auto* b) { return a->focus_order < b->focus_order; });
  for (std::size_t k = 1; k < order.size(); ++k) {
    setTabOrder(Find<QWidget>(order[k - 1]->name), Find<QWidget>(order[k]->name));
  }
}

void Form1::BindControls() {
  // Each missing control throws with its name, and Panel throws the same way for panels, so a
  // table without these names fails while the window is built.
  const auto required = [this](auto* control, std::string_view name) {
    if (!control) throw std::logic_error("control missing: " + std::string(name));
    return control;
  };
  left_view_ = &Panel("Picture1");
  right_view_ = &Panel("Picture2");
  output_view_ = &Panel("Picture3");
  for (std::size_t k = 0; k < kResizedPanels.size(); ++k) {
    resized_panels_[k] = &Panel(kResizedPanels[k]);
  }
  for (std::size_t k = 0; k < kRunButtons.size(); ++k) {
    run_buttons_[k] = required(Find<QPushButton>(kRunButtons[k]), kRunButtons[k]);
  }
  save_button_ = required(Find<QPushButton>("Command5"), "Command5");
  for (std::size_t k = 0; k < kSettingFields.size(); ++k) {
    setting_fields_[k] = required(Find<QLineEdit>(kSettingFields[k]), kSettingFields[k]);
  }
  progress_bar_ = required(Find<QProgressBar>("ProgressBar1"), "ProgressBar1");
}

// Built fresh on each call from the dialog, image1_, the desktop and this window.
FileCommandContext Form1::Files() { return {*common_dialog_, image1_, desktop_, this}; }

// Any side other than kLeft gives the right view.
PanelView& Form1::ViewOf(PictureSide side) const {
  return side == PictureSide::kLeft ? *left_view_ : *right_view_;
}

void Form1::ConnectEvents() {
  // Created before ConnectPageTools and ConnectKeys, which both connect to it. Zoom steps apply to
  // the output, left and right views together.
  page_zoom_ = new PageZoom({output_view_, left_view_, right_view_}, this);
  ConnectPageTools();
  connect(run_buttons_[std::size_t(RunButton::kStart)], &QPushButton::clicked, this, [this] {
    // The run erases the three panels' drawings: what they reached goes with them.
    for (PanelView* view : {left_view_, right_view_, output_view_}) view->ForgetReach();
    output_page_->RunStarting();
    run_->Start();
    SyncPanels();
    ShowMapColours();
  });
  connect(run_buttons_[std::size_t(RunButton::kStop)], &QPushButton::clicked, this,
          [this] { run_->Stop(); });
  connect(tab_strip_, &TabStrip::TabClicked, this, &Form1::SwitchTab);
  // SyncPanels runs after each browse, whether or not a picture was chosen.
  for (const auto& [button, side] : {std::pair{RunButton::kLeftBrowse, PictureSide::kLeft},
                                     std::pair{RunButton::kRightBrowse, PictureSide::kRight}}) {
    connect(run_buttons_[std::size_t(button)], &QPushButton::clicked, this, [this, side] {
      // Only a successful browse records the picture, using the file name the dialog returned.
      if (BrowsePicture(Files(), ViewOf(side).Model())) {
        PictureOpened(side, common_dialog_->FileName());
      }
      SyncPanels();
    });
  }
  connect(save_button_, &QPushButton::clicked, this,
          [this] { SaveOutput(Files(), output_view_->Model()); });
  ConnectKeys();
  AcceptPictureDrops(left_view_);
  AcceptPictureDrops(right_view_);
  AcceptPictureDrops(tab_strip_->Tabs());
  AcceptPictureDrops(output_view_);  // a truth
  // The output view reads the run's current map at the pixel. Each picture view captures its own
  // pointer and reads its own model's picture.
  output_view_->SetReadout([this](QPoint pixel) { return MapReadout(run_->Map(), pixel); });
  for (PanelView* view : {left_view_, right_view_}) {
    view->SetReadout([view](QPoint pixel) { return PictureReadout(view->Model(), pixel); });
  }
}

// The tools start hidden until ShowPageTools turns them on. page_zoom_ and *run_ must already
// exist here.
void Form1::ConnectPageTools() {
  page_tools_ = new PageTools(this);
  page_tools_->hide();
  output_page_ = std::make_unique<OutputPage>(OutputPage::Parts{
      *run_, *output_view_, *page_tools_, *common_dialog_, desktop_, this, factors_});
  PageTools& t = *page_tools_;
  connect(t.fit, &QPushButton::clicked, page_zoom_, [this] { page_zoom_->Fit(); });
  connect(t.actual, &QPushButton::clicked, page_zoom_, [this] { page_zoom_->Set(Zoom(1)); });
  connect(t.zoom_in, &QPushButton::clicked, page_zoom_, [this] { page_zoom_->In(); });
  connect(t.zoom_out, &QPushButton::clicked, page_zoom_, [this] { page_zoom_->Out(); });
  page_zoom_->OnChange([this](Zoom zoom) { page_tools_->ShowZoom(zoom); });
  connect(t.colours, &QComboBox::currentIndexChanged, this, &Form1::ShowMapColours);
  connect(t.load_truth, &QPushButton::clicked, this, [this] {
    if (output_page_->BrowseTruth(LeftSize())) TruthLoaded();
  });
  // ShowMapColours needs setting_fields_, which BindControls has already bound, and output_page_,
  // which was created above.
  AddOptionsExtras();
  ShowMapColours();
}

// "Save Disparities As..." beside "Save Output As...", and the switch of the
// pages' tools, on the Options page.
void Form1::AddOptionsExtras() {
  // Placed on Picture4, the Options panel, at a position in logical units.
  tools_switch_ = new QCheckBox("Tools on the pages (Ctrl+T)", &Panel("Picture4"));
  tools_switch_->setObjectName("PageToolsSwitch");
  tools_switch_->setToolTip("Zoom, the map's legend and colours, the truth and the scores");
  tools_switch_->setGeometry(PixelRect(2520, 3000, 3000, 375, factors_));
  connect(tools_switch_, &QCheckBox::toggled, this, &Form1::ShowPageTools);

  save_disparities_ = new QPushButton("Save Disparities As...", &Panel("Picture4"));
  save_disparities_->setObjectName("SaveDisparities");
  save_disparities_->setToolTip("PFM, or KITTI's 16-bit PNG for a name ending in .png");
  save_disparities_->setGeometry(PixelRect(2520, 3960, 2055, 375, factors_));
  connect(save_disparities_, &QPushButton::clicked, this, [this] {
    // The path of a side the user never opened stays empty.
    output_page_->SaveDisparities({picture_paths_[0], picture_paths_[1]});
  });
  // Recorded under its name in controls_, alongside the controls from the table.
  controls_.emplace("SaveDisparities", save_disparities_);
}

// Keys press the buttons, so a key does nothing while its button is disabled.
void Form1::ConnectKeys() {
  // Return in any setting field clicks Start. QAbstractButton::click does nothing on a disabled
  // button, which is what makes the keys follow their buttons.
  QPushButton* start = run_buttons_[std::size_t(RunButton::kStart)];
  for (QLineEdit* field : setting_fields_) {
    connect(field, &QLineEdit::returnPressed, start, &QPushButton::click);
  }
  // Each shortcut clicks its button, and the button's tooltip names the key in the platform's own
  // notation.
  const auto press = [this](const QKeySequence& keys, QPushButton* button) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    button->setToolTip(keys.toString(QKeySequence::NativeText));
  };
  press(QKeySequence(Qt::Key_Escape), run_buttons_[std::size_t(RunButton::kStop)]);
  press(QKeySequence(Qt::CTRL | Qt::Key_O), run_buttons_[std::size_t(RunButton::kLeftBrowse)]);
  press(QKeySequence(Qt::CTRL | Qt::Key_S), save_button_);
  start->setToolTip("Enter in a setting");
  // page_zoom_ is the context object, so these shortcuts are disconnected if it is destroyed.
  // Ctrl+= zooms in too, and Ctrl+T flips the current state of the tools.
  const auto zoom = [this](const QKeySequence& keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, page_zoom_, action);
  };
  zoom(QKeySequence::ZoomIn, [this] { page_zoom_->In(); });
  zoom(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { page_zoom_->In(); });
  zoom(QKeySequence::ZoomOut, [this] { page_zoom_->Out(); });
  zoom(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { page_zoom_->Fit(); });
  zoom(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ShowPageTools(!page_tools_shown_); });
}

// The panels are synced whether or not the picture opened; only success records it.
bool Form1::OpenPicture(PictureSide side, const QString& path) {
  const bool opened = app::OpenPicture(Files(), ViewOf(side).Model(), path);
  if (opened) PictureOpened(side, path);
  SyncPanels();
  return opened;
}

// The name feeds the title and the full path feeds SaveDisparities. Any loaded truth is dropped
// and the legend redrawn.
void Form1::PictureOpened(PictureSide side, const QString& path) {
  picture_names_[std::size_t(side)] = QFileInfo(path).fileName();
  picture_paths_[std::size_t(side)] = path;
  ShowPictureNames();
  // A truth belongs to the pair it came with.
  output_page_->ForgetTruth();
  ShowMapColours();
}

// The truth is checked against the left picture's size. On success the tools are shown, since the
// scores sit there.
bool Form1::LoadTruth(const QString& path) {
  if (!output_page_->LoadTruth(path, LeftSize())) return false;
  TruthLoaded();
  return true;
}

void Form1::TruthLoaded() {
  ShowPageTools(true);  // where the scores are
  ShowMapColours();
}

// Empty while the left panel holds no picture.
std::optional<stereo::FieldSize> Form1::LeftSize() const {
  const panels::PictureRef& left = left_view_->Model().GetPicture();
  if (!left) return std::nullopt;
  return stereo::FieldSize{left->width, left->height};
}

// Before any run, the legend shows the deviation its field holds.
void Form1::ShowMapColours() {
  // The third field is trimmed and read as a whole number. Only 1 to 99999 is used; anything else
  // falls back to 18. The pixel count is then multiplied by the horizontal factor, so "25" gives
  // 25 times factors_.x, while "abc" or "0" gives 18 times it.
  bool number = false;
  const int pixels = setting_fields_[2]->text().trimmed().toInt(&number);
  output_page_->Show((number && pixels > 0 && pixels < 100000 ? pixels : 18) * factors_.x);
}

// Each open stands alone: if the left picture fails, the right one is still tried. Files past the
// second are named in a warning rather than opened.
void Form1::OpenPair(const QStringList& files) {
  if (files.size() > 0) OpenPicture(PictureSide::kLeft, files[0]);
  if (files.size() > 1) OpenPicture(PictureSide::kRight, files[1]);
  if (files.size() > 2) {
    ReportProblem(
        ("Opens two pictures, LEFT and RIGHT; left out: " + files.mid(2).join(", ")).toStdString());
  }
}

// "Stereo Disparity Mapper - left.jpg / right.jpg" once a picture of the
// user's own is shown; the program's name alone over the built-in pair.
void Form1::ShowPictureNames() {
  QString title = ToQString(kForm1Caption);
  if (!picture_names_[0].isEmpty() || !picture_names_[1].isEmpty()) {
    const auto name = [](const QString& n) { return n.isEmpty() ? QString("(built-in)") : n; };
    title += " - " + name(picture_names_[0]) + " / " + name(picture_names_[1]);
  }
  setWindowTitle(title);
}

void Form1::AcceptPictureDrops(QWidget* target) {
  target->setAcceptDrops(true);
  target->installEventFilter(this);
}

// The side a drop at `at` on a watched widget would open a picture on, while
// that side's browse button is enabled (not during a run).
std::optional<PictureSide> Form1::DropTarget(QObject* watched, QPoint at) const {
  // The left and right views map straight to their sides. On the tab strip, the tab under the
  // point maps through its panel name, so only the tabs for Picture1 and Picture2 give a side.
  // Without a side, the browse lookup below is never used, because the first test returns early.
  std::optional<PictureSide> side;
  if (watched == left_view_) side = PictureSide::kLeft;
  if (watched == right_view_) side = PictureSide::kRight;
  if (watched == tab_strip_->Tabs()) {
    const int tab = tab_strip_->Tabs()->tabAt(at);
    if (tab >= 0 && tab < int(kForm1Tabs.size())) {
      if (kForm1Tabs[std::size_t(tab)].panel == "Picture1") side = PictureSide::kLeft;
      if (kForm1Tabs[std::size_t(tab)].panel == "Picture2") side = PictureSide::kRight;
    }
  }
  const RunButton browse =
      side == PictureSide::kLeft ? RunButton::kLeftBrowse : RunButton::kRightBrowse;
  if (!side || !run_buttons_[std::size_t(browse)]->isEnabled()) return std::nullopt;
  return side;
}

// A file dropped on the Output page is the pair's truth.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  // Only drag enter, drag move and drop events are handled here; everything else goes to the base
  // filter. A drag is taken only with exactly one local file, aimed at a picture side or at the
  // output view. The truth drop does not check the browse buttons. Returning true consumes the
  // event, so the watched widget never sees it. Enter and move only accept; the load happens on
  // Drop.
  const auto type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QWidget::eventFilter(watched, event);
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QList<QUrl> urls = drop->mimeData() ? drop->mimeData()->urls() : QList<QUrl>();
  const bool truth = watched == output_view_;
  const std::optional<PictureSide> side = DropTarget(watched, drop->position().toPoint());
  if (urls.size() != 1 || !urls.front().isLocalFile() || (!side && !truth)) {
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type != QEvent::Drop) return true;
  if (truth) {
    LoadTruth(urls.front().toLocalFile());
  } else {
    OpenPicture(*side, urls.front().toLocalFile());
  }
  return true;
}

// Throws when the name is missing or names a widget that is not a PanelView.
PanelView& Form1::Panel(std::string_view name) const {
  auto* view = dynamic_cast<PanelView*>(Find<QWidget>(name));
  if (!view) throw std::logic_error("no such panel: " + std::string(name));
  return *view;
}

QString Form1::StatusText() const { return status_text_->text(); }
QString Form1::RunTimes() const { return run_times_->text(); }
QString Form1::MapNote() const { return map_note_->text(); }

float Form1::ScaleWidth() const { return LogicalLength(width(), factors_.x); }
float Form1::ScaleHeight() const { return LogicalLength(height(), factors_.y); }
float Form1::StatusBarHeight() const { return LogicalLength(status_bar_->height(), factors_.y); }

// The status bar is docked first, then the panels are sized around its height.
void Form1::resizeEvent(QResizeEvent*) {
  DockStatusBar();
  ApplyResizeRule();
}

// Closing during a run leaves the window in place, hidden, until the run has
// unwound: the run stops at its next flag test and touches nothing after it.
void Form1::closeEvent(QCloseEvent* event) {
  // The window is always accepted for closing; only an active run is abandoned first.
  if (run_->Active()) run_->Abandon();
  event->accept();
}

void Form1::DockStatusBar() {
  // Spans the full width along the bottom edge, keeping its fixed height.
  status_bar_->setGeometry(0, height() - status_bar_->height(), width(), status_bar_->height());
}

void Form1::ApplyResizeRule() {
  // Every assignment is its own step, so, as Whole's rule says, a value out of range fails only
  // that step. Example: a window 9000 units wide and 6000 tall, with a 300-unit status bar, gives
  // panels 8880 wide and 5100 tall at left 50, top 500.
  GuardedStep([&] { tab_strip_->SetWidth(Whole(ScaleWidth())); });
  GuardedStep([&] { tab_strip_->SetHeight(Whole(ScaleHeight() - StatusBarHeight())); });
  for (PanelView* view : resized_panels_) {
    panels::Panel& p = view->Model();
    GuardedStep([&] { p.SetWidth(Whole(ScaleWidth() - 120.0f)); });
    GuardedStep([&] { p.SetHeight(Whole((ScaleHeight() - 600.0f) - StatusBarHeight())); });
    GuardedStep([&] { p.SetTop(500); });
    GuardedStep([&] { p.SetLeft(50); });
  }
  // The Options panel never leaves the page the rule gives, so it shows where
  // the image panels scroll.
  const panels::Panel& options = resized_panels_[3]->Model();
  // page_ holds this rectangle in pixels; PlacePages splits it between the pages and the tools.
  const QRect page =
      PixelRect(options.Left(), options.Top(), options.Width(), options.Height(), factors_);
  page_ = page;
  PlacePages();
}

// The tools take the bottom of the page while one of the pages they serve
// is shown; the three pages scroll over the rest alike.
void Form1::PlacePages() {
  // The tools show only while switched on and while the output, left or right page is visible.
  // Their height is the smaller of their preferred height and the page's height. bottom() is top
  // plus height minus 1, so for a 400-pixel page and 60-pixel tools, the tools take the last 60
  // pixels and the pages keep 340. The map parts appear only on the output page.
  const bool on_a_page = output_view_->Model().Visible() || left_view_->Model().Visible() ||
                         right_view_->Model().Visible();
  const bool tools = page_tools_ && page_tools_shown_ && on_a_page;
  QRect page = page_;
  if (tools) {
    const int height = std::min(page_tools_->sizeHint().height(), page_.height());
    page_tools_->setGeometry(page_.left(), page_.bottom() + 1 - height, page_.width(), height);
    page_tools_->ShowMapParts(output_view_->Model().Visible());
    page.setHeight(page_.height() - height);
  }
  if (page_tools_) page_tools_->setVisible(tools);
  // Raised so the tools paint over the panels under them.
  if (tools) page_tools_->raise();
  for (PanelView* view : {left_view_, right_view_, output_view_}) view->SetPage(page);
  SyncPanels();
}

// When the call does not come from the box, setChecked emits toggled and this runs once more with
// the same value. On that second pass setChecked changes nothing, so the calls stop there.
void Form1::ShowPageTools(bool shown) {
  page_tools_shown_ = shown;
  tools_switch_->setChecked(shown);
  PlacePages();
}

// The selected index counts from 1, so index 1 shows the first tab's panel and hides all the
// others. Any index outside 1 to the tab count is ignored.
void Form1::SwitchTab() {
  const int index = tab_strip_->SelectedIndex();
  if (index < 1 || index > int(kForm1Tabs.size())) return;
  for (std::size_t k = 0; k < kForm1Tabs.size(); ++k) {
    Panel(kForm1Tabs[k].panel).Model().SetVisible(int(k) + 1 == index);
  }
  PlacePages();
}

// Yield passes false for settle; every other call uses the default.
void Form1::SyncPanels(bool settle) {
  for (PanelView* view : resized_panels_) view->Sync(settle);
}

void Form1::SetEnabled(RunButton button, bool enabled) {
  run_buttons_[std::size_t(button)]->setEnabled(enabled);
}

// Copies the raw texts by index; checking them is left to the run.
matching::SettingTexts Form1::ReadSettings() {
  matching::SettingTexts texts;
  for (std::size_t k = 0; k < texts.size(); ++k)
    texts[k] = setting_fields_[k]->text().toStdString();
  return texts;
}

void Form1::SetProgress(int percent) { progress_bar_->setValue(percent); }

void Form1::SetStatusText(const std::string& text) {
  status_text_->setText(QString::fromStdString(text));
}

void Form1::SetRunTimes(const std::string& text) { ShowBeside(*run_times_, text); }

// The status text says "Ready" after the run as always; its tooltip repeats
// the note, which may not fit beside it.
void Form1::SetMapNote(const std::string& text) {
  ShowBeside(*map_note_, text);
  status_text_->setToolTip(map_note_->text());
}

double Form1::Seconds() { return desktop_.Seconds(); }

// Draws the panels without settling, then handles pending events, which lets clicks such as Stop
// reach their handlers during a run.
void Form1::Yield() {
  SyncPanels(false);
  QCoreApplication::processEvents();
}

void Form1::Beep() { desktop_.Beep(); }

// Every warning carries the window's caption as its title.
void Form1::ReportProblem(const std::string& message) {
  desktop_.ShowMessage(this, MessageIcon::kWarning, ToQString(kForm1Caption),
                       QString::fromStdString(message));
}

// Once the message is read, the field at fault is ready to be typed over.
void Form1::RefuseSetting(int field, const std::string& message) {
  // An index outside the fields only reports the message and moves no focus.
  ReportProblem(message);
  if (field < 0 || field >= int(setting_fields_.size())) return;
  QLineEdit* text = setting_fields_[std::size_t(field)];
  text->setFocus(Qt::OtherFocusReason);
  text->selectAll();
}

}  // namespace app
