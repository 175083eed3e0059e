#pragma once

// A desktop for tests: counts beeps, records message boxes and file dialogs,
// and answers each dialog from a script instead of waiting for a person.
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/desktop.h"

namespace app {

struct ScriptedDesktop : Desktop {
  struct Message {
    MessageIcon icon;
    QString title;
    QString text;
  };
  struct Dialog {
    FileDialogMode mode;
    QStringList filters;
    QString preselected;  // filter entry
    QString offered;      // file name
    QString folder;       // opened in
  };
  // A path to choose (null: cancel), and the filter entry the user switched
  // to on the way (empty: the preselected one stays).
  struct Answer {
    Answer(QString chosen_path, QString chosen_filter = {})
        : path(std::move(chosen_path)), filter(std::move(chosen_filter)) {}
    QString path;
    QString filter;
  };

  int beeps = 0;
  // What the clock reads; a test moves it on.
  double seconds = 0;
  std::vector<Message> messages;
  std::vector<Dialog> dialogs;
  // Answers of the coming dialogs, first one first; kCancel (or none left) cancels.
  std::deque<Answer> answers;
  static inline const QString kCancel;

  void Beep() override { ++beeps; }
  double Seconds() override { return seconds; }
  void ShowMessage(QWidget*, MessageIcon icon, const QString& title, const QString& text) override {
    messages.push_back({icon, title, text});
  }
  std::optional<FileChoice> ChooseFile(QWidget*, FileDialogMode mode, const QStringList& filters,
                                       const QString& preselected, const QString& offered,
                                       const QString& folder) override {
    dialogs.push_back({mode, filters, preselected, offered, folder});
    if (answers.empty()) return std::nullopt;
    const Answer answer = answers.front();
    answers.pop_front();
    if (answer.path.isNull()) return std::nullopt;
    return FileChoice{answer.path, answer.filter.isEmpty() ? preselected : answer.filter};
  }
};

}  // namespace app
