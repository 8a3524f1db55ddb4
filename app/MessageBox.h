#pragma once

#include <QString>
#include <functional>

// The one seam for modal message boxes, so that tests can answer and read them.
namespace MessageBox {

enum Buttons { OkOnly = 0, OkCancel = 1 };
enum Result { Ok = 1, Cancel = 2 };

// Shows a modal box and returns the button chosen (Ok or Cancel). Without a title the
// box shows the application's title.
int Show(const QString &text, Buttons buttons = OkOnly, const QString &title = QString());

// The title an untitled box shows.
QString applicationTitle();

// From now on every box is answered at once with its escape button (Ok, or Cancel where there
// is one), without being shown: the program is closing.
void AnswerWithoutAsking();

using Handler = std::function<int(const QString &text, Buttons buttons, const QString &title)>;
// Replaces the real dialog (an empty handler restores it).
void setHandler(Handler handler);

} // namespace MessageBox
