/*
 * Sizes the window's font and places caption labels, turning design coordinates from twips into
 * pixels with Px. WindowFont tries pixel sizes 11, 10 and 9 and keeps the first at which the
 * longest status texts fit before "Serial". MakeLabel sets a label at its designed place, then
 * centres it on its field and moves it so its caption stays clear of the field.
 */
#include "app/FormLayout.h"

#include "app/Twips.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace {

// Room between a caption and its field.
constexpr int CaptionGap = 3;

} // namespace

QFont WindowFont(const QFont &base)
{
    // The status label starts at 1560 twips and "Serial" at 3600; the longest status texts
    // must fit between them.
    const int room = Px(3600) - Px(1560) - CaptionGap;
    const QStringList longest = {QStringLiteral("connecting the converter..."),
                                 QStringLiteral("detect serial parameters..."),
                                 QStringLiteral("converter connection fails")};
    QFont font = base;
    // If even 9 pixels is too wide, the loop ends at size 9 and that font is returned anyway.
    for (int pixels = 11; pixels >= 9; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString &text : longest)
            widest = qMax(widest, metrics.horizontalAdvance(text));
        if (widest <= room)
            return font;
    }
    return font;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QRect designTwips,
                  LabelSizing sizing, const QWidget *field, LabelSide side)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect design(Px(designTwips.x()), Px(designTwips.y()), Px(designTwips.width()),
                       Px(designTwips.height()));
    const QSize hint = label->sizeHint();
    QSize size = hint;
    if (sizing == LabelSizing::Fixed)
        size = size.expandedTo(design.size());
    int x = design.x();
    int y = design.y();
    if (field) {
        const QRect f = field->geometry();
        // A field 21 pixels high with a label 15 high puts the label 3 pixels below the field's
        // top.
        y = f.y() + (f.height() - size.height()) / 2;
        if (side == LabelSide::LeftOfField) {
            // A fixed label may be wider than its caption; only the caption must stay clear.
            const int textRight = x + hint.width();
            // If the caption's right edge plus the gap reaches the field, the label is pulled left
            // so the caption ends CaptionGap before the field, but never past 0.
            if (textRight + CaptionGap > f.x())
                x = qMax(0, f.x() - CaptionGap - hint.width());
        } else if (x < f.right() + 1 + CaptionGap) {
            // right() is the field's last pixel column, so the label starts CaptionGap pixels
            // after its edge.
            x = f.right() + 1 + CaptionGap;
        }
    }
    if (sizing == LabelSizing::Fixed && field && side == LabelSide::LeftOfField)
        size.setWidth(qMin(size.width(), qMax(hint.width(), field->x() - CaptionGap - x)));
    label->setGeometry(QRect(QPoint(x, y), size));
    return label;
}
