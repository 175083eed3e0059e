#pragma once

// A desktop for tests: counts beeps, records message boxes and file dialogs,
// and answers each dialog from a script instead of waiting for a person.
#include <deque>
#include <functional>
#include <optional>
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
    QString offered;
  };

  int beeps = 0;
  std::vector<Message> messages;
  std::vector<Dialog> dialogs;
  // Answers of the coming dialogs, first one first; kCancel (or none left) cancels.
  std::deque<QString> answers;
  static inline const QString kCancel;

  void Beep() override { ++beeps; }
  void ShowMessage(QWidget*, MessageIcon icon, const QString& title, const QString& text) override {
    messages.push_back({icon, title, text});
  }
  std::optional<QString> ChooseFile(QWidget*, FileDialogMode mode, const QStringList& filters,
                                    const QString& offered) override {
    dialogs.push_back({mode, filters, offered});
    if (answers.empty()) return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isNull()) return std::nullopt;
    return answer;
  }
};

}  // namespace app
