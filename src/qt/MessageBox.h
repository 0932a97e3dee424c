#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace palkeep::qt {

// The one way the program tells the user something: a modal box with the text,
// one OK button, no icon, titled layout::messageTitle. Returns once the user pressed OK.
void showMessage(QWidget* parent, const QString& text);

// The box showMessage runs, for callers that want to look at it without waiting on it.
std::unique_ptr<QMessageBox> createMessageBox(QWidget* parent, const QString& text);

// The one question the program asks: the same box with Yes and No buttons. No is the
// default and Escape answers it, so a hasty key press changes nothing. True for Yes.
bool askQuestion(QWidget* parent, const QString& text);

// The question's box, for callers that want to look at it without waiting on it.
std::unique_ptr<QMessageBox> createQuestionBox(QWidget* parent, const QString& text);

// Test seam: while set, every question goes to the observer instead of a box, and its
// return stands for the user's answer. Pass nullptr to show boxes again.
using QuestionObserver = std::function<bool(const QString& text)>;
void setQuestionObserver(QuestionObserver observer);

// Test seam: while set, every message goes to the observer instead of a box, and
// its return stands for the user pressing OK. Pass nullptr to show boxes again.
using MessageObserver = std::function<void(const QString& text)>;
void setMessageObserver(MessageObserver observer);

} // namespace palkeep::qt
