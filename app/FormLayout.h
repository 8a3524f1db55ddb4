#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// What the builders of the window (FormBuilders.h) place their captions with.

// The window's font: the desktop's family, at the largest pixel size (11 down to 9) at which
// the longest status text fits between its label and "Serial", as the design assumes.
QFont WindowFont(const QFont &base);

enum class LabelSizing { AutoSize, Fixed };
enum class LabelSide { LeftOfField, RightOfField };

// Makes a caption label at its designed place. An auto-size label takes its caption's size;
// a fixed one keeps its designed size unless the caption needs more. The label is centred
// vertically on its field and kept clear of it, so a wider font never hides a caption
// under a field.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QRect designTwips,
                  LabelSizing sizing, const QWidget *field, LabelSide side = LabelSide::LeftOfField);
